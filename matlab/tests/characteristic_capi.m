function c = characteristic_capi(varargin)
%CHARACTERISTIC_CAPI  A characteristic's fit from the C API itself: runs
%   the program KXVLIBR_CHARACTERISTIC_CAPI names
%   (tests/characteristic_capi.c).
%
%   c = characteristic_capi('rows', machine, kind, columns, values)
%       the sizings or ratings (kind: the C API's number) of the rows whose
%       columns (numbers from 1; the others at their defaults) hold the
%       values (values{k}: column k's, every one of one length), their
%       characteristic's rows and its fit
%   c = characteristic_capi('fit', t_G, t_AC, t_E, Q_E, Q_G)
%       the fit of the rows given
%
%   c.row (the rows form), c.fit and c.apply hold each quantity, field and
%   output by the name the program prints, as a column of the doubles it
%   prints the bits of; c.text is the reason's text ('' for a fit).
program = getenv('KXVLIBR_CHARACTERISTIC_CAPI');
assert(~isempty(program), 'KXVLIBR_CHARACTERISTIC_CAPI names the characteristic program');
if strcmp(varargin{1}, 'rows')
    args = sprintf(' rows %d %d', varargin{2}, varargin{3});
    for k = 1:numel(varargin{4})
        args = [args, sprintf(' %d %s', varargin{4}(k) - 1, bits(varargin{5}{k}))]; %#ok<AGROW>
    end
else
    args = ' fit';
    for k = 2:numel(varargin)
        args = [args, ' ', bits(varargin{k})]; %#ok<AGROW>
    end
end
[rc, out] = system(['"' program '"' args]);
assert(rc == 0, 'the characteristic program failed:\n%s', out);
c = struct('row', struct(), 'fit', struct(), 'apply', struct(), 'text', '');
for line = strsplit(out, char(10))
    l = line{1};
    if strncmp(l, 'text ', 5)
        c.text = l(6:end);
        continue;
    end
    words = strsplit(strtrim(l), ' ');
    if isempty(words{1})
        continue;
    end
    name = strsplit(words{1}, '.');
    if numel(words) > 1
        c.(name{1}).(name{2}) = hex2num(char(words(2:end)'));
    else
        c.(name{1}).(name{2}) = zeros(0, 1);
    end
end
end

% The values' bits as the program reads them: hexadecimal digits, commas
% between values, '-' for none.
function s = bits(v)
if isempty(v)
    s = '-';
else
    s = strjoin(cellstr(num2hex(double(v(:))))', ',');
end
end
