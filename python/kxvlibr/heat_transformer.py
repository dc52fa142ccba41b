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

Every state comes from the module's exports; water is the solution with
X = 0. P_low = p_sat(T_cond, 0), P_high = p_sat(T_evap, 0). The states:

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
line) raises InfeasibleDesign naming the state; evaluate() gives the reason
per design instead. Units: degC, kPa, kg/kg,
J/g (= kJ/kg), kg/s and kW.
"""

import sys
from typing import List, NamedTuple

import numpy as np

import kxvlibr

from ._cycle import (
    command_line,
    STATE_HEADER,
    Designs,
    InfeasibleDesign,
    Reasons,
    balance_lines,
    balance_row,
    check_crystallisation,
    check_settled,
    crystallisation_margin,
    feed_enthalpy,
    flash,
    lowest_margin,
    quiet_above_80_percent,
    state_line,
)
from .chiller import State

DESIGN = dict(T_evap=80.0, T_gen=80.0, T_cond=30.0, T_abs=120.0, effectiveness=0.7,
              m_pump=0.05)

# Water at P_high this much above the saturated liquid's enthalpy is part
# vapour; the flash of it gives the saturated vapour.
VAPOUR_FEED = 1000.0  # J/g

NAMES = {
    1: "weak solution, absorber outlet",
    2: "weak solution, valve inlet",
    3: "weak solution, generator inlet",
    4: "strong solution, generator outlet",
    5: "strong solution, pump outlet",
    6: "strong solution, absorber inlet",
    7: "water vapour, generator outlet",
    8: "water, condenser outlet",
    9: "water, evaporator inlet",
    10: "water vapour, evaporator outlet",
}
NAME_WIDTH = 34
SOLUTION_STATES = tuple(range(1, 7))


class Evaluation(NamedTuple):
    """Every design's states and duties as flat arrays (shape: the designs')."""

    shape: tuple
    states: dict  # number -> (T, P, X, h, q, m); X of the stream, q its vapour fraction
    x_liquid: dict  # number -> the liquid's mass fraction, solution states
    P_low: np.ndarray
    P_high: np.ndarray
    Q_gen: np.ndarray  # kW, waste heat into the generator
    Q_evap: np.ndarray  # kW, waste heat into the evaporator
    Q_abs: np.ndarray  # kW, heat delivered by the absorber
    Q_cond: np.ndarray  # kW, heat to the cooling water
    Q_shx: np.ndarray
    W_pump: np.ndarray  # kW, solution pump
    W_water: np.ndarray  # kW, condensate pump
    COP: np.ndarray
    margin: np.ndarray  # K, the lowest solution state above its crystallisation line
    margin_state: np.ndarray
    reason: np.ndarray  # "" for a design that runs


class Cycle(NamedTuple):
    states: List[State]
    P_low: float
    P_high: float
    Q_gen: float
    Q_evap: float
    Q_abs: float
    Q_cond: float
    Q_shx: float
    W_pump: float
    W_water: float
    COP: float
    crystallisation_margin: float
    margin_state: int
    balances: list  # (component, mass, LiBr, energy) residuals


def evaluate(lib=None, T_evap=80.0, T_gen=80.0, T_cond=30.0, T_abs=120.0, effectiveness=0.7,
             m_pump=0.05):
    """The cycle of every design; the inputs are numbers or arrays, broadcast."""
    with quiet_above_80_percent():
        return _evaluate(lib or kxvlibr.load(), T_evap, T_gen, T_cond, T_abs, effectiveness,
                         m_pump)


def _evaluate(lib, T_evap, T_gen, T_cond, T_abs, effectiveness, m_pump):
    d = Designs(T_evap=T_evap, T_gen=T_gen, T_cond=T_cond, T_abs=T_abs,
                effectiveness=effectiveness, m_pump=m_pump)
    zero, one = np.zeros(d.size), np.ones(d.size)
    P_low = lib.p_sat(d.T_cond, 0.0, strict=False)
    P_high = lib.p_sat(d.T_evap, 0.0, strict=False)

    # 1: the weak solution, saturated in the absorber.
    X1 = lib.x_sat(d.T_abs, P_high, strict=False)
    h1 = lib.enthalpy(d.T_abs, X1, P_high, strict=False)

    # 4, 7: the generator's outlet, a flash of the heated weak solution.
    h_g = feed_enthalpy(lib, P_low, X1, d.T_gen)
    gen = flash(lib, h_g, P_low, X1)
    m4 = d.m_pump
    m1 = m4 / (1.0 - gen.q)
    m7 = gen.q * m1
    X4, h4 = gen.x, gen.hl

    # 5: the strong solution pumped; 6, 2: the heat exchanger; 3: the valve.
    h5 = h4 + lib.volume(gen.T, X4) * (P_high - P_low)
    s5 = flash(lib, h5, P_high, X4)
    T6 = s5.T + d.effectiveness * (d.T_abs - s5.T)
    h6 = lib.enthalpy(T6, X4, P_high, strict=False)
    Q_shx = m4 * (h6 - h5)
    h2 = h1 - Q_shx / m1
    s2 = flash(lib, h2, P_high, X1)
    s3 = flash(lib, h2, P_low, X1)

    # 8, 9, 10: the water loop.
    h8 = lib.enthalpy(d.T_cond, 0.0, P_low, strict=False)
    h9 = h8 + lib.volume(d.T_cond, zero) * (P_high - P_low)
    s9 = flash(lib, h9, P_high, zero)
    evap = flash(lib, h9 + VAPOUR_FEED, P_high, zero)
    h10 = evap.hv

    states = {
        1: (d.T_abs, P_high, X1, h1, zero, m1),
        2: (s2.T, P_high, X1, h2, s2.q, m1),
        3: (s3.T, P_low, X1, h2, s3.q, m1),
        4: (gen.T, P_low, X4, h4, zero, m4),
        5: (s5.T, P_high, X4, h5, s5.q, m4),
        6: (T6, P_high, X4, h6, zero, m4),
        7: (gen.T, P_low, zero, gen.hv, one, m7),
        8: (d.T_cond, P_low, zero, h8, zero, m7),
        9: (s9.T, P_high, zero, h9, s9.q, m7),
        10: (evap.T, P_high, zero, h10, one, m7),
    }
    x_liquid = {1: X1, 2: s2.x, 3: s3.x, 4: X4, 5: s5.x, 6: X4}

    Q_gen = m1 * (h_g - h2)
    Q_evap = m7 * (h10 - h9)
    Q_abs = m4 * h6 + m7 * h10 - m1 * h1
    Q_cond = m7 * (gen.hv - h8)
    W_pump = m4 * (h5 - h4)
    W_water = m7 * (h9 - h8)
    COP = Q_abs / (Q_gen + Q_evap)

    margins = {n: crystallisation_margin(lib, states[n][0], x_liquid[n]) for n in SOLUTION_STATES}
    margin, margin_state = lowest_margin(margins)

    reasons = Reasons(d.size)
    check_settled(reasons, [(n, NAMES[n], *states[n][:5]) for n in states if n not in (7, 10)])
    reasons.add(~(gen.q > 0.0),
                lambda i: f"the generator does not boil: at {P_low[i]:.4f} kPa no vapour forms "
                          f"at {d.T_gen[i]:g} °C from the weak solution of the absorber "
                          f"(X = {X1[i]:.5f})")
    check_settled(reasons, [(n, NAMES[n], states[n][3]) for n in (7, 10)])
    reasons.add(~(Q_abs > 0.0),
                lambda i: f"the absorber delivers no heat at {d.T_abs[i]:g} °C: "
                          f"Q_abs = {Q_abs[i]:.4f} kW")
    reasons.add(~(Q_gen > 0.0),
                lambda i: f"the generator takes no heat: Q_gen = {Q_gen[i]:.4f} kW")
    check_crystallisation(lib, reasons, [(n, NAMES[n], states[n][0], x_liquid[n])
                                         for n in SOLUTION_STATES], margins)
    return Evaluation(
        shape=d.shape, states=states, x_liquid=x_liquid, P_low=P_low, P_high=P_high,
        Q_gen=Q_gen, Q_evap=Q_evap, Q_abs=Q_abs, Q_cond=Q_cond, Q_shx=Q_shx, W_pump=W_pump,
        W_water=W_water, COP=COP, margin=margin, margin_state=margin_state, reason=reasons.text)


def balances(e, k):
    """Mass, LiBr and energy residuals of each component of design k."""
    s = e.states
    (m1, X1), (m4, X4), (m7, _) = ((s[n][5][k], s[n][2][k]) for n in (1, 4, 7))
    return [
        balance_row(s, k, "generator", (3,), (4, 7), e.Q_gen[k]),
        balance_row(s, k, "condenser", (7,), (8,), -e.Q_cond[k]),
        balance_row(s, k, "evaporator", (9,), (10,), e.Q_evap[k]),
        balance_row(s, k, "absorber", (6, 10), (1,), -e.Q_abs[k]),
        balance_row(s, k, "solution heat exchanger", (1, 5), (2, 6)),
        ("whole machine", float(m1 - m4 - m7), float(m1 * X1 - m4 * X4),
         float(e.Q_gen[k] + e.Q_evap[k] + e.W_pump[k] + e.W_water[k] - e.Q_abs[k]
               - e.Q_cond[k])),
    ]


def solve(lib=None, **design):
    """The cycle of one design; InfeasibleDesign when it cannot run."""
    e = evaluate(lib, **{**DESIGN, **design})
    if e.reason[0]:
        raise InfeasibleDesign(e.reason[0])
    states = [State(n, NAMES[n], *(float(v[0]) for v in e.states[n])) for n in range(1, 11)]
    return Cycle(
        states=states, P_low=float(e.P_low[0]), P_high=float(e.P_high[0]),
        Q_gen=float(e.Q_gen[0]), Q_evap=float(e.Q_evap[0]), Q_abs=float(e.Q_abs[0]),
        Q_cond=float(e.Q_cond[0]), Q_shx=float(e.Q_shx[0]), W_pump=float(e.W_pump[0]),
        W_water=float(e.W_water[0]), COP=float(e.COP[0]),
        crystallisation_margin=float(e.margin[0]), margin_state=int(e.margin_state[0]),
        balances=balances(e, 0))


def report(cycle, T_evap, T_gen, T_cond, T_abs, effectiveness, m_pump):
    """The text kxvhost heat-transformer prints too."""
    c = cycle
    lines = [
        "Single-effect LiBr-water heat transformer with a solution heat exchanger",
        f"evaporator {T_evap:g} °C, generator {T_gen:g} °C, condenser {T_cond:g} °C, "
        f"absorber {T_abs:g} °C, heat-exchanger effectiveness {effectiveness:g}, "
        f"pump {m_pump:g} kg/s",
        "",
        f"{'state':<{NAME_WIDTH + 7}}{STATE_HEADER}",
    ]
    lines += [state_line(s.number, s.name, NAME_WIDTH, s.T, s.P, s.X, s.h, s.q, s.m)
              for s in c.states]
    lines += [
        "",
        f"generator   Q_gen  = {c.Q_gen:9.4f} kW (waste heat)",
        f"evaporator  Q_evap = {c.Q_evap:9.4f} kW (waste heat)",
        f"absorber    Q_abs  = {c.Q_abs:9.4f} kW (delivered at {T_abs:g} °C)",
        f"condenser   Q_cond = {c.Q_cond:9.4f} kW",
        f"solution heat exchanger  {c.Q_shx:9.4f} kW,  pumps {c.W_pump * 1000:.4f} W "
        f"(solution) and {c.W_water * 1000:.4f} W (water)",
        f"COP = Q_abs / (Q_gen + Q_evap) = {c.COP:.5f}",
        f"crystallisation margin, lowest at state {c.margin_state}: "
        f"{c.crystallisation_margin:.2f} K",
        "",
    ]
    lines += balance_lines(c.balances)
    return "\n".join(lines) + "\n"


OPTIONS = (("--evaporator", "T_evap", "°C"), ("--generator", "T_gen", "°C"),
           ("--condenser", "T_cond", "°C"), ("--absorber", "T_abs", "°C, the delivery"),
           ("--effectiveness", "effectiveness", "solution heat exchanger"),
           ("--pump", "m_pump", "kg/s of strong solution"))


def main(argv=None):
    return command_line("python3 -m kxvlibr.heat_transformer",
                        "A single-effect LiBr-water heat transformer.", OPTIONS, DESIGN, solve,
                        report, argv)


if __name__ == "__main__":
    sys.exit(main())
