"""The series-flow double-effect chiller: every component balances, its
states are what the module says, it beats the single effect, its numbers are
the ones below, kxvhost double-effect prints the same report, and designs
that cannot run are refused naming the state."""

import numpy as np
import pytest
from _machines import (assert_both_commands_refuse, assert_kxvhost_prints_the_report,
                       assert_mass_and_libr_balance, table)

from kxvlibr import double_effect, study
from kxvlibr.double_effect import InfeasibleDesign

DESIGNS = [
    dict(),  # the design point: 5, 35, 40, 150 degC, effectivenesses 0.7, 0.05 kg/s, 5 K
    dict(T_gen=140.0),
    dict(T_gen=145.0, eff_low=0.6, eff_high=0.8, approach=4.0),
    dict(T_evap=7.0, T_abs=32.0, T_cond=38.0, T_gen=135.0, m_pump=0.1),
]


def _ids(d):
    return ",".join(f"{k}={v:g}" for k, v in d.items()) or "design point"


@pytest.fixture(scope="module", params=DESIGNS, ids=_ids)
def design_and_cycle(request, lib):
    design = {**double_effect.DESIGN, **request.param}
    return design, double_effect.solve(lib, **design)


def test_every_component_balances_from_the_state_table(design_and_cycle):
    """Mass, LiBr and energy of each component, from the table's m, X and h
    alone and the duties the cycle reports."""
    _, c = design_and_cycle
    m, X, h = table(c)
    tol_m, tol_q = 1e-10, 1e-9  # kg/s, kW: the flash's and the searches' tolerances
    mass_and_libr = {
        "pump": ((1,), (2,)), "low-temperature heat exchanger": ((2, 8), (3, 9)),
        "high-temperature heat exchanger": ((3, 5), (4, 6)),
        "high-pressure generator": ((4,), (5, 11)), "valve to the low generator": ((6,), (7,)),
        "low-pressure generator": ((7, 11), (8, 14, 12)), "condensate valve": ((12,), (13,)),
        "condenser": ((13, 14), (15,)), "refrigerant valve": ((15,), (16,)),
        "evaporator": ((16,), (17,)), "valve to the absorber": ((9,), (10,)),
        "absorber": ((10, 17), (1,)),
    }
    assert_mass_and_libr_balance(m, X, mass_and_libr, tol_m)
    energy = {
        "pump": m[1] * h[1] + c.W_pump - m[2] * h[2],
        "low-temperature heat exchanger": m[2] * h[2] + m[8] * h[8] - m[3] * h[3] - m[9] * h[9],
        "high-temperature heat exchanger": m[3] * h[3] + m[5] * h[5] - m[4] * h[4] - m[6] * h[6],
        "high-pressure generator": m[4] * h[4] + c.Q_gen - m[5] * h[5] - m[11] * h[11],
        "low-pressure generator, solution side": m[7] * h[7] + c.Q_low - m[8] * h[8]
        - m[14] * h[14],
        "low-pressure generator, tubes": m[11] * (h[11] - h[12]) - c.Q_low,
        "condenser": m[13] * h[13] + m[14] * h[14] - c.Q_cond - m[15] * h[15],
        "evaporator": m[16] * h[16] + c.Q_evap - m[17] * h[17],
        "absorber": m[10] * h[10] + m[17] * h[17] - c.Q_abs - m[1] * h[1],
        "solution heat exchangers": c.Q_ltx - m[8] * (h[8] - h[9]),
        "valves": abs(h[6] - h[7]) + abs(h[9] - h[10]) + abs(h[12] - h[13]) + abs(h[15] - h[16]),
    }
    for component, residual in energy.items():
        assert residual == pytest.approx(0, abs=tol_q), component
    # and the residuals the report prints
    for name, mass, libr, q in c.balances:
        assert abs(mass) < tol_m and abs(libr) < tol_m and abs(q) < tol_q, name


def test_the_states_are_what_the_module_says_they_are(lib, design_and_cycle):
    d, c = design_and_cycle
    s = {st.number: st for st in c.states}
    assert c.P_low == lib.p_sat(d["T_evap"], 0.0) and c.P_mid == lib.p_sat(d["T_cond"], 0.0)
    # the high pressure is the condensing vapour's, the condensate saturated water
    assert c.P_high == lib.p_sat(c.T_c, 0.0)
    assert s[12].T == c.T_c and s[12].h == lib.enthalpy(c.T_c, 0.0, c.P_high)
    # each outlet in equilibrium at its pressure, at its temperature
    assert lib.p_sat(d["T_abs"], s[1].X) == pytest.approx(c.P_low, rel=1e-9)
    assert lib.p_sat(s[5].T, s[5].X) == pytest.approx(c.P_high, rel=1e-9)
    assert lib.p_sat(s[8].T, s[8].X) == pytest.approx(c.P_mid, rel=1e-9)
    assert s[5].T == pytest.approx(d["T_gen"], abs=1e-8)
    assert s[8].T == pytest.approx(c.T_c - d["approach"], abs=1e-8)
    assert s[16].T == pytest.approx(d["T_evap"], abs=1e-6)
    # the pressures and the mass fractions rise in the order of the machine
    assert c.P_low < c.P_mid < c.P_high
    assert s[1].X < s[5].X < s[8].X
    assert 0.0 < s[13].q < 1.0 and 0.0 < s[16].q < 1.0
    assert c.crystallisation_margin > 0.0


def test_the_cop_is_physically_sane(design_and_cycle):
    d, c = design_and_cycle
    T = {k: d[k] + 273.15 for k in ("T_evap", "T_abs", "T_cond", "T_gen")}
    carnot = (1 - T["T_abs"] / T["T_gen"]) * T["T_evap"] / (T["T_cond"] - T["T_evap"])
    assert 1.0 < c.COP < 1.5 < carnot
    assert c.Q_gen > c.Q_low > 0 and c.Q_abs > c.Q_evap > c.Q_gen


@pytest.mark.parametrize("sinks", [(32.0, 38.0), (35.0, 40.0)])
def test_the_double_effect_beats_the_best_single_effect(lib, sinks):
    """At the same evaporator, absorber and condenser temperatures, the
    double effect at 150 degC does better than the single effect at any
    generator temperature it can run at."""
    T_abs, T_cond = sinks
    single = study.single_effect(5.0, T_abs, T_cond, np.arange(70.0, 101.0, 2.5), lib=lib)
    assert single.feasible.sum() >= 5
    best_single = np.nanmax(single.COP)
    double = double_effect.solve(lib, T_abs=T_abs, T_cond=T_cond, T_gen=150.0)
    assert double.COP > 1.5 * best_single


# The design point, to the digits the report prints.
DESIGN_POINT = [
    ("P_high", 92.2355, 5e-5), ("T_c", 97.559, 5e-4), ("Q_gen", 11.6815, 5e-5),
    ("Q_low", 7.9038, 5e-5), ("Q_cond", 8.0155, 5e-5), ("Q_evap", 14.5508, 5e-5),
    ("Q_abs", 18.2196, 5e-5), ("Q_ltx", 3.2658, 5e-5), ("Q_htx", 5.3738, 5e-5),
    ("COP", 1.24563, 5e-6), ("crystallisation_margin", 14.62, 5e-3), ("margin_state", 10, 0),
]


@pytest.fixture(scope="module")
def design_point(lib):
    return double_effect.solve(lib)


@pytest.mark.parametrize("name, value, tol", DESIGN_POINT, ids=[n for n, _, _ in DESIGN_POINT])
def test_the_design_point_numbers(design_point, name, value, tol):
    assert getattr(design_point, name) == pytest.approx(value, abs=tol)


@pytest.mark.parametrize("overrides", DESIGNS, ids=_ids)
def test_kxvhost_double_effect_prints_the_same_report(lib, overrides):
    assert_kxvhost_prints_the_report(lib, double_effect, "double-effect", overrides)


def test_the_python_command_prints_the_report(module_path, capsys):
    assert double_effect.main(["--module", module_path, "--generator", "140"]) == 0
    out = capsys.readouterr().out
    assert out.startswith("Double-effect LiBr-water absorption chiller, series flow\n")
    assert "high-pressure generator 140 °C," in out


INFEASIBLE = [
    (dict(T_gen=170.0),
     "state 9 (strong solution, valve inlet) crosses the crystallisation line: 55.903 °C is "
     "24.44 K below it at X = 0.68071"),
    (dict(T_gen=190.0),
     "state 8 (strong solution, low generator outlet) is beyond the crystallisation line: "
     "X = 0.72281 lies above 0.7190951"),
    (dict(T_gen=115.0),
     "the high-pressure generator does not boil: at 47.5858 kPa no vapour forms at 115 °C"),
]


@pytest.mark.parametrize("overrides, message", INFEASIBLE, ids=lambda v: str(v)[:20])
def test_a_design_that_cannot_run_is_refused_naming_why(lib, module_path, capsys, overrides,
                                                         message):
    with pytest.raises(InfeasibleDesign) as caught:
        double_effect.solve(lib, **overrides)
    assert str(caught.value) == message
    assert_both_commands_refuse(double_effect, "double-effect", module_path, capsys, overrides,
                                message)
