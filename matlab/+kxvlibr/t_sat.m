function varargout = t_sat(varargin)
%T_SAT  Equilibrium temperature of the solution at P.
%
%   T_sat = kxvlibr.t_sat(P, X)
%   ... = kxvlibr.t_sat(..., 'strict', false)
%
%   Inputs:  P [kPa], X [-]
%   Returns: T_sat [C]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVT of the KXVLiBr module, as it describes itself:
%      calling sequence: T_sat = LiBrKXVT(P,X)
%      input units:      kPa,-
%      output units:     C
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
%   See also kxvlibr.p_sat, kxvlibr.x_sat.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('t_sat', varargin{:});
end
