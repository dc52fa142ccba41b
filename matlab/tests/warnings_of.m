function [texts, result] = warnings_of(call)
%WARNINGS_OF  The warning texts call() issues, in order, and its result.
result = [];
backtrace = warning('query', 'backtrace');
warning('off', 'backtrace');
output = evalc('result = call();');
warning(backtrace.state, 'backtrace');
lines = strsplit(output, sprintf('\n'));
texts = {};
for i = 1:numel(lines)
    if strncmpi(lines{i}, 'warning: ', 9)
        texts{end + 1} = lines{i}(10:end); %#ok<AGROW>
    end
end
end
