function varargout = mu_water(varargin)
%MU_WATER  Chemical potential of water in the solution.
%
%   mu_w = kxvlibr.mu_water(Tc, X, P)
%
%   Inputs:  Tc [C], X [-], P [kPa]
%   Returns: mu_w [J/g]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVuw of the KXVLiBr module, as it describes itself:
%      calling sequence: mu_w = LiBrKXVuw(Tc,X, P)
%      input units:      C,-,kPa
%      output units:     J/g
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned (NaN where the
%   module refuses to compute: X above 0.8).
%
%   See also kxvlibr.mu_salt, kxvlibr.part_g.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('mu_water', varargin{:});
end
