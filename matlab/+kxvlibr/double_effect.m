function varargout = double_effect(varargin)
%DOUBLE_EFFECT  A series-flow double-effect LiBr-water absorption chiller.
%
%   kxvlibr.double_effect                        prints the report of the design
%   kxvlibr.double_effect('generator', 140, ...) another design; the options and
%       their defaults: 'evaporator' 5, 'absorber' 35, 'condenser' 40,
%       'generator' 150 [C] (the high-pressure generator), 'low-effectiveness'
%       0.7, 'high-effectiveness' 0.7 [-], 'pump' 0.05 [kg/s], 'approach' 5 [K]
%   text = kxvlibr.double_effect(...)            the report as text, not printed
%   [text, cycle] = kxvlibr.double_effect(...)   and the cycle as a struct: its
%       states (number, name, T, P, X, h, q, m), pressures, the condensing
%       temperature T_c, duties, COP, balances of each component and the
%       lowest crystallisation margin with its state
%
%   The weak solution goes through the low- and the high-temperature heat
%   exchangers to the high-pressure generator; its vapour condenses at T_c
%   in the tubes of the low-pressure generator, which boils the medium
%   solution to the strong one; its solution leaves 'approach' K below T_c,
%   and T_c closes that generator's energy balance. The library computes the
%   machine (kxv_machine_array of the C API); the report is the one
%   "kxvhost double-effect" prints, to the last byte. A design that cannot
%   run raises the error kxvlibr:double_effect with the reason every face
%   gives.
%
%   See also kxvlibr.chiller, kxvlibr.heat_transformer, kxvlibr.study.
[text, cycle] = kxvlibr.machine('double_effect', 1, varargin);
if nargout == 0
    fprintf('%s', text);
else
    varargout{1} = text;
    if nargout > 1
        varargout{2} = cycle;
    end
end
end
