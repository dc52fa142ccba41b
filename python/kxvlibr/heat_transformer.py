"""A single-effect LiBr-water heat transformer (an absorption heat pump of
the second kind) with a solution heat exchanger.

    python3 -m kxvlibr.heat_transformer [--evaporator 80] [--generator 80]
        [--condenser 30] [--absorber 120] [--effectiveness 0.7] [--pump 0.05]

Waste heat drives the evaporator and the generator; the condenser gives heat
to the cooling water; the absorber delivers heat above the waste heat's
temperature. The evaporator and the absorber work at the high pressure,
the generator and the condenser at the low one: the solution pump lifts the
strong solution from the generator to the absorber, a pump lifts the
condensate to the evaporator, and the weak solution returns through the heat
exchanger and a valve.

The library computes the machine (kxv_machine_array of the C API, the
same machine kxvhost heat-transformer runs over the module's exports);
this module reads its result. Water is the solution with X = 0.
P_low = p_sat(T_cond, 0), P_high = p_sat(T_evap, 0). The states:

  1  weak solution leaving the absorber, saturated at T_abs and P_high
  2  cooled in the heat exchanger: h2 = h1 - Q_shx / m1, T2 from a flash
  3  throttled to P_low: a flash of h2
  4  strong solution and 7 vapour leaving the generator: the weak solution
     heated to the feed enthalpy h_g flashes at P_low, h_g found (secant
     steps) so that the flash ends at T_gen
  5  pumped to P_high: h5 = h4 + v4 (P_high - P_low); T5 from a flash
  6  heated in the heat exchanger: T6 = T5 + eff (T1 - T5) (the strong
     stream has the smaller heat-capacity rate), h6 = enthalpy(T6, X4, P_high)
  8  condensate, saturated water at T_cond
  9  pumped to P_high: h9 = h8 + v8 (P_high - P_low); T9 from a flash
 10  vapour leaving the evaporator: the vapour of a flash of water at P_high
     (h9 + 1000 J/g; the vapour's enthalpy does not depend on how much of
     the water evaporates)

Flows: the pump moves m4 of strong solution; the generator's flash quality q
gives the weak solution m1 = m4 / (1 - q) and the water m7 = q m1.
COP = Q_abs / (Q_gen + Q_evap). A design that cannot run (a generator that
does not boil or takes no heat, an absorber that delivers no heat, a flash
that does not settle, a solution state at or below its crystallisation
line) raises InfeasibleDesign naming the state; kxvlibr.study gives the reason
per design instead. Units: degC, kPa, kg/kg,
J/g (= kJ/kg), kg/s and kW.
"""

import sys
from typing import List, NamedTuple

import numpy as np

from ._cycle import HEAT_TRANSFORMER, InfeasibleDesign, State, constants, machine, report as _report

__all__ = ["Cycle", "DESIGN", "InfeasibleDesign", "NAMES", "OPTIONS", "main", "report", "solve"]


def __getattr__(name):
    """DESIGN, NAMES and OPTIONS, from the machine's description."""
    if name in ("DESIGN", "NAMES", "OPTIONS"):
        return constants(HEAT_TRANSFORMER, name)
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


class Cycle(NamedTuple):
    states: List[State]
    P_low: float
    P_high: float
    Q_gen: float  # kW, waste heat into the generator
    Q_evap: float  # kW, waste heat into the evaporator
    Q_abs: float  # kW, heat delivered by the absorber
    Q_cond: float  # kW, heat to the cooling water
    Q_shx: float
    W_pump: float  # kW, solution pump
    W_water: float  # kW, condensate pump
    COP: float
    crystallisation_margin: float  # K, the lowest solution state above its line
    margin_state: int  # and its state
    balances: list  # (component, mass, LiBr, energy) residuals
    record: np.ndarray  # the library's result


def solve(lib=None, **design):
    """The cycle of one design (the defaults: DESIGN); InfeasibleDesign when
    it cannot run. lib is accepted for older scripts: the library computes."""
    m = machine(HEAT_TRANSFORMER)
    raw, r = m.one(design)
    f = float
    return Cycle(
        states=m.states(r),
        P_low=f(r["P_low"]), P_high=f(r["P_high"]), Q_gen=f(r["Q_gen"]),
        Q_evap=f(r["Q_evap"]), Q_abs=f(r["Q_abs"]), Q_cond=f(r["Q_cond"]), Q_shx=f(r["Q_shx"]),
        W_pump=f(r["W_pump"]), W_water=f(r["W_water"]), COP=f(r["COP"]),
        crystallisation_margin=f(r["lowest_margin"]), margin_state=int(r["lowest_state"]),
        balances=m.balances(r), record=raw)


def report(cycle, **design):
    """The text kxvhost heat-transformer prints too (the design is the cycle's own)."""
    return _report(cycle)


def main(argv=None):
    return machine(HEAT_TRANSFORMER).command_line(
        "python3 -m kxvlibr.heat_transformer", "A single-effect LiBr-water heat transformer.",
        solve, argv)


if __name__ == "__main__":
    sys.exit(main())
