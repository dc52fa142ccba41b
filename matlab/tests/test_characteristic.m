% The characteristic equation in MATLAB/Octave, over every machine whose
% ratings have one (kxvlibr.description().machines(k).rating.characteristic):
% a map's rows, the fit and its application give the C API's bits
% (tests/characteristic_capi.c), on one thread or two and from each calling
% form; the ratings without a result are left out and counted; exact rows
% give their coefficients back; every reason a fit is refused raises its
% error with the C API's text, at and beside the least number of rows; the
% machines without a characteristic and the inputs obey the package's rule.
d = kxvlibr.description();
lastwarn('');
same = @(a, b) isequal(size(a(:)), size(b(:))) && ...
       isequal(typecast(double(a(:)), 'uint64'), typecast(double(b(:)), 'uint64'));
field_names = {d.characteristic_fields.name};
same_fit = @(f, g) isequal(fieldnames(f)', field_names) && ...
           all(cellfun(@(k) same(f.(k), g.(k)), field_names));
rated = d.machines(~cellfun(@isempty, {d.machines.rating}));
has = arrayfun(@(m) ~isempty(m.rating.characteristic), rated);
assert(any(has) && ~all(has), 'machines with and without a characteristic');

% ---- Each machine's map against the C API -------------------------------------------------
% The circuits' inlets over ranges that fit each machine, with ratings that
% crystallise or freeze among them.
maps = struct('machine', {'single_effect', 'double_effect'}, ...
              'T_hot', {70:10:130, 140:20:180}, 'T_cooling', {20:5:35, [20 27.5 35]}, ...
              'T_chilled', {5:5:15, [5 10 15]});
assert(isequal(sort({maps.machine}), sort({rated(has).name})), 'a map for each machine');
for map = maps
    m = rated(strcmp({rated.name}, map.machine));
    [hot, cooling, chilled] = ndgrid(map.T_hot, map.T_cooling, map.T_chilled);
    args = {'T_hot', hot, 'T_cooling', cooling, 'T_chilled', chilled};
    [f, s] = kxvlibr.characteristic(m.name, 'rating', args{:});
    columns = cellfun(@(k) find(strcmp({m.rating.kinds{2}.name}, k)), args(1:2:end));
    c = characteristic_capi('rows', m.id, 1, columns, args(2:2:end));
    what = m.name;
    % The rows: the circuits' mean temperatures and the duties, NaN where
    % a rating has no result.
    quantities = {m.rating.characteristic.name};
    assert(isequal(fieldnames(s.characteristic)', quantities(1:end - 1)), what);
    rated_rows = cellfun(@isempty, s.reason);
    for k = quantities(1:end - 1)
        v = s.characteristic.(k{1});
        assert(isequal(size(v), size(hot)) && same(v, c.row.(k{1})), '%s: row %s', what, k{1});
        assert(all(isfinite(v(rated_rows))) && all(isnan(v(~rated_rows))), '%s: %s', what, k{1});
    end
    % The fit: the C API's bits, the refused ratings skipped.
    assert(same_fit(f, c.fit) && f.reason == 0 && isempty(c.text), '%s: the fit', what);
    assert(f.skipped == nnz(~rated_rows) && f.rows == nnz(rated_rows) && f.skipped > 0, ...
           '%s: %d rows, %d skipped', what, f.rows, f.skipped);
    two = kxvlibr.characteristic(m.name, 'rating', args{:}, 'threads', 2);
    rows = struct2cell(s.characteristic);
    assert(same_fit(two, f) && same_fit(kxvlibr.characteristic(s), f) && ...
           same_fit(kxvlibr.characteristic(rows{:}), f), '%s: the calling forms', what);
    % Applied at the rows: the C API's bits, of the rows' shape; the largest
    % residuals are the fit's, ddT its plane.
    [ddT, Q_E, Q_G] = kxvlibr.characteristic_apply(f, rows{1:3});
    assert(isequal(size(ddT), size(hot)) && same(ddT, c.apply.ddT) && same(Q_E, c.apply.Q_E) ...
           && same(Q_G, c.apply.Q_G), '%s: applied', what);
    res_E = s.characteristic.Q_E(rated_rows) - Q_E(rated_rows);
    res_G = s.characteristic.Q_G(rated_rows) - Q_G(rated_rows);
    assert(max(abs(res_E)) == f.max_E && max(abs(res_G)) == f.max_G, '%s: residuals', what);
    assert(abs(sqrt(mean(res_E .^ 2)) / f.rms_E - 1) < 1e-12 && ...
           abs(sqrt(mean(res_G .^ 2)) / f.rms_G - 1) < 1e-12, '%s: rms', what);
    plane = rows{1} - f.a * rows{2} + f.e * rows{3};
    assert(max(abs(plane(rated_rows) - ddT(rated_rows))) < 1e-12 * max(abs(plane(:))), what);
    % Least squares: the residuals sum to zero and are orthogonal to ddT.
    assert(abs(sum(res_E)) < 1e-10 * f.rows * f.max_E && ...
           abs(sum(res_E .* ddT(rated_rows))) < 1e-10 * f.rows * f.max_E * max(abs(plane(:))), ...
           '%s: the residuals', what);
    % Each row alone gives its bits of the array.
    for i = [1, numel(hot)]
        [one_ddT, one_E, one_G] = kxvlibr.characteristic_apply(f, rows{1}(i), rows{2}(i), ...
                                                               rows{3}(i));
        assert(same(one_ddT, ddT(i)) && same(one_E, Q_E(i)) && same(one_G, Q_G(i)), what);
    end
    % A sizing's rows, as the C API gives them.
    sized = kxvlibr.rating(m.name, 'sizing', args{:});
    columns = cellfun(@(k) find(strcmp({m.rating.kinds{1}.name}, k)), args(1:2:end));
    c = characteristic_capi('rows', m.id, 0, columns, args(2:2:end));
    for k = quantities(1:end - 1)
        assert(same(sized.characteristic.(k{1}), c.row.(k{1})), '%s sizing: %s', what, k{1});
    end
end

% ---- Exact rows give their coefficients back ------------------------------------------------
[t_G, t_AC, t_E] = ndgrid(70:10:130, 20:5:35, 5:5:15);
known = struct('a', 2.5, 'e', 1.5, 's_E', 0.2, 'r_E', 2, 's_G', 0.3, 'r_G', 3);
exact_ddT = t_G - known.a * t_AC + known.e * t_E;
exact = {t_G, t_AC, t_E, known.s_E * exact_ddT + known.r_E, known.s_G * exact_ddT + known.r_G};
gaps = exact;
gaps{4}(2) = NaN;
gaps{2}(5) = Inf;
for rows = {exact, gaps}
    f = kxvlibr.characteristic(rows{1}{:});
    c = characteristic_capi('fit', rows{1}{:});
    assert(same_fit(f, c.fit), 'exact rows: the C API''s fit');
    for k = fieldnames(known)'
        assert(abs(f.(k{1}) / known.(k{1}) - 1) < 1e-12, 'exact rows: %s = %.17g', k{1}, ...
               f.(k{1}));
    end
    assert(f.rms_E < 1e-12 && f.max_G < 1e-12 && f.rows + f.skipped == numel(t_G), 'exact rows');
end
assert(f.skipped == 2, 'rows with NaN and Inf skipped');

% ---- Refusals: each with its reason's error and the C API's text ----------------------------
% Four rows that determine the coefficients (at the least number), then
% three, and four with one refused rating among them.
four = {[80 90 80 80], [30 30 35 30], [10 10 10 15]};
four_ddT = four{1} - known.a * four{2} + known.e * four{3};
four(4:5) = {known.s_E * four_ddT + known.r_E, known.s_G * four_ddT + known.r_G};
f = kxvlibr.characteristic(four{:});
assert(f.rows == 4 && abs(f.a / known.a - 1) < 1e-12 && same_fit(f, ...
       characteristic_capi('fit', four{:}).fit), 'four rows');
three = cellfun(@(v) v(1:3), four, 'UniformOutput', false);
one_refused = four;
one_refused{5}(4) = NaN;
map_of = @(varargin) struct2cell(getfield(kxvlibr.rating('single_effect', 'rating', ...
                                                          varargin{:}), 'characteristic'));
ratings_three = map_of('T_hot', [80 90 100]);
ratings_four = map_of('T_hot', [80 90 100 80], 'T_cooling', [27 27 27 30], ...
                      'T_chilled', [12 12 12 NaN]);
ratings_hot = map_of('T_hot', 70:10:110);
g = [1 2 3 4 5];
refusals = {
    % rows, the call (empty: the rows form), the reason's name
    three, [], 'too_few'
    one_refused, [], 'too_few'
    ratings_three, {'single_effect', 'rating', 'T_hot', [80 90 100]}, 'too_few'
    ratings_four, {'single_effect', 'rating', 'T_hot', [80 90 100 80], 'T_cooling', ...
                   [27 27 27 30], 'T_chilled', [12 12 12 NaN]}, 'too_few'
    repmat({zeros(0, 1)}, 1, 5), [], 'too_few'
    ratings_hot, {'single_effect', 'rating', 'T_hot', 70:10:110}, 'singular'
    {g, g, [2 1 4 3 6], [1 2 4 3 7], g}, [], 'singular'
    {g * 1e160, [1 3 2 5 4], [2 1 4 3 6], [1 2 4 3 7], g}, [], 'overflow'
    {g, [1 3 2 5 4], [2 1 4 3 6], [1 2 4 3 7], [1 2 3 4 1e308]}, [], 'overflow'
};
seen = {};
for i = 1:size(refusals, 1)
    [rows, call, name] = refusals{i, :};
    c = characteristic_capi('fit', rows{:});
    assert(c.fit.reason > 0 && strcmp(d.fit_reasons(c.fit.reason + 1).name, name) && ...
           ~isempty(c.text), 'refusal %d: the C API: %s', i, c.text);
    assert(all(isnan([c.fit.a, c.fit.s_E, c.fit.rms_E])), 'refusal %d: NaN', i);
    if isempty(call)
        expect_error(@() kxvlibr.characteristic(rows{:}), ['kxvlibr:characteristic:' name], ...
                     c.text);
    else
        expect_error(@() kxvlibr.characteristic(call{:}), ['kxvlibr:characteristic:' name], ...
                     c.text);
    end
    seen{end + 1} = name; %#ok<SAGROW>
end
assert(isempty(setdiff({d.fit_reasons(2:end).name}, seen)), 'every reason refused');
expect_error(@() kxvlibr.characteristic(ratings_four{:}), 'kxvlibr:characteristic:too_few', ...
             'the characteristic needs at least 4 rows with every value finite: 3 of 4 have them');

% A fit without a result applied: NaN.
refused = kxvlibr.characteristic(four{:});
refused.reason = find(strcmp({d.fit_reasons.name}, 'too_few')) - 1;
[ddT, Q_E, Q_G] = kxvlibr.characteristic_apply(refused, 90, 30, 10);
assert(isnan(ddT) && isnan(Q_E) && isnan(Q_G), 'a refused fit applied');

% ---- Machines without a characteristic --------------------------------------------------
for m = rated(~has)
    expect_error(@() kxvlibr.characteristic(m.name, 'rating'), 'kxvlibr:arguments', ...
                 sprintf(['kxvlibr.characteristic: the %s''s rating has no characteristic of ' ...
                          'this form'], m.name));
    s = kxvlibr.rating(m.name, 'rating');
    assert(isempty(fieldnames(s.characteristic)), m.name);
    expect_error(@() kxvlibr.characteristic(s), 'kxvlibr:arguments', ...
                 ['kxvlibr.characteristic: this machine''s ratings have no characteristic of ' ...
                  'this form']);
end

% ---- The input rule ------------------------------------------------------------------------
f = kxvlibr.characteristic(exact{:});
no_a = rmfield(f, 'a');
half = f;
half.rows = 1.5;
negative = f;
negative.reason = -1;
wrong = {
    @() kxvlibr.characteristic(), 'kxvlibr.characteristic: call it as ...'
    @() kxvlibr.characteristic(1, 2, 3), 'kxvlibr.characteristic: call it as ...'
    @() kxvlibr.characteristic(struct('COP', 1)), ...
        'kxvlibr.characteristic: takes a map of kxvlibr.rating with the characteristic''s rows'
    @() kxvlibr.characteristic(struct('characteristic', {1, 2})), ...
        'kxvlibr.characteristic: takes a map of kxvlibr.rating with the characteristic''s rows'
    @() kxvlibr.characteristic(1, 2, 3, 4, '5'), ...
        'kxvlibr.characteristic: the rows take numbers, not a char'
    @() kxvlibr.characteristic(1, 2, 3, 4, 5i), ...
        'kxvlibr.characteristic: the rows take numbers, not a double'
    @() kxvlibr.characteristic([1 2], [1 2 3], 1, 1, 1), ...
        'kxvlibr.characteristic: rows of sizes [1 2] and [1 3] do not match: give arrays of one size, or numbers'
    @() kxvlibr.characteristic('reboiler', 'rating'), ...
        'kxvlibr.rating: the first input names a machine rated: ...'
    @() kxvlibr.characteristic_apply(f), 'kxvlibr.characteristic_apply: call it as ...'
    @() kxvlibr.characteristic_apply(1, 90, 30, 10), ...
        'kxvlibr.characteristic_apply: the first input is a fit of kxvlibr.characteristic'
    @() kxvlibr.characteristic_apply(no_a, 90, 30, 10), ...
        'kxvlibr.characteristic_apply takes a fit of kxvlibr.characteristic: a field of it is missing or not a real number'
    @() kxvlibr.characteristic_apply(half, 90, 30, 10), ...
        'kxvlibr.characteristic_apply takes a fit of kxvlibr.characteristic: its counts and reason are whole numbers from 0'
    @() kxvlibr.characteristic_apply(negative, 90, 30, 10), ...
        'kxvlibr.characteristic_apply takes a fit of kxvlibr.characteristic: its counts and reason are whole numbers from 0'
    @() kxvlibr.characteristic_apply(f, 90, '30', 10), ...
        'kxvlibr.characteristic_apply: the temperatures are numbers, not a char'
    @() kxvlibr.characteristic_apply(f, [90 95], [30 31 32], 10), ...
        'kxvlibr.characteristic_apply: temperatures of sizes [1 2] and [1 3] do not match: give arrays of one size, or numbers'
    @() kxvlibr.rating_machinery('fit', 1, 2), ...
        'kxvlibr.rating_machinery serves kxvlibr.characteristic: call it'
    @() kxvlibr.rating_machinery('fit', 1, 2, 3, 4, 'x'), ...
        'kxvlibr.rating_machinery takes the rows as real double arrays of one size'
    @() kxvlibr.rating_machinery('fit', 1, 2, 3, 4, [5 6]), ...
        'kxvlibr.rating_machinery takes the rows as real double arrays of one size'
    @() kxvlibr.rating_machinery('apply', f, 1, 2), ...
        'kxvlibr.rating_machinery serves kxvlibr.characteristic_apply: call it'
    @() kxvlibr.rating_machinery('apply', f, 1, 2, [3 4]), ...
        'kxvlibr.rating_machinery takes the rows as real double arrays of one size'
    @() kxvlibr.rating_machinery('apply', 1, 1, 2, 3), ...
        'kxvlibr.characteristic_apply takes a fit of kxvlibr.characteristic'
};
for i = 1:size(wrong, 1)
    expect_error(wrong{i, 1}, 'kxvlibr:arguments', wrong{i, 2});
end
% Numbers serve every row; other numeric classes are taken as doubles.
[ddT, Q_E] = kxvlibr.characteristic_apply(f, [90 95; 100 105], int32(30), single(10));
[one_ddT, one_E] = kxvlibr.characteristic_apply(f, 105, 30, 10);
assert(isequal(size(ddT), [2 2]) && same(ddT(2, 2), one_ddT) && same(Q_E(2, 2), one_E));
empty = kxvlibr.characteristic_apply(f, zeros(0, 3), 30, 10);
assert(isequal(size(empty), [0 3]), 'no rows');
assert(isempty(lastwarn()), 'a warning leaked: %s', lastwarn());
fprintf('octave characteristic: %d machines'' maps fitted as the C API fits them\n', ...
        numel(maps));
