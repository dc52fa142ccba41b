function varargout = enthalpy(varargin)
%ENTHALPY  Enthalpy of the solution; without P at its equilibrium pressure.
%
%   h = kxvlibr.enthalpy(Tc, X, P)
%   h_sat = kxvlibr.enthalpy(Tc, X)   at the equilibrium pressure
%   ... = kxvlibr.enthalpy(..., 'strict', false)
%
%   Inputs:  Tc [C], X [-], P [kPa]
%   Returns: h [J/g]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVh of the KXVLiBr module, as it describes itself:
%      calling sequence: h = LiBrKXVh(Tc,X,P) or h_sat = LiBrKXVh(Tc,X)
%      input units:      C,-,kPa
%      output units:     J/g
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
%   See also kxvlibr.part_h, kxvlibr.entropy, kxvlibr.cp.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('enthalpy', varargin{:});
end
