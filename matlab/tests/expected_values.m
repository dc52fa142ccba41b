function [values, nan_by_face] = expected_values(block)
%EXPECTED_VALUES  What the package returns, called with 'strict', false, for
%   the C API's results of a grid block: the values as the C API gives them,
%   except NaN in place of a flagged state's results and of the vapour
%   enthalpy of a flash that forms no vapour. nan_by_face marks those.
KXV_FLAG_BITS = uint32(hex2dec('0600'));
values = block.values;
nan_by_face = false(size(values));
flagged = bitand(block.status, KXV_FLAG_BITS) ~= 0;
nan_by_face(flagged, :) = true;
if strcmp(block.name, 'flash')
    liquid = ~flagged & values(:, 1) == 0 & values(:, 5) == 9999;
    nan_by_face(liquid, 5) = true;
end
values(nan_by_face) = NaN;
end
