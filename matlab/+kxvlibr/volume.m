function varargout = volume(varargin)
%VOLUME  Specific volume of the solution.
%
%   v = kxvlibr.volume(Tc, X)
%
%   Inputs:  Tc [C], X [-]
%   Returns: v [m^3/kg]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVv of the KXVLiBr module, as it describes itself:
%      calling sequence: v = LiBrKXVv(Tc,X)
%      input units:      C,-
%      output units:     m^3/kg
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned (NaN where the
%   module refuses to compute: X above 0.8).
%
%   See also kxvlibr.part_v.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('volume', varargin{:});
end
