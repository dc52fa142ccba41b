% The partial derivatives as the package gives them, extra outputs after the
% results: bit for bit the C API's kxv_call_slopes over its grid of states
% (tests/capi_grid.cpp --slopes) for every function the description gives
% slopes; the values asked for with them are the values alone, and fewer
% extra outputs are the first of them. Then identities that cannot hold by
% accident, the heat of absorption against its plain forms, the errors and
% the help.
d = describe_package();
blocks = read_capi_grid('--slopes');
sloped = {};
for f = d.functions
    if ~isempty(f.slopes) && isempty(f.long_form)
        sloped{end + 1} = f.name; %#ok<SAGROW>
    end
end
served = arrayfun(@(b) function_of_package(b.name).name, blocks, 'UniformOutput', false);
assert(isempty(setxor(sloped, served)), 'the slopes grid covers every function with slopes');
assert(~any(strcmp(sloped, 'part_h')) && any(strcmp(sloped, 'flash')), ...
       'the description gives slopes to the flash, not to the part_ procedures');
warning('off', 'kxvlibr:range');
strict_false = {'strict', false};
flagged = 0;
for i = 1:numel(blocks)
    b = blocks(i);
    [values, nan_by_face] = expected_values(b);
    k = numel(b.axes);
    total = size(values, 2);
    outputs = total / (k + 1);
    dims = [cellfun(@numel, b.axes), ones(1, 2 - min(k, 2))];
    what = sprintf('%s with %d inputs', b.name, k);
    full = cell(1, k);
    [full{:}] = ndgrid(b.axes{:});
    f = function_of_package(b.name);
    form = d.functions(strcmp({d.functions.name}, f.name));
    if k < numel(f.inputs)
        form = d.functions(strcmp({d.functions.name}, f.short_form));
    end
    assert(numel(form.slopes) == total - outputs, '%s: %d slopes named', what, numel(form.slopes));

    call = @(n, args) call_package(served{i}, n, [args, strict_false]);
    check_bits(call(total, full), values, nan_by_face, dims, [what ', with every slope']);
    check_bits(call(outputs, full), values(:, 1:outputs), nan_by_face(:, 1:outputs), dims, ...
               [what ', values alone']);
    check_bits(call(outputs + 1, full), values(:, 1:outputs + 1), ...
               nan_by_face(:, 1:outputs + 1), dims, [what ', the first slope']);
    % One state alone, every eleventh: the same bits as the whole array.
    for s = 1:11:size(values, 1)
        args = cellfun(@(a) a(s), full, 'UniformOutput', false);
        check_bits(call(total, args), values(s, :), nan_by_face(s, :), [1, 1], ...
                   sprintf('%s, state %d alone', what, s));
    end
    % A flagged state has NaN slopes with 'strict', false, as its values.
    failed = bitand(b.status, d.bits.failed) ~= 0;
    assert(all(all(isnan(values(failed, outputs + 1:end)))), '%s: flagged slopes', what);
    flagged = flagged + nnz(failed);
end
assert(flagged > 0, 'the grid has flagged states with slopes');
warning('on', 'kxvlibr:range');

% Reciprocity of the three equilibrium solves' slopes, and dh/dT = cp.
[Tc, X] = ndgrid([20 50 90 140], [0.3 0.5 0.6]);
[P, dP_dTc, dP_dX] = kxvlibr.p_sat(Tc, X);
[T, dT_dP, dT_dX] = kxvlibr.t_sat(P, X);
[Xs, dX_dTc, dX_dP] = kxvlibr.x_sat(Tc, P);
close = @(a, b, tol) all(abs(a(:) - b(:)) <= tol * abs(b(:)));
assert(close(T, Tc, 1e-6) && close(Xs, X, 1e-6), 'the solves return to the state');
assert(close(dP_dTc .* dT_dP, ones(size(P)), 1e-6), 'dP/dT dT/dP = 1');
assert(close(dT_dX, -dP_dX ./ dP_dTc, 1e-6), 'dT/dX = -(dP/dX) / (dP/dT)');
assert(close(100 * dX_dP .* dP_dX, ones(size(P)), 1e-6), 'dX/dP dP/dX = 1 (X per mass percent)');
assert(close(dX_dTc, -dP_dTc ./ (100 * dP_dX), 1e-6), 'dX/dT = -(dP/dT) / (dP/dX)');
[h, dh_dTc, dh_dX, dh_dP] = kxvlibr.enthalpy(Tc, X, 10);
assert(close(dh_dTc, kxvlibr.cp(Tc, X, 10), 1e-12), 'dh/dT = cp');
assert(isequal(h, kxvlibr.enthalpy(Tc, X, 10)) && all(isfinite([dh_dX(:); dh_dP(:)])));
% Along the equilibrium: the pressure's slope included.
[h_sat, dh_sat_dTc] = kxvlibr.enthalpy(Tc, X);
[~, dh_dTc_at_P, ~, dh_dP_at_P] = kxvlibr.enthalpy(Tc, X, P);
assert(isequal(h_sat, kxvlibr.enthalpy(Tc, X, P)), 'h_sat is h at the equilibrium pressure');
assert(close(dh_sat_dTc, dh_dTc_at_P + dh_dP_at_P .* dP_dTc, 1e-12), 'dh_sat/dT');

% The heat of absorption: its Clapeyron form against T (R T / P - v_w) dP/dT
% from the package's own p_sat slope and part_v's partial volume of water.
dh_abs = kxvlibr.heat_of_absorption(Tc, X);
dh_clapeyron = kxvlibr.heat_of_absorption_clapeyron(Tc, X);
[~, ~, v_w] = kxvlibr.part_v(Tc, X);
R_w = 8.314462618 / 18.015268;  % J/g-K
T_K = Tc + 273.15;
assert(close(dh_clapeyron, T_K .* (R_w * T_K ./ P - v_w) .* dP_dTc, 1e-12), 'the Clapeyron form');
assert(all(dh_abs(:) > 2000 & dh_abs(:) < 4000) && close(dh_clapeyron, dh_abs, 0.1), ...
       'the heat of absorption is of the heat of evaporation''s size');

% Refusals, flags and wrong calls as for the values.
expect_error(@() call_package('p_sat', 3, {50, -0.1}), 'kxvlibr:range', ...
             'Error: LiBrKXVp: Input out of bounds: 0 <= X');
expect_error(@() call_package('x_sat', 3, {20, 50}), 'kxvlibr:convergence', ...
             'LiBrKXVX(20, 50) returned the flag 9999...');
got = call_package('x_sat', 3, {20, 50, 'strict', false});
assert(all(isnan([got{:}])), 'a flagged x_sat has NaN slopes with strict false');
[warned, got] = warnings_of(@() call_package('p_sat', 3, {50, 0.85}));
assert(numel(warned) == 1 && all(isnan([got{:}])), 'X above 0.8: a warning and NaN slopes');
[q, ~, ~, ~, hv, dq_dh, ~, ~, ~, ~, ~, ~, ~, ~, ~, ~, ~, dhv_dh] = kxvlibr.flash(50, 7.3967, 0.5);
assert(q == 0 && isnan(hv) && dq_dh == 0 && isnan(dhv_dh), 'a liquid flash: hv and its slopes NaN');
expect_error(@() call_package('enthalpy', 5, {50, 0.5, 10}), 'kxvlibr:arguments', ...
             ['kxvlibr.enthalpy: gives one output and its three partial derivatives, not 5.' ...
              sprintf('\n') 'Call it as h = kxvlibr.enthalpy(Tc, X, P) or h_sat = ' ...
              'kxvlibr.enthalpy(Tc, X), optionally followed by ''strict'', false']);
expect_error(@() call_package('enthalpy', 4, {50, 0.5}), 'kxvlibr:arguments', ...
             'kxvlibr.enthalpy: gives one output and its two partial derivatives, not 4...');
expect_error(@() call_package('flash', 21, {200, 5, 0.5}), 'kxvlibr:arguments', ...
             'kxvlibr.flash: gives five outputs and their 15 partial derivatives, not 21...');
expect_error(@() call_package('heat_of_absorption', 2, {50, 0.5}), 'kxvlibr:arguments', ...
             'kxvlibr.heat_of_absorption: gives one output, not 2...');
expect_error(@() call_package('part_h', 5, {50, 0.5, 10}), 'kxvlibr:arguments', ...
             'kxvlibr.part_h: gives four outputs, not 5...');

% The help of each function with slopes shows how to ask for them and
% their units.
for name = sloped
    f = function_of_package(name{1});
    help_text = regexprep(help(['kxvlibr.' f.name]), '\s+', ' ');
    for part = {regexprep(f.slopes_calling, '\s+', ' '), 'Partial derivatives', 'NaN derivatives'}
        assert(~isempty(strfind(help_text, part{1})), 'help kxvlibr.%s lacks "%s"', f.name, part{1});
    end
    if any(strcmp(f.input_units, '-'))
        assert(~isempty(strfind(help_text, 'mass PERCENT')), 'help kxvlibr.%s: X per percent', f.name);
    end
end
help_text = help('kxvlibr.heat_of_absorption');
assert(~isempty(strfind(help_text, 'no export of the KXVLiBr module')) && ...
       isempty(strfind(help_text, 'Partial derivatives')), 'help kxvlibr.heat_of_absorption');
% The vapour curve's joint: in the band about 0.01 K wide where the curve's
% two rows do not meet, p_sat is 0.6108 kPa, flat, without a warning or an
% error; the saturated enthalpy and the heat of absorption are values there.
lastwarn('');
[P, dP_dTc, dP_dX] = kxvlibr.p_sat([20.75, 0.23, 30], [0.5, 0, 0.55846]);
assert(isequal(P, [0.6108, 0.6108, 0.6108]), 'p_sat on the joint: %s', mat2str(P, 17));
assert(isequal(dP_dTc, [0, 0, 0]) && isequal(dP_dX, [0, 0, 0]), 'p_sat is flat on the joint');
assert(kxvlibr.enthalpy(20.75, 0.5) == kxvlibr.enthalpy(20.75, 0.5, 0.6108), ...
       'enthalpy_sat on the joint is the enthalpy at its pressure');
dh = kxvlibr.heat_of_absorption(30, 0.55846);
assert(dh > 2400 && dh < 3000, 'heat of absorption on the joint: %g', dh);
P_across = kxvlibr.p_sat([20.740, 20.750, 20.760], 0.5);
assert(P_across(1) < 0.6108 && P_across(2) == 0.6108 && P_across(3) > 0.6108, ...
       'p_sat across the band: %s', mat2str(P_across, 17));
assert(isempty(lastwarn()), 'a warning on the joint: %s', lastwarn());

fprintf('octave slopes: %d blocks of the C API grid agree bit for bit, identities hold\n', ...
        numel(blocks));
