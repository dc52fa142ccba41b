"""The absorption machines as Python meets them, one table of cases over the
C API's description: every component of every machine balances from the
state table, the states are what the functions say, the COP respects the
second law, the worked examples give their published figures, each field of
a cycle is the record's field where the C API says it lies, kxvhost prints
the same report byte for byte, designs that cannot run are refused naming
why on both commands, and the inputs obey the functions' input rule."""

import importlib
import math
import os
import pickle
import subprocess
import sys

import numpy as np
import pytest

import kxvlibr
from kxvlibr import _machinery, double_effect, heat_transformer, single_effect, study

MACHINES = {"single_effect": single_effect, "double_effect": double_effect,
            "heat_transformer": heat_transformer}

# Designs of each machine beside its worked one.
DESIGNS = {
    "single_effect": [
        dict(),  # 5, 35, 40, 85 degC, effectiveness 0.7, 0.05 kg/s
        dict(T_gen=90.0),
        dict(T_gen=80.0, effectiveness=0.6),
        dict(T_evap=7.0, T_abs=32.0, T_cond=38.0, T_gen=88.0, effectiveness=0.8, m_pump=0.1),
    ],
    "double_effect": [
        dict(),  # 5, 35, 40, 150 degC, effectivenesses 0.7, 0.05 kg/s, 5 K
        dict(T_gen=140.0),
        dict(T_gen=145.0, eff_low=0.6, eff_high=0.8, approach=4.0),
        dict(T_evap=7.0, T_abs=32.0, T_cond=38.0, T_gen=135.0, m_pump=0.1),
    ],
    "heat_transformer": [
        dict(),  # 80, 80, 30, 120 degC, effectiveness 0.7, 0.05 kg/s
        dict(T_abs=110.0),
        dict(T_evap=90.0, T_gen=90.0, T_abs=140.0, effectiveness=0.8),
        dict(T_evap=75.0, T_gen=85.0, T_cond=25.0, T_abs=115.0, m_pump=0.1),
    ],
}
CASES = [(name, d) for name, designs in DESIGNS.items() for d in designs]


def _id(case):
    name, d = case
    return name + (":" + ",".join(f"{k}={v:g}" for k, v in d.items()) if d else "")


# Each component: the streams in and out, by state number, and the duties
# (cycle fields, kW) in and out. Mass, LiBr and energy balance on each.
COMPONENTS = {
    "single_effect": {
        "pump": ((1,), (2,), ("W_pump",), ()),
        "heat exchanger": ((2, 4), (3, 5), (), ()),
        "generator": ((3,), (4, 7), ("Q_gen",), ()),
        "condenser": ((7,), (8,), (), ("Q_cond",)),
        "evaporator": ((9,), (10,), ("Q_evap",), ()),
        "absorber": ((6, 10), (1,), (), ("Q_abs",)),
        "solution valve": ((5,), (6,), (), ()),
        "refrigerant valve": ((8,), (9,), (), ()),
    },
    "double_effect": {
        "pump": ((1,), (2,), ("W_pump",), ()),
        "low-temperature heat exchanger": ((2, 8), (3, 9), (), ()),
        "high-temperature heat exchanger": ((3, 5), (4, 6), (), ()),
        "high-pressure generator": ((4,), (5, 11), ("Q_gen",), ()),
        "valve to the low generator": ((6,), (7,), (), ()),
        "low-pressure generator, solution side": ((7,), (8, 14), ("Q_low",), ()),
        "low-pressure generator, tubes": ((11,), (12,), (), ("Q_low",)),
        "condensate valve": ((12,), (13,), (), ()),
        "condenser": ((13, 14), (15,), (), ("Q_cond",)),
        "refrigerant valve": ((15,), (16,), (), ()),
        "evaporator": ((16,), (17,), ("Q_evap",), ()),
        "valve to the absorber": ((9,), (10,), (), ()),
        "absorber": ((10, 17), (1,), (), ("Q_abs",)),
    },
    "heat_transformer": {
        "solution heat exchanger": ((1, 5), (2, 6), (), ()),
        "valve": ((2,), (3,), (), ()),
        "generator": ((3,), (4, 7), ("Q_gen",), ()),
        "solution pump": ((4,), (5,), ("W_pump",), ()),
        "condenser": ((7,), (8,), (), ("Q_cond",)),
        "water pump": ((8,), (9,), ("W_water",), ()),
        "evaporator": ((9,), (10,), ("Q_evap",), ()),
        "absorber": ((6, 10), (1,), (), ("Q_abs",)),
    },
}
# The solution heat exchangers' duties: the returning stream's enthalpy
# drop (state a to state b) times its flow.
EXCHANGERS = {
    "single_effect": [("Q_shx", 4, 5)],
    "double_effect": [("Q_shx", 8, 9), ("Q_htx", 5, 6)],
    "heat_transformer": [("Q_shx", 1, 2)],
}


@pytest.fixture(scope="module", params=CASES, ids=_id)
def case(request):
    name, overrides = request.param
    module = MACHINES[name]
    design = {**module.DESIGN, **overrides}
    return name, design, module.solve(**design)


def test_every_component_balances_from_the_state_table(case):
    name, _, c = case
    s = {st.number: st for st in c.states}
    tol_m, tol_q = 1e-10, 1e-9  # kg/s, kW: the flash's and the searches' tolerances
    for component, (into, out, heat_in, heat_out) in COMPONENTS[name].items():
        def flow(states, of):
            return sum(s[n].m * of(s[n]) for n in states)

        assert flow(into, lambda st: 1) == pytest.approx(flow(out, lambda st: 1), abs=tol_m)
        assert flow(into, lambda st: st.X) == pytest.approx(flow(out, lambda st: st.X),
                                                            abs=tol_m), component
        energy_in = flow(into, lambda st: st.h) + sum(getattr(c, q) for q in heat_in)
        energy_out = flow(out, lambda st: st.h) + sum(getattr(c, q) for q in heat_out)
        assert energy_in == pytest.approx(energy_out, abs=tol_q), component
    for duty, a, b in EXCHANGERS[name]:
        assert getattr(c, duty) == pytest.approx(s[a].m * (s[a].h - s[b].h), abs=tol_q), duty
    # and the residuals the report prints, the whole machine last
    assert [b.name for b in c.balances] == list(MACHINES[name].machine.balance_names)
    assert c.balances[-1].name == "whole machine"
    for b in c.balances:
        assert abs(b.mass) < tol_m and abs(b.libr) < tol_m and abs(b.energy) < tol_q, b.name
    assert abs(c.water_balance) < tol_m


def _single_effect_states(lib, d, c, s):
    assert lib.p_sat(d["T_abs"], s[1].X) == pytest.approx(c.P_low, rel=1e-9)
    assert lib.p_sat(s[4].T, s[4].X) == pytest.approx(c.P_high, rel=1e-9)
    assert s[4].T == pytest.approx(d["T_gen"], abs=1e-8)
    assert s[4].h == pytest.approx(lib.enthalpy(s[4].T, s[4].X, c.P_high), abs=1e-6)
    assert s[9].T == pytest.approx(d["T_evap"], abs=1e-6)
    assert s[3].q == 0.0 and 0.0 < s[9].q < 1.0
    assert c.margin[4] > 5.0  # the coldest strong solution, state 5


def _double_effect_states(lib, d, c, s):
    assert c.P_low == lib.p_sat(d["T_evap"], 0.0) and c.P_mid == lib.p_sat(d["T_cond"], 0.0)
    # the high pressure is the condensing vapour's, the condensate saturated water
    assert c.P_high == lib.p_sat(c.T_c, 0.0)
    assert s[12].T == c.T_c and s[12].h == lib.enthalpy(c.T_c, 0.0, c.P_high)
    assert lib.p_sat(d["T_abs"], s[1].X) == pytest.approx(c.P_low, rel=1e-9)
    assert lib.p_sat(s[5].T, s[5].X) == pytest.approx(c.P_high, rel=1e-9)
    assert lib.p_sat(s[8].T, s[8].X) == pytest.approx(c.P_mid, rel=1e-9)
    assert s[5].T == pytest.approx(d["T_gen"], abs=1e-8)
    assert s[8].T == pytest.approx(c.T_c - d["approach"], abs=1e-8)
    assert s[16].T == pytest.approx(d["T_evap"], abs=1e-6)
    assert c.P_low < c.P_mid < c.P_high and s[1].X < s[5].X < s[8].X
    assert 0.0 < s[13].q < 1.0 and 0.0 < s[16].q < 1.0
    assert c.lowest_margin > 0.0


def _heat_transformer_states(lib, d, c, s):
    assert c.P_low == lib.p_sat(d["T_cond"], 0.0) and c.P_high == lib.p_sat(d["T_evap"], 0.0)
    assert lib.p_sat(d["T_abs"], s[1].X) == pytest.approx(c.P_high, rel=1e-9)
    assert lib.p_sat(s[4].T, s[4].X) == pytest.approx(c.P_low, rel=1e-9)
    assert s[4].T == pytest.approx(d["T_gen"], abs=1e-8)
    assert s[10].T == pytest.approx(d["T_evap"], abs=1e-6)
    # the throttled weak solution flashes; the strong solution reaches the absorber liquid
    assert 0.0 < s[3].q < 0.1 and s[6].q == 0.0 and s[5].q == 0.0
    assert s[1].X < s[4].X and c.lowest_margin > 0.0


STATES = {"single_effect": _single_effect_states, "double_effect": _double_effect_states,
          "heat_transformer": _heat_transformer_states}


def test_the_states_are_what_the_functions_say_they_are(lib, case):
    name, d, c = case
    STATES[name](lib, d, c, {st.number: st for st in c.states})


# The COP against the reversible one of the machine's temperatures (K), and
# the band it lies in.
def _chiller_limit(d):
    T = {k: d[k] + 273.15 for k in ("T_evap", "T_abs", "T_cond", "T_gen")}
    return (1 - T["T_abs"] / T["T_gen"]) * T["T_evap"] / (T["T_cond"] - T["T_evap"])


def _transformer_limit(d):
    waste, T_0, out = (273.15 + (d["T_evap"] + d["T_gen"]) / 2, 273.15 + d["T_cond"],
                       273.15 + d["T_abs"])
    return (1 - T_0 / waste) / (1 - T_0 / out)


SECOND_LAW = {"single_effect": (_chiller_limit, 0.6, 0.85),
              "double_effect": (_chiller_limit, 1.0, 1.5),
              "heat_transformer": (_transformer_limit, 0.4, 0.5)}


def test_the_cop_is_sane_and_below_the_reversible_one(case):
    name, d, c = case
    limit, low, high = SECOND_LAW[name]
    assert low < c.COP < high < limit(d)
    # The COP is the ratio of the duties of a unit pump flow, the duties
    # those times the flow: the two ratios agree to their rounding.
    assert c.COP == pytest.approx(
        c.capacity / (c.Q_gen + (c.Q_evap if name == "heat_transformer" else 0)), rel=1e-15)
    assert c.capacity == getattr(c, MACHINES[name].machine.capacity_name)


# The worked examples' published figures, to the digits the report prints.
PUBLISHED = [
    ("single_effect", "P_low", 0.8638, 5e-5), ("single_effect", "P_high", 7.3967, 5e-5),
    ("single_effect", "Q_gen", 12.3681, 5e-5), ("single_effect", "Q_cond", 9.7617, 5e-5),
    ("single_effect", "Q_evap", 9.1731, 5e-5), ("single_effect", "Q_abs", 11.7797, 5e-5),
    ("single_effect", "Q_shx", 3.1146, 5e-5), ("single_effect", "COP", 0.74168, 5e-6),
    ("single_effect", "W_pump", 0.2010e-3, 5e-8),
    ("single_effect", "margin", (4, 25.44), 5e-3),
    ("single_effect", "lowest_state", 6, 0),
    ("double_effect", "P_high", 92.2355, 5e-5), ("double_effect", "T_c", 97.559, 5e-4),
    ("double_effect", "Q_gen", 11.6815, 5e-5), ("double_effect", "Q_low", 7.9038, 5e-5),
    ("double_effect", "Q_cond", 8.0155, 5e-5), ("double_effect", "Q_evap", 14.5508, 5e-5),
    ("double_effect", "Q_abs", 18.2196, 5e-5), ("double_effect", "Q_shx", 3.2658, 5e-5),
    ("double_effect", "Q_htx", 5.3738, 5e-5), ("double_effect", "COP", 1.24563, 5e-6),
    ("double_effect", "lowest_margin", 14.62, 5e-3), ("double_effect", "lowest_state", 10, 0),
    ("heat_transformer", "P_low", 4.2589, 5e-5), ("heat_transformer", "P_high", 47.0792, 5e-5),
    ("heat_transformer", "Q_gen", 16.9418, 5e-5), ("heat_transformer", "Q_evap", 17.9044, 5e-5),
    ("heat_transformer", "Q_abs", 16.8890, 5e-5), ("heat_transformer", "Q_cond", 17.9587, 5e-5),
    ("heat_transformer", "Q_shx", 2.6201, 5e-5), ("heat_transformer", "COP", 0.48467, 5e-6),
    ("heat_transformer", "lowest_margin", 44.49, 5e-3),
    ("heat_transformer", "lowest_state", 4, 0),
]


@pytest.mark.parametrize("name, field, value, tol", PUBLISHED,
                         ids=[f"{n}.{f}" for n, f, _, _ in PUBLISHED])
def test_the_worked_examples_give_their_published_figures(name, field, value, tol):
    got = getattr(MACHINES[name].solve(), field)
    if isinstance(value, tuple):
        got, value = got[value[0]], value[1]
    assert got == pytest.approx(value, abs=tol)


def test_the_single_effect_water_side_matches_steam_tables():
    # Per kilogram of refrigerant the evaporator takes in h_g(5 degC) - h_f(40 degC);
    # steam tables give 2510.07 - 167.53 = 2342.54 kJ/kg.
    s = {st.number: st for st in single_effect.solve().states}
    assert s[10].h - s[8].h == pytest.approx(2342.54, rel=2e-4)
    assert s[1].X == pytest.approx(0.55594, abs=5e-6) and s[4].X == pytest.approx(0.60318, abs=5e-6)
    assert s[7].m == pytest.approx(0.003916, abs=5e-7)


def _at(record, field, row=0, column=0):
    """A value of the record, read at the byte offset the C API gives."""
    kind = np.int32 if field.type == "i4" else np.float64
    size = np.dtype(kind).itemsize
    return np.frombuffer(record.tobytes(), kind, count=1,
                         offset=field.offset + (row * field.columns + column) * size)[0]


def test_each_field_of_a_cycle_is_the_record_s_field_where_the_c_api_says(case):
    name, d, c = case
    module = MACHINES[name]
    filled = [f for f in module.FIELDS if f.used]
    named = {"state": "states", "balance": "balances"}
    assert [f for f in c._fields if f != "record"] == [
        f.name for f in filled if f.name not in named]
    for f in filled:
        if f.name in named.values():  # the counts: the rows' lengths, below
            continue
        value = getattr(c, named.get(f.name, f.name))
        for row in range(f.used):
            for column in range(f.columns):
                want = _at(c.record, f, row, column)
                if f.name == "state":
                    got = value[row][2 + column]
                elif f.name == "balance":
                    got = value[row][1 + column]
                elif f.rows == 1:
                    got = value
                else:
                    got = value[row]
                assert np.asarray(got, dtype=want.dtype).tobytes() == want.tobytes(), f.name
    # the design as given, in the machine's order; the counts as the rows
    assert list(c.design) == [d[i.name] for i in module.INPUTS]
    assert c.machine == module.machine.id and c.reason == 0
    for count, rows in named.items():
        assert len(getattr(c, rows)) == _at(c.record, next(f for f in filled if f.name == rows))


def test_a_cycle_pickles_whole(case):
    _, _, c = case
    again = pickle.loads(pickle.dumps(c))
    assert type(again) is type(c) and again.COP == c.COP and again.states == c.states
    assert again.record.tobytes() == c.record.tobytes()


# ---- kxvhost and the commands --------------------------------------------------


def kxvhost(*args):
    return subprocess.run([os.environ["KXVLIBR_KXVHOST"], *args], capture_output=True,
                          check=False)


def _command(name):
    """kxvhost's command for a machine: its name, '_' written '-'."""
    return name.replace("_", "-")


COMMANDS = {name: _command(name) for name in MACHINES}


def command(name):
    return COMMANDS[name]


def options(module, overrides):
    names = {key: option for option, key, _ in module.OPTIONS}
    return [a for k, v in overrides.items() for a in (names[k], repr(v))]


@pytest.mark.parametrize("name, overrides", CASES, ids=[_id(c) for c in CASES])
def test_kxvhost_prints_the_same_report(name, overrides):
    module = MACHINES[name]
    run = kxvhost(command(name), *options(module, overrides))
    assert run.returncode == 0, run.stderr
    assert run.stdout.decode("utf-8") == module.report(module.solve(**overrides))


def test_the_report_states_the_worked_figures():
    """Figures known on their own, as the report prints them."""
    text = single_effect.report(single_effect.solve())
    assert "COP = Q_evap / Q_gen = 0.74168" in text
    assert "9.1731" in text and "12.3681" in text
    assert double_effect.report(double_effect.solve()).count("1.24563") == 1
    assert "0.48467" in heat_transformer.report(heat_transformer.solve())


def test_a_design_outside_the_ranges_runs_and_says_so(capsys):
    # Above 500 kPa in the heat transformer's absorber and evaporator; above
    # 300 degC and 500 kPa everywhere in the second.
    status = kxvlibr._core.STATUS
    for design, bits, states in [
            (dict(T_evap=180.0, T_gen=180.0, T_cond=100.0, T_abs=200.0),
             status["P_RANGE"], (1, 2, 5, 6, 9, 10)),
            (dict(T_evap=280.0, T_gen=280.0, T_cond=200.0, T_abs=330.0),
             status["P_RANGE"] | status["TC_RANGE"], tuple(range(1, 11)))]:
        cycle = heat_transformer.solve(**design)
        assert cycle.warnings == bits
        assert cycle.warned_states == sum(1 << (n - 1) for n in states)
        text = heat_transformer.report(cycle)
        assert text.endswith(f"\nWarning: states {', '.join(map(str, states))} lie outside the "
                             "properties' ranges: " + ("0 < Tc < 300°C; " if len(states) == 10
                                                       else "") + "0 < P < 500 kPa\n")
        options = [f"--{i.option}={design[i.name]}" for i in heat_transformer.INPUTS
                   if i.name in design]
        assert heat_transformer.main(options) == 1
        assert capsys.readouterr().out == text
    assert single_effect.solve().warnings == 0
    assert single_effect.main([]) == 0


def test_the_python_command_prints_the_report(capsys):
    assert double_effect.main(["--generator", "140"]) == 0
    out = capsys.readouterr().out
    assert out == double_effect.report(double_effect.solve(T_gen=140.0))
    assert out.startswith("Double-effect LiBr-water absorption chiller, series flow\n")
    assert "high-pressure generator 140 °C," in out


@pytest.mark.parametrize("module_name", ["single_effect", "chiller", "double_effect"])
def test_python_m_runs_each_machine_and_the_alias(module_name):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    run = subprocess.run([sys.executable, "-m", f"kxvlibr.{module_name}", "--generator", "60"],
                         env=env, capture_output=True, text=True, check=False)
    assert run.returncode == 1 and run.stdout == ""
    assert run.stderr.startswith(f"python3 -m kxvlibr.{module_name}: the ")
    assert "does not boil" in run.stderr
    run = subprocess.run([sys.executable, "-m", f"kxvlibr.{module_name}", "--help"], env=env,
                         capture_output=True, text=True, check=True)
    machine = kxvlibr._machines.machine(module_name)
    for i in machine.inputs:
        assert f"--{i.option}" in run.stdout and i.words in run.stdout


INFEASIBLE = [
    ("single_effect", dict(T_gen=60.0),
     "the weak solution does not boil in the generator: at 7.3967 kPa it boils from 74.958 °C, "
     "above the generator's 60 °C"),
    ("double_effect", dict(T_gen=170.0),
     "state 9 (strong solution, valve inlet) crosses the crystallisation line: 55.903 °C is "
     "24.44 K below it at X = 0.68071"),
    ("double_effect", dict(T_gen=190.0),
     "state 8 (strong solution, low generator outlet) is beyond the crystallisation line: "
     "X = 0.72281 lies above 0.7190951"),
    ("double_effect", dict(T_gen=115.0),
     "the high-pressure generator does not boil: at 47.5858 kPa no vapour forms at 115 °C"),
    ("heat_transformer", dict(T_abs=145.0),
     "the generator does not boil: at 4.2589 kPa no vapour forms at 80 °C from the weak "
     "solution of the absorber (X = 0.65468)"),
    ("heat_transformer", dict(T_evap=70.0, T_gen=70.0, T_abs=115.5),
     "the absorber delivers no heat at 115.5 °C: Q_abs = -0.6556 kW"),
    ("heat_transformer", dict(T_cond=15.0, T_abs=105.0),
     "state 4 (strong solution, generator outlet) crosses the crystallisation line: 80.000 °C "
     "is 21.71 K below it at X = 0.70044"),
]


@pytest.mark.parametrize("name, overrides, message", INFEASIBLE,
                         ids=[f"{n}:{m[:30]}" for n, _, m in INFEASIBLE])
def test_a_design_that_cannot_run_is_refused_naming_why_on_every_command(capsys, name, overrides,
                                                                         message):
    module = MACHINES[name]
    with pytest.raises(module.InfeasibleDesign) as caught:
        module.solve(**overrides)
    assert str(caught.value) == message
    run = kxvhost(command(name), *options(module, overrides))
    assert run.returncode == 1 and run.stdout == b""
    assert run.stderr.decode("utf-8") == f"kxvhost {command(name)}: {message}\n"
    assert module.main(options(module, overrides)) == 1
    assert capsys.readouterr().err == f"python3 -m kxvlibr.{name}: {message}\n"


# ---- made from the description ---------------------------------------------------


def test_every_machine_the_c_api_describes_has_its_module_and_its_study():
    described = [d["name"] for d in _machinery.machines()]
    assert described == list(MACHINES) and kxvlibr.study is study
    for name in described:
        module = importlib.import_module(f"kxvlibr.{name}")
        assert module is getattr(kxvlibr, name) and module.machine.name == name
        assert getattr(study, name).__name__ == name
        # the study's parameters and defaults are the machine's inputs'
        code = getattr(study, name).__code__
        assert code.co_varnames[:code.co_argcount] == tuple(i.name for i in module.INPUTS)
        assert getattr(study, name).__defaults__ == tuple(i.default for i in module.INPUTS)
        assert module.solve.__kwdefaults__ == module.DESIGN
        for i in module.INPUTS:
            unit = kxvlibr._core.unit_for_people(i.unit)
            assert f"{i.name} [{unit}]" in module.__doc__ and i.meaning[:20] in module.__doc__
    # the single effect's former name: the same machine, the same functions
    assert kxvlibr.chiller.solve is single_effect.solve and kxvlibr.chiller.Cycle is \
        single_effect.Cycle
    assert study.chiller(T_gen=90.0).COP == single_effect.solve(T_gen=90.0).COP == \
        pytest.approx(0.75426, abs=5e-6)


def _record(name, design):
    m = kxvlibr._machines.machine(name)
    block = np.empty((1, _machinery.RECORD_SIZE), np.uint8)
    m._run([np.array([float(design.get(i.name, i.default))]) for i in m.inputs], block, 1)
    return block.view(m.dtype)[0, 0]


def _reason(name, design):
    """The kxv_reason of a design, from its record."""
    return int(_record(name, design)["reason"])


BOUNDED = [(name, i) for name, module in MACHINES.items() for i in module.INPUTS
           if math.isfinite(i.low) or math.isfinite(i.high)]


@pytest.mark.parametrize("name, i", BOUNDED, ids=[f"{n}.{i.name}" for n, i in BOUNDED])
def test_each_bound_refuses_exactly_outside_it(name, i):
    """At a bound: refused where it is excluded, not for it where it is
    included; a step outside: refused with the input's reason; a step
    inside: not for that reason."""
    for bound, included, outward in ((i.low, i.low_included, -math.inf),
                                     (i.high, i.high_included, math.inf)):
        if not math.isfinite(bound):
            continue
        inward = -outward
        at = _reason(name, {i.name: bound})
        assert (at == i.bound_reason) != included, (bound, at)
        assert _reason(name, {i.name: np.nextafter(bound, outward)}) == i.bound_reason
        assert _reason(name, {i.name: np.nextafter(bound, inward)}) != i.bound_reason


ORDERED = [(name, i, module.INPUTS[k]) for name, module in MACHINES.items()
           for i in module.INPUTS for k in i.above]


@pytest.mark.parametrize("name, i, lower", ORDERED,
                         ids=[f"{n}.{i.name}>{j.name}" for n, i, j in ORDERED])
def test_each_order_refuses_equal_values(name, i, lower):
    """An input equal to one it must lie above: refused for that pair; a
    step above it: not for that pair."""
    order = next(r.id for r in kxvlibr._machines.reasons() if r.name == "order")
    inputs = MACHINES[name].INPUTS
    pair = [inputs.index(i), inputs.index(lower)]
    value = MACHINES[name].DESIGN[lower.name]
    r = _record(name, {i.name: value})
    # (another input it must lie above may have the same value, and its
    # pair is checked first)
    first, other = r["where"].tolist()
    assert r["reason"] == order and first == pair[0] and other in i.above
    assert MACHINES[name].DESIGN[inputs[other].name] == value
    r = _record(name, {i.name: np.nextafter(value, math.inf)})
    assert r["reason"] != order or r["where"].tolist() != pair


# ---- the input rule --------------------------------------------------------------

BAD_INPUTS = [
    (dict(T_gen="90"), TypeError, r"kxvlibr.single_effect.solve\(\): T_gen takes real numbers"
     r".*not str"),
    (dict(T_gen=b"90"), TypeError, r"T_gen takes real numbers .*not bytes"),
    (dict(T_gen=None), TypeError, r"T_gen takes real numbers .*not None"),
    (dict(T_gen=90 + 1j), TypeError, r"T_gen takes real numbers .*not complex"),
    (dict(T_gen=np.array([90.0 + 0j])), TypeError, r"T_gen takes real numbers .*complex128"),
    (dict(T_gen=10**400), OverflowError, r"single_effect.solve\(\): T_gen holds a number too "
     "large for a double"),
    (dict(T_gen=np.array([90.0, 85.0])), ValueError, r"T_gen holds 2 values: this call computes "
     r"one design; kxvlibr.study.single_effect\(\) computes arrays of them"),
    (dict(T_gen=[]), ValueError, r"T_gen holds 0 values"),
    (dict(T_generator=90.0), TypeError, r"unexpected keyword argument 'T_generator'"),
]


@pytest.mark.parametrize("design, error, match", BAD_INPUTS, ids=lambda v: repr(v)[:24])
def test_a_single_design_takes_one_real_number_an_input(design, error, match):
    with pytest.raises(error, match=match):
        single_effect.solve(**design)


def test_a_single_design_takes_one_number_in_any_real_form():
    worked = single_effect.solve().COP
    for value in (85, 85.0, np.float32(85.0), np.int64(85), np.array(85.0), [85.0]):
        assert single_effect.solve(T_gen=value).COP == worked


BAD_STUDIES = [
    (dict(T_gen="85"), TypeError, r"kxvlibr.study.single_effect\(\): T_gen takes real numbers"),
    (dict(T_gen=[85.0, "90"]), TypeError, r"T_gen takes real numbers .*not list"),
    (dict(m_pump=[0.05, None]), TypeError, r"m_pump takes real numbers .*not None"),
    (dict(T_gen=[1 + 1j]), TypeError, r"T_gen takes real numbers"),
    (dict(T_gen=[10**400]), OverflowError, r"T_gen holds a number too large for a double"),
    (dict(threads=1.5), TypeError, r"study.single_effect\(\): threads takes an integer, not float"),
    (dict(threads=True), TypeError, r"threads takes an integer, not bool"),
    (dict(threads="2"), TypeError, r"threads takes an integer, not str"),
    (dict(threads=0), ValueError, r"threads must lie from 1 to 2147483647, not 0"),
    (dict(threads=2**31), ValueError, r"threads must lie from 1 to 2147483647, not 2147483648"),
    (dict(threads=2**40), ValueError, r"threads must lie from 1 to 2147483647"),
    (dict(T_gen=np.zeros(2), T_abs=np.zeros(3)), ValueError, r"broadcast"),
]


@pytest.mark.parametrize("design, error, match", BAD_STUDIES, ids=lambda v: repr(v)[:24])
def test_a_study_takes_real_numbers_and_a_whole_thread_count(design, error, match):
    with pytest.raises(error, match=match):
        study.single_effect(**design)


def test_the_largest_thread_count_runs():
    assert study.single_effect(threads=2**31 - 1).COP == single_effect.solve().COP
    assert study.single_effect(threads=np.int32(2)).COP == single_effect.solve().COP


BAD_FLAGS = [
    (dict(strict="no"), r"kxvlibr.p_sat\(\): strict takes True or False, not 'no'"),
    (dict(derivatives="yes"), r"derivatives takes True or False, not 'yes'"),
    (dict(strict=None), r"strict takes True or False, not None"),
    (dict(derivatives=1), r"derivatives takes True or False, not 1"),
]


@pytest.mark.parametrize("keywords, match", BAD_FLAGS, ids=lambda v: repr(v)[:24])
def test_strict_and_derivatives_take_true_or_false(lib, keywords, match):
    with pytest.raises(TypeError, match=match):
        lib.p_sat(40.0, 0.5, **keywords)


def test_numpy_s_booleans_are_true_and_false(lib):
    assert lib.p_sat(40.0, 0.5, strict=np.False_, derivatives=np.True_) == \
        lib.p_sat(40.0, 0.5, derivatives=True)


@pytest.mark.parametrize("args", [(10**400, 0.5), (40.0, -(10**400)), ([10**400], 0.5)])
def test_a_number_too_large_for_a_double_is_refused_naming_it(lib, args):
    name = "Tc" if args[1] == 0.5 else "X"
    with pytest.raises(OverflowError, match=rf"kxvlibr.p_sat\(\): {name} holds a number too "
                       "large for a double"):
        lib.p_sat(*args)


def test_a_library_that_is_no_module_is_refused_as_such(tmp_path):
    capi = os.path.join(os.path.dirname(os.environ["KXVLIBR_MODULE"]), "libkxvlibr.so")
    for path in (capi, "/lib/x86_64-linux-gnu/libm.so.6"):
        if os.path.exists(path):
            with pytest.raises(OSError, match=f"{path} is not a KXVLiBr module: it has no "
                               "export LiBrKXV"):
                kxvlibr.load(path)
    text = tmp_path / "not-a-library.so"
    text.write_text("hello")
    with pytest.raises(OSError):
        kxvlibr.load(str(text))
