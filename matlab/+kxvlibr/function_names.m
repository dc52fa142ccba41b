function names = function_names(varargin)
%FUNCTION_NAMES  The single-result functions the module lists.
%
%   names = kxvlibr.function_names()
%
%   The text the module's export DLFNames copies, as a 1-by-n cell array of
%   the names it lists, in its order.
%
%   See also kxvlibr.function_names, kxvlibr.procedure_names.
names = kxvlibr.gateway('function_names', varargin{:});
end
