function varargout = part_h(varargin)
%PART_H  Enthalpy, its derivative per mass percent, and the partial
%   enthalpies of water and LiBr.
%
%   [h, dhdx, h_w, h_s] = kxvlibr.part_h(Tc, X, P)
%
%   Inputs:  Tc [C], X [-], P [kPa]
%   Returns: h [J/g], dhdx [J/g], h_w [J/g], h_s [J/g]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LibrKXVpart_h of the KXVLiBr module, as it describes itself:
%      calling sequence: CALL LiBrKXVpart_h(Tc, X, P : h, dhdx, h_w, h_s)
%      input units:      C,-,kPa
%      output units:     J/g,J/g,J/g,J/g
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned.
%
%   See also kxvlibr.enthalpy.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('part_h', varargin{:});
end
