function varargout = activity_coefficient(varargin)
%ACTIVITY_COEFFICIENT  Activity coefficient of LiBr against the 1 mol/l
%   solution.
%
%   gamma = kxvlibr.activity_coefficient(Tc, X, P)
%   ... = kxvlibr.activity_coefficient(..., 'strict', false)
%
%   Inputs:  Tc [C], X [-], P [kPa]
%   Returns: gamma [-]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVActCoef of the KXVLiBr module, as it describes itself:
%      calling sequence: N = LiBrKXVActCoef(Tc,X,P)
%      input units:      C,-,kPa
%      output units:     -
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned (NaN where the
%   module refuses to compute: X above 0.8). The flag 999 (the reference-
%   density iteration did not settle) raises the error kxvlibr:convergence,
%   or gives NaN with 'strict', false.
%
%   See also kxvlibr.mu_salt.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('activity_coefficient', varargin{:});
end
