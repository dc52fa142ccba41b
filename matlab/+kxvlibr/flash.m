function varargout = flash(varargin)
%FLASH  Adiabatic flash of a feed of enthalpy h and mass fraction x_in at P
%   into liquid and vapour: quality q, temperature T, liquid mass fraction
%   x, liquid and vapour enthalpies hl, hv (hv is NaN when no vapour
%   forms).
%
%   [q, T, x, hl, hv] = kxvlibr.flash(h, P, x_in)
%   ... = kxvlibr.flash(..., 'strict', false)
%
%   Inputs:  h [J/g], P [kPa], x_in [-]
%   Returns: q [-], T [C], x [-], hl [J/g], hv [J/g]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVflash of the KXVLiBr module, as it describes itself:
%      calling sequence: CALL LiBrKXVflash(h, P, x_in : q, T, x, hl, hv)
%      input units:      J/g,kPa,-
%      output units:     -,C,-,J/g,J/g
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned. The flag 9999
%   (the equilibrium solve did not settle) raises the error
%   kxvlibr:convergence, or gives NaN with 'strict', false.
%
%   See also kxvlibr.t_sat, kxvlibr.enthalpy.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('flash', varargin{:});
end
