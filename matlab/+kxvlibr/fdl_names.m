function names = fdl_names(varargin)
%FDL_NAMES  The third name list (empty).
%
%   names = kxvlibr.fdl_names()
%
%   The text the module's export FDLNames copies, as a 1-by-n cell array of
%   the names it lists, in its order.
%
%   See also kxvlibr.function_names, kxvlibr.procedure_names.
names = kxvlibr.gateway('fdl_names', varargin{:});
end
