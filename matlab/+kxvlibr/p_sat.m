function varargout = p_sat(varargin)
%P_SAT  Equilibrium (vapour) pressure of the solution.
%
%   P_sat = kxvlibr.p_sat(Tc, X)
%   ... = kxvlibr.p_sat(..., 'strict', false)
%
%   Inputs:  Tc [C], X [-]
%   Returns: P_sat [kPa]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVp of the KXVLiBr module, as it describes itself:
%      calling sequence: P_sat = LiBrKXVp(Tc,X)
%      input units:      C,-
%      output units:     kPa
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned (NaN where the
%   module refuses to compute: X above 0.8). The flag 9999 (the equilibrium
%   solve did not settle) raises the error kxvlibr:convergence, or gives NaN
%   with 'strict', false.
%
%   See also kxvlibr.t_sat, kxvlibr.x_sat.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('p_sat', varargin{:});
end
