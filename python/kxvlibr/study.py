"""Design studies: COP, capacity and crystallisation margin of the absorption
machines over arrays of designs, and the curves engineers design with.

    python3 -m kxvlibr.study [--out DIR]

writes study-chillers.png/.svg (COP and cooling capacity of the single- and
the double-effect chiller against the generator temperature, for several
absorber/condenser temperatures, each curve ending at its crystallisation
limit) and study-heat-transformer.png/.svg (COP and delivered heat of the
heat transformer against its delivery temperature, for several waste-heat
temperatures).

One function per machine of the library, made from the C API's description
of it: single_effect(), double_effect() and heat_transformer() (chiller() is
single_effect() under its former name) take the design inputs of
kxvlibr.<machine>.solve, in the same order and with the same defaults, as
numbers or numpy arrays (broadcast), and threads= an integer >= 1. They
evaluate the designs block by block (kxv_machine_array), holding one block
of the library's records beside what they return: a Study of the designs'
shape with COP, capacity, lowest_margin, lowest_state, reason and
crystallises (margin and margin_state are former names of lowest_margin and
lowest_state). A design gives the same bits alone as inside an array, on any
number of threads. A design that cannot run gives NaN for its COP and
capacity and its reason.
"""

import numpy as np

from . import _machines
from ._machines import Study  # noqa: F401 (public)

globals().update(_machines.study_functions())


# ---- the charts ---------------------------------------------------------------

# Absorber and condenser temperatures of the chillers' curves, degC.
CHILLER_SINKS = ((30.0, 35.0), (35.0, 40.0), (40.0, 45.0))
CHILLER_T_EVAP = 5.0
SINGLE_T_GEN = np.arange(60.0, 115.5, 1.0)
DOUBLE_T_GEN = np.arange(95.0, 185.5, 1.0)
# The heat transformer's waste-heat temperatures (evaporator and generator).
TRANSFORMER_WASTE = (70.0, 80.0, 90.0)
TRANSFORMER_T_COND = 30.0
TRANSFORMER_T_ABS = np.arange(95.0, 165.5, 1.0)


def _limits(ax, T, s, y, colour):
    """Marks where a curve stops at the crystallisation line: the last design
    that runs before the first one that crosses it."""
    crossing = np.flatnonzero(s.crystallises)
    runs = np.flatnonzero(s.feasible)
    if crossing.size and runs.size and runs[runs < crossing[0]].size:
        k = runs[runs < crossing[0]][-1]
        ax.plot([T[k]], [y[k]], marker="X", ms=9, color=colour, mec="black", lw=0,
                gid="crystallisation limit")


def chillers():
    """COP and cooling capacity of the single and double effect against the
    generator temperature; returns the figure."""
    import matplotlib.pyplot as plt

    fig, (cop_ax, cap_ax) = plt.subplots(2, 1, figsize=(9, 8.5), sharex=True,
                                         layout="constrained")
    colours = ("tab:blue", "tab:green", "tab:red")
    for (T_abs, T_cond), colour in zip(CHILLER_SINKS, colours):
        sinks = f"absorber {T_abs:g} °C, condenser {T_cond:g} °C"
        for T, s, style, machine in (
            (SINGLE_T_GEN, single_effect(CHILLER_T_EVAP, T_abs, T_cond, SINGLE_T_GEN),
             "-", "single effect"),
            (DOUBLE_T_GEN, double_effect(CHILLER_T_EVAP, T_abs, T_cond, DOUBLE_T_GEN),
             "--", "double effect"),
        ):
            gid = f"{machine}, {T_abs:g}/{T_cond:g}"
            cop_ax.plot(T, s.COP, ls=style, color=colour, lw=1.8, gid=gid,
                        label=f"{machine}, {sinks}")
            cap_ax.plot(T, s.capacity, ls=style, color=colour, lw=1.8, gid=gid)
            _limits(cop_ax, T, s, s.COP, colour)
            _limits(cap_ax, T, s, s.capacity, colour)
    cop_ax.plot([], [], marker="X", ms=9, color="white", mec="black", lw=0,
                label="crystallisation limit (last design before it)")
    cop_ax.set_ylabel("COP = Q_evap / Q_gen [-]")
    cap_ax.set_ylabel("cooling capacity Q_evap [kW]")
    cap_ax.set_xlabel("generator temperature [°C] (the high-pressure generator's for the "
                      "double effect)")
    cop_ax.set_title(f"LiBr–water chillers: evaporator {CHILLER_T_EVAP:g} °C, solution heat "
                     f"exchangers 0.7, pump 0.05 kg/s\n"
                     f"single effect (solid) and series-flow double effect (dashed)")
    for ax in (cop_ax, cap_ax):
        ax.grid(True, alpha=0.4)
        ax.set_ylim(bottom=0.0)
    cop_ax.legend(loc="lower right", fontsize=8, ncol=2)
    return fig


def heat_transformers():
    """COP and delivered heat of the heat transformer against its delivery
    temperature; returns the figure."""
    import matplotlib.pyplot as plt

    fig, (cop_ax, cap_ax) = plt.subplots(2, 1, figsize=(9, 8.5), sharex=True,
                                         layout="constrained")
    colours = ("tab:orange", "tab:red", "tab:purple")
    T = TRANSFORMER_T_ABS
    for waste, colour in zip(TRANSFORMER_WASTE, colours):
        s = heat_transformer(waste, waste, TRANSFORMER_T_COND, T)
        gid = f"waste heat {waste:g}"
        cop_ax.plot(T, s.COP, color=colour, lw=1.8, gid=gid,
                    label=f"waste heat {waste:g} °C (evaporator and generator)")
        cap_ax.plot(T, s.capacity, color=colour, lw=1.8, gid=gid)
        _limits(cop_ax, T, s, s.COP, colour)
        _limits(cap_ax, T, s, s.capacity, colour)
    cop_ax.set_ylabel("COP = Q_abs / (Q_gen + Q_evap) [-]")
    cap_ax.set_ylabel("delivered heat Q_abs [kW]")
    cap_ax.set_xlabel("delivery (absorber) temperature [°C]")
    cop_ax.set_title(f"LiBr–water heat transformer: condenser {TRANSFORMER_T_COND:g} °C, "
                     f"solution heat exchanger 0.7, pump 0.05 kg/s")
    for ax in (cop_ax, cap_ax):
        ax.grid(True, alpha=0.4)
        ax.set_ylim(bottom=0.0)
    cop_ax.legend(loc="lower left", fontsize=8)
    return fig


CHARTS = {"study-chillers": chillers, "study-heat-transformer": heat_transformers}


def write(out_dir):
    """Writes every chart as PNG and SVG into out_dir; returns the paths."""
    from .charts import write_charts  # matplotlib only where charts are drawn

    return write_charts(CHARTS, out_dir)


def main(argv=None):
    from .charts import chart_command

    return chart_command("python3 -m kxvlibr.study", "Writes the design-study charts.", CHARTS,
                         argv, module=False)


if __name__ == "__main__":
    raise SystemExit(main())
