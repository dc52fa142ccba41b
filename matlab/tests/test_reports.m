% What the module reports, as the package turns it into MATLAB's terms:
% errors, warnings, flags, wrong calls, input classes and the help texts.
deg = char([194 176]);  % the degree sign, as UTF-8

% An "Error:" text raises kxvlibr:range with the module's message, for a
% scalar, for one state among several, for a procedure and for the flash.
x_low = {
    'enthalpy', {50, -0.1}, 'Error: LiBrKXVh: Input out of bounds: 0 <= X'
    'enthalpy', {[50 60], [0.5 -0.1], 10}, 'Error: LiBrKXVh: Input out of bounds: 0 <= X'
    'part_h', {50, -0.1, 10}, 'Error: LiBrKXVpart_h: Input out of bounds: 0 <= X'
    'flash', {200, 5, -0.1}, 'Error: LiBrKXVflash: Input out of bounds: 0 <= X'
};
for i = 1:size(x_low, 1)
    [name, args, message] = x_low{i, :};
    expect_error(@() feval(['kxvlibr.' name], args{:}), 'kxvlibr:range', message);
end

% A "Warning:" text: once per distinct text and call, in the order the
% states meet them, and the value is returned (NaN where the module refuses
% the state; a procedure computes all the same). The text is the one the
% module leaves: with several checks failing, the last.
tc_text = ['Warning: LiBrKXVh: Input out of bounds: 0 < Tc < 300' deg 'C'];
xh_text = 'Warning: LiBrKXVh: Input out of bounds: X <= 80 % LiBr';
warned = {
    @() kxvlibr.enthalpy([301 302 50], 0.5, 10), {tc_text}, [false false false]
    @() kxvlibr.enthalpy(50, [0.85 0.9]), {xh_text}, [true true]
    @() kxvlibr.enthalpy([301 50 301], [0.5 0.9 0.5], 10), {tc_text, xh_text}, [false true false]
    @() kxvlibr.mu_water(301, 0.5, 600), {'Warning: LiBrKXVuw: Input out of bounds: 0 < P < 500 kPa'}, false
    @() kxvlibr.part_g(50, 0.85, 10), {'Warning: LiBrKXVpart_g: Input out of bounds: X <= 80 % LiBr'}, false
};
for i = 1:size(warned, 1)
    [call, texts, refused] = warned{i, :};
    [got, value] = warnings_of(call);
    assert(isequal(got, texts), 'case %d warns %s', i, strjoin(got, ' | '));
    assert(isequal(isnan(value), refused), 'case %d returns %s', i, mat2str(value));
end
[~, id] = lastwarn();
assert(strcmp(id, 'kxvlibr:range'), 'the warnings have the identifier kxvlibr:range');

% A flag: kxvlibr:convergence, or NaN with 'strict', false; the flagged
% state's warnings come first. A flash that stays liquid has hv NaN.
warning('off', 'kxvlibr:range');
expect_error(@() kxvlibr.t_cryst([0.5 0.1]), 'kxvlibr:convergence', ...
             'LiBrKXVTCryst(0.1) returned the flag -9999: no crystallisation line at this mass fraction');
assert(isequal(isnan(kxvlibr.t_cryst([0.5 0.1], 'strict', false)), [false true]));
blocks = read_capi_grid();
KXV_NOT_SETTLED = uint32(hex2dec('0200'));
exports = struct('enthalpy', 'LiBrKXVh', 'entropy', 'LiBrKXVs', 'cp', 'LiBrKXVCp', ...
                 'p_sat', 'LiBrKXVp', 't_sat', 'LiBrKXVT', 'x_sat', 'LiBrKXVX', ...
                 'flash', 'LiBrKXVflash', 'activity_coefficient', 'LiBrKXVActCoef');
flagged_functions = {};
for b = blocks
    s = find(bitand(b.status, KXV_NOT_SETTLED) ~= 0, 1);
    if isempty(s)
        continue;
    end
    flagged_functions{end + 1} = b.name; %#ok<SAGROW>
    grid = cell(1, numel(b.axes));
    [grid{:}] = ndgrid(b.axes{:});
    args = cellfun(@(a) a(s), grid, 'UniformOutput', false);
    expect_error(@() feval(['kxvlibr.' b.name], args{:}), 'kxvlibr:convergence', ...
                 [exports.(b.name) '(...']);
    got = call_package(b.name, size(b.values, 2), [args, {'strict', 0}]);
    assert(all(isnan([got{:}])), '%s: a flagged state gives NaN with strict false', b.name);
end
fprintf('octave reports: flagged states of %s\n', strjoin(unique(flagged_functions), ', '));
warning('on', 'kxvlibr:range');
[q, T, x, hl, hv] = kxvlibr.flash(50, 7.3967, 0.5);
assert(q == 0 && isnan(hv) && all(isfinite([T x hl])), 'a liquid flash has hv NaN');

% Wrong calls: the function and its calling sequence, never a crash.
h_call = 'h = kxvlibr.enthalpy(Tc, X, P) or h_sat = kxvlibr.enthalpy(Tc, X)';
strict = ', optionally followed by ''strict'', false';
wrong = {
    @() kxvlibr.enthalpy(50), ['kxvlibr.enthalpy: expects two or three inputs, not 1.' ...
                               sprintf('\n') 'Call it as ' h_call strict]
    @() kxvlibr.enthalpy(50, 0.5, 10, 4), 'kxvlibr.enthalpy: expects two or three inputs, not 4...'
    @() kxvlibr.volume(50, 0.5, 10), ['kxvlibr.volume: expects two inputs, not 3.' ...
                                      sprintf('\n') 'Call it as v = kxvlibr.volume(Tc, X)']
    @() kxvlibr.t_cryst(), 'kxvlibr.t_cryst: expects one input, not 0...'
    @() kxvlibr.enthalpy('50', 0.5), 'kxvlibr.enthalpy: input 1 (Tc) must be numeric, not char...'
    @() kxvlibr.p_sat(50, {0.5}), 'kxvlibr.p_sat: input 2 (X) must be numeric, not cell...'
    @() kxvlibr.flash(200, 5, struct('x', 0.5)), 'kxvlibr.flash: input 3 (x_in) must be numeric, not struct...'
    @() kxvlibr.p_sat(50, 0.5 + 1i), 'kxvlibr.p_sat: input 2 (X) must be real, not complex...'
    @() kxvlibr.p_sat([40 50], [0.5 0.55 0.6]), ['kxvlibr.p_sat: inputs of sizes 1x2 and 1x3 do ' ...
                                                'not match: give arrays of one size, or scalars...']
    @() kxvlibr.part_h(ones(2, 3), ones(3, 2) / 2, 10), 'kxvlibr.part_h: inputs of sizes 2x3 and 3x2 do not match...'
    @() kxvlibr.p_sat(50, 0.5, 'strict', 'no'), 'kxvlibr.p_sat: ''strict'' takes true or false...'
    @() kxvlibr.p_sat(50, 0.5, 'strict'), 'kxvlibr.p_sat: expects two inputs, not 3...'
    @() kxvlibr.gateway('no_such_function', 1), 'kxvlibr.gateway serves the package''s functions...'
    @() kxvlibr.gateway(), 'kxvlibr.gateway serves the package''s functions...'
};
for i = 1:size(wrong, 1)
    expect_error(wrong{i, 1}, 'kxvlibr:arguments', wrong{i, 2});
end
expect_error(@() call_package('enthalpy', 2, {50, 0.5}), 'kxvlibr:arguments', ...
             'kxvlibr.enthalpy: gives one output, not 2...');
expect_error(@() call_package('part_h', 5, {50, 0.5, 10}), 'kxvlibr:arguments', ...
             ['kxvlibr.part_h: gives four outputs, not 5.' sprintf('\n') ...
              'Call it as [h, dhdx, h_w, h_s] = kxvlibr.part_h(Tc, X, P)']);

% Other numeric classes, logical and sparse inputs are taken as doubles.
same = @(a, b) isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
assert(same(kxvlibr.p_sat(int32(50), single(0.5)), kxvlibr.p_sat(50, 0.5)));
assert(same(kxvlibr.volume(uint8([25 30]), false), kxvlibr.volume([25 30], 0)));
assert(same(kxvlibr.volume(sparse([25 30]), 0.5), kxvlibr.volume([25 30], 0.5)));
assert(issparse(kxvlibr.volume(sparse(25), 0.5)) == false);
[h, dhdx] = kxvlibr.part_h(50, 0.5, 10);
h_only = kxvlibr.part_h(50, 0.5, 10);
assert(same(h, h_only) && same(h, kxvlibr.enthalpy(50, 0.5, 10)) && isfinite(dhdx));

% The name lists are the module's, as kxvhost prints them.
[rc, listed] = system(['"' getenv('KXVLIBR_KXVHOST') '" --names']);
assert(rc == 0, 'kxvhost --names failed');
for list = {'function_names', 'DLFNames'; 'procedure_names', 'DLPNames'; 'fdl_names', 'FDLNames'}'
    names = feval(['kxvlibr.' list{1}]);
    assert(iscellstr(names) && size(names, 1) == 1, 'kxvlibr.%s gives a row of names', list{1});
    line = sprintf('%s: "%s"\n', list{2}, strjoin(names, ','));
    assert(~isempty(strfind(listed, line)), 'kxvlibr.%s is not %s', list{1}, list{2});
end
assert(numel(kxvlibr.function_names()) == 13 && isempty(kxvlibr.fdl_names()));
expect_error(@() kxvlibr.function_names(1), 'kxvlibr:arguments', ...
             ['kxvlibr.function_names: expects no inputs and gives one output.' sprintf('\n') ...
              'Call it as names = kxvlibr.function_names()']);

% help shows the calling sequence and the units.
help_text = help('kxvlibr.enthalpy');
for part = {'h = kxvlibr.enthalpy(Tc, X, P)', 'h_sat = kxvlibr.enthalpy(Tc, X)', ...
            'Tc [C], X [-], P [kPa]', 'h [J/g]', 'kxvlibr:range', 'kxvlibr:convergence'}
    assert(~isempty(strfind(help_text, part{1})), 'help kxvlibr.enthalpy lacks "%s"', part{1});
end
for name = [functions_of_package(), {'chiller', 'function_names', 'procedure_names', 'fdl_names'}]
    help_text = help(['kxvlibr.' name{1}]);
    assert(~isempty(strfind(help_text, ['kxvlibr.' name{1} '('])), 'help kxvlibr.%s', name{1});
end
% Each help text states its export's query answers as the module gives them.
for name = functions_of_package()
    help_text = help(['kxvlibr.' name{1}]);
    export = regexp(help_text, 'Export (\w+) of the KXVLiBr module', 'tokens', 'once');
    assert(~isempty(export), 'help kxvlibr.%s names no export', name{1});
    [rc, answers] = system(['"' getenv('KXVLIBR_KXVHOST') '" --query ' export{1}]);
    assert(rc == 0, 'kxvhost --query %s failed', export{1});
    answers = regexp(answers, '-[123]: "([^"]*)"', 'tokens');
    labels = {'calling sequence: ', 'input units:      ', 'output units:     '};
    for k = 1:3
        % (a help line keeps no trailing blank: LiBrKXVh's calling sequence has one)
        stated = [labels{k} deblank(answers{k}{1})];
        assert(~isempty(strfind(help_text, stated)), ...
               'help kxvlibr.%s lacks the module''s "%s"', name{1}, stated);
    end
end
fprintf('octave reports: errors, warnings, flags and wrong calls as documented\n');
