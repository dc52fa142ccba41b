function varargout = x_sat(varargin)
%X_SAT  Equilibrium LiBr mass fraction at Tc and P.
%
%   X_sat = kxvlibr.x_sat(Tc, P)
%   ... = kxvlibr.x_sat(..., 'strict', false)
%
%   Inputs:  Tc [C], P [kPa]
%   Returns: X_sat [-]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVX of the KXVLiBr module, as it describes itself:
%      calling sequence: X_sat = LiBrKXVX(T, P)
%      input units:      C,kPa
%      output units:     -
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
%   See also kxvlibr.p_sat, kxvlibr.t_sat.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('x_sat', varargin{:});
end
