function varargout = part_s(varargin)
%PART_S  Entropy, its derivative per mass percent, and the partial
%   entropies of water and LiBr.
%
%   [s, dsdx, s_w, s_s] = kxvlibr.part_s(Tc, X, P)
%
%   Inputs:  Tc [C], X [-], P [kPa]
%   Returns: s [J/g-K], dsdx [J/g-K], s_w [J/g-K], s_s [J/g-K]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LibrKXVpart_s of the KXVLiBr module, as it describes itself:
%      calling sequence: CALL LiBrKXVpart_s(Tc, X, P : s, dsdx, s_w, s_s)
%      input units:      C,-,kPa
%      output units:     J/g-K,J/g-K,J/g-K,J/g-K
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned.
%
%   See also kxvlibr.entropy.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('part_s', varargin{:});
end
