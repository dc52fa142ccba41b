function varargout = chiller(varargin)
%CHILLER  A single-effect LiBr-water absorption chiller with a solution heat
%   exchanger, every state from the package's functions.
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
%   The report is the one "kxvhost chiller" and "python3 -m kxvlibr.chiller"
%   print, to the last digit. Water is the solution with X = 0. The states:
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
%   C, kPa, kg/kg, J/g (= kJ/kg), kg/s and kW. A generator too cold to boil
%   the weak solution raises the error kxvlibr:chiller.
%
%   See also kxvlibr.flash, kxvlibr.x_sat, kxvlibr.enthalpy.
d = design(varargin);
cycle = solve(d);
text = report(cycle, d);
if nargout == 0
    fprintf('%s', text);
else
    varargout{1} = text;
    if nargout > 1
        varargout{2} = cycle;
    end
end
end

function d = design(args)
names = {'evaporator', 'T_evap', 5.0; 'absorber', 'T_abs', 35.0; ...
         'condenser', 'T_cond', 40.0; 'generator', 'T_gen', 85.0; ...
         'effectiveness', 'effectiveness', 0.7; 'pump', 'm_pump', 0.05};
d = struct();
for i = 1:size(names, 1)
    d.(names{i, 2}) = names{i, 3};
end
usage = ['call it as kxvlibr.chiller or kxvlibr.chiller(''generator'', 90, ...) with ', ...
         'the options evaporator, absorber, condenser, generator, effectiveness and pump'];
if mod(numel(args), 2) ~= 0
    error('kxvlibr:arguments', 'kxvlibr.chiller: options come in pairs: %s', usage);
end
for i = 1:2:numel(args)
    row = [];
    if ischar(args{i})
        row = find(strcmpi(args{i}, names(:, 1)));
    end
    if isempty(row)
        error('kxvlibr:arguments', 'kxvlibr.chiller: unknown option: %s', usage);
    end
    value = args{i + 1};
    if ~(isnumeric(value) && isreal(value) && isscalar(value))
        error('kxvlibr:arguments', 'kxvlibr.chiller: the option ''%s'' takes a number', ...
              names{row, 1});
    end
    d.(names{row, 2}) = double(value);
end
end

% The enthalpy of the weak solution whose flash at P_high ends at T_gen, by
% secant steps from two feeds that already boil.
function h_b = generator_feed(P_high, X1, T_gen)
T_TOLERANCE = 1e-9;
MAX_STEPS = 50;
h_boil = kxvlibr.enthalpy(kxvlibr.t_sat(P_high, X1), X1, P_high);
h_a = h_boil + 50.0;
h_b = h_boil + 150.0;
[~, T_a] = kxvlibr.flash(h_a, P_high, X1);
[~, T_b] = kxvlibr.flash(h_b, P_high, X1);
for step = 1:MAX_STEPS
    if abs(T_b - T_gen) < T_TOLERANCE || T_b == T_a
        break;
    end
    h_c = h_b - (T_b - T_gen) * (h_b - h_a) / (T_b - T_a);
    h_a = h_b;
    T_a = T_b;
    h_b = h_c;
    [~, T_b] = kxvlibr.flash(h_b, P_high, X1);
end
end

function c = solve(d)
P_low = kxvlibr.p_sat(d.T_evap, 0.0);
P_high = kxvlibr.p_sat(d.T_cond, 0.0);
m1 = d.m_pump;

% 1, 2: the weak solution, saturated in the absorber, then pumped.
X1 = kxvlibr.x_sat(d.T_abs, P_low);
h1 = kxvlibr.enthalpy(d.T_abs, X1, P_low);
h2 = h1 + kxvlibr.volume(d.T_abs, X1) * (P_high - P_low);
[~, T2] = kxvlibr.flash(h2, P_high, X1);

% 4, 7: the generator's outlet, a flash of the heated weak solution.
T_boil = kxvlibr.t_sat(P_high, X1);
if ~(d.T_gen > T_boil)
    error('kxvlibr:chiller', ['the weak solution does not boil in the generator: at %.4f kPa ', ...
                              'it boils from %.3f °C, above the generator''s %g °C'], ...
          P_high, T_boil, d.T_gen);
end
h_g = generator_feed(P_high, X1, d.T_gen);
[q_g, T4, X4, h4, h7] = kxvlibr.flash(h_g, P_high, X1);
m7 = q_g * m1;
m4 = m1 - m7;

% 5, 3: the solution heat exchanger.
T5 = T4 - d.effectiveness * (T4 - T2);
h5 = kxvlibr.enthalpy(T5, X4, P_high);
Q_shx = m4 * (h4 - h5);
h3 = h2 + Q_shx / m1;
[q3, T3] = kxvlibr.flash(h3, P_high, X1);

% 6: the strong solution throttled to the absorber.
[q6, T6] = kxvlibr.flash(h5, P_low, X4);

% 8, 9, 10: the refrigerant loop.
h8 = kxvlibr.enthalpy(d.T_cond, 0.0, P_high);
[q9, T9, ~, ~, h10] = kxvlibr.flash(h8, P_low, 0.0);

rows = {
    1, 'weak solution, absorber outlet', d.T_abs, P_low, X1, h1, 0.0, m1
    2, 'weak solution, pump outlet', T2, P_high, X1, h2, 0.0, m1
    3, 'weak solution, generator inlet', T3, P_high, X1, h3, q3, m1
    4, 'strong solution, generator outlet', T4, P_high, X4, h4, 0.0, m4
    5, 'strong solution, valve inlet', T5, P_high, X4, h5, 0.0, m4
    6, 'strong solution, absorber inlet', T6, P_low, X4, h5, q6, m4
    7, 'water vapour, generator outlet', T4, P_high, 0.0, h7, 1.0, m7
    8, 'water, condenser outlet', d.T_cond, P_high, 0.0, h8, 0.0, m7
    9, 'water, evaporator inlet', T9, P_low, 0.0, h8, q9, m7
    10, 'water vapour, evaporator outlet', T9, P_low, 0.0, h10, 1.0, m7
};
c.states = cell2struct(rows, {'number', 'name', 'T', 'P', 'X', 'h', 'q', 'm'}, 2);
c.P_low = P_low;
c.P_high = P_high;
c.Q_gen = m1 * (h_g - h3);
c.Q_cond = m7 * (h7 - h8);
c.Q_evap = m7 * (h10 - h8);
c.Q_abs = m7 * h10 + m4 * h5 - m1 * h1;
c.Q_shx = Q_shx;
c.W_pump = m1 * (h2 - h1);
c.COP = c.Q_evap / c.Q_gen;
c.libr_balance = m1 * X1 - m4 * X4;
c.water_balance = m1 * (1.0 - X1) - m4 * (1.0 - X4) - m7;
c.energy_balance = c.Q_gen + c.Q_evap + c.W_pump - c.Q_abs - c.Q_cond;
c.crystallisation_margin = T5 - kxvlibr.t_cryst(X4);
end

function text = report(c, d)
lines = {
    'Single-effect LiBr-water absorption chiller with a solution heat exchanger'
    sprintf(['evaporator %g °C, absorber %g °C, condenser %g °C, generator %g °C, ', ...
             'heat-exchanger effectiveness %g, pump %g kg/s'], ...
            d.T_evap, d.T_abs, d.T_cond, d.T_gen, d.effectiveness, d.m_pump)
    ''
    ['state                                    T [°C]  P [kPa]    X [-]   h [J/g]', ...
     '     q [-]  m [kg/s]']
};
for s = c.states'
    lines{end + 1, 1} = sprintf('%2d  %-34s%9.3f%9.4f%9.5f%10.3f%10.6f%10.6f', ...
                                s.number, s.name, s.T, s.P, s.X, s.h, s.q, s.m);
end
lines = [lines; {
    ''
    sprintf('generator   Q_gen  = %9.4f kW', c.Q_gen)
    sprintf('condenser   Q_cond = %9.4f kW', c.Q_cond)
    sprintf('evaporator  Q_evap = %9.4f kW', c.Q_evap)
    sprintf('absorber    Q_abs  = %9.4f kW', c.Q_abs)
    sprintf('solution heat exchanger  %9.4f kW,  pump %.4f W', c.Q_shx, c.W_pump * 1000)
    sprintf('COP = Q_evap / Q_gen = %.5f', c.COP)
    sprintf('crystallisation margin at state 5: %.2f K', c.crystallisation_margin)
    ''
    'balances (each should be zero):'
}];
sums = {
    'LiBr', 'm1 X1 - m4 X4', c.libr_balance, 'kg/s'
    'water', 'm1 (1 - X1) - m4 (1 - X4) - m7', c.water_balance, 'kg/s'
    'energy', 'Q_gen + Q_evap + W_pump - Q_abs - Q_cond', c.energy_balance, 'kW'
};
for i = 1:size(sums, 1)
    lines{end + 1, 1} = sprintf('  %-8s%-42s%10.2e %s', sums{i, :});
end
text = [strjoin(lines', sprintf('\n')), sprintf('\n')];
end
