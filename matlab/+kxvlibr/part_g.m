function varargout = part_g(varargin)
%PART_G  Gibbs free energy, its derivative per mass percent, and the
%   chemical potentials of water and LiBr.
%
%   [g, dgdx, mu_w, mu_s] = kxvlibr.part_g(Tc, X, P)
%
%   Inputs:  Tc [C], X [-], P [kPa]
%   Returns: g [J/g], dgdx [J/g], mu_w [J/g], mu_s [J/g]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LibrKXVpart_g of the KXVLiBr module, as it describes itself:
%      calling sequence: CALL LiBrKXVpart_g(Tc, X, P : g, dgdx, mu_w, mu_s)
%      input units:      C,-,kPa
%      output units:     J/g,J/g,J/g,J/g
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned.
%
%   See also kxvlibr.mu_water, kxvlibr.mu_salt.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('part_g', varargin{:});
end
