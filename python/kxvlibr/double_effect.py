"""A double-effect LiBr-water absorption chiller, series flow.

    python3 -m kxvlibr.double_effect [--evaporator 5] [--absorber 35] [--condenser 40]
        [--generator 150] [--low-effectiveness 0.7] [--high-effectiveness 0.7]
        [--pump 0.05] [--approach 5]

The pump moves the weak solution from the absorber to the high-pressure
generator, through the low- and then the high-temperature solution heat
exchanger. The high-pressure generator boils it to the medium solution,
which returns through the high-temperature heat exchanger and a valve to the
low-pressure generator. There the vapour of the high-pressure generator
condenses in the tubes and boils the medium solution to the strong
solution, which returns through the low-temperature heat exchanger and a
valve to the absorber. The condensate of the tubes is throttled into the
condenser, which also takes the low-pressure generator's vapour; one
evaporator and one absorber, as in the single effect.

The library computes the machine (kxv_machine_array of the C API, the
same machine kxvhost double-effect runs over the module's exports); this
module reads its result. Water is the solution with X = 0. The design closure:

- P_low = p_sat(T_evap, 0) in the evaporator and absorber; P_mid =
  p_sat(T_cond, 0) in the condenser and the low-pressure generator.
- The high pressure is that of the condensing vapour: P_high = p_sat(T_c, 0),
  and the condensate leaves the tubes as saturated water at T_c.
- The low-pressure generator's solution leaves at T_c - approach (the
  temperature difference its tubes need, 5 K by default).
- T_c is found (secant steps) so that the low-pressure generator's energy
  balance closes: the heat the condensing vapour gives up,
  m11 (h11 - h12), equals the heat the solution takes, m5 (h_l - h6).
- Each generator is a flash: the solution heated to a feed enthalpy splits
  into liquid and vapour at one temperature, the feed enthalpy found (secant
  steps) so that this is the generator's outlet temperature.
- In each solution heat exchanger the returning (stronger) stream has the
  smaller heat-capacity rate: T_out = T_in - eff (T_in - T_cold in).

The states:

  1  weak solution leaving the absorber, saturated at T_abs and P_low
  2  pumped to P_high: h2 = h1 + v1 (P_high - P_low); T2 from a flash
  3  heated in the low-temperature heat exchanger (its energy balance)
  4  heated in the high-temperature heat exchanger: the high generator's feed
  5  medium solution and 11 vapour leaving the high-pressure generator at T_gen
  6  medium solution cooled in the high-temperature heat exchanger
  7  throttled to P_mid: a flash of h6
  8  strong solution and 14 vapour leaving the low-pressure generator
  9  strong solution cooled in the low-temperature heat exchanger
 10  throttled to P_low: a flash of h9
 12  the high generator's vapour, condensed in the low generator's tubes at T_c
 13  throttled to P_mid into the condenser: a flash of h12
 15  condensate, saturated water at T_cond
 16  throttled to P_low: a flash of h15; 17 its vapour, leaving the evaporator

A design that cannot run (a generator that does not boil, a search or flash
that does not settle, a solution state at or below its crystallisation line)
raises InfeasibleDesign naming the state; kxvlibr.study gives the reason per
design instead. Units: degC, kPa, kg/kg, J/g (= kJ/kg), kg/s and kW.
"""

import sys
from typing import List, NamedTuple

import numpy as np

from ._cycle import DOUBLE_EFFECT, InfeasibleDesign, State, constants, machine, report as _report

__all__ = ["Cycle", "DESIGN", "InfeasibleDesign", "NAMES", "OPTIONS", "main", "report", "solve"]


def __getattr__(name):
    """DESIGN, NAMES and OPTIONS, from the machine's description."""
    if name in ("DESIGN", "NAMES", "OPTIONS"):
        return constants(DOUBLE_EFFECT, name)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


class Cycle(NamedTuple):
    states: List[State]
    P_low: float
    P_mid: float
    P_high: float
    T_c: float  # degC, where the high generator's vapour condenses
    Q_gen: float  # kW, heat into the high-pressure generator
    Q_low: float  # kW, heat the low-pressure generator's solution takes
    Q_cond: float
    Q_evap: float
    Q_abs: float
    Q_ltx: float  # kW, low-temperature solution heat exchanger
    Q_htx: float  # kW, high-temperature solution heat exchanger
    W_pump: float
    COP: float
    crystallisation_margin: float  # K, the lowest solution state above its line
    margin_state: int  # and its state
    balances: list  # (component, mass, LiBr, energy) residuals
    record: np.ndarray  # the library's result


def solve(lib=None, **design):
    """The cycle of one design (the defaults: DESIGN); InfeasibleDesign when
    it cannot run. lib is accepted for older scripts: the library computes."""
    m = machine(DOUBLE_EFFECT)
    raw, r = m.one(design)
    f = float
    return Cycle(
        states=m.states(r),
        P_low=f(r["P_low"]), P_mid=f(r["P_mid"]), P_high=f(r["P_high"]), T_c=f(r["T_c"]),
        Q_gen=f(r["Q_gen"]), Q_low=f(r["Q_low"]), Q_cond=f(r["Q_cond"]), Q_evap=f(r["Q_evap"]),
        Q_abs=f(r["Q_abs"]), Q_ltx=f(r["Q_shx"]), Q_htx=f(r["Q_htx"]), W_pump=f(r["W_pump"]),
        COP=f(r["COP"]),
        crystallisation_margin=f(r["lowest_margin"]), margin_state=int(r["lowest_state"]),
        balances=m.balances(r), record=raw)


def report(cycle, **design):
    """The text kxvhost double-effect prints too (the design is the cycle's own)."""
    return _report(cycle)


def main(argv=None):
    return machine(DOUBLE_EFFECT).command_line(
        "python3 -m kxvlibr.double_effect", "A double-effect LiBr-water chiller.", solve, argv)


if __name__ == "__main__":
    sys.exit(main())
