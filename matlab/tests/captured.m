function [texts, result, err] = captured(call, statement)
%CAPTURED  Runs statement (text that calls call() and may set result and
%   err) with the warnings' backtraces off; returns the texts of the
%   warnings it printed, in order, and result and err (empty if unset).
result = [];
err = [];
backtrace = warning('query', 'backtrace');
warning('off', 'backtrace');
output = evalc(statement);
warning(backtrace.state, 'backtrace');
lines = strsplit(output, sprintf('\n'));
texts = {};
for i = 1:numel(lines)
    if strncmpi(lines{i}, 'warning: ', 9)
        texts{end + 1} = lines{i}(10:end); %#ok<AGROW>
    end
end
end
