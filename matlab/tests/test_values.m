% Every function of the package against the C API, bit for bit, over the
% C API's grid of states and through arrays of several shapes (with
% 'strict', false, and the states that report nothing without it): the states as
% full arrays, a column, a row, each axis along its own dimension (implicit
% expansion), the last input a scalar, one state per call, and no state.
blocks = read_capi_grid();
% A block of a short form (enthalpy_sat) is its long form without its last
% input; the functions of the package are those of the description.
served = arrayfun(@(b) function_of_package(b.name).name, blocks, 'UniformOutput', false);
assert(isempty(setxor(functions_of_package(), served)), 'the grid covers every function');
warning('off', 'kxvlibr:range');
strict_false = {'strict', false};
for i = 1:numel(blocks)
    b = blocks(i);
    [values, nan_by_face] = expected_values(b);
    k = numel(b.axes);
    outputs = size(values, 2);
    dims = [cellfun(@numel, b.axes), ones(1, 2 - min(k, 2))];
    what = sprintf('%s with %d inputs', b.name, k);
    full = cell(1, k);
    [full{:}] = ndgrid(b.axes{:});
    call = @(args) call_package(served{i}, outputs, [args, strict_false]);

    check_bits(call(full), values, nan_by_face, dims, [what ', arrays']);
    % Without 'strict': the states that report nothing, in one plain call the
    % gateway computes alone.
    quiet = b.status == 0;
    plain = cellfun(@(a) a(quiet), full, 'UniformOutput', false);
    got = call_package(served{i}, outputs, plain);
    check_bits(got, values(quiet, :), nan_by_face(quiet, :), [nnz(quiet), 1], [what ', plain']);
    column = cellfun(@(a) a(:), full, 'UniformOutput', false);
    check_bits(call(column), values, nan_by_face, [numel(values) / outputs, 1], [what ', column']);
    row = cellfun(@(a) a(:)', full, 'UniformOutput', false);
    check_bits(call(row), values, nan_by_face, [1, numel(values) / outputs], [what ', row']);
    along = cell(1, k);
    for j = 1:k
        along{j} = reshape(b.axes{j}, [ones(1, j - 1), numel(b.axes{j}), 1]);
    end
    check_bits(call(along), values, nan_by_face, dims, [what ', expanded']);

    % The last input a scalar: one slice of the grid per value.
    per_slice = numel(values) / outputs / dims(k);
    for t = 1:numel(b.axes{k})
        slice = (t - 1) * per_slice + (1:per_slice);
        args = [cellfun(@(a) reshape(a(slice), 1, []), full(1:k - 1), 'UniformOutput', false), ...
                {b.axes{k}(t)}];
        if k == 1
            args = {b.axes{k}(t)};
        end
        check_bits(call(args), values(slice, :), nan_by_face(slice, :), [1, numel(slice)], ...
                   sprintf('%s, last input scalar %g', what, b.axes{k}(t)));
    end

    % One state per call, every seventh state.
    for s = 1:7:size(values, 1)
        args = cellfun(@(a) a(s), full, 'UniformOutput', false);
        check_bits(call(args), values(s, :), nan_by_face(s, :), [1, 1], ...
                   sprintf('%s, state %d alone', what, s));
    end

    % No state: empty results of the expanded size.
    args = [{zeros(0, 3)}, num2cell(ones(1, k - 1) / 2)];
    got = call(args);
    for o = 1:outputs
        assert(isequal(size(got{o}), [0, 3]), '%s: an empty call gives size %s', what, ...
               mat2str(size(got{o})));
    end
end
warning('on', 'kxvlibr:range');
fprintf('octave values: %d blocks of the C API grid agree bit for bit\n', numel(blocks));
