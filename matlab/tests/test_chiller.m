% The worked chiller prints the report kxvhost chiller prints, to the last
% byte, for several designs, and refuses a generator too cold to boil the
% weak solution with kxvhost's message.
host = getenv('KXVLIBR_KXVHOST');
assert(~isempty(host), 'KXVLIBR_KXVHOST names kxvhost');
designs = {
    {}
    {'generator', 90}
    {'generator', 80, 'effectiveness', 0.6}
    {'evaporator', 7, 'absorber', 32, 'condenser', 38, 'generator', 88, 'effectiveness', 0.8, ...
     'pump', 0.1}
};
for i = 1:numel(designs)
    d = designs{i};
    options = '';
    if ~isempty(d)
        options = sprintf(' --%s %.17g', d{:});
    end
    [rc, expected] = system(['"' host '" chiller' options]);
    assert(rc == 0, 'kxvhost chiller%s failed', options);
    [text, cycle] = kxvlibr.chiller(d{:});
    assert(strcmp(text, expected), 'kxvlibr.chiller(%s) prints\n%s\nkxvhost chiller%s\n%s', ...
           strjoin(cellfun(@num2str, d, 'UniformOutput', false), ', '), text, options, expected);
    assert(numel(cycle.states) == 10 && abs(cycle.energy_balance) < 1e-9);
end
printed = evalc('kxvlibr.chiller()');
assert(strcmp(printed, kxvlibr.chiller()), 'kxvlibr.chiller prints its report');

[rc, expected] = system(['"' host '" chiller --generator 60 2>&1']);
prefix = 'kxvhost chiller: ';
assert(rc == 1 && strncmp(expected, prefix, numel(prefix)), 'kxvhost refuses a cold generator');
expect_error(@() kxvlibr.chiller('generator', 60), 'kxvlibr:chiller', ...
             expected(numel(prefix) + 1:end - 1));
expect_error(@() kxvlibr.chiller('reboiler', 60), 'kxvlibr:arguments', ...
             'kxvlibr.chiller: unknown option: call it as kxvlibr.chiller or ...');
fprintf('octave chiller: %d designs print kxvhost''s report\n', numel(designs));
