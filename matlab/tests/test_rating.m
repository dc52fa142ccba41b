% The machines from their water circuits in MATLAB/Octave, over every
% machine the C API rates (kxvlibr.description().machines(k).rating): each
% kind's row gives the C API's record bit for bit (tests/rating_rows.c),
% field by field, with its reason's text; arrays of rows give each row's
% bits alone, on one thread or two; a sizing rated at its conductances
% gives the design back; every column's bounds refuse just outside (and at
% an excluded bound) with the reason and the column the description gives,
% and not just inside; the inputs obey the package's input rule.
d = kxvlibr.description();
lastwarn('');
rated = d.machines(~cellfun(@isempty, {d.machines.rating}));
assert(numel(rated) >= 1 && strcmp(rated(1).name, 'single_effect'), 'the machines rated');
same = @(a, b) isequal(size(a(:)), size(b(:))) && ...
       isequal(typecast(double(a(:)), 'uint64'), typecast(double(b(:)), 'uint64'));
% The record's layout: a field's values of a row, in the record's order.
in_order = @(v) reshape(permute(v, [2 1]), [], 1);
reason_of = @(name) find(strcmp({d.rating_reasons.name}, name)) - 1;
kinds = d.rating_kinds;

for m = rated
    r = m.rating;
    for kind = 1:numel(kinds)
        if isempty(r.kinds{kind})  % a kind the machine lacks
            expect_error(@() kxvlibr.rating(m.name, kinds{kind}), 'kxvlibr:arguments', ...
                         sprintf('kxvlibr.rating: the library has no %s of the %s', kinds{kind}, ...
                                 m.name));
            continue;
        end
        % ---- Each kind's default row against the C API's record -----------------------
        s = kxvlibr.rating(m.name, kinds{kind});
        [c, text] = rating_capi(m.id, kind - 1, [], []);
        what = sprintf('%s %s', m.name, kinds{kind});
        assert(isempty(s.reason{1}) && isempty(text), '%s: %s', what, s.reason{1});
        for f = r.fields
            if strcmp(f.type, 'machine')
                continue;
            end
            got = s.(f.name);
            if strcmp(f.name, 'reason')
                got = s.reason_id;
            end
            assert(same(in_order(got), c.(f.name)), '%s: %s', what, f.name);
        end
        for f = fieldnames(c.machine)'
            assert(same(in_order(s.machine.(f{1})), c.machine.(f{1})), '%s: machine.%s', ...
                   what, f{1});
        end
        assert(same(s.COP, c.machine.COP) && same(s.capacity, c.machine.capacity), what);
        for k = 1:numel(m.inputs)
            assert(same(s.operating_point.(m.inputs(k).name), c.machine.design(k)), ...
                   '%s: operating point %s', what, m.inputs(k).name);
        end
        for k = 1:numel(r.exchangers)
            assert(same(s.UA_of.(r.exchangers{k}), s.UA(k)) && ...
                   same(s.pinch_of.(r.exchangers{k}), s.pinch(k)), what);
        end
        for k = 1:numel(r.outlets)
            assert(same(s.T_out_of.(r.outlets{k}), s.T_out(k)) && ...
                   same(s.(r.outlets{k}), s.T_out(k)), what);
        end
        for alias = m.aliases
            other = kxvlibr.rating(alias{1}, upper(kinds{kind}));
            assert(same(other.COP, s.COP) && same(other.UA, s.UA), '%s as %s', what, alias{1});
        end

        % ---- Arrays: each row's bits alone, on one thread or two ------------------------
        columns = r.kinds{kind};
        first = columns(r.machine_inputs + 1);  % the first circuit column
        a = first.default;
        values = [a, 0.9 * a, NaN; 1.1 * a, 0.5 * a, -a];
        one = kxvlibr.rating(m.name, kinds{kind}, first.name, values);
        two = kxvlibr.rating(m.name, kinds{kind}, first.option, values, 'threads', 2);
        assert(isequal(size(one.COP), size(values)) && iscellstr(one.reason), what);
        assert(isequal(one.reason, two.reason) && same(one.COP, two.COP) && ...
               same(one.UA, two.UA) && same(one.T_out, two.T_out) && ...
               same(one.machine.state, two.machine.state), '%s: threads', what);
        assert(any(cellfun(@isempty, one.reason(:))) && ~all(cellfun(@isempty, one.reason(:))), ...
               '%s: rows with and without a result', what);
        at = find(strcmp({columns.name}, first.name));
        for i = 1:numel(values)
            [c, text] = rating_capi(m.id, kind - 1, at, values(i));
            assert(strcmp(one.reason{i}, text) || (isempty(one.reason{i}) && isempty(text)), ...
                   '%s row %d: %s, not %s', what, i, one.reason{i}, text);
            assert(same(one.COP(i), c.machine.COP) && same(one.capacity(i), c.machine.capacity) ...
                   && same(one.reason_id(i), c.reason) && same(one.where(i), c.where), ...
                   '%s row %d', what, i);
            [row, col] = ind2sub(size(values), i);
            assert(same(squeeze(one.UA(row, col, :)), c.UA) && ...
                   same(squeeze(one.T_out(row, col, :)), c.T_out), '%s row %d', what, i);
            alone = kxvlibr.rating(m.name, kinds{kind}, first.name, values(i));
            assert(same(alone.UA, c.UA) && same(alone.machine.design, c.machine.design), ...
                   '%s row %d alone', what, i);
        end
    end

    % ---- The round trip: a sizing rated at its conductances --------------------------------
    sized = kxvlibr.rating(m.name, 'sizing');
    rating_columns = r.kinds{find(strcmp(kinds, 'rating'))};
    args = {};
    for k = 1:numel(r.exchangers)
        args(end + 1:end + 2) = {rating_columns(k).name, sized.UA(k)};
    end
    pump = rating_columns(r.machine_inputs).name;  % after the conductances
    args(end + 1:end + 2) = {pump, sized.operating_point.(pump)};
    back = kxvlibr.rating(m.name, 'rating', args{:});
    assert(isempty(back.reason{1}), '%s: the round trip: %s', m.name, back.reason{1});
    for k = 1:numel(m.inputs)
        name = m.inputs(k).name;
        assert(abs(back.operating_point.(name) - sized.operating_point.(name)) < 1e-8, ...
               '%s: the round trip''s %s', m.name, name);
    end
    assert(max(abs(back.T_out - sized.T_out)) < 1e-8, '%s: the round trip''s outlets', m.name);
    assert(abs(back.capacity / sized.capacity - 1) < 1e-9, '%s: the round trip', m.name);

    % ---- Every column's bounds, from its description ------------------------------------
    own = {m.inputs.name};
    rating_names = {r.kinds{strcmp(kinds, 'rating')}.name};
    for kind = 1:numel(kinds)
        columns = r.kinds{kind};  % none for a kind the machine lacks
        % A capacity target's row is a rating's with the capacity for the pump
        % flow: of the columns it shares, the values that run are the rating's
        % (each a search of ratings), and only its refusals are tried.
        shared = {};
        if strcmp(kinds{kind}, 'capacity')
            shared = rating_names;
        end
        for k = 1:numel(columns)
            col = columns(k);
            bounds = [col.low, col.high];
            for side = 1:2
                if isinf(bounds(side))
                    continue;
                end
                inward = [Inf, -Inf];
                b = bounds(side);
                included = [col.low_included, col.high_included];
                % at, just inside, just outside
                values = [b, next_to(b, inward(side)), next_to(b, -inward(side))];
                refused = [~included(side), false, true];
                if any(strcmp(col.name, shared))
                    values = values(refused);
                    refused = refused(refused);
                end
                extra = {};
                if strcmp(col.name, 'absorber_share')  % used where the cooling water is split
                    extra = {'parallel', 1};
                end
                s = kxvlibr.rating(m.name, kinds{kind}, col.name, values, extra{:});
                for j = 1:numel(values)
                    if any(strcmp(col.name, own))
                        by_bound = s.reason_id(j) == reason_of('machine') && ...
                                   s.machine.reason(j) == col.bound_reason && ...
                                   s.machine.where(1, j, 1) == find(strcmp(col.name, own)) - 1;
                    else
                        by_bound = s.reason_id(j) == col.bound_reason && s.where(j) == k - 1;
                    end
                    what = sprintf('%s %s %s = %.17g', m.name, kinds{kind}, col.name, values(j));
                    if refused(j)
                        assert(by_bound && ~isempty(s.reason{j}) && isnan(s.COP(j)), ...
                               '%s: %s', what, s.reason{j});
                    elseif by_bound
                        % A reason that weighs the column against others may refuse a value
                        % just inside too: it names the value given.
                        assert(d.rating_reasons(col.bound_reason + 1).values > 1 && ...
                               s.value(1, j, 1) == values(j), '%s: %s', what, s.reason{j});
                    end
                end
            end
        end
    end
end

% ---- The characteristic equation of a map ---------------------------------------------------
% Each machine's map over its first three circuit inlet temperatures (the
% circuits' columns in degrees), 5 % about their defaults: where the machine
% has a characteristic, its fit holds the least squares' own identities.
for m = rated
    r = m.rating;
    columns = r.kinds{strcmp(kinds, 'rating')};
    circuits = columns(r.machine_inputs + 1:end);
    inlets = circuits(strcmp({circuits.unit}, 'C'));
    [x, y, z] = ndgrid([0.95 1 1.05], [0.95 1 1.05], [0.95 1 1.05]);
    s = kxvlibr.rating(m.name, 'rating', inlets(1).name, x * inlets(1).default, ...
                       inlets(2).name, y * inlets(2).default, inlets(3).name, ...
                       z * inlets(3).default, 'threads', 2);
    rated_rows = cellfun(@isempty, s.reason);
    if isempty(fieldnames(s.characteristic))
        expect_error(@() kxvlibr.characteristic(s), 'kxvlibr:arguments', ...
                     'kxvlibr.characteristic: this machine''s ratings have no characteristic...');
        continue;
    end
    q = struct2cell(s.characteristic);
    assert(numel(q) == 5 && all(cellfun(@(v) isequal(size(v), size(x)), q)), m.name);
    assert(same(q{4}(rated_rows), s.capacity(rated_rows)), '%s: Q_E is the capacity', m.name);
    assert(all(cellfun(@(v) all(isnan(v(~rated_rows))) && all(isfinite(v(rated_rows))), q)), ...
           '%s: the rows without a result are NaN', m.name);
    f = kxvlibr.characteristic(s);
    assert(f.reason == 0 && f.rows == nnz(rated_rows) && f.skipped == nnz(~rated_rows), m.name);
    [tG, tAC, tE, QE, QG] = q{:};
    k = rated_rows;
    ddT = tG(k) - f.a * tAC(k) + f.e * tE(k);
    for pair = {{QE(k) - (f.s_E * ddT + f.r_E), f.rms_E, f.max_E}, ...
                {QG(k) - (f.s_G * ddT + f.r_G), f.rms_G, f.max_G}}
        [res, rms, most] = pair{1}{:};
        assert(abs(sqrt(mean(res .^ 2)) - rms) <= 1e-9 * rms && ...
               abs(max(abs(res)) - most) <= 1e-9 * most, '%s: the residuals', m.name);
    end
    % Least squares: Q_E's residuals orthogonal to its columns (1, t_G, t_AC,
    % t_E), Q_G's to (1, ddT).
    res = QE(k) - (f.s_E * ddT + f.r_E);
    for column = {ones(size(res)), tG(k), tAC(k), tE(k)}
        c = column{1} - mean(column{1}) * (numel(column{1}) > 0 && std(column{1}) > 0);
        assert(abs(c' * res) <= 1e-9 * norm(c) * norm(QE(k)), '%s: normal equations', m.name);
    end
    res = QG(k) - (f.s_G * ddT + f.r_G);
    assert(abs(sum(res)) <= 1e-9 * norm(QG(k)) && ...
           abs((ddT - mean(ddT))' * res) <= 1e-9 * norm(ddT - mean(ddT)) * norm(QG(k)), m.name);
end
expect_error(@() kxvlibr.characteristic(1), 'kxvlibr:arguments', ...
             'kxvlibr.characteristic: call it as ...');
few = kxvlibr.rating('single_effect', 'rating', 'T_hot', [80 90 100]);
expect_error(@() kxvlibr.characteristic(few), 'kxvlibr:characteristic:too_few', ...
             'the characteristic needs at least 4 rows...');

% ---- The input rule -------------------------------------------------------------------------
unrated = d.machines(cellfun(@isempty, {d.machines.rating}));
names = [{rated.name}, rated.aliases];
wrong = {
    @() kxvlibr.rating('reboiler', 'rating'), ...
        ['kxvlibr.rating: the first input names a machine rated: ''' strjoin(names, ''', ''') '''']
    @() kxvlibr.rating(), 'kxvlibr.rating: the first input names a machine rated: ...'
    @() kxvlibr.rating(0, 'rating'), 'kxvlibr.rating: the first input names a machine rated: ...'
    @() kxvlibr.rating('single_effect', 'rate'), ...
        ['kxvlibr.rating: the second input names the kind: ''' strjoin(kinds, ''', ''') '''']
    @() kxvlibr.rating('single_effect'), 'kxvlibr.rating: the second input names the kind: ...'
    @() kxvlibr.rating('single_effect', 'rating', 'T_evap', 5), ...
        'kxvlibr.rating: unknown option: the options of a rating are UA_gen, ...'
    @() kxvlibr.rating('single_effect', 'sizing', 'T_hot'), ...
        'kxvlibr.rating: options come in pairs: the options of a sizing are T_evap, ...'
    @() kxvlibr.rating('single_effect', 'sizing', 'T_hot', '95'), ...
        'kxvlibr.rating: the option ''T_hot'' takes numbers, not a char'
    @() kxvlibr.rating('single_effect', 'sizing', 'T_hot', 95 + 1i), ...
        'kxvlibr.rating: the option ''T_hot'' takes numbers, not a double'
    @() kxvlibr.rating('single_effect', 'sizing', 'T_hot', true), ...
        'kxvlibr.rating: the option ''T_hot'' takes numbers, not a logical'
    @() kxvlibr.rating('single_effect', 'rating', 'T_hot', [80 90], 'T_cooling', [27 30 33]), ...
        'kxvlibr.rating: options of sizes [1 2] and [1 3] do not match: give arrays of one size, or numbers'
    @() kxvlibr.rating('single_effect', 'rating', 'threads', 0), ...
        'kxvlibr.rating: ''threads'' takes a whole number from 1 to 2147483647'
    @() kxvlibr.rating('single_effect', 'rating', 'threads', 1.5), ...
        'kxvlibr.rating: ''threads'' takes a whole number...'
    @() kxvlibr.rating_machinery(0, 1, 1, 5), 'kxvlibr.rating_machinery serves kxvlibr.rating...'
    @() kxvlibr.rating_machinery(0, 3, 1), 'kxvlibr.rating_machinery serves kxvlibr.rating...'
    @() kxvlibr.rating_machinery(0, 1, 0), 'kxvlibr.rating_machinery serves kxvlibr.rating...'
};
for m = unrated
    wrong(end + 1, :) = {@() kxvlibr.rating(m.name, 'rating'), ...
                         'kxvlibr.rating: the first input names a machine rated: ...'}; %#ok<SAGROW>
end
for i = 1:size(wrong, 1)
    expect_error(wrong{i, 1}, 'kxvlibr:arguments', wrong{i, 2});
end
empty = kxvlibr.rating('single_effect', 'rating', 'T_hot', zeros(0, 3));
assert(isequal(size(empty.COP), [0 3]) && isequal(size(empty.reason), [0 3]));
assert(isempty(lastwarn()), 'a warning leaked: %s', lastwarn());
fprintf('octave rating: %d machines rated, as the C API rates them\n', numel(rated));
