function [design, threads] = machine_options(face, info, args, arrays)
%MACHINE_OPTIONS  A machine's design from option-value pairs, as kxvlibr.machine
%   and kxvlibr.study read them.
%
%   info = kxvlibr.machine_options(name)   the machine of that name or older
%       name in the C API's description (kxvlibr.description().machines), or
%       [] for none
%   [design, threads] = kxvlibr.machine_options(face, info, args, arrays)
%       a cell of one value per design input (the defaults where not given)
%       from args, {option, value, ...} by the machine's option words. Each
%       value is a real number (not text, logical or complex); arrays: values
%       may be arrays (a study), and 'threads' is an option, a whole number
%       from 1 (the C API takes an int); otherwise each value is one number,
%       and several designs are refused with a pointer to kxvlibr.study.
if nargin == 1
    d = kxvlibr.description();
    design = [];
    for m = d.machines
        if any(strcmp(face, [{m.name}, m.aliases]))
            design = m;
        end
    end
    return;
end
names = {info.inputs.option};
design = {info.inputs.default};
threads = 1;
usage = @() sprintf('call it as kxvlibr.%s or kxvlibr.%s(''%s'', %g, ...) with the options %s', ...
                    face, face, names{min(4, end)}, design{min(4, end)}, strjoin(names, ', '));
if arrays
    usage = @() sprintf(['call it as kxvlibr.study(''%s'', ''%s'', %g, ...) with the options ' ...
                         '%s and threads'], face, names{min(4, end)}, design{min(4, end)}, ...
                        strjoin(names, ', '));
    face = 'study';
end
if mod(numel(args), 2) ~= 0
    error('kxvlibr:arguments', 'kxvlibr.%s: options come in pairs: %s', face, usage());
end
for i = 1:2:numel(args)
    value = args{i + 1};
    if arrays && ischar(args{i}) && strcmpi(args{i}, 'threads')
        if ~(isnumeric(value) && isreal(value) && isscalar(value) && value >= 1 && ...
             value <= intmax('int32') && value == fix(value))
            error('kxvlibr:arguments', ['kxvlibr.study: ''threads'' takes a whole number from ' ...
                                        '1 to %d, not %s'], intmax('int32'), shown(value));
        end
        threads = double(value);
        continue;
    end
    row = [];
    if ischar(args{i})
        row = find(strcmpi(args{i}, names));
    end
    if isempty(row)
        error('kxvlibr:arguments', 'kxvlibr.%s: unknown option: %s', face, usage());
    end
    if ~(isnumeric(value) && isreal(value))
        error('kxvlibr:arguments', 'kxvlibr.%s: the option ''%s'' takes a number, not %s', ...
              face, names{row}, shown(value));
    end
    if ~arrays && ~isscalar(value)
        error('kxvlibr:arguments', ['kxvlibr.%s: the option ''%s'' takes one number, not %d: ' ...
                                    'for several designs, call kxvlibr.study(''%s'', ...)'], ...
              face, names{row}, numel(value), face);
    end
    design{row} = double(full(value));
end
end

function text = shown(value)
if isnumeric(value) && isreal(value) && isscalar(value)
    text = sprintf('%g', value);
elseif ischar(value)
    text = sprintf('the text ''%s''', value);
elseif isnumeric(value) && ~isreal(value)
    text = 'a complex number';
else
    text = sprintf('a %s of size %s', class(value), mat2str(size(value)));
end
end
