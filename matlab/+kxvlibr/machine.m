function [text, cycle] = machine(face, m, args)
%MACHINE  One design of an absorption machine of the library: its report and
%   its cycle. kxvlibr.chiller, kxvlibr.double_effect and
%   kxvlibr.heat_transformer call it as
%
%   [text, cycle] = kxvlibr.machine(face, m, {option, value, ...})
%
%   with face the calling function's name, m the machine (0 single effect,
%   1 double effect, 2 heat transformer) and the design options by the
%   machine's option words. The library computes the machine
%   (kxv_machine_array of the C API); this reads its result. A design that
%   cannot run raises the error kxvlibr:<face> with the library's reason.
%
%   See also kxvlibr.chiller, kxvlibr.double_effect, kxvlibr.heat_transformer,
%   kxvlibr.study.
info = kxvlibr.machinery('describe', m);
design = num2cell(kxvlibr.machine_options(face, info, args, false));
r = kxvlibr.machinery('run', m, 1, true, design{:});
if ~isempty(r.reason{1})
    error(['kxvlibr:' face], '%s', r.reason{1});
end
text = r.report{1};
cycle = cycle_of(info, r);
end

function cycle = cycle_of(info, r)
n = numel(info.state_names);
rows = [num2cell((1:n)'), info.state_names(:), num2cell(reshape(r.state, n, 6))];
cycle.states = cell2struct(rows, {'number', 'name', 'T', 'P', 'X', 'h', 'q', 'm'}, 2);
for f = {'P_low', 'P_mid', 'P_high', 'T_c', 'Q_gen', 'Q_low', 'Q_cond', 'Q_evap', 'Q_abs', ...
         'Q_shx', 'Q_htx', 'W_pump', 'W_water', 'COP', 'capacity', 'water_balance'}
    cycle.(f{1}) = r.(f{1});
end
b = numel(info.balance_names);
values = num2cell(reshape(r.balance, b, 3));
cycle.balances = cell2struct([info.balance_names(:), values], ...
                             {'name', 'mass', 'libr', 'energy'}, 2);
cycle.libr_balance = cycle.balances(end).libr;
cycle.energy_balance = cycle.balances(end).energy;
cycle.margins = r.margin(1:info.solution_states);
cycle.crystallisation_margin = r.lowest_margin;
cycle.margin_state = r.lowest_state;
end
