function varargout = cp(varargin)
%CP  Isobaric specific heat of the solution; without P at the equilibrium
%   pressure.
%
%   cp = kxvlibr.cp(Tc, X, P)
%   cp_sat = kxvlibr.cp(Tc, X)   at the equilibrium pressure
%   ... = kxvlibr.cp(..., 'strict', false)
%
%   Inputs:  Tc [C], X [-], P [kPa]
%   Returns: cp [J/g-K]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVCp of the KXVLiBr module, as it describes itself:
%      calling sequence: cp = LiBrKXVCp(Tc,X,P) or cp_sat = LiBrKXVCp(Tc,X)
%      input units:      C,-,kPa
%      output units:     J/g-K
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
%   See also kxvlibr.enthalpy.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('cp', varargin{:});
end
