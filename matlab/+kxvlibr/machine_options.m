function [design, threads] = machine_options(face, info, args, arrays)
%MACHINE_OPTIONS  A machine's design from option-value pairs, as kxvlibr.machine and
%   kxvlibr.study read them: a cell of one value per design input (the
%   defaults where not given). arrays: values may be arrays (a study), and
%   'threads' is an option.
names = info.input_options;
design = num2cell(info.defaults);
threads = 1;
usage = sprintf(['call it as kxvlibr.%s or kxvlibr.%s(''%s'', %g, ...) with the options ', ...
                 '%s'], face, face, names{4}, info.defaults(4), strjoin(names, ', '));
if arrays
    usage = [usage ' and threads'];
end
if mod(numel(args), 2) ~= 0
    error('kxvlibr:arguments', 'kxvlibr.%s: options come in pairs: %s', face, usage);
end
for i = 1:2:numel(args)
    value = args{i + 1};
    if arrays && ischar(args{i}) && strcmpi(args{i}, 'threads')
        if ~(isnumeric(value) && isscalar(value) && value >= 1)
            error('kxvlibr:arguments', 'kxvlibr.%s: ''threads'' takes a count from 1', face);
        end
        threads = double(value);
        continue;
    end
    row = [];
    if ischar(args{i})
        row = find(strcmpi(args{i}, names));
    end
    if isempty(row)
        error('kxvlibr:arguments', 'kxvlibr.%s: unknown option: %s', face, usage);
    end
    if ~(isnumeric(value) && isreal(value) && (arrays || isscalar(value)))
        error('kxvlibr:arguments', 'kxvlibr.%s: the option ''%s'' takes a number', face, ...
              names{row});
    end
    design{row} = double(full(value));
end
if ~arrays
    design = cell2mat(design);
end
end
