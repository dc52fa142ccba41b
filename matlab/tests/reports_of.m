function [texts, err] = reports_of(call)
%REPORTS_OF  The warning texts call() issues, in order, and the error it
%   raises at the end (empty for none).
err = [];
backtrace = warning('query', 'backtrace');
warning('off', 'backtrace');
output = evalc('try, call(); catch err, end');
warning(backtrace.state, 'backtrace');
lines = strsplit(output, sprintf('\n'));
texts = {};
for i = 1:numel(lines)
    if strncmpi(lines{i}, 'warning: ', 9)
        texts{end + 1} = lines{i}(10:end); %#ok<AGROW>
    end
end
end
