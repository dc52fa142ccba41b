% What the module reports, as the package turns it into MATLAB's terms by
% the status bits of each state: errors, warnings, flags, wrong calls, input
% classes and the help texts written from the C API's description.
deg = char([194 176]);  % the degree sign, as UTF-8
d = describe_package();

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

% Each fired check of the error bits raises kxvlibr:range with its text,
% whatever else the state fails (a procedure runs every check); the other
% checks the states fail up to it are warned first.
part_v_tc = ['Warning: LiBrKXVpart_v: Input out of bounds: 0 < Tc < 300' deg 'C'];
x_low_and_more = {
    @() kxvlibr.part_v(400, -0.5), {part_v_tc}, 'Error: LiBrKXVpart_v: Input out of bounds: 0 <= X'
    @() kxvlibr.part_v(400, -0.5, 'strict', false), {part_v_tc}, 'Error: LiBrKXVpart_v: Input out of bounds: 0 <= X'
    @() kxvlibr.part_v([50 400 400], [0.9 -0.5 0.5]), ...
        {'Warning: LiBrKXVpart_v: Input out of bounds: X <= 80 % LiBr', part_v_tc}, ...
        'Error: LiBrKXVpart_v: Input out of bounds: 0 <= X'
    @() kxvlibr.part_g(400, -0.5, 600), ...
        {['Warning: LiBrKXVpart_g: Input out of bounds: 0 < Tc < 300' deg 'C'], ...
         'Warning: LiBrKXVpart_g: Input out of bounds: 0 < P < 500 kPa'}, ...
        'Error: LiBrKXVpart_g: Input out of bounds: 0 <= X'
    @() kxvlibr.flash(200, 600, -0.1), {'Warning: LiBrKXVflash: Input out of bounds: 0 < P < 500 kPa'}, ...
        'Error: LiBrKXVflash: Input out of bounds: 0 <= X'
};
for i = 1:size(x_low_and_more, 1)
    [call, texts, message] = x_low_and_more{i, :};
    [got, err] = reports_of(call);
    assert(~isempty(err) && strcmp(err.identifier, 'kxvlibr:range') && strcmp(err.message, message), ...
           'case %d of X below 0 with other checks raises no kxvlibr:range "%s"', i, message);
    assert(isequal(got, texts), 'case %d of X below 0 warns %s', i, strjoin(got, ' | '));
end
% The flash with x_in below 0 gives T = 9999 (KXV_NOT_SETTLED with
% KXV_X_LOW): the error is the range error, with 'strict', false too.
for strict = {{}, {'strict', false}}
    expect_error(@() kxvlibr.flash(200, 5, -0.1, strict{1}{:}), 'kxvlibr:range', ...
                 'Error: LiBrKXVflash: Input out of bounds: 0 <= X');
end

% Each fired check of the warning bits: once per distinct text and call, in
% the order the states meet them and, within a state, the order the export
% makes them; the value is returned (NaN where the module refuses the
% state; a procedure computes all the same).
tc_text = ['Warning: LiBrKXVh: Input out of bounds: 0 < Tc < 300' deg 'C'];
xh_text = 'Warning: LiBrKXVh: Input out of bounds: X <= 80 % LiBr';
warned = {
    @() kxvlibr.enthalpy([301 302 50], 0.5, 10), {tc_text}, [false false false]
    @() kxvlibr.enthalpy(50, [0.85 0.9]), {xh_text}, [true true]
    @() kxvlibr.enthalpy([301 50 301], [0.5 0.9 0.5], 10), {tc_text, xh_text}, [false true false]
    @() kxvlibr.mu_water(301, 0.5, 600), {['Warning: LiBrKXVuw: Input out of bounds: 0 < Tc < 300' deg 'C'], ...
                                          'Warning: LiBrKXVuw: Input out of bounds: 0 < P < 500 kPa'}, false
    @() kxvlibr.part_g(50, 0.85, 10), {'Warning: LiBrKXVpart_g: Input out of bounds: X <= 80 % LiBr'}, false
    @() kxvlibr.part_g(301, 0.85, 600), {'Warning: LiBrKXVpart_g: Input out of bounds: X <= 80 % LiBr', ...
                                         ['Warning: LiBrKXVpart_g: Input out of bounds: 0 < Tc < 300' deg 'C'], ...
                                         'Warning: LiBrKXVpart_g: Input out of bounds: 0 < P < 500 kPa'}, false
    @() kxvlibr.conductivity([50 301], [0.9 0.5]), {'Warning: LiBrKXVCond: Input out of bounds: 0 < X < 80 % LiBr', ...
                                                    ['Warning: LiBrKXVCond: Input out of bounds: 0 < Tc < 300' deg 'C']}, [false false]
};
for i = 1:size(warned, 1)
    [call, texts, refused] = warned{i, :};
    [got, value] = warnings_of(call);
    assert(isequal(got, texts), 'case %d warns %s', i, strjoin(got, ' | '));
    assert(isequal(isnan(value), refused), 'case %d returns %s', i, mat2str(value));
end
[~, id] = lastwarn();
assert(strcmp(id, 'kxvlibr:range'), 'the warnings have the identifier kxvlibr:range');

% A flag of the failing bits: kxvlibr:convergence, or NaN with 'strict',
% false; the flagged state's warnings come first. A flash that stays liquid
% (KXV_NO_VAPOUR) has hv NaN.
warning('off', 'kxvlibr:range');
expect_error(@() kxvlibr.t_cryst([0.5 0.1]), 'kxvlibr:convergence', ...
             'LiBrKXVTCryst(0.1) returned the flag -9999: no crystallisation line at this mass fraction');
assert(isequal(isnan(kxvlibr.t_cryst([0.5 0.1], 'strict', false)), [false true]));
blocks = read_capi_grid();
flagged_functions = {};
for b = blocks
    s = find(bitand(b.status, d.bits.failed) ~= 0, 1);
    if isempty(s)
        continue;
    end
    f = function_of_package(b.name);
    flagged_functions{end + 1} = f.name; %#ok<SAGROW>
    grid = cell(1, numel(b.axes));
    [grid{:}] = ndgrid(b.axes{:});
    args = cellfun(@(a) a(s), grid, 'UniformOutput', false);
    who = f.export;
    if isempty(who)  % a function of the C API alone speaks by its package name
        who = ['kxvlibr.' f.name];
    end
    expect_error(@() feval(['kxvlibr.' f.name], args{:}), 'kxvlibr:convergence', [who '(...']);
    got = call_package(f.name, size(b.values, 2), [args, {'strict', 0}]);
    assert(all(isnan([got{:}])), '%s: a flagged state gives NaN with strict false', b.name);
end
fprintf('octave reports: flagged states of %s\n', strjoin(unique(flagged_functions), ', '));
warning('on', 'kxvlibr:range');
% In strict mode the warnings of the states up to the flagged one come
% before its error, and the states after it warn nothing.
tcryst_x = 'Warning: LiBrKXVTCryst: Input out of bounds: 48.46908 < X < 71.90951 % LiBr';
tcryst_flag = 'LiBrKXVTCryst(0.1) returned the flag -9999: no crystallisation line at this mass fraction';
x_sat_p = 'Warning: LiBrKXVX: Input out of bounds: 0 < P < 500 kPa';
before_flag = {
    @() kxvlibr.t_cryst([0.5 0.1]), {tcryst_x}, tcryst_flag
    @() kxvlibr.t_cryst([0.6 0.1 0.9]), {tcryst_x}, tcryst_flag
    @() kxvlibr.x_sat([150 301], [600 50]), {x_sat_p}, 'LiBrKXVX(150, 600) returned the flag 9999...'
};
for i = 1:size(before_flag, 1)
    [call, texts, message] = before_flag{i, :};
    [got, err] = reports_of(call);
    assert(~isempty(err) && strcmp(err.identifier, 'kxvlibr:convergence'), 'case %d: no error', i);
    assert(strncmp(err.message, message, numel(message) - 3 * strcmp(message(end-2:end), '...')), ...
           'case %d: %s', i, err.message);
    assert(isequal(got, texts), 'case %d of a flag after warnings warns %s', i, strjoin(got, ' | '));
end
[q, T, x, hl, hv] = kxvlibr.flash(50, 7.3967, 0.5);
assert(q == 0 && isnan(hv) && all(isfinite([T x hl])), 'a liquid flash has hv NaN');
[q, T, x, hl, hv] = kxvlibr.flash([50 200], 7.3967, 0.5);
assert(isequal(isnan(hv), [true false]) && q(2) > 0 && all(isfinite([T x hl])), ...
       'only the liquid state of a flash has hv NaN');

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
    @() kxvlibr.flash(200, 5), ['kxvlibr.flash: expects three inputs, not 2.' sprintf('\n') ...
                                'Call it as [q, T, x, hl, hv] = kxvlibr.flash(h, P, x_in), ' ...
                                'optionally followed by ''strict'', false']
    @() kxvlibr.x_sat(50, 5, 'strict', true, 1), 'kxvlibr.x_sat: expects two inputs, not 5...'
    @() kxvlibr.t_cryst(int8(1), 'strict', [true false]), 'kxvlibr.t_cryst: ''strict'' takes true or false...'
    @() kxvlibr.t_cryst(0.5, 'strict', 0.5), 'kxvlibr.t_cryst: ''strict'' takes true or false...'
    @() kxvlibr.t_cryst(0.5, 'strict', 2), 'kxvlibr.t_cryst: ''strict'' takes true or false...'
    @() kxvlibr.t_cryst(0.5, 'strict', NaN), 'kxvlibr.t_cryst: ''strict'' takes true or false...'
    @() kxvlibr.t_cryst(0.5, 'strict', 1i), 'kxvlibr.t_cryst: ''strict'' takes true or false...'
    @() kxvlibr.conductivity(50, @sin), 'kxvlibr.conductivity: input 2 (X) must be numeric, not function_handle...'
    @() kxvlibr.t_sat(single(1i), 0.5), 'kxvlibr.t_sat: input 1 (P) must be real, not complex...'
};
for i = 1:size(wrong, 1)
    expect_error(wrong{i, 1}, 'kxvlibr:arguments', wrong{i, 2});
end
expect_error(@() call_package('enthalpy', 4, {50, 0.5}), 'kxvlibr:arguments', ...
             'kxvlibr.enthalpy: gives one output and its two partial derivatives, not 4...');
expect_error(@() call_package('volume', 4, {50, 0.5}), 'kxvlibr:arguments', ...
             'kxvlibr.volume: gives one output and its two partial derivatives, not 4...');
expect_error(@() call_package('part_h', 5, {50, 0.5, 10}), 'kxvlibr:arguments', ...
             ['kxvlibr.part_h: gives four outputs, not 5.' sprintf('\n') ...
              'Call it as [h, dhdx, h_w, h_s] = kxvlibr.part_h(Tc, X, P)']);
expect_error(@() call_package('flash', 21, {200, 5, 0.5}), 'kxvlibr:arguments', ...
             'kxvlibr.flash: gives five outputs and their 15 partial derivatives, not 21...');

% The gateway is the package's own. It refuses a call without a function's
% id and a number of outputs; it declines (status the call bits, the
% outputs empty) any
% call it does not compute plainly, which the package's rule then takes:
% a count that fits no form, another class, sizes to expand (other than a
% number's, which serves every state), too many outputs. Never a crash. Its
% status is a single 0 when no state has a bit.
enthalpy_id = d.functions(strcmp({d.functions.name}, 'enthalpy')).id;
same = @(a, b) isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
refused_calls = {{}, {'enthalpy', 0, 50, 0.5}, {-1, 0, 50}, {1.5, 0, 50, 0.5, 10}, ...
                 {1e300, 0, 1}, {int32(0), 0, 50, 0.5, 10}, {0, true, 50, 0.5, 10}, ...
                 {@sin, 0, 50}, {numel(d.functions), 0, 50}, {0, [1 2], 50, 0.5, 10}};
for i = 1:numel(refused_calls)
    expect_error(@() kxvlibr.gateway(refused_calls{i}{:}), 'kxvlibr:arguments', ...
                 'kxvlibr.gateway serves the package''s functions...');
end
declined_calls = {
    {enthalpy_id, 1, 50}, {enthalpy_id, 1, 50, 0.5, 10, 1}, {enthalpy_id, 1, [50 60], [0.5; 0.6], 10}, ...
    {enthalpy_id, 1, ones(2, 3), ones(3, 2) / 2, 10}, {enthalpy_id, 1, [50 60], zeros(1, 0), 10}, ...
    {enthalpy_id, 1, 50, single(0.5), 10}, {enthalpy_id, 1, 50, 0.5 + 1i, 10}, ...
    {enthalpy_id, 1, sparse(50), 0.5, 10}, {enthalpy_id, 1, 50, @sin, 10}, ...
    {enthalpy_id, 1, 50, 0.5, 'strict', false}, {enthalpy_id, 5, 50, 0.5, 10}
};
for i = 1:numel(declined_calls)
    got = call_package('gateway', 2, declined_calls{i});
    assert(isequal(got{1}, d.bits.call) && isempty(got{2}), 'declined call %d', i);
end
got = call_package('gateway', 3, {enthalpy_id, 1, 50, 0.5, 10});
assert(isequal(got{1}, d.bits.call), 'the gateway declines too many outputs');
[status, h] = kxvlibr.gateway(enthalpy_id, 1, [50 60], [0.5 0.6], [10 10]);
assert(isequal(status, uint32(0)) && isequal(h, kxvlibr.enthalpy([50 60], [0.5 0.6], 10)), ...
       'the gateway''s own call');
[status, h] = kxvlibr.gateway(enthalpy_id, 1, [50; 60], 0.5, 10);
assert(isequal(status, uint32(0)) && same(h, kxvlibr.enthalpy([50; 60], [0.5; 0.5], [10; 10])), ...
       'the gateway''s numbers serve every state');
[status, h] = kxvlibr.gateway(enthalpy_id, 1, zeros(0, 3), 0.5, 10);
assert(isequal(status, uint32(0)) && isequal(size(h), [0 3]), ...
       'the gateway''s empty call');
[status, h_sat, dh_sat_dTc, dh_sat_dX] = kxvlibr.gateway(enthalpy_id, 3, 50, 0.5);
[h_sat2, slope_Tc, slope_X] = kxvlibr.enthalpy(50, 0.5);
assert(status == 0 && isequal([h_sat, dh_sat_dTc, dh_sat_dX], [h_sat2, slope_Tc, slope_X]), ...
       'the gateway''s call of a short form with its slopes');
[status, t_cryst] = kxvlibr.gateway(d.functions(strcmp({d.functions.name}, 't_cryst')).id, 1, ...
                                    [0.5 0.1 0.6]);
assert(isequal(status == 0, [true false true]) && isa(status, 'uint32') && t_cryst(2) == -9999, ...
       'the gateway gives each state''s bits when one has any, and applies no rule');
folder = fileparts(which('kxvlibr.enthalpy'));
assert(exist(fullfile(folder, 'enthalpy.m'), 'file') == 2, 'the package is %s', folder);
assert(exist(fullfile(folder, 'enthalpy_sat.m'), 'file') == 0, 'a file for a short form');
try
    kxvlibr.enthalpy_sat(50, 0.5);
    error('test:noError', 'kxvlibr.enthalpy_sat exists');
catch err
    assert(~strcmp(err.identifier, 'test:noError') && ~isempty(strfind(err.message, 'enthalpy_sat')), ...
           'kxvlibr.enthalpy_sat: %s', err.message);
end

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
assert(numel(d.name_lists) == 3, 'the description has the module''s three name lists');
for list = d.name_lists
    names = feval(['kxvlibr.' list.name]);
    assert(iscellstr(names) && size(names, 1) == 1, 'kxvlibr.%s gives a row of names', list.name);
    line = sprintf('%s: "%s"\n', list.export, strjoin(names, ','));
    assert(~isempty(strfind(listed, line)), 'kxvlibr.%s is not %s', list.name, list.export);
end
assert(numel(kxvlibr.function_names()) == 13 && isempty(kxvlibr.fdl_names()));
expect_error(@() kxvlibr.function_names(1), 'kxvlibr:arguments', ...
             ['kxvlibr.function_names: expects no inputs and gives one output.' sprintf('\n') ...
              'Call it as names = kxvlibr.function_names()']);

% help shows the calling sequence and the units.
help_text = help('kxvlibr.enthalpy');
for part = {'h = kxvlibr.enthalpy(Tc, X, P)', 'h_sat = kxvlibr.enthalpy(Tc, X)', ...
            ['Tc [' deg 'C], X [-], P [kPa]'], 'h [J/g]', 'kxvlibr:range', 'kxvlibr:convergence'}
    assert(~isempty(strfind(help_text, part{1})), 'help kxvlibr.enthalpy lacks "%s"', part{1});
end
for name = [functions_of_package(), {'chiller'}, {d.name_lists.name}]
    help_text = help(['kxvlibr.' name{1}]);
    assert(~isempty(strfind(help_text, ['kxvlibr.' name{1} '('])), 'help kxvlibr.%s', name{1});
end
% Each help text states its export's query answers as the module gives them;
% a function of the C API alone says that no export computes it, and states
% its own texts in the same form.
for name = functions_of_package()
    help_text = help(['kxvlibr.' name{1}]);
    f = function_of_package(name{1});
    export = regexp(help_text, 'Export (\w+) of the KXVLiBr module', 'tokens', 'once');
    if isempty(f.export)
        assert(isempty(export) && ~isempty(strfind(help_text, 'no export of the KXVLiBr module')), ...
               'help kxvlibr.%s names an export', name{1});
        answers = {{f.call_text}, {f.input_units_text}, {f.output_units_text}};
    else
        assert(~isempty(export) && strcmp(export{1}, f.export), ...
               'help kxvlibr.%s names no export', name{1});
        [rc, answers] = system(['"' getenv('KXVLIBR_KXVHOST') '" --query ' export{1}]);
        assert(rc == 0, 'kxvhost --query %s failed', export{1});
        answers = regexp(answers, '-[123]: "([^"]*)"', 'tokens');
    end
    labels = {'calling sequence: ', 'input units:      ', 'output units:     '};
    for k = 1:3
        % (a help line keeps no trailing blank: LiBrKXVh's calling sequence has one)
        stated = [labels{k} deblank(answers{k}{1})];
        assert(~isempty(strfind(help_text, stated)), ...
               'help kxvlibr.%s lacks the module''s "%s"', name{1}, stated);
    end
end
% ... and each help text states what the description says: the calling
% forms, the inputs and outputs with their units, every range check's text,
% every flag's value and meaning and the related functions.
has = @(text, part) ~isempty(strfind(text, part));
for name = functions_of_package()
    f = function_of_package(name{1});
    help_text = help(['kxvlibr.' f.name]);
    parts = {f.calling, f.summary(1:min(end, 30))};
    % (the units in their form for people: degrees Celsius as °C)
    for_people = @(units) regexprep(units, '^C$', [deg 'C']);
    parts{end + 1} = ['Inputs:  ' strjoin(strcat(f.inputs, ' [', for_people(f.input_units), ']'), ', ')];
    parts{end + 1} = ['Returns: ' strjoin(strcat(f.outputs, ' [', for_people(f.output_units), ']'), ', ')];
    if ~isempty(f.short_form)
        parts{end + 1} = d.functions(strcmp({d.functions.name}, f.short_form)).calling;
    end
    parts = [parts, {f.checks.text}, strcat('kxvlibr.', f.related)];
    for flag = f.flags
        parts = [parts, {sprintf('%g', flag.value), flag.meaning}]; %#ok<AGROW>
    end
    if any(bitand([f.flags.bit], d.bits.failed))
        parts = [parts, {'kxvlibr:convergence', '''strict'', false'}]; %#ok<AGROW>
    end
    if ~isempty(f.checks)
        parts{end + 1} = 'kxvlibr:range';
    end
    flat = regexprep(help_text, '\s+', ' ');
    for part = parts
        assert(has(help_text, part{1}) || has(flat, part{1}), 'help kxvlibr.%s lacks "%s"', ...
               f.name, part{1});
    end
end
for list = d.name_lists
    help_text = help(['kxvlibr.' list.name]);
    assert(has(help_text, ['names = kxvlibr.' list.name '()']) && has(help_text, list.export) && ...
           has(help_text, list.summary), 'help kxvlibr.%s', list.name);
end
fprintf('octave reports: errors, warnings, flags and wrong calls as documented\n');
