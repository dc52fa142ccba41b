function [texts, err] = reports_of(call)
%REPORTS_OF  The warning texts call() issues, in order, and the error it
%   raises at the end (empty for none).
[texts, ~, err] = captured(call, 'try, call(); catch err, end');
end
