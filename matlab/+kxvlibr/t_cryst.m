function varargout = t_cryst(varargin)
%T_CRYST  Crystallisation temperature (the solubility line).
%
%   T_cryst = kxvlibr.t_cryst(X)
%   ... = kxvlibr.t_cryst(..., 'strict', false)
%
%   Inputs:  X [-]
%   Returns: T_cryst [C]
%   (C is degrees Celsius, - a mass fraction or ratio.)
%
%   Export LiBrKXVTCryst of the KXVLiBr module, as it describes itself:
%      calling sequence: T_cryst = LiBrKXVTCryst(X)
%      input units:      -
%      output units:     C
%
%   Inputs are arrays of one size, or scalars and arrays (implicit
%   expansion); the results have that shape and come from one call of the C
%   API. An "Error:" text of the module (X below 0) raises the error
%   kxvlibr:range; a "Warning:" text issues the warning kxvlibr:range, once
%   per distinct text and call, and the value is returned (NaN where the
%   module refuses to compute: X above 0.8). The flag -9999 (no
%   crystallisation line at this mass fraction) raises the error
%   kxvlibr:convergence, or gives NaN with 'strict', false.
%
%   See also kxvlibr.t_sat.
[varargout{1:max(nargout, 1)}] = kxvlibr.gateway('t_cryst', varargin{:});
end
