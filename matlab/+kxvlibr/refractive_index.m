function varargout = refractive_index(varargin)
%REFRACTIVE_INDEX  Refractive index of the solution.
%
%   n = kxvlibr.refractive_index(Tc, X)
%
%   Inputs:  Tc [C], X [-]
%   Returns: n [-]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVRefIndex of the KXVLiBr module, as it describes itself:
%      calling sequence: N = LiBrKXVRefIndex(Tc,X)
%      input units:      C,-
%      output units:     -
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned (NaN where the
%   module refuses to compute: X above 0.8).
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('refractive_index', varargin{:});
end
