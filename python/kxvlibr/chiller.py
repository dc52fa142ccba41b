"""A single-effect LiBr-water absorption chiller with a solution heat exchanger.

    python3 -m kxvlibr.chiller [--evaporator 5] [--absorber 35] [--condenser 40]
                               [--generator 85] [--effectiveness 0.7] [--pump 0.05]

The library computes the chiller (kxv_machine_array of the C API, the same
machine kxvhost chiller runs over the module's exports); this module reads
its result. Water is the solution with X = 0. The states:

  1  weak solution leaving the absorber: saturated at the absorber temperature
     and the low pressure; X1 = x_sat(T_abs, P_low), h1 = enthalpy(T_abs, X1, P_low)
  2  after the pump: h2 = h1 + v1 (P_high - P_low), v1 = volume(T_abs, X1);
     T2 from flash(h2, P_high, X1), which finds the liquid at that enthalpy
  3  weak solution leaving the solution heat exchanger: h3 from its energy
     balance, T3 from flash(h3, P_high, X1) (q = 0: it does not boil there)
  4  strong solution leaving the generator, and
  7  the water vapour leaving it: the weak solution heated to the feed
     enthalpy h_g flashes at P_high into liquid and vapour at a common
     temperature; h_g is found so that this temperature is the generator
     temperature. The flash gives the quality q (vapour per weak solution),
     T4 = T7, X4 and h4 (the liquid) and h7 (the vapour)
  5  strong solution leaving the heat exchanger: T5 = T4 - eff (T4 - T2) (the
     strong stream has the smaller heat-capacity rate), h5 = enthalpy(T5, X4, P_high)
  6  after the solution valve: flash(h5, P_low, X4); a little water flashes
     off when T5 lies above the solution's equilibrium temperature at P_low
  8  condensate: saturated liquid water at the condenser temperature,
     h8 = enthalpy(T_cond, 0, P_high)
  9  after the refrigerant valve: flash(h8, P_low, 0)
 10  vapour leaving the evaporator: saturated at P_low, the vapour of that flash

Pressures: P_low = p_sat(T_evap, 0), P_high = p_sat(T_cond, 0). Flows: the
pump moves m1 of weak solution, m7 = q m1 of water goes round the refrigerant
loop, m4 = m1 - m7 of strong solution returns. A design that cannot run (an
input out of range or order, a generator too cold to boil the weak solution,
a solution state at or below its crystallisation line) raises
InfeasibleDesign naming why. Units: degC, kPa, kg/kg, J/g (= kJ/kg), kg/s
and kW.
"""

import sys
from typing import List, NamedTuple

import numpy as np

from ._cycle import SINGLE_EFFECT, InfeasibleDesign, State, constants, machine, report as _report

__all__ = ["Cycle", "DESIGN", "InfeasibleDesign", "OPTIONS", "State", "main", "report", "solve"]


def __getattr__(name):
    """DESIGN, NAMES and OPTIONS, from the machine's description."""
    if name in ("DESIGN", "NAMES", "OPTIONS"):
        return constants(SINGLE_EFFECT, name)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


class Cycle(NamedTuple):
    states: List[State]
    P_low: float
    P_high: float
    Q_gen: float  # kW, heat into the generator
    Q_cond: float  # kW, heat out of the condenser
    Q_evap: float  # kW, cooling: heat into the evaporator
    Q_abs: float  # kW, heat out of the absorber
    Q_shx: float  # kW, heat passed in the solution heat exchanger
    W_pump: float  # kW
    COP: float  # Q_evap / Q_gen
    libr_balance: float  # kg/s, m1 X1 - m4 X4
    water_balance: float  # kg/s, m1 (1 - X1) - m4 (1 - X4) - m7
    energy_balance: float  # kW, Q_gen + Q_evap + W_pump - Q_abs - Q_cond
    crystallisation_margin: float  # K, T5 above the crystallisation line at X4
    lowest_margin: float  # K, the lowest solution state's
    margin_state: int  # and its state
    balances: list  # (component, mass, LiBr, energy) residuals
    record: np.ndarray  # the library's result


def solve(lib=None, **design):
    """The cycle of one design (the defaults: DESIGN); InfeasibleDesign when
    it cannot run. lib is accepted for older scripts: the library computes."""
    m = machine(SINGLE_EFFECT)
    raw, r = m.one(design)
    whole = r["balance"][len(m.balance_names) - 1]
    f = float
    return Cycle(
        states=m.states(r), P_low=f(r["P_low"]), P_high=f(r["P_high"]),
        Q_gen=f(r["Q_gen"]), Q_cond=f(r["Q_cond"]), Q_evap=f(r["Q_evap"]), Q_abs=f(r["Q_abs"]),
        Q_shx=f(r["Q_shx"]), W_pump=f(r["W_pump"]), COP=f(r["COP"]),
        libr_balance=f(whole[1]), water_balance=f(r["water_balance"]),
        energy_balance=f(whole[2]), crystallisation_margin=f(r["margin"][4]),
        lowest_margin=f(r["lowest_margin"]), margin_state=int(r["lowest_state"]),
        balances=m.balances(r), record=raw)


def report(cycle, **design):
    """The text kxvhost chiller prints too (the design is the cycle's own)."""
    return _report(cycle)


def main(argv=None):
    return machine(SINGLE_EFFECT).command_line("python3 -m kxvlibr.chiller",
                                "A single-effect LiBr-water chiller.", solve, argv)


if __name__ == "__main__":
    sys.exit(main())
