"""The single-effect heat transformer: every component balances, its states
are what the module says, it delivers heat above the waste heat at a COP
below the reversible one, its numbers are the ones below, kxvhost
heat-transformer prints the same report, and designs that cannot run are
refused naming why."""

import pytest
from _machines import (assert_both_commands_refuse, assert_kxvhost_prints_the_report,
                       assert_mass_and_libr_balance, table)

from kxvlibr import heat_transformer
from kxvlibr.heat_transformer import InfeasibleDesign

DESIGNS = [
    dict(),  # the design point: 80, 80, 30, 120 degC, effectiveness 0.7, 0.05 kg/s
    dict(T_abs=110.0),
    dict(T_evap=90.0, T_gen=90.0, T_abs=140.0, effectiveness=0.8),
    dict(T_evap=75.0, T_gen=85.0, T_cond=25.0, T_abs=115.0, m_pump=0.1),
]


def _ids(d):
    return ",".join(f"{k}={v:g}" for k, v in d.items()) or "design point"


@pytest.fixture(scope="module", params=DESIGNS, ids=_ids)
def design_and_cycle(request, lib):
    design = {**heat_transformer.DESIGN, **request.param}
    return design, heat_transformer.solve(lib, **design)


def test_every_component_balances_from_the_state_table(design_and_cycle):
    _, c = design_and_cycle
    m, X, h = table(c)
    tol_m, tol_q = 1e-10, 1e-9  # kg/s, kW
    streams = {
        "solution heat exchanger": ((1, 5), (2, 6)), "valve": ((2,), (3,)),
        "generator": ((3,), (4, 7)), "solution pump": ((4,), (5,)), "condenser": ((7,), (8,)),
        "water pump": ((8,), (9,)), "evaporator": ((9,), (10,)), "absorber": ((6, 10), (1,)),
    }
    assert_mass_and_libr_balance(m, X, streams, tol_m)
    energy = {
        "solution heat exchanger": m[1] * h[1] + m[5] * h[5] - m[2] * h[2] - m[6] * h[6],
        "valve": h[2] - h[3],
        "generator": m[3] * h[3] + c.Q_gen - m[4] * h[4] - m[7] * h[7],
        "solution pump": m[4] * h[4] + c.W_pump - m[5] * h[5],
        "condenser": m[7] * h[7] - c.Q_cond - m[8] * h[8],
        "water pump": m[8] * h[8] + c.W_water - m[9] * h[9],
        "evaporator": m[9] * h[9] + c.Q_evap - m[10] * h[10],
        "absorber": m[6] * h[6] + m[10] * h[10] - c.Q_abs - m[1] * h[1],
        "heat exchanger duty": c.Q_shx - m[6] * (h[6] - h[5]),
    }
    for component, residual in energy.items():
        assert residual == pytest.approx(0, abs=tol_q), component
    for name, mass, libr, q in c.balances:
        assert abs(mass) < tol_m and abs(libr) < tol_m and abs(q) < tol_q, name


def test_the_states_are_what_the_module_says_they_are(lib, design_and_cycle):
    d, c = design_and_cycle
    s = {st.number: st for st in c.states}
    assert c.P_low == lib.p_sat(d["T_cond"], 0.0) and c.P_high == lib.p_sat(d["T_evap"], 0.0)
    assert lib.p_sat(d["T_abs"], s[1].X) == pytest.approx(c.P_high, rel=1e-9)
    assert lib.p_sat(s[4].T, s[4].X) == pytest.approx(c.P_low, rel=1e-9)
    assert s[4].T == pytest.approx(d["T_gen"], abs=1e-8)
    assert s[10].T == pytest.approx(d["T_evap"], abs=1e-6)
    # the throttled weak solution flashes; the strong solution reaches the absorber liquid
    assert 0.0 < s[3].q < 0.1 and s[6].q == 0.0 and s[5].q == 0.0
    assert s[1].X < s[4].X
    assert c.crystallisation_margin > 0.0


def test_the_cop_is_below_the_reversible_one(design_and_cycle):
    """Heat from the waste-heat temperature (the mean of evaporator and
    generator), rejected at the condenser's, delivered at the absorber's."""
    d, c = design_and_cycle
    T_waste = 273.15 + (d["T_evap"] + d["T_gen"]) / 2
    T_0, T_out = 273.15 + d["T_cond"], 273.15 + d["T_abs"]
    reversible = (1 - T_0 / T_waste) / (1 - T_0 / T_out)
    assert 0.4 < c.COP < 0.5 < reversible
    assert c.Q_abs > 0 and c.Q_gen > 0 and c.Q_evap > 0 and c.Q_cond > 0


DESIGN_POINT = [
    ("P_low", 4.2589, 5e-5), ("P_high", 47.0792, 5e-5), ("Q_gen", 16.9418, 5e-5),
    ("Q_evap", 17.9044, 5e-5), ("Q_abs", 16.8890, 5e-5), ("Q_cond", 17.9587, 5e-5),
    ("Q_shx", 2.6201, 5e-5), ("COP", 0.48467, 5e-6), ("crystallisation_margin", 44.49, 5e-3),
    ("margin_state", 4, 0),
]


@pytest.fixture(scope="module")
def design_point(lib):
    return heat_transformer.solve(lib)


@pytest.mark.parametrize("name, value, tol", DESIGN_POINT, ids=[n for n, _, _ in DESIGN_POINT])
def test_the_design_point_numbers(design_point, name, value, tol):
    assert getattr(design_point, name) == pytest.approx(value, abs=tol)


@pytest.mark.parametrize("overrides", DESIGNS, ids=_ids)
def test_kxvhost_heat_transformer_prints_the_same_report(lib, overrides):
    assert_kxvhost_prints_the_report(lib, heat_transformer, "heat-transformer", overrides)


INFEASIBLE = [
    (dict(T_abs=145.0),
     "the generator does not boil: at 4.2589 kPa no vapour forms at 80 °C from the weak "
     "solution of the absorber (X = 0.65468)"),
    (dict(T_evap=70.0, T_gen=70.0, T_abs=115.5),
     "the absorber delivers no heat at 115.5 °C: Q_abs = -0.6556 kW"),
    (dict(T_cond=15.0, T_abs=105.0),
     "state 4 (strong solution, generator outlet) crosses the crystallisation line: 80.000 °C "
     "is 21.71 K below it at X = 0.70044"),
]


@pytest.mark.parametrize("overrides, message", INFEASIBLE, ids=lambda v: str(v)[:20])
def test_a_design_that_cannot_run_is_refused_naming_why(lib, module_path, capsys, overrides,
                                                         message):
    with pytest.raises(InfeasibleDesign) as caught:
        heat_transformer.solve(lib, **overrides)
    assert str(caught.value) == message
    assert_both_commands_refuse(heat_transformer, "heat-transformer", module_path, capsys,
                                overrides, message)
