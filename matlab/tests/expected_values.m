function [values, nan_by_face] = expected_values(block)
%EXPECTED_VALUES  What the package returns, called with 'strict', false, for
%   the C API's results of a grid block: the values as the C API gives them,
%   except NaN in every output of a state its status fails (a flag of
%   KXV_FAILED_BITS) and in the output a KXV_NO_VAPOUR flag marks (the
%   flash's hv). nan_by_face marks those.
d = describe_package();
values = block.values;
nan_by_face = false(size(values));
failed = bitand(block.status, d.bits.failed) ~= 0;
nan_by_face(failed, :) = true;
f = function_of_package(block.name);
for flag = f.flags
    if bitand(flag.bit, d.bits.no_vapour) == 0
        continue;
    end
    marked = ~failed & bitand(block.status, flag.bit) ~= 0;
    % The bit and the module's flag value agree (a liquid flash: q = 0).
    assert(all(values(marked, flag.output) == flag.value & values(marked, 1) == 0), ...
           '%s: a state with no vapour has no flag value', block.name);
    assert(~any(~failed & ~marked & values(:, flag.output) == flag.value), ...
           '%s: a flag value without its status bit', block.name);
    nan_by_face(marked, flag.output) = true;
end
values(nan_by_face) = NaN;
end
