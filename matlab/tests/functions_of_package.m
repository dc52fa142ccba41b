function names = functions_of_package()
%FUNCTIONS_OF_PACKAGE  The functions of the package: those of the C API's
%   description that are no short form of another (a short form is its long
%   form called without its last input).
d = describe_package();
names = {d.functions(cellfun(@isempty, {d.functions.long_form})).name};
end
