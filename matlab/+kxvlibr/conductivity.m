function varargout = conductivity(varargin)
%CONDUCTIVITY  Thermal conductivity of the solution.
%
%   k = kxvlibr.conductivity(Tc, X)
%
%   Inputs:  Tc [C], X [-]
%   Returns: k [W/m-K]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVCond of the KXVLiBr module, as it describes itself:
%      calling sequence: k = LiBrKXVCond(Tc,X)
%      input units:      C,-
%      output units:     W/m-K
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned (NaN where the
%   module refuses to compute: X above 0.8).
%
%   See also kxvlibr.viscosity.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('conductivity', varargin{:});
end
