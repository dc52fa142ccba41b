% The absorption machines in MATLAB/Octave: each prints kxvhost's report to
% the last byte, refuses a design that cannot run with kxvhost's reason, and
% the studies give, design by design, the bits of the design alone, on any
% number of threads, NaN and the reason where a design cannot run.
host = getenv('KXVLIBR_KXVHOST');
assert(~isempty(host), 'KXVLIBR_KXVHOST names kxvhost');
lastwarn('');

% machine, kxvhost's word, designs that run
machines = {
    'chiller', 'chiller', {{}, {'generator', 90}}
    'double_effect', 'double-effect', {{}, {'generator', 140, 'low-effectiveness', 0.6, ...
                                           'approach', 4}}
    'heat_transformer', 'heat-transformer', {{}, {'absorber', 110}, {'effectiveness', 0}}
};
for i = 1:size(machines, 1)
    [name, word, designs] = machines{i, :};
    for j = 1:numel(designs)
        d = designs{j};
        options = '';
        if ~isempty(d)
            options = sprintf(' --%s %.17g', d{:});
        end
        [rc, expected] = system(['"' host '" ' word options]);
        assert(rc == 0, 'kxvhost %s%s failed', word, options);
        [text, cycle] = feval(['kxvlibr.' name], d{:});
        assert(strcmp(text, expected), 'kxvlibr.%s%s prints\n%s\nkxvhost\n%s', name, options, ...
               text, expected);
        assert(abs(cycle.energy_balance) < 1e-9 && abs(cycle.libr_balance) < 1e-10);
        for b = cycle.balances'
            assert(abs(b.mass) < 1e-10 && abs(b.libr) < 1e-10 && abs(b.energy) < 1e-9, b.name);
        end
    end
    printed = evalc(['kxvlibr.' name '()']);
    assert(strcmp(printed, feval(['kxvlibr.' name])), 'kxvlibr.%s prints its report', name);
end

% Designs that cannot run, one per reason: kxvhost's message, and the error
% kxvlibr:<machine>; in a study, NaN and the same reason.
refused = {
    'chiller', {'generator', NaN}
    'chiller', {'effectiveness', 1.5}
    'chiller', {'pump', 0}
    'double_effect', {'approach', -1}
    'heat_transformer', {'evaporator', 80, 'generator', 90, 'absorber', 85}
    'chiller', {'generator', 60}
    'double_effect', {'evaporator', -30, 'absorber', 5, 'condenser', 60, 'generator', 178, ...
                      'low-effectiveness', 0.02, 'high-effectiveness', 0.84, 'approach', 9}
    'heat_transformer', {'evaporator', 70, 'generator', 70, 'absorber', 115.5}
    'heat_transformer', {'evaporator', 102.7, 'generator', 53.8, 'condenser', 24.7, ...
                         'absorber', 135.8, 'effectiveness', 0.18}
    'chiller', {'evaporator', -20, 'absorber', 5, 'condenser', 15, 'generator', 120, ...
                'effectiveness', 0.4}
    'double_effect', {'generator', 190}
    'chiller', {'generator', 100}
};
words = struct('chiller', 'chiller', 'double_effect', 'double-effect', ...
               'heat_transformer', 'heat-transformer');
for i = 1:size(refused, 1)
    [name, d] = refused{i, :};
    [rc, expected] = system(sprintf('"%s" %s%s 2>&1', host, words.(name), ...
                                    sprintf(' --%s %.17g', d{:})));
    prefix = ['kxvhost ' words.(name) ': '];
    assert(rc == 1 && strncmp(expected, prefix, numel(prefix)), 'kxvhost refuses case %d', i);
    message = expected(numel(prefix) + 1:end - 1);
    expect_error(@() feval(['kxvlibr.' name], d{:}), ['kxvlibr:' name], message);
    s = kxvlibr.study(name, d{:});
    assert(isnan(s.COP) && isnan(s.capacity) && strcmp(s.reason{1}, message), ...
           'the study of case %d', i);
end

% A study: each design the bits of the design alone, on one or two threads.
same = @(a, b) isequal(typecast(a(:), 'uint64'), typecast(b(:), 'uint64'));
[A, G] = ndgrid([30 35 40], 120:10:180);
one = kxvlibr.study('double_effect', 'absorber', A, 'condenser', A + 5, 'generator', G);
two = kxvlibr.study('double_effect', 'absorber', A, 'condenser', A + 5, 'generator', G, ...
                    'threads', 2);
assert(isequal(size(one.COP), size(A)) && iscellstr(one.reason));
for f = {'COP', 'capacity', 'margin', 'margin_state'}
    assert(same(one.(f{1}), two.(f{1})), 'threads change %s', f{1});
end
assert(isequal(one.reason, two.reason));
for k = 1:numel(A)
    alone = kxvlibr.study('double_effect', 'absorber', A(k), 'condenser', A(k) + 5, ...
                          'generator', G(k));
    assert(same(alone.COP, one.COP(k)) && same(alone.margin, one.margin(k)), 'design %d', k);
    assert(strcmp(alone.reason{1}, one.reason{k}));
end
runs = cellfun(@isempty, one.reason);
assert(any(runs(:)) && any(~runs(:)) && all(isnan(one.COP(~runs))));
[~, c] = kxvlibr.double_effect('absorber', 35, 'condenser', 40, 'generator', 150);
assert(same(c.COP, one.COP(2, 4)));

expect_error(@() kxvlibr.study('reboiler'), 'kxvlibr:arguments', 'kxvlibr.study: the first...');
expect_error(@() kxvlibr.study('chiller', 'generator', [80 90], 'absorber', [30 35 40]), ...
             'kxvlibr:arguments', 'kxvlibr.study: options of sizes [1 3] and [1 2] do not...');
expect_error(@() kxvlibr.double_effect('ambient', 30), 'kxvlibr:arguments', ...
             'kxvlibr.double_effect: unknown option: call it as kxvlibr.double_effect or ...');
assert(isempty(lastwarn()), 'a warning leaked: %s', lastwarn());
fprintf('octave machines: reports, refusals and studies as kxvhost gives them\n');
