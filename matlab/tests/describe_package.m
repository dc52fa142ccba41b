function d = describe_package()
%DESCRIBE_PACKAGE  The C API's description as the package holds it
%   (kxvlibr.description, written from the C API at build time): every
%   function (short forms too), the name lists, the status masks, the
%   crystallisation line's range and the machines.
d = kxvlibr.description();
end
