function [c, text] = rating_capi(machine, kind, columns, values)
%RATING_CAPI  One row of a machine's sizing or rating (kind: the C API's
%   number) from the C API itself: runs the program KXVLIBR_RATING_ROWS
%   names (tests/rating_rows.c) with the given columns (numbers from 1) at
%   the given values, the others at their defaults. c holds each field the
%   machine fills by its name (c.machine: the machine's), the values in the
%   record's order; text is the reason's text ('' with a result).
program = getenv('KXVLIBR_RATING_ROWS');
assert(~isempty(program), 'KXVLIBR_RATING_ROWS names the rating rows program');
args = '';
for k = 1:numel(columns)
    args = [args, sprintf(' %d %s', columns(k) - 1, num2hex(values(k)))]; %#ok<AGROW>
end
[rc, out] = system(sprintf('"%s" %d %d%s', program, machine, kind, args));
assert(rc == 0, 'the rating rows program failed:\n%s', out);
c = struct('machine', struct());
text = '';
for line = strsplit(out, char(10))
    l = line{1};
    if strncmp(l, 'text ', 5)
        text = l(6:end);
        continue;
    end
    words = strsplit(strtrim(l), ' ');
    if isempty(words{1})
        continue;
    end
    v = hex2num(char(words(2:end)'));
    name = strsplit(words{1}, '.');
    if numel(name) == 2
        c.machine.(name{2}) = v;
    else
        c.(name{1}) = v;
    end
end
end
