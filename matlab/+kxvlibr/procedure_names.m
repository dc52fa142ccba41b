function names = procedure_names(varargin)
%PROCEDURE_NAMES  The procedures the module lists.
%
%   names = kxvlibr.procedure_names()
%
%   The text the module's export DLPNames copies, as a 1-by-n cell array of
%   the names it lists, in its order.
%
%   See also kxvlibr.function_names, kxvlibr.procedure_names.
names = kxvlibr.gateway('procedure_names', varargin{:});
end
