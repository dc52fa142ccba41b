function varargout = part_v(varargin)
%PART_V  Specific volume, its derivative per mass percent, and the partial
%   volumes of water and LiBr.
%
%   [v, dvdx, v_w, v_s] = kxvlibr.part_v(Tc, X)
%
%   Inputs:  Tc [C], X [-]
%   Returns: v [m^3/kg], dvdx [m^3/kg], v_w [m^3/kg], v_s [m^3/kg]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LibrKXVpart_v of the KXVLiBr module, as it describes itself:
%      calling sequence: CALL LiBrKXVpart_v(Tc, X : v, dvdx, v_w, v_s)
%      input units:      C,-
%      output units:     m^3/kg,m^3/kg,m^3/kg,m^3/kg
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned.
%
%   See also kxvlibr.volume.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('part_v', varargin{:});
end
