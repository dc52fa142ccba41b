function varargout = chiller(varargin)
%CHILLER  A single-effect LiBr-water absorption chiller with a solution heat
%   exchanger, computed by the library.
%
%   kxvlibr.chiller                        prints the report of the design
%   kxvlibr.chiller('generator', 90, ...)  another design; the options and
%       their defaults: 'evaporator' 5, 'absorber' 35, 'condenser' 40,
%       'generator' 85 [C], 'effectiveness' 0.7 [-], 'pump' 0.05 [kg/s]
%   text = kxvlibr.chiller(...)            the report as text, not printed
%   [text, cycle] = kxvlibr.chiller(...)   and the cycle as a struct: its
%       states (number, name, T, P, X, h, q, m), pressures, duties, COP,
%       balances and crystallisation margin
%
%   The library computes the chiller (kxv_machine_array of the C API); the
%   report is the one "kxvhost chiller" and "python3 -m kxvlibr.chiller"
%   print, to the last byte. Water is the solution with X = 0. The states:
%
%    1  weak solution leaving the absorber: saturated at the absorber
%       temperature and the low pressure; X1 = x_sat(T_abs, P_low),
%       h1 = enthalpy(T_abs, X1, P_low)
%    2  after the pump: h2 = h1 + v1 (P_high - P_low), v1 = volume(T_abs, X1);
%       T2 from flash(h2, P_high, X1), which finds the liquid at that enthalpy
%    3  weak solution leaving the solution heat exchanger: h3 from its energy
%       balance, T3 from flash(h3, P_high, X1) (q = 0: it does not boil there)
%    4  strong solution leaving the generator, and
%    7  the water vapour leaving it: the weak solution heated to the feed
%       enthalpy h_g flashes at P_high into liquid and vapour at a common
%       temperature; h_g is found so that this temperature is the generator
%       temperature. The flash gives the quality q (vapour per weak
%       solution), T4 = T7, X4 and h4 (the liquid) and h7 (the vapour)
%    5  strong solution leaving the heat exchanger: T5 = T4 - eff (T4 - T2),
%       h5 = enthalpy(T5, X4, P_high)
%    6  after the solution valve: flash(h5, P_low, X4)
%    8  condensate: saturated liquid water, h8 = enthalpy(T_cond, 0, P_high)
%    9  after the refrigerant valve: flash(h8, P_low, 0)
%   10  vapour leaving the evaporator: the vapour of that flash
%
%   Pressures: P_low = p_sat(T_evap, 0), P_high = p_sat(T_cond, 0). Units:
%   C, kPa, kg/kg, J/g (= kJ/kg), kg/s and kW. A design that cannot run (an
%   input out of range or order, a generator too cold to boil the weak
%   solution, a state at or below the crystallisation line) raises the
%   error kxvlibr:chiller with the reason every face gives.
%
%   See also kxvlibr.study, kxvlibr.double_effect, kxvlibr.flash.
[text, cycle] = kxvlibr.machine('chiller', 0, varargin);
if nargout == 0
    fprintf('%s', text);
else
    varargout{1} = text;
    if nargout > 1
        varargout{2} = cycle;
    end
end
end
