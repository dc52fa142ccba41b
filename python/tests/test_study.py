"""The design studies: each design of an array is, to the last bit, the
design evaluated alone; designs that cannot run are NaN with a reason; and
the charts."""

import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import matplotlib.pyplot as plt
import numpy as np
import pytest

from kxvlibr import double_effect, heat_transformer, single_effect, study
from kxvlibr.single_effect import InfeasibleDesign


def _same(a, b):
    """Bit for bit, NaN included."""
    return np.asarray(a, dtype=float).tobytes() == np.asarray(b, dtype=float).tobytes()


def _grid(**axes):
    """Every combination of the axes, as broadcastable arrays of one shape."""
    names = list(axes)
    meshes = np.meshgrid(*(np.asarray(axes[n], dtype=float) for n in names), indexing="ij")
    return dict(zip(names, meshes))


def test_single_effect_study_is_the_single_design_design_by_design(lib):
    g = _grid(T_abs=[32.0, 35.0], T_gen=[70.0, 80.0, 85.0, 92.0, 100.0])
    s = study.single_effect(T_cond=40.0, **g)
    assert s.COP.shape == (2, 5)
    for k in np.ndindex(s.COP.shape):
        design = dict(T_abs=g["T_abs"][k], T_gen=g["T_gen"][k], T_cond=40.0)
        try:
            c = single_effect.solve(**design)
        except ValueError as e:  # a generator too cold to boil
            assert s.reason[k] == str(e) and np.isnan(s.COP[k])
            continue
        if s.reason[k]:  # the solve computes it; the study sees the crystals
            assert "crosses the crystallisation line" in s.reason[k] and s.crystallises[k]
            assert np.isnan(s.COP[k]) and s.lowest_margin[k] < 0
            continue
        assert _same(s.COP[k], c.COP) and _same(s.capacity[k], c.Q_evap)
        # the lowest margin of the chiller's solution states, the absorber
        # inlet's taken on the liquid of its flash
        states = {st.number: st for st in c.states}
        x6 = lib.flash(states[6].h, states[6].P, states[6].X).x
        margins = [states[n].T - lib.t_cryst(states[n].X) for n in range(1, 6)]
        margins.append(states[6].T - lib.t_cryst(x6))
        assert s.lowest_margin[k] == pytest.approx(min(margins), abs=1e-9)
        assert s.lowest_state[k] == 1 + int(np.argmin(margins))
    assert s.feasible.sum() >= 4 and (~s.feasible).sum() >= 2


MACHINES = [
    (study.double_effect, double_effect, "Q_evap",
     _grid(T_abs=[30.0, 35.0], T_gen=[115.0, 130.0, 150.0, 170.0, 190.0]),
     dict(T_cond=[[35.0], [40.0]])),
    (study.heat_transformer, heat_transformer, "Q_abs",
     _grid(T_evap=[70.0, 80.0], T_abs=[100.0, 115.5, 130.0, 140.0]),
     dict(T_gen=[[70.0], [80.0]])),
]


@pytest.mark.parametrize("evaluate, machine, capacity, grid, tied", MACHINES,
                         ids=["double effect", "heat transformer"])
def test_the_study_is_the_single_design_design_by_design(evaluate, machine, capacity, grid,
                                                         tied):
    s = evaluate(**grid, **tied)
    shape = grid[next(iter(grid))].shape
    assert all(a.shape == shape for a in s)
    for k in np.ndindex(shape):
        design = {n: float(a[k]) for n, a in grid.items()}
        design.update({n: float(np.broadcast_to(v, shape)[k]) for n, v in tied.items()})
        try:
            c = machine.solve(**design)
        except InfeasibleDesign as e:
            assert s.reason[k] == str(e) and s.crystallises[k] == ("crystallisation" in str(e))
            assert np.isnan(s.COP[k]) and np.isnan(s.capacity[k])
            continue
        assert s.reason[k] == ""
        assert _same(s.COP[k], c.COP) and _same(s.capacity[k], getattr(c, capacity))
        assert _same(s.lowest_margin[k], c.lowest_margin)
        assert s.lowest_state[k] == c.lowest_state and not s.crystallises[k]
    assert s.feasible.sum() >= 3 and (~s.feasible).sum() >= 2


def test_designs_that_cannot_run_are_nan_with_a_reason():
    s = study.double_effect(T_abs=30.0, T_cond=35.0, T_gen=[140.0, 150.0, 180.0])
    assert s.feasible.tolist() == [True, False, False]
    assert s.crystallises.tolist() == [False, True, True]
    assert s.lowest_margin[0] > 0 and s.lowest_margin[1] < 0 and np.isnan(s.lowest_margin[2])
    # the former names, kept for older scripts
    assert s.margin is s.lowest_margin and s.margin_state is s.lowest_state
    assert s.reason[1].startswith("state 9 (strong solution, valve inlet) crosses the "
                                  "crystallisation line")
    assert s.reason[2].startswith("state 8 (strong solution, low generator outlet) is beyond "
                                  "the crystallisation line")
    assert np.isnan(s.COP[1:]).all() and np.isnan(s.capacity[1:]).all()
    s = study.heat_transformer(T_abs=[120.0, 150.0])
    assert s.reason[0] == "" and s.reason[1].startswith("the generator does not boil")
    assert not s.crystallises.any()
    s = study.single_effect(T_gen=60.0)
    assert s.reason.shape == () and str(s.reason).startswith(
        "the weak solution does not boil in the generator")


def test_a_design_alone_and_in_an_array_are_the_same_bits():
    T_gen = np.array([135.0, 150.0, 160.0])
    together = study.double_effect(T_gen=T_gen)
    for k, t in enumerate(T_gen):
        alone = study.double_effect(T_gen=t)
        assert all(_same(getattr(alone, f), getattr(together, f)[k])
                   for f in ("COP", "capacity", "lowest_margin"))


def test_importing_the_study_leaves_matplotlib_alone():
    code = "import sys, kxvlibr.study; print('matplotlib' in sys.modules)"
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    run = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, check=True)
    assert run.stdout == b"False\n"


@pytest.fixture(scope="module")
def chillers_chart():
    fig = study.chillers()
    yield fig
    plt.close(fig)


def test_the_chillers_chart(chillers_chart):
    cop_ax, cap_ax = chillers_chart.axes
    assert cop_ax.get_ylabel() == "COP = Q_evap / Q_gen [-]"
    assert cap_ax.get_ylabel() == "cooling capacity Q_evap [kW]"
    assert cap_ax.get_xlabel().startswith("generator temperature [°C]")
    lines = {}
    for line in cop_ax.get_lines():
        lines.setdefault(line.get_gid(), []).append(line)
    # every sink pair has a single- and a double-effect curve, each ending at
    # a crystallisation-limit mark
    assert len(lines["crystallisation limit"]) == 2 * len(study.CHILLER_SINKS)
    for T_abs, T_cond in study.CHILLER_SINKS:
        single = lines[f"single effect, {T_abs:g}/{T_cond:g}"][0].get_ydata()
        double = lines[f"double effect, {T_abs:g}/{T_cond:g}"][0].get_ydata()
        assert np.nanmax(double) > 1.4 * np.nanmax(single)
        assert 0.6 < np.nanmax(single) < 0.85 and 1.1 < np.nanmax(double) < 1.45
    # a hotter sink needs a hotter generator and gives a lower COP
    for machine in ("single effect", "double effect"):
        curves = [lines[f"{machine}, {a:g}/{c:g}"][0] for a, c in study.CHILLER_SINKS]
        starts = [line.get_xdata()[np.isfinite(line.get_ydata())][0] for line in curves]
        best = [np.nanmax(line.get_ydata()) for line in curves]
        assert starts == sorted(starts) and best == sorted(best, reverse=True)


def test_write_makes_a_png_and_an_svg_of_each_chart(tmp_path, capsys):
    assert study.main(["--out", str(tmp_path / "out")]) == 0
    paths = capsys.readouterr().out.split()
    assert sorted(os.path.basename(p) for p in paths) == [
        "study-chillers.png", "study-chillers.svg", "study-heat-transformer.png",
        "study-heat-transformer.svg"]
    for path in paths:
        if path.endswith(".png"):
            with open(path, "rb") as f:
                assert f.read(8) == b"\x89PNG\r\n\x1a\n"
        else:
            assert ET.parse(path).getroot().tag == "{http://www.w3.org/2000/svg}svg"


def test_threads_give_the_same_bits():
    g = _grid(T_abs=np.linspace(30.0, 40.0, 7), T_gen=np.linspace(120.0, 180.0, 9))
    one = study.double_effect(T_cond=40.0, threads=1, **g)
    two = study.double_effect(T_cond=40.0, threads=2, **g)
    for f in ("COP", "capacity", "lowest_margin", "lowest_state", "crystallises"):
        assert _same(getattr(one, f), getattr(two, f)), f
    assert one.reason.tolist() == two.reason.tolist()
    assert one.feasible.sum() >= 10 and (~one.feasible).sum() >= 10


# Designs that cannot run, one per reason, as a new user tries them: each
# machine refuses it with InfeasibleDesign, the study gives NaN and the same
# reason, and nothing is warned.
REFUSED = [
    (single_effect, study.single_effect, dict(T_gen=float("nan")),
     "the generator temperature is not a finite number: nan"),
    (single_effect, study.single_effect, dict(effectiveness=1.5),
     "the heat-exchanger effectiveness 1.5 lies outside 0 to 1: the heat exchanger would cross "
     "its streams' temperatures"),
    (double_effect, study.double_effect,
     dict(T_evap=12.735, T_abs=44.695, T_cond=49.875, T_gen=137.789, eff_low=1.311,
          eff_high=0.946),
     "the low-temperature heat-exchanger effectiveness 1.311 lies outside 0 to 1: the heat "
     "exchanger would cross its streams' temperatures"),
    (double_effect, study.double_effect, dict(eff_high=-0.5),
     "the high-temperature heat-exchanger effectiveness -0.5 lies outside 0 to 1: the heat "
     "exchanger would cross its streams' temperatures"),
    (heat_transformer, study.heat_transformer, dict(T_abs=130.0, effectiveness=1.5),
     "the heat-exchanger effectiveness 1.5 lies outside 0 to 1: the heat exchanger would cross "
     "its streams' temperatures"),
    (single_effect, study.single_effect, dict(m_pump=0.0),
     "the pump flow 0 kg/s is not above 0: no solution circulates"),
    (heat_transformer, study.heat_transformer, dict(m_pump=-0.05),
     "the pump flow -0.05 kg/s is not above 0: no solution circulates"),
    (double_effect, study.double_effect, dict(approach=-1.0),
     "the approach -1 K is negative: the low-pressure generator's solution would leave above "
     "the vapour that heats it"),
    (heat_transformer, study.heat_transformer, dict(T_evap=80.0, T_gen=90.0, T_abs=85.0),
     "the absorber temperature (85 °C) must lie above the generator temperature (90 °C)"),
    (single_effect, study.single_effect, dict(T_gen=60.0),
     "the weak solution does not boil in the generator: at 7.3967 kPa it boils from 74.958 °C, "
     "above the generator's 60 °C"),
    (double_effect, study.double_effect,
     dict(T_evap=3.4, T_abs=52.7, T_cond=15.7, T_gen=128.7, eff_low=0.14, eff_high=0.98,
          approach=0.02),
     "the low-pressure generator does not boil: at 1.7834 kPa no vapour forms at 66.344 °C"),
    (heat_transformer, study.heat_transformer,
     dict(T_evap=102.7, T_gen=53.8, T_cond=24.7, T_abs=135.8, effectiveness=0.18),
     "the generator takes no heat: Q_gen = -0.0503 kW"),
    (single_effect, study.single_effect,
     dict(T_evap=12.6, T_abs=13.8, T_cond=44.2, T_gen=120.0, effectiveness=0.35),
     "state 3 (weak solution, generator inlet) does not settle: a flash or a search in it "
     "found no result"),
    (single_effect, study.single_effect, dict(T_gen=120.0),
     "state 4 (strong solution, generator outlet) is beyond the crystallisation line: "
     "X = 0.73318 lies above 0.7190951"),
    (single_effect, study.single_effect, dict(T_gen=100.0),
     "state 5 (strong solution, valve inlet) crosses the crystallisation line: 54.500 °C is "
     "4.99 K below it at X = 0.66359"),
]


@pytest.mark.parametrize("machine, evaluate, design, message", REFUSED,
                         ids=[m[-1][:40] for m in REFUSED])
def test_a_design_that_cannot_run_is_refused_alike_alone_and_in_a_study(recwarn, machine,
                                                                       evaluate, design, message):
    with pytest.raises(InfeasibleDesign) as caught:
        machine.solve(**design)
    assert str(caught.value) == message
    s = evaluate(**design)
    assert str(s.reason) == message and np.isnan(s.COP) and np.isnan(s.capacity)
    assert len(recwarn) == 0, [str(w.message) for w in recwarn]


def test_a_saturated_liquid_through_a_heat_exchanger_of_effectiveness_0_runs():
    """Its flash lands on the phase boundary with a round-off quality."""
    c = heat_transformer.solve(effectiveness=0.0)
    assert {st.number: st for st in c.states}[6].q == 0.0
    assert heat_transformer.solve(effectiveness=1e-9).COP == pytest.approx(c.COP, abs=1e-6)


def test_every_design_that_runs_obeys_the_second_law():
    """The reversible COP of the machines' temperatures bounds every design."""
    K = 273.15
    g = _grid(T_abs=np.linspace(25.0, 45.0, 5), T_gen=np.linspace(60.0, 120.0, 13),
              effectiveness=[0.0, 0.5, 1.0])
    s = study.single_effect(T_cond=g["T_abs"] + 5.0, **g)
    sink = g["T_abs"] + K
    limit = (1 - sink / (g["T_gen"] + K)) * (5.0 + K) / (sink - 5.0 - K)
    assert s.feasible.sum() > 30 and (s.COP[s.feasible] < limit[s.feasible]).all()
    g = _grid(T_abs=np.linspace(100.0, 150.0, 11), T_gen=[70.0, 80.0, 90.0],
              effectiveness=[0.0, 0.7, 1.0])
    s = study.heat_transformer(T_evap=g["T_gen"], **g)
    waste, out = g["T_gen"] + K, g["T_abs"] + K
    limit = (1 - (30.0 + K) / waste) / (1 - (30.0 + K) / out)
    assert s.feasible.sum() > 20 and (s.COP[s.feasible] < limit[s.feasible]).all()
