function s = rating(machine, kind, varargin)
%RATING  A machine from its water circuits: the conductances a design needs
%   (sizing), what a machine of given conductances delivers (rating), the
%   pump flow that gives a capacity asked for (capacity), over arrays.
%
%   s = kxvlibr.rating('single_effect', 'sizing')
%   s = kxvlibr.rating('single_effect', 'rating', 'T_hot', 80)
%   s = kxvlibr.rating('single_effect', 'rating', 'T_hot', 70:10:130, 'threads', 2)
%   s = kxvlibr.rating('single_effect', 'capacity', 'Q_evap', 9)
%
%   The machine: any machine the C API rates, by its name or an older one
%   (d = kxvlibr.description(); the machines with a d.machines(k).rating).
%   The kind: one of d.rating_kinds ('sizing', 'rating', 'capacity'). The
%   options: the kind's columns (d.machines(k).rating.kinds{kind + 1}), by
%   their names ('T_hot') or option words ('hot-water'), each a number or
%   an array (the arrays of one size; a number serves every row; a column
%   not given takes its default), and 'threads', the threads to share the
%   rows among (a whole number from 1; the results do not depend on it).
%
%   s holds, as arrays of the rows' size:
%      reason        a cell of texts: why a row has no result, '' where it
%                    has one (such a row holds NaN where it has no figure)
%      reason_id, where, passes, evaluations   the record's numbers (the
%                    kxv_rating_reason, the column or exchanger it names)
%      COP, capacity the machine's at its operating point
%      operating_point   a struct of the machine's design inputs by their
%                    names: the internal temperatures, effectivenesses and
%                    pump flow the sizing took or the rating found
%      UA_of, pinch_of   structs of each exchanger's conductance (kW/K) and
%                    closest approach (K), by the exchanger's name
%      T_out_of      a struct of each circuit's outlet temperature, by its
%                    name; each is also a field of s itself (s.T_hot_out)
%      machine       each field of the machine's record it fills, by its
%                    name (as kxvlibr.study gives them; a field of several
%                    values adds its dimensions after the rows')
%      characteristic    the rows of the characteristic equation, by the
%                    names of its quantities (t_G, t_AC, t_E: the circuits'
%                    mean temperatures; Q_E, Q_G: the capacity and the
%                    driving heat; NaN where a row has no result), for a
%                    machine that has them: kxvlibr.characteristic(s) fits
%                    it
%   and the record's fields of several values (UA, pinch, T_out, value)
%   with the rows' dimensions first (for one row, as the record holds
%   them: s.UA a column of the exchangers' conductances). Each row gives the bits it gives
%   alone, as the C API's kxv_rating_array and Python's kxvlibr.rating.
%
%   See also kxvlibr.characteristic, kxvlibr.study, kxvlibr.single_effect,
%   kxvlibr.description.
d = kxvlibr.description();
rated = d.machines(~cellfun(@isempty, {d.machines.rating}));
names = [{rated.name}, rated.aliases];
m = [];
if nargin >= 1 && ischar(machine)
    for k = 1:numel(rated)
        if any(strcmp(machine, [{rated(k).name}, rated(k).aliases]))
            m = rated(k);
        end
    end
end
if isempty(m)
    error('kxvlibr:arguments', 'kxvlibr.rating: the first input names a machine rated: ''%s''', ...
          strjoin(names, ''', '''));
end
which = [];
if nargin >= 2 && ischar(kind)
    which = find(strcmpi(kind, d.rating_kinds));
end
if isempty(which)
    error('kxvlibr:arguments', 'kxvlibr.rating: the second input names the kind: ''%s''', ...
          strjoin(d.rating_kinds, ''', '''));
end
r = m.rating;
columns = r.kinds{which};
if isempty(columns)
    error('kxvlibr:arguments', 'kxvlibr.rating: the library has no %s of the %s', ...
          d.rating_kinds{which}, m.name);
end
[row, threads] = options(columns, varargin, d.rating_kinds{which});
shape = [1 1];
for k = 1:numel(row)
    if numel(row{k}) ~= 1
        if prod(shape) ~= 1 && ~isequal(size(row{k}), shape)
            error('kxvlibr:arguments', ['kxvlibr.rating: options of sizes %s and %s do not ', ...
                                        'match: give arrays of one size, or numbers'], ...
                  mat2str(shape), mat2str(size(row{k})));
        end
        shape = size(row{k});
    end
end
for k = 1:numel(row)
    if numel(row{k}) == 1
        row{k} = repmat(row{k}, shape);
    end
end
[out, reason, rows] = kxvlibr.rating_machinery(m.id, which - 1, threads, row{:});

s.reason = reshape(reason, shape);
nested = '';
for f = r.fields
    if strcmp(f.type, 'machine')
        nested = f.name;
        continue;
    end
    s.(renamed(f.name)) = shaped(out.(f.name), shape);
end
machine_record = out.(nested);
s.COP = shaped(machine_record.COP, shape);
s.capacity = shaped(machine_record.capacity, shape);
design = shaped(machine_record.design, shape);
for k = 1:numel(m.inputs)
    s.operating_point.(m.inputs(k).name) = reshape(design(prod(shape) * (k - 1) + ...
                                                          (1:prod(shape))), shape);
end
% The fields whose rows are the exchangers and the circuits' outlets, as the
% C API's record lays them out, by those rows' names.
s.UA_of = by_row(s.UA, r.exchangers, shape);
s.pinch_of = by_row(s.pinch, r.exchangers, shape);
s.T_out_of = by_row(s.T_out, r.outlets, shape);
for k = 1:numel(r.outlets)
    s.(r.outlets{k}) = s.T_out_of.(r.outlets{k});
end
for f = fieldnames(machine_record)'
    s.machine.(f{1}) = shaped(machine_record.(f{1}), shape);
end
s.characteristic = struct();
for f = fieldnames(rows)'
    s.characteristic.(f{1}) = reshape(rows.(f{1}), shape);
end
end

% The record's reason is its number here: the text takes its name.
function name = renamed(name)
if strcmp(name, 'reason')
    name = 'reason_id';
end
end

% A field of rows x columns x n values as an array of the rows' shape, its
% own rows and columns after (none for a single value; a single row's field
% of several values as the record holds it: rows by columns).
function v = shaped(a, shape)
[rows, columns, n] = size(a);
v = permute(reshape(a, rows, columns, n), [3 1 2]);
if isequal(shape, [1 1])
    v = reshape(v, rows, columns);
elseif rows * columns == 1
    v = reshape(v, shape);
elseif columns == 1
    v = reshape(v, [shape, rows]);
else
    v = reshape(v, [shape, rows, columns]);
end
end

function s = by_row(values, names, shape)
s = struct();
n = prod(shape);
for k = 1:numel(names)
    s.(names{k}) = reshape(values(n * (k - 1) + (1:n)), shape);
end
end

% The kind's columns from option-value pairs (defaults where not given), and
% the threads.
function [row, threads] = options(columns, args, kind)
row = {columns.default};
threads = 1;
usage = sprintf('the options of a %s are %s and threads', kind, strjoin({columns.name}, ', '));
if mod(numel(args), 2) ~= 0
    error('kxvlibr:arguments', 'kxvlibr.rating: options come in pairs: %s', usage);
end
for i = 1:2:numel(args)
    value = args{i + 1};
    if ischar(args{i}) && strcmpi(args{i}, 'threads')
        if ~(isnumeric(value) && isreal(value) && isscalar(value) && value >= 1 && ...
             value <= intmax('int32') && value == fix(value))
            error('kxvlibr:arguments', ['kxvlibr.rating: ''threads'' takes a whole number ' ...
                                        'from 1 to %d'], intmax('int32'));
        end
        threads = double(value);
        continue;
    end
    k = [];
    if ischar(args{i})
        k = find(strcmp(args{i}, {columns.name}) | strcmpi(args{i}, {columns.option}));
    end
    if isempty(k)
        error('kxvlibr:arguments', 'kxvlibr.rating: unknown option: %s', usage);
    end
    if ~(isnumeric(value) && isreal(value))
        error('kxvlibr:arguments', 'kxvlibr.rating: the option ''%s'' takes numbers, not a %s', ...
              columns(k).name, class(value));
    end
    row{k} = double(full(value));
end
end
