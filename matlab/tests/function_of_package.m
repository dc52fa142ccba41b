function f = function_of_package(name)
%FUNCTION_OF_PACKAGE  The description of the package function that serves
%   `name`: the function itself, or the long form of a short form
%   (enthalpy for enthalpy_sat).
d = describe_package();
f = d.functions(strcmp({d.functions.name}, name));
assert(numel(f) == 1, 'the description has no function %s', name);
if ~isempty(f.long_form)
    f = function_of_package(f.long_form);
end
end
