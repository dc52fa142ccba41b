function s = study(machine, varargin)
%STUDY  An absorption machine over arrays of designs, in one call.
%
%   s = kxvlibr.study('single_effect', 'generator', 70:1:110)
%   s = kxvlibr.study('double_effect', 'absorber', A, 'generator', G, 'threads', 2)
%   s = kxvlibr.study('heat_transformer', 'absorber', 100:5:150)
%
%   The machine: any machine of the C API's description, by its name
%   (kxvlibr.description().machines: 'single_effect', 'double_effect',
%   'heat_transformer') or an older name ('chiller', the single effect); the
%   options its function takes (help kxvlibr.single_effect), each a number or
%   an array (the arrays of one size; a number serves every design), and
%   'threads', the threads to share the designs among (a whole number from 1;
%   1 by default; the results do not depend on it). s holds, as arrays of the
%   designs' size, each single-valued field of the C API's kxv_machine_result
%   the machine fills, by its name: COP and capacity (NaN where the design
%   cannot run), lowest_margin (K, the lowest solution state above its
%   crystallisation line, negative where a design crosses it) and
%   lowest_state (the number of that state), the duties, pressures and the
%   others; reason, a cell of texts: why the design cannot run, '' where it
%   runs; and crystallises, true where the design was refused because its
%   solution would crystallise. Each design gives the bits it gives alone,
%   as in the Python package's kxvlibr.study.
%
%   See also kxvlibr.single_effect, kxvlibr.double_effect, kxvlibr.heat_transformer.
info = [];
if nargin >= 1 && ischar(machine)
    info = kxvlibr.machine_options(machine);
end
if isempty(info)
    d = kxvlibr.description();
    names = [{d.machines.name}, d.machines.aliases];
    error('kxvlibr:arguments', 'kxvlibr.study: the first input names the machine: ''%s''', ...
          strjoin(names, ''', '''));
end
[design, threads] = kxvlibr.machine_options(machine, info, varargin, true);
shape = [1 1];
for k = 1:numel(design)
    if numel(design{k}) ~= 1
        if prod(shape) ~= 1 && ~isequal(size(design{k}), shape)
            error('kxvlibr:arguments', ['kxvlibr.study: options of sizes %s and %s do not ', ...
                                        'match: give arrays of one size, or numbers'], ...
                  mat2str(shape), mat2str(size(design{k})));
        end
        shape = size(design{k});
    end
end
for k = 1:numel(design)
    if numel(design{k}) == 1
        design{k} = repmat(design{k}, shape);
    end
end
[r, reason] = kxvlibr.machinery(info.id, threads, design{:});
% The reason's text stands for the field reason, the kxv_reason's number.
for field = info.fields(:)'
    if field.used == 1 && field.columns == 1 && ~strcmp(field.name, 'reason')
        s.(field.name) = reshape(r.(field.name), shape);
    end
end
s.reason = reshape(reason, shape);
% Whether the design was refused because its solution would crystallise,
% as the C API describes each reason.
d = kxvlibr.description();
crystallisation = [d.reasons.crystallisation];
s.crystallises = reshape(crystallisation(r.reason + 1), shape);
end
