function varargout = function_call(id, wanted, done, varargin)
%FUNCTION_CALL  A call of a function of the package, as each function's file
%   makes it when the gateway declines the call or a state has status bits
%   to report: kxvlibr.enthalpy(Tc, X, P) is kxvlibr.function_call(id of
%   enthalpy, nargout, done, Tc, X, P), done the gateway's {status, results}
%   of the plain call (or its refusal). It checks the call against the C API's
%   description (kxvlibr.description), expands the inputs to one size
%   (scalars and singleton dimensions, as implicit expansion does), makes
%   one call of the C API over every state (kxvlibr.gateway) and turns each
%   state's status bits into MATLAB's terms, by one rule for every function:
%     - the error bits (X below 0): the error kxvlibr:range with the module's
%       text for them, whatever else the state fails;
%     - each fired warning bit: the warning kxvlibr:range with the module's
%       text for it, once per distinct text and call, in the order the states
%       meet them; the values are returned (NaN where the module refused);
%     - the failed bits: the error kxvlibr:convergence, or NaN in every
%       output of the state with 'strict', false;
%     - the no-vapour bit: the output whose flag it is (the flash's hv) is NaN.
%   Warnings met before an error are issued before it. Asked for more
%   outputs than a function has results, and when the description gives it
%   slopes, it returns after the results their partial derivatives.
persistent d shorts;
if isempty(d)
    d = kxvlibr.description();
    shorts = cell(1, numel(d.functions));
    for k = find(~cellfun(@isempty, {d.functions.short_form}))
        shorts{k} = d.functions(strcmp({d.functions.name}, d.functions(k).short_form));
    end
end
f = d.functions(id + 1);
args = varargin;
n_in = numel(args);
strict = true;
if n_in >= 2 && ischar(args{n_in - 1}) && strcmpi(args{n_in - 1}, 'strict')
    v = args{n_in};
    if ~((islogical(v) || isnumeric(v)) && isscalar(v) && isreal(v) && (v == 0 || v == 1))
        wrong(f, '''strict'' takes true or false');
    end
    strict = v == 1;
    n_in = n_in - 2;
end

% The form the inputs call: the function, or its short form.
form = f;
fewest = numel(f.inputs);
short = shorts{id + 1};
if ~isempty(short)
    fewest = numel(short.inputs);
    if n_in == fewest
        form = short;
    end
end
most = numel(f.inputs);
if n_in < fewest || n_in > most
    if fewest == most
        wrong(f, sprintf('expects %s input%s, not %d', words(fewest), plural(fewest), n_in));
    end
    wrong(f, sprintf('expects %s or %s inputs, not %d', words(fewest), words(most), n_in));
end
outputs = numel(form.outputs);
slopes = numel(form.slopes);
if wanted > outputs + slopes
    if slopes == 0
        wrong(f, sprintf('gives %s output%s, not %d', words(outputs), plural(outputs), wanted));
    end
    their = {'their', 'its'};
    count = sprintf('%d', slopes);
    if slopes <= 5
        count = words(slopes);
    end
    wrong(f, sprintf('gives %s output%s and %s %s partial derivatives, not %d', words(outputs), ...
                     plural(outputs), their{1 + (outputs == 1)}, count, wanted));
end

% The inputs as real double arrays.
in = args(1:n_in);
counts = zeros(1, n_in);
for j = 1:n_in
    a = in{j};
    if ~(isnumeric(a) || islogical(a))
        wrong(f, sprintf('input %d (%s) must be numeric, not %s', j, f.inputs{j}, class(a)));
    end
    if ~isreal(a)
        wrong(f, sprintf('input %d (%s) must be real, not complex', j, f.inputs{j}));
    end
    if ~isa(a, 'double') || issparse(a)
        in{j} = double(full(a));
    end
    counts(j) = numel(a);
end
% The plain call's results when the gateway computed it; else the call of
% the inputs expanded to one size.
status = done{1};
out = done{2};
if isscalar(status) && bitand(status, d.bits.call)
    if any(counts ~= 1)
        in = expanded(f, in);
    end
    out = cell(1, max(wanted, 1));
    [status, out{:}] = kxvlibr.gateway(f.id, wanted, in{:});
    if isscalar(status) && bitand(status, d.bits.call)
        error('kxvlibr:internal', 'kxvlibr.%s: the gateway declined a checked call', f.name);
    end
end
if any(status(:))
    out = reported(d.bits, form, status, in, out, outputs, strict);
end
varargout = out;
end

% Each input expanded along its singleton dimensions to the size of the
% others.
function in = expanded(f, in)
shape = [1 1];
owner = [1 1];
for j = 1:numel(in)
    s = size(in{j});
    shape(end + 1:numel(s)) = 1;
    owner(end + 1:numel(s)) = 1;
    s(end + 1:numel(shape)) = 1;
    for k = find(s ~= 1)
        if shape(k) == 1
            shape(k) = s(k);
            owner(k) = j;
        elseif shape(k) ~= s(k)
            wrong(f, sprintf(['inputs of sizes %s and %s do not match: give arrays of one ' ...
                              'size, or scalars'], size_text(in{owner(k)}), size_text(in{j})));
        end
    end
end
for j = 1:numel(in)
    s = size(in{j});
    s(end + 1:numel(shape)) = 1;
    if any(s ~= shape)
        times = shape;
        times(s == shape) = 1;
        in{j} = repmat(in{j}, times);
    end
end
end

% The status rule, state by state in order up to the first that raises an
% error.
function out = reported(bits, form, status, in, out, outputs, strict)
stopping = bits.error;
if strict
    stopping = bitor(stopping, bits.failed);
end
stop = find(bitand(status, stopping), 1);
if isempty(stop)
    warned = bitand(status, bits.warning);
else
    warned = bitand(status(1:stop), bits.warning);
end
warned = warned(warned ~= 0);
if ~isempty(warned)
    % The distinct masks in the order the states meet them (mostly one),
    % each fired check's text in the order the export makes them, each text
    % once.
    masks = warned(1);
    if any(warned ~= masks)
        [masks, first] = unique(warned, 'first');
        [~, order] = sort(first);
        masks = masks(order);
    end
    texts = {};
    checks = [form.checks.bit];
    for mask = reshape(masks, 1, [])
        for t = {form.checks(bitand(checks, mask) ~= 0).text}
            if ~any(strcmp(t{1}, texts))
                texts{end + 1} = t{1}; %#ok<AGROW>
            end
        end
    end
    % The module's texts say where they come from: no backtrace into this file.
    backtrace = warning('query', 'backtrace');
    warning('off', 'backtrace');
    try
        for t = texts
            warning('kxvlibr:range', '%s', t{1});
        end
    catch err  % a warning made an error
        warning(backtrace.state, 'backtrace');
        rethrow(err);
    end
    warning(backtrace.state, 'backtrace');
end
if ~isempty(stop) && bitand(status(stop), bits.error)
    bits = bitand([form.checks.bit], bitand(status(stop), bits.error)) ~= 0;
    error('kxvlibr:range', '%s', strjoin({form.checks(bits).text}, char(10)));
end
if ~isempty(stop)
    bits = bitand([form.flags.bit], bitand(status(stop), bits.failed)) ~= 0;
    flag_error(form, form.flags(bits), status(stop), cellfun(@(a) a(min(stop, end)), in));
end
failed = bitand(status, bits.failed) ~= 0;
if any(failed(:))
    for k = 1:min(outputs, numel(out))
        out{k}(failed) = NaN;
    end
end
for flag = form.flags(bitand([form.flags.bit], bits.no_vapour) ~= 0)
    if flag.output <= numel(out)
        out{flag.output}(bitand(status, flag.bit) ~= 0) = NaN;
    end
end
end

% The error of a state that a flag failed: the export, the state's inputs,
% the flag and what it means, from the first flag whose bit the state
% carries; a function of the C API alone speaks by its package name.
function flag_error(form, flags, status, values)
who = form.export;
if isempty(who)
    who = ['kxvlibr.' form.name];
end
args = strjoin(arrayfun(@(v) sprintf('%g', v), values, 'UniformOutput', false), ', ');
if isempty(flags)
    error('kxvlibr:convergence', '%s(%s) failed (status 0x%x)', who, args, status);
end
error('kxvlibr:convergence', '%s(%s) returned the flag %g: %s', who, args, flags(1).value, ...
      flags(1).meaning);
end

function wrong(f, problem)
strict = '';
if f.may_fail
    strict = ', optionally followed by ''strict'', false';
end
error('kxvlibr:arguments', 'kxvlibr.%s: %s.\nCall it as %s%s', f.name, problem, ...
      f.calling_sequence, strict);
end

function w = words(n)
names = {'no', 'one', 'two', 'three', 'four', 'five'};
w = 'more';
if n <= 5
    w = names{n + 1};
end
end

function s = plural(n)
s = repmat('s', 1, n ~= 1);
end

function t = size_text(a)
t = sprintf('%dx', size(a));
t = t(1:end - 1);
end
