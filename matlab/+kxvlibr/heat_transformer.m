function varargout = heat_transformer(varargin)
%HEAT_TRANSFORMER  A single-effect LiBr-water heat transformer with a
%   solution heat exchanger.
%
%   kxvlibr.heat_transformer                       prints the report of the design
%   kxvlibr.heat_transformer('absorber', 110, ...) another design; the options
%       and their defaults: 'evaporator' 80, 'generator' 80 (the waste heat),
%       'condenser' 30, 'absorber' 120 [C] (the delivery), 'effectiveness'
%       0.7 [-], 'pump' 0.05 [kg/s] of strong solution
%   text = kxvlibr.heat_transformer(...)           the report as text, not printed
%   [text, cycle] = kxvlibr.heat_transformer(...)  and the cycle as a struct:
%       its states (number, name, T, P, X, h, q, m), pressures, duties, COP,
%       balances of each component and the lowest crystallisation margin
%
%   Waste heat drives the evaporator (at the high pressure) and the
%   generator (at the low one); the absorber delivers heat above the waste
%   heat's temperature. The library computes the machine
%   (kxv_machine_array of the C API); the report is the one
%   "kxvhost heat-transformer" prints, to the last byte. A design that cannot
%   run raises the error kxvlibr:heat_transformer with the reason every face
%   gives.
%
%   See also kxvlibr.chiller, kxvlibr.double_effect, kxvlibr.study.
[text, cycle] = kxvlibr.machine('heat_transformer', 2, varargin);
if nargout == 0
    fprintf('%s', text);
else
    varargout{1} = text;
    if nargout > 1
        varargout{2} = cycle;
    end
end
end
