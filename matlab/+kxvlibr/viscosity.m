function varargout = viscosity(varargin)
%VISCOSITY  Dynamic viscosity of the solution.
%
%   mu = kxvlibr.viscosity(Tc, X)
%
%   Inputs:  Tc [C], X [-]
%   Returns: mu [cP]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVVisc of the KXVLiBr module, as it describes itself:
%      calling sequence: mu = LiBrKXVVisc(Tc,X)
%      input units:      C,-
%      output units:     cP
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned (NaN where the
%   module refuses to compute: X above 0.8).
%
%   See also kxvlibr.conductivity.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('viscosity', varargin{:});
end
