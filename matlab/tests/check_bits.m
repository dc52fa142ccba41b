function check_bits(got, values, nan_by_face, shape, what)
%CHECK_BITS  The package's results (a cell, one array per output) have the
%   shape and, state by state, the bits of the expected values (a NaN where
%   the package puts one in).
for o = 1:numel(got)
    g = got{o};
    assert(isequal(size(g), shape), '%s: output %d has size %s, not %s', what, o, ...
           mat2str(size(g)), mat2str(shape));
    g = g(:);
    e = values(:, o);
    m = nan_by_face(:, o);
    bad = find(m & ~isnan(g), 1);
    assert(isempty(bad), '%s: output %d of state %d is %.17g, not NaN', what, o, bad, ...
           g(max([bad 1])));
    same = typecast(g, 'uint64') == typecast(e, 'uint64');
    bad = find(~m & ~same, 1);
    assert(isempty(bad), '%s: output %d of state %d is %s, the C API gives %s', what, o, ...
           bad, num2hex(g(max([bad 1]))), num2hex(e(max([bad 1]))));
end
end
