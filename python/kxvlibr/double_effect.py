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

Every state comes from the module's exports; water is the solution with
X = 0. The design closure:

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
raises InfeasibleDesign naming the state; evaluate() gives the reason per
design instead. Units: degC, kPa, kg/kg, J/g (= kJ/kg), kg/s and kW.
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
    secant,
    state_line,
)
from .chiller import State

DESIGN = dict(T_evap=5.0, T_abs=35.0, T_cond=40.0, T_gen=150.0, eff_low=0.7, eff_high=0.7,
              m_pump=0.05, approach=5.0)

# The search of the condensing temperature T_c: stop when the low generator's
# energy balance closes this closely, kW; a design whose balance stays open
# by more than R_SETTLED has not settled.
R_TOLERANCE = 1e-10
R_SETTLED = 1e-7
# Its two starting values, below the condensing temperature at which the
# weak solution would just boil in the high generator.
T_C_START = (5.0, 10.0)

NAMES = {
    1: "weak solution, absorber outlet",
    2: "weak solution, pump outlet",
    3: "weak solution, low-temperature HX outlet",
    4: "weak solution, high generator inlet",
    5: "medium solution, high generator outlet",
    6: "medium solution, valve inlet",
    7: "medium solution, low generator inlet",
    8: "strong solution, low generator outlet",
    9: "strong solution, valve inlet",
    10: "strong solution, absorber inlet",
    11: "water vapour, high generator outlet",
    12: "water, condensed in the low generator",
    13: "water, condenser inlet",
    14: "water vapour, low generator outlet",
    15: "water, condenser outlet",
    16: "water, evaporator inlet",
    17: "water vapour, evaporator outlet",
}
NAME_WIDTH = 40
SOLUTION_STATES = tuple(range(1, 11))


class Evaluation(NamedTuple):
    """Every design's states and duties as flat arrays (shape: the designs')."""

    shape: tuple
    states: dict  # number -> (T, P, X, h, q, m); X of the stream, q its vapour fraction
    x_liquid: dict  # number -> the liquid's mass fraction, solution states
    P_low: np.ndarray
    P_mid: np.ndarray
    P_high: np.ndarray
    T_c: np.ndarray  # degC, where the high generator's vapour condenses
    Q_gen: np.ndarray  # kW, heat into the high-pressure generator
    Q_low: np.ndarray  # kW, heat the low-pressure generator's solution takes
    Q_cond: np.ndarray
    Q_evap: np.ndarray
    Q_abs: np.ndarray
    Q_ltx: np.ndarray  # kW, low-temperature solution heat exchanger
    Q_htx: np.ndarray  # kW, high-temperature solution heat exchanger
    W_pump: np.ndarray
    COP: np.ndarray
    margin: np.ndarray  # K, the lowest solution state above its crystallisation line
    margin_state: np.ndarray
    reason: np.ndarray  # "" for a design that runs


class Cycle(NamedTuple):
    states: List[State]
    P_low: float
    P_mid: float
    P_high: float
    T_c: float
    Q_gen: float
    Q_low: float
    Q_cond: float
    Q_evap: float
    Q_abs: float
    Q_ltx: float
    Q_htx: float
    W_pump: float
    COP: float
    crystallisation_margin: float
    margin_state: int
    balances: list  # (component, mass, LiBr, energy) residuals


def _with_P_high(lib, d, i, T_c, P_low, h1, v1, X1):
    """The states that depend on the condensing temperature, for designs i."""
    P_mid = lib.p_sat(d.T_cond[i], 0.0, strict=False)
    P_high = lib.p_sat(T_c, 0.0, strict=False)
    m1 = d.m_pump[i]
    h2 = h1[i] + v1[i] * (P_high - P_low[i])
    s2 = flash(lib, h2, P_high, X1[i])

    # 5, 11: the high-pressure generator.
    h_g = feed_enthalpy(lib, P_high, X1[i], d.T_gen[i])
    gen = flash(lib, h_g, P_high, X1[i])
    m11 = gen.q * m1
    m5 = m1 - m11
    h12 = lib.enthalpy(T_c, 0.0, P_high, strict=False)

    # 8, 14: the low-pressure generator.
    T8 = T_c - d.approach[i]
    h_l = feed_enthalpy(lib, P_mid, gen.x, T8)
    low = flash(lib, h_l, P_mid, gen.x)
    m14 = low.q * m5
    m8 = m5 - m14

    # 9, 3: the low-temperature heat exchanger; 6, 4: the high-temperature one.
    T9 = low.T - d.eff_low[i] * (low.T - s2.T)
    h9 = lib.enthalpy(T9, low.x, P_mid, strict=False)
    Q_ltx = m8 * (low.hl - h9)
    h3 = h2 + Q_ltx / m1
    s3 = flash(lib, h3, P_high, X1[i])
    T6 = gen.T - d.eff_high[i] * (gen.T - s3.T)
    h6 = lib.enthalpy(T6, gen.x, P_high, strict=False)
    Q_htx = m5 * (gen.hl - h6)
    h4 = h3 + Q_htx / m1
    s4 = flash(lib, h4, P_high, X1[i])

    Q_low = m5 * (h_l - h6)
    Q_tubes = np.where(gen.q > 0.0, m11 * (gen.hv - h12), 0.0)
    return dict(P_mid=P_mid, P_high=P_high, h2=h2, s2=s2, h_g=h_g, gen=gen, m11=m11, m5=m5,
                h12=h12, h_l=h_l, low=low, m14=m14, m8=m8, T9=T9, h9=h9, Q_ltx=Q_ltx, h3=h3,
                s3=s3, T6=T6, h6=h6, Q_htx=Q_htx, h4=h4, s4=s4, Q_low=Q_low,
                residual=Q_tubes - Q_low)


def evaluate(lib=None, T_evap=5.0, T_abs=35.0, T_cond=40.0, T_gen=150.0, eff_low=0.7,
             eff_high=0.7, m_pump=0.05, approach=5.0):
    """The cycle of every design; the inputs are numbers or arrays, broadcast."""
    with quiet_above_80_percent():
        return _evaluate(lib or kxvlibr.load(), T_evap, T_abs, T_cond, T_gen, eff_low, eff_high,
                         m_pump, approach)


def _evaluate(lib, T_evap, T_abs, T_cond, T_gen, eff_low, eff_high, m_pump, approach):
    d = Designs(T_evap=T_evap, T_abs=T_abs, T_cond=T_cond, T_gen=T_gen, eff_low=eff_low,
                eff_high=eff_high, m_pump=m_pump, approach=approach)
    P_low = lib.p_sat(d.T_evap, 0.0, strict=False)
    X1 = lib.x_sat(d.T_abs, P_low, strict=False)
    h1 = lib.enthalpy(d.T_abs, X1, P_low, strict=False)
    v1 = lib.volume(d.T_abs, X1)

    # The condensing temperature: secant steps on the low generator's balance.
    T_top = lib.t_sat(lib.p_sat(d.T_gen, X1, strict=False), 0.0, strict=False)
    found = {}

    def residual(T_c, i):
        at = _with_P_high(lib, d, i, T_c, P_low, h1, v1, X1)
        for k, v in at.items():
            if k not in found:
                found[k] = (type(v)(*(np.full(d.size, np.nan) for _ in v)) if isinstance(v, tuple)
                            else np.full(d.size, np.nan))
            if isinstance(v, tuple):
                for a, b in zip(found[k], v):
                    a[i] = b
            else:
                found[k][i] = v
        return at["residual"]

    T_c, R = secant(residual, T_top - T_C_START[0], T_top - T_C_START[1], 0.0, R_TOLERANCE)
    f = found
    gen, low, s2, s3, s4 = f["gen"], f["low"], f["s2"], f["s3"], f["s4"]
    P_mid, P_high = f["P_mid"], f["P_high"]
    m1, m5, m8, m11, m14 = d.m_pump, f["m5"], f["m8"], f["m11"], f["m14"]
    m_ref = m11 + m14

    # 7, 10: the solution valves; 13: the condensate valve; 15 to 17: the
    # refrigerant loop.
    s7 = flash(lib, f["h6"], P_mid, gen.x)
    s10 = flash(lib, f["h9"], P_low, low.x)
    s13 = flash(lib, f["h12"], P_mid, np.zeros(d.size))
    h15 = lib.enthalpy(d.T_cond, 0.0, P_mid, strict=False)
    evap = flash(lib, h15, P_low, np.zeros(d.size))
    h17 = evap.hv

    zero, one = np.zeros(d.size), np.ones(d.size)
    states = {
        1: (d.T_abs, P_low, X1, h1, zero, m1),
        2: (s2.T, P_high, X1, f["h2"], s2.q, m1),
        3: (s3.T, P_high, X1, f["h3"], s3.q, m1),
        4: (s4.T, P_high, X1, f["h4"], s4.q, m1),
        5: (gen.T, P_high, gen.x, gen.hl, zero, m5),
        6: (f["T6"], P_high, gen.x, f["h6"], zero, m5),
        7: (s7.T, P_mid, gen.x, f["h6"], s7.q, m5),
        8: (low.T, P_mid, low.x, low.hl, zero, m8),
        9: (f["T9"], P_mid, low.x, f["h9"], zero, m8),
        10: (s10.T, P_low, low.x, f["h9"], s10.q, m8),
        11: (gen.T, P_high, zero, gen.hv, one, m11),
        12: (T_c, P_high, zero, f["h12"], zero, m11),
        13: (s13.T, P_mid, zero, f["h12"], s13.q, m11),
        14: (low.T, P_mid, zero, low.hv, one, m14),
        15: (d.T_cond, P_mid, zero, h15, zero, m_ref),
        16: (evap.T, P_low, zero, h15, evap.q, m_ref),
        17: (evap.T, P_low, zero, h17, one, m_ref),
    }
    x_liquid = {n: states[n][2] for n in SOLUTION_STATES}
    x_liquid[2], x_liquid[3], x_liquid[4] = s2.x, s3.x, s4.x
    x_liquid[7], x_liquid[10] = s7.x, s10.x

    Q_gen = m1 * (f["h_g"] - f["h4"])
    Q_cond = m11 * f["h12"] + m14 * low.hv - m_ref * h15
    Q_evap = m_ref * (h17 - h15)
    Q_abs = m_ref * h17 + m8 * f["h9"] - m1 * h1
    W_pump = m1 * (f["h2"] - h1)
    COP = Q_evap / Q_gen

    margins = {n: crystallisation_margin(lib, states[n][0], x_liquid[n]) for n in SOLUTION_STATES}
    margin, margin_state = lowest_margin(margins)

    reasons = Reasons(d.size)
    check_settled(reasons, [(n, NAMES[n], *states[n][:5]) for n in states
                            if n not in (11, 14, 17)])
    reasons.add(~(gen.q > 0.0),
                lambda i: f"the high-pressure generator does not boil: at {P_high[i]:.4f} kPa "
                          f"no vapour forms at {d.T_gen[i]:g} °C")
    reasons.add(~(low.q > 0.0),
                lambda i: f"the low-pressure generator does not boil: at {P_mid[i]:.4f} kPa "
                          f"no vapour forms at {low.T[i]:.3f} °C")
    reasons.add(~(np.abs(R) <= R_SETTLED),
                lambda i: f"the high pressure does not settle: the low-pressure generator's "
                          f"energy balance stays open by {R[i]:.3g} kW")
    check_crystallisation(lib, reasons, [(n, NAMES[n], states[n][0], x_liquid[n])
                                         for n in SOLUTION_STATES], margins)
    return Evaluation(
        shape=d.shape, states=states, x_liquid=x_liquid, P_low=P_low, P_mid=P_mid,
        P_high=P_high, T_c=T_c, Q_gen=Q_gen, Q_low=f["Q_low"], Q_cond=Q_cond, Q_evap=Q_evap,
        Q_abs=Q_abs, Q_ltx=f["Q_ltx"], Q_htx=f["Q_htx"], W_pump=W_pump, COP=COP, margin=margin,
        margin_state=margin_state, reason=reasons.text)


def balances(e, k):
    """Mass, LiBr and energy residuals of each component of design k."""
    s = e.states

    def stream(n):
        return tuple(s[n][j][k] for j in (5, 2))

    (m1, X1), (m8, X8), (m15, _) = stream(1), stream(8), stream(15)
    return [
        balance_row(s, k, "high-pressure generator", (4,), (5, 11), e.Q_gen[k]),
        balance_row(s, k, "low-pressure generator", (7, 11), (8, 14, 12)),
        balance_row(s, k, "condenser", (13, 14), (15,), -e.Q_cond[k]),
        balance_row(s, k, "evaporator", (16,), (17,), e.Q_evap[k]),
        balance_row(s, k, "absorber", (10, 17), (1,), -e.Q_abs[k]),
        balance_row(s, k, "low-temperature heat exchanger", (2, 8), (3, 9)),
        balance_row(s, k, "high-temperature heat exchanger", (3, 5), (4, 6)),
        ("whole machine", float(m1 - m8 - m15), float(m1 * X1 - m8 * X8),
         float(e.Q_gen[k] + e.Q_evap[k] + e.W_pump[k] - e.Q_abs[k] - e.Q_cond[k])),
    ]


def solve(lib=None, **design):
    """The cycle of one design; InfeasibleDesign when it cannot run."""
    e = evaluate(lib, **{**DESIGN, **design})
    if e.reason[0]:
        raise InfeasibleDesign(e.reason[0])
    states = [State(n, NAMES[n], *(float(v[0]) for v in e.states[n])) for n in range(1, 18)]
    return Cycle(
        states=states, P_low=float(e.P_low[0]), P_mid=float(e.P_mid[0]),
        P_high=float(e.P_high[0]), T_c=float(e.T_c[0]), Q_gen=float(e.Q_gen[0]),
        Q_low=float(e.Q_low[0]), Q_cond=float(e.Q_cond[0]), Q_evap=float(e.Q_evap[0]),
        Q_abs=float(e.Q_abs[0]), Q_ltx=float(e.Q_ltx[0]), Q_htx=float(e.Q_htx[0]),
        W_pump=float(e.W_pump[0]), COP=float(e.COP[0]),
        crystallisation_margin=float(e.margin[0]), margin_state=int(e.margin_state[0]),
        balances=balances(e, 0))


def report(cycle, T_evap, T_abs, T_cond, T_gen, eff_low, eff_high, m_pump, approach):
    """The text kxvhost double-effect prints too."""
    c = cycle
    lines = [
        "Double-effect LiBr-water absorption chiller, series flow",
        f"evaporator {T_evap:g} °C, absorber {T_abs:g} °C, condenser {T_cond:g} °C, "
        f"high-pressure generator {T_gen:g} °C,",
        f"heat-exchanger effectivenesses {eff_low:g} (low temperature) and {eff_high:g} "
        f"(high temperature), pump {m_pump:g} kg/s,",
        f"low-pressure generator's solution leaving {approach:g} K below the condensing vapour",
        "",
        f"{'state':<{NAME_WIDTH + 7}}{STATE_HEADER}",
    ]
    lines += [state_line(s.number, s.name, NAME_WIDTH, s.T, s.P, s.X, s.h, s.q, s.m)
              for s in c.states]
    lines += [
        "",
        f"pressures: low {c.P_low:.4f} kPa, middle {c.P_mid:.4f} kPa, high {c.P_high:.4f} kPa "
        f"(the vapour condenses at {c.T_c:.3f} °C)",
        f"high-pressure generator  Q_gen  = {c.Q_gen:9.4f} kW",
        f"low-pressure generator   Q_low  = {c.Q_low:9.4f} kW (from the condensing vapour)",
        f"condenser                Q_cond = {c.Q_cond:9.4f} kW",
        f"evaporator               Q_evap = {c.Q_evap:9.4f} kW",
        f"absorber                 Q_abs  = {c.Q_abs:9.4f} kW",
        f"solution heat exchangers {c.Q_ltx:9.4f} kW (low temperature), {c.Q_htx:.4f} kW "
        f"(high temperature),  pump {c.W_pump * 1000:.4f} W",
        f"COP = Q_evap / Q_gen = {c.COP:.5f}",
        f"crystallisation margin, lowest at state {c.margin_state}: "
        f"{c.crystallisation_margin:.2f} K",
        "",
    ]
    lines += balance_lines(c.balances)
    return "\n".join(lines) + "\n"


OPTIONS = (("--evaporator", "T_evap", "°C"), ("--absorber", "T_abs", "°C"),
           ("--condenser", "T_cond", "°C"), ("--generator", "T_gen", "°C, high-pressure"),
           ("--low-effectiveness", "eff_low", "low-temperature heat exchanger"),
           ("--high-effectiveness", "eff_high", "high-temperature heat exchanger"),
           ("--pump", "m_pump", "kg/s"),
           ("--approach", "approach", "K, condensing vapour above the low generator's outlet"))


def main(argv=None):
    return command_line("python3 -m kxvlibr.double_effect", "A double-effect LiBr-water chiller.",
                        OPTIONS, DESIGN, solve, report, argv)


if __name__ == "__main__":
    sys.exit(main())
