function names = functions_of_package()
%FUNCTIONS_OF_PACKAGE  The property functions of the package, as the Python
%   package names them.
names = {'mu_water', 'mu_salt', 'part_g', 'enthalpy', 'part_h', 'entropy', 'part_s', 'cp', ...
         'volume', 'part_v', 'p_sat', 't_sat', 'x_sat', 'flash', 'conductivity', ...
         'viscosity', 'refractive_index', 't_cryst', 'activity_coefficient'};
end
