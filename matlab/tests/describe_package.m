function d = describe_package()
%DESCRIBE_PACKAGE  The C API's description as the package's gateway gives
%   it: every function (short forms too), the name lists, the status masks
%   and the crystallisation line's range.
persistent described;
if isempty(described)
    described = kxvlibr.gateway('-describe');
end
d = described;
end
