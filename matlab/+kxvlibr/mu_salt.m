function varargout = mu_salt(varargin)
%MU_SALT  Chemical potential of LiBr in the solution.
%
%   mu_s = kxvlibr.mu_salt(Tc, X, P)
%
%   Inputs:  Tc [C], X [-], P [kPa]
%   Returns: mu_s [J/g]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVus of the KXVLiBr module, as it describes itself:
%      calling sequence: mu_libr = LiBrKXVus(Tc,X, P)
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
%   See also kxvlibr.mu_water, kxvlibr.part_g.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('mu_salt', varargin{:});
end
