function [texts, result] = warnings_of(call)
%WARNINGS_OF  The warning texts call() issues, in order, and its result.
[texts, result] = captured(call, 'result = call();');
end
