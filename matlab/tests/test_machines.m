% The absorption machines in MATLAB/Octave, one table of cases over the C
% API's description (kxvlibr.description().machines): every machine and
% older name prints kxvhost's report to the last byte; its cycle holds the
% fields of kxv_machine_result the machine fills, by their names and shapes,
% with the values kxvhost's report prints and the worked designs' published
% figures; a design that cannot run is refused with kxvhost's reason; the
% inputs obey the package's input rule; the studies give, design by design,
% the bits of the design alone, on any number of threads.
host = getenv('KXVLIBR_KXVHOST');
assert(~isempty(host), 'KXVLIBR_KXVHOST names kxvhost');
d = kxvlibr.description();
lastwarn('');
same = @(a, b) isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
feasible_of = @(s) cellfun(@isempty, s.reason);

% The names a machine is called by: its own and its older ones, each with
% kxvhost's word for it (a command line writes '-' for '_').
faces = {};
for m = d.machines
    for name = [{m.name}, m.aliases]
        faces(end + 1, :) = {name{1}, m}; %#ok<SAGROW>
    end
end
assert(isequal(faces(:, 1)', {'single_effect', 'chiller', 'double_effect', 'heat_transformer'}), ...
       'the machines and their older names: %s', strjoin(faces(:, 1)', ', '));
host_word = @(name) strrep(name, '_', '-');
run_host = @(name, d) system(sprintf('"%s" %s%s 2>&1', host, host_word(name), ...
                                     sprintf(repmat(' --%s %.17g', 1, numel(d) / 2), d{:})));

% machine, designs that run (the first the worked one), the worked design's
% published figures: field, element, value, tolerance (the single effect's
% crystallisation margin at state 5 is margin(5))
runs = {
    'single_effect', {{}, {'generator', 90}, {'generator', 80, 'effectiveness', 0.6}, ...
                      {'evaporator', 7, 'absorber', 32, 'condenser', 38, 'generator', 88, ...
                       'effectiveness', 0.8, 'pump', 0.1}}, ...
        {'COP', 1, 0.74168, 5e-6; 'P_low', 1, 0.8638, 5e-5; 'P_high', 1, 7.3967, 5e-5; ...
         'Q_gen', 1, 12.3681, 5e-5; 'Q_cond', 1, 9.7617, 5e-5; 'Q_evap', 1, 9.1731, 5e-5; ...
         'Q_abs', 1, 11.7797, 5e-5; 'Q_shx', 1, 3.1146, 5e-5; 'margin', 5, 25.44, 5e-3}
    'chiller', {{}, {'generator', 90}}, {'COP', 1, 0.74168, 5e-6}
    'double_effect', {{}, {'generator', 140, 'low-effectiveness', 0.6, 'approach', 4}}, ...
        {'COP', 1, 1.24563, 5e-6}
    'heat_transformer', {{}, {'absorber', 110}, {'effectiveness', 0}}, {'COP', 1, 0.48467, 5e-6}
};
for i = 1:size(runs, 1)
    [name, designs, figures] = runs{i, :};
    m = faces{strcmp(faces(:, 1), name), 2};
    filled = m.fields([m.fields.used] > 0);
    for j = 1:numel(designs)
        design = designs{j};
        [rc, expected] = run_host(name, design);
        assert(rc == 0, 'kxvhost %s failed:\n%s', name, expected);
        [text, cycle] = feval(['kxvlibr.' name], design{:});
        what = sprintf('kxvlibr.%s%s', name, sprintf(' %s %g', design{:}));
        assert(strcmp(text, expected), '%s prints\n%s\nkxvhost\n%s', what, text, expected);

        % The cycle: the fields the machine fills, each of its shape.
        assert(isequal(fieldnames(cycle)', {filled.name}), '%s: the cycle''s fields', what);
        for f = filled
            v = cycle.(f.name);
            if isempty(f.column_names)
                assert(isequal(size(v), [f.used, 1]), '%s: %s has size %s', what, f.name, ...
                       mat2str(size(v)));
            else
                assert(isstruct(v) && numel(v) == f.used && ...
                       isequal(fieldnames(v)', f.column_names), '%s: %s', what, f.name);
            end
        end
        assert(isequal(cycle.design', [m.inputs.default]) || ~isempty(design), what);
        % The states as the report prints them, row by row.
        lines = strsplit(text, char(10));
        for k = 1:numel(cycle.state)
            s = cycle.state(k);
            head = sprintf('%2d  %s ', k, m.state_names{k});
            row = lines(strncmp(lines, head, numel(head)));
            values = sprintf('%.3f %.4f %.5f %.3f %.6f %.6f', s.T, s.P, s.X, s.h, s.q, s.m);
            assert(numel(row) == 1 && strcmp(regexprep(strtrim(row{1}(numel(head):end)), ...
                                                       ' +', ' '), values), ...
                   '%s: state %d is not %s', what, k, values);
        end
        assert(~isempty(strfind(text, sprintf('= %.5f\n', cycle.COP))), '%s: COP', what);
        for b = cycle.balance'
            assert(abs(b.mass) < 1e-10 && abs(b.libr) < 1e-10 && abs(b.energy) < 1e-9, what);
        end
        assert(cycle.reason == 0 && cycle.states == numel(m.state_names) && ...
               cycle.margin(cycle.lowest_state) == cycle.lowest_margin, what);
        if j == 1
            for k = 1:size(figures, 1)
                [field, element, value, tol] = figures{k, :};
                got = cycle.(field)(element);
                assert(abs(got - value) <= tol, '%s: %s(%d) is %.6f, published %.6f', what, ...
                       field, element, got, value);
            end
        end
    end
    printed = evalc(['kxvlibr.' name '()']);
    assert(strcmp(printed, feval(['kxvlibr.' name])), 'kxvlibr.%s prints its report', name);
    % The help: every option with its default and unit, every field it fills.
    help_text = help(['kxvlibr.' name]);
    for in = m.inputs
        part = sprintf('''%s'' %g [%s]', in.option, in.default, ...
                       regexprep(in.unit, '^C$', char([194 176 67])));
        assert(~isempty(strfind(help_text, part)), 'help kxvlibr.%s lacks %s', name, part);
    end
    for f = filled
        assert(~isempty(strfind(help_text, [' ' f.name ' ['])) || ...
               ~isempty(strfind(help_text, [' ' f.name ': '])), 'help kxvlibr.%s: %s', name, f.name);
    end
end
older = kxvlibr.study('chiller');
newer = kxvlibr.study('single_effect');
assert(same(older.COP, newer.COP) && same(older.lowest_margin, newer.lowest_margin));
assert(~isempty(strfind(help('kxvlibr.chiller'), 'kxvlibr.single_effect under its older name')));

% A design outside the properties' ranges runs: its report ends with the
% warning (kxvhost's status 1), its cycle holds the warning bits of its
% states and which states they are.
design = {'evaporator', 180, 'generator', 180, 'condenser', 100, 'absorber', 200};
[rc, expected] = run_host('heat_transformer', design);
assert(rc == 1, 'kxvhost warns of a design outside the ranges');
[text, cycle] = kxvlibr.heat_transformer(design{:});
assert(strcmp(text, expected) && ~isempty(strfind(text, sprintf('\nWarning: states 1, 2, 5, 6, 9, 10'))));
bits = describe_package();
assert(cycle.warnings ~= 0 && bitand(uint32(cycle.warnings), bits.bits.warning) == cycle.warnings);
assert(cycle.warned_states == sum(bitshift(1, [1 2 5 6 9 10] - 1)));
[~, worked] = kxvlibr.heat_transformer();
assert(worked.warnings == 0 && worked.warned_states == 0);

% Designs that cannot run, one per reason: kxvhost's message, and the error
% kxvlibr:<name>; in a study, NaN and the same reason.
refused = {
    'single_effect', {'generator', NaN}
    'chiller', {'generator', Inf}
    'single_effect', {'effectiveness', 1.5}
    'single_effect', {'pump', 0}
    'double_effect', {'approach', -1}
    'heat_transformer', {'evaporator', 80, 'generator', 90, 'absorber', 85}
    'chiller', {'generator', 60}
    'double_effect', {'evaporator', 3.4, 'absorber', 52.7, 'condenser', 15.7, 'generator', 128.7, ...
                      'low-effectiveness', 0.14, 'high-effectiveness', 0.98, 'approach', 0.02}
    'heat_transformer', {'evaporator', 70, 'generator', 70, 'absorber', 115.5}
    'heat_transformer', {'evaporator', 102.7, 'generator', 53.8, 'condenser', 24.7, ...
                         'absorber', 135.8, 'effectiveness', 0.18}
    'single_effect', {'evaporator', 12.6, 'absorber', 13.8, 'condenser', 44.2, 'generator', 120, ...
                      'effectiveness', 0.35}
    'single_effect', {'evaporator', -2}
    'heat_transformer', {'condenser', 0}
    'single_effect', {'pump', 1e306}
    'double_effect', {'generator', 240}
    'double_effect', {'generator', 190}
    'single_effect', {'generator', 100}
};
for i = 1:size(refused, 1)
    [name, design] = refused{i, :};
    [rc, expected] = run_host(name, design);
    prefix = ['kxvhost ' host_word(name) ': '];
    assert(rc == 1 && strncmp(expected, prefix, numel(prefix)), 'kxvhost refuses case %d', i);
    message = expected(numel(prefix) + 1:end - 1);
    expect_error(@() feval(['kxvlibr.' name], design{:}), ['kxvlibr:' name], message);
    s = kxvlibr.study(name, design{:});
    assert(isnan(s.COP) && isnan(s.capacity) && strcmp(s.reason{1}, message), ...
           'the study of case %d', i);
end

% The input rule: a number where a number is needed, one design per call,
% whole threads; each refusal names the machine (or the study) and the input.
wrong = {
    @() kxvlibr.single_effect('generator', '90'), ...
        'kxvlibr.single_effect: the option ''generator'' takes a number, not the text ''90'''
    @() kxvlibr.chiller('generator', 90 + 1i), ...
        'kxvlibr.chiller: the option ''generator'' takes a number, not a complex number'
    @() kxvlibr.double_effect('pump', true), ...
        'kxvlibr.double_effect: the option ''pump'' takes a number, not a logical of size [1 1]'
    @() kxvlibr.heat_transformer('absorber', {110}), ...
        'kxvlibr.heat_transformer: the option ''absorber'' takes a number, not a cell of size [1 1]'
    @() kxvlibr.single_effect('generator', [80 90]), ...
        ['kxvlibr.single_effect: the option ''generator'' takes one number, not 2: for several ' ...
         'designs, call kxvlibr.study(''single_effect'', ...)']
    @() kxvlibr.chiller('reboiler', 60), 'kxvlibr.chiller: unknown option: call it as kxvlibr.chiller or ...'
    @() kxvlibr.double_effect('ambient', 30), ...
        'kxvlibr.double_effect: unknown option: call it as kxvlibr.double_effect or ...'
    @() kxvlibr.single_effect('generator'), 'kxvlibr.single_effect: options come in pairs...'
    @() kxvlibr.single_effect('threads', 2), 'kxvlibr.single_effect: unknown option...'
    @() call_package('chiller', 3, {}), ...
        ['kxvlibr.chiller gives at most two outputs, the report and the cycle ([text, cycle] = ' ...
         'kxvlibr.chiller(...)), not 3']
    @() kxvlibr.study('chiller', 'threads', Inf), ...
        'kxvlibr.study: ''threads'' takes a whole number from 1 to 2147483647, not Inf'
    @() kxvlibr.study('chiller', 'threads', 1.5), 'kxvlibr.study: ''threads'' takes a whole number from 1 to 2147483647, not 1.5'
    @() kxvlibr.study('chiller', 'threads', 0), 'kxvlibr.study: ''threads'' takes a whole number...'
    @() kxvlibr.study('chiller', 'threads', 2^40), 'kxvlibr.study: ''threads'' takes a whole number...'
    @() kxvlibr.study('chiller', 'threads', NaN), 'kxvlibr.study: ''threads'' takes a whole number...'
    @() kxvlibr.study('chiller', 'threads', true), 'kxvlibr.study: ''threads'' takes a whole number...'
    @() kxvlibr.study('chiller', 'threads', '2'), 'kxvlibr.study: ''threads'' takes a whole number...'
    @() kxvlibr.study('chiller', 'threads', [1 2]), 'kxvlibr.study: ''threads'' takes a whole number...'
    @() kxvlibr.study('chiller', 'generator', '90'), ...
        'kxvlibr.study: the option ''generator'' takes a number, not the text ''90'''
    @() kxvlibr.study('reboiler'), ...
        ['kxvlibr.study: the first input names the machine: ''single_effect'', ''double_effect'', ' ...
         '''heat_transformer'', ''chiller''']
    @() kxvlibr.study(), 'kxvlibr.study: the first input names the machine...'
    @() kxvlibr.study(0), 'kxvlibr.study: the first input names the machine...'
    @() kxvlibr.study('chiller', 'generator', [80 90], 'absorber', [30 35 40]), ...
        'kxvlibr.study: options of sizes [1 3] and [1 2] do not...'
    @() kxvlibr.study('double_effect', 'reboiler', 1), ...
        'kxvlibr.study: unknown option: call it as kxvlibr.study(''double_effect'', ...'
    @() kxvlibr.machinery(0, 1, 5), 'kxvlibr.machinery serves kxvlibr.study and the machines...'
    @() kxvlibr.machinery(3, 1, 5, 35, 40, 85, 0.7, 0.05), 'kxvlibr.machinery serves...'
    @() kxvlibr.machinery(0, 0, 5, 35, 40, 85, 0.7, 0.05), 'kxvlibr.machinery serves...'
    @() kxvlibr.machinery(0, 1, 5, 35, 40, [85 90], 0.7, 0.05), 'kxvlibr.machinery takes...'
    @() kxvlibr.machinery(0, 1, 5, 35, 40, int8(85), 0.7, 0.05), 'kxvlibr.machinery takes...'
};
for i = 1:size(wrong, 1)
    expect_error(wrong{i, 1}, 'kxvlibr:arguments', wrong{i, 2});
end

% A study: each design the bits of the design alone, on one or two threads,
% with its scalar fields by the record's names.
[A, G] = ndgrid([30 35 40], 120:10:180);
one = kxvlibr.study('double_effect', 'absorber', A, 'condenser', A + 5, 'generator', G);
two = kxvlibr.study('double_effect', 'absorber', A, 'condenser', A + 5, 'generator', G, ...
                    'threads', int32(2));
m = d.machines(strcmp({d.machines.name}, 'double_effect'));
scalars = m.fields([m.fields.used] == 1 & [m.fields.columns] == 1);
assert(isequal(sort(fieldnames(one)'), sort([{scalars.name}, {'crystallises'}])), ...
       'the study''s fields: the record''s single values, reason and crystallises');
assert(isequal(size(one.COP), size(A)) && iscellstr(one.reason));
for f = setdiff(fieldnames(one)', {'reason', 'crystallises'})
    assert(same(one.(f{1}), two.(f{1})), 'threads change %s', f{1});
end
assert(isequal(one.reason, two.reason) && isequal(one.crystallises, two.crystallises));
% A design refused because it would crystallise says so in its reason.
assert(any(one.crystallises(:)) && ~any(one.crystallises(feasible_of(one))), 'crystallises');
crossing = one.reason(one.crystallises);
assert(all(~cellfun(@isempty, regexp(crossing, 'crystallisation line'))), ...
       'a crystallising design''s reason names the crystallisation line');
for k = 1:numel(A)
    alone = kxvlibr.study('double_effect', 'absorber', A(k), 'condenser', A(k) + 5, ...
                          'generator', G(k));
    assert(same(alone.COP, one.COP(k)) && same(alone.lowest_margin, one.lowest_margin(k)), ...
           'design %d', k);
    assert(strcmp(alone.reason{1}, one.reason{k}));
end
feasible = cellfun(@isempty, one.reason);
assert(any(feasible(:)) && any(~feasible(:)) && all(isnan(one.COP(~feasible))));
[~, c] = kxvlibr.double_effect('absorber', 35, 'condenser', 40, 'generator', 150);
assert(same(c.COP, one.COP(2, 4)) && same(c.lowest_state, one.lowest_state(2, 4)));
empty = kxvlibr.study('heat_transformer', 'absorber', zeros(0, 3));
assert(isequal(size(empty.COP), [0 3]) && isequal(size(empty.reason), [0 3]));
assert(isempty(lastwarn()), 'a warning leaked: %s', lastwarn());
fprintf('octave machines: %d machines and older names as kxvhost gives them\n', size(faces, 1));
