"""KXVLiBr against the formulation of Pátek and Klomfar (2006): the validation page.

    PYTHONPATH=build/python python3 validation/compare.py --out docs

computes the library's properties and the independent formulation's over one
grid of temperatures and mass fractions inside both ranges, the deviations
and their statistics, and the single-effect chiller with both sets of
properties, and writes docs/validation.md with its deviation maps
(validation-*.png). Every number on the page comes from this computation;
the validation tests recompute it and compare it with the page and the maps'
metadata.

The library comes from the package kxvlibr (its compiled extension, array
calls): KXVLIBR_PACKAGE or PYTHONPATH names its directory, else the build
tree's build/python is used.
"""

import argparse
import hashlib
import os
import sys
import warnings
from typing import Dict, NamedTuple

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
if HERE not in sys.path:
    sys.path.insert(0, HERE)


def _import_kxvlibr():
    package = os.environ.get("KXVLIBR_PACKAGE")
    if package:
        sys.path.insert(0, package)
    try:
        import kxvlibr
    except ImportError:
        sys.path.insert(0, os.path.join(ROOT, "build", "python"))
        import kxvlibr
    return kxvlibr


kxvlibr = _import_kxvlibr()
import kxvlibr.single_effect  # noqa: E402
import kxvlibr.study  # noqa: E402

import cycle  # noqa: E402
import pk2006  # noqa: E402

# ---- the grid -----------------------------------------------------------------

# Cell centres, 1 K by 0.005 in mass fraction, from the formulation's 273 K
# (the library checks 0 < Tc) to its 500 K, and 0 to 75 % LiBr.
GRID_TC = np.arange(0.5, 227.0, 1.0)
GRID_X = np.round(np.arange(151) * 0.005, 3)
# The library's range of pressure: its equilibrium pressure must lie inside.
P_MAX = 500.0

# The common reference state: both formulations' enthalpies and entropies are
# shifted so that liquid water at REF_TC and the solution of REF_X at REF_TC
# have zero enthalpy and entropy in both.
REF_TC = 25.0
REF_X = 0.5

# Where absorption machines work: a window of the grid with its own statistics.
WINDOW_TC = (20.0, 110.0)
WINDOW_X = (0.45, 0.65)


class Property(NamedTuple):
    key: str
    name: str  # as the table writes it
    compared: str  # how
    unit: str  # of the deviation
    digits: int  # decimals of the deviation on the page
    uncertainty: str  # the formulation's stated uncertainty, as the page writes it
    map: bool  # a map on the page


def _properties(u):
    return (
        Property("pressure", "equilibrium pressure", "(p_KXV − p_PK)/p_PK at (Tc, X)", "%", 2,
                 f"{u['pressure_percent']:g} %", True),
        Property("boiling", "boiling temperature", "T_KXV − T_PK at (p_KXV(Tc, X), X)", "K", 2,
                 f"{u['pressure_percent']:g} % of p, as K", True),
        Property("density", "density 1/v", "(ρ_KXV − ρ_PK)/ρ_PK", "%", 2,
                 f"{u['density_percent']:g} %", True),
        Property("cp", "heat capacity", "(cp_KXV − cp_PK)/cp_PK", "%", 2,
                 f"{u['cp_percent']:g} %", True),
        Property("enthalpy", "enthalpy", "h_KXV − h_PK, common reference", "J/g", 2,
                 f"{u['enthalpy_J_per_g']:g} J/g", True),
        Property("entropy", "entropy", "s_KXV − s_PK, common reference", "J/g-K", 4,
                 f"{u['entropy_J_per_gK']:g} J/g-K", True),
    )


class Comparison(NamedTuple):
    Tc: np.ndarray  # 2-D, [temperature, mass fraction]
    X: np.ndarray
    inside: np.ndarray  # the grid's states that are compared
    p_lib: np.ndarray  # kPa, for the maps' pressure limit
    t_cryst: np.ndarray  # the library's crystallisation line at GRID_X (NaN where it has none)
    deviation: Dict[str, np.ndarray]
    band: Dict[str, np.ndarray]  # the stated uncertainty in the deviation's unit
    offsets: Dict[str, tuple]  # (water, LiBr) offsets removed from h and s
    properties: tuple
    unsettled: int  # states where the library's equilibrium solve returned its flag


def library():
    return kxvlibr.load()


def crystallisation(lib, X):
    """The library's crystallisation temperature, NaN where it has no line."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", kxvlibr.RangeWarning)
        return lib.t_cryst(X, strict=False)


def offsets(lib_f, pk_f):
    """The constants a_w, a_s with lib - pk - ((1 - X) a_w + X a_s) zero for
    water at REF_TC and for the REF_X solution at REF_TC."""
    a_w = lib_f(REF_TC, 0.0) - pk_f(REF_TC, 0.0)
    a_ref = lib_f(REF_TC, REF_X) - pk_f(REF_TC, REF_X)
    return float(a_w), float((a_ref - (1.0 - REF_X) * a_w) / REF_X)


def compare(lib=None, f=None):
    lib = lib or library()
    f = f or pk2006.Formulation()
    Tc, X = np.meshgrid(GRID_TC, GRID_X, indexing="ij")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", kxvlibr.RangeWarning)
        p = lib.p_sat(Tc, X, strict=False)
        rho = 1.0 / lib.volume(Tc, X, strict=False)
        cp = lib.cp(Tc, X, strict=False)
        h = lib.enthalpy(Tc, X, strict=False)
        s = lib.entropy(Tc, X, strict=False)
    t_cryst = crystallisation(lib, GRID_X)
    line = np.where(np.isnan(t_cryst), -np.inf, t_cryst)
    has_line = ~np.isnan(t_cryst) | (GRID_X < np.nanmin(GRID_X[~np.isnan(t_cryst)]))
    unsettled = ~np.isfinite(p)
    inside = ((Tc > line[None, :]) & has_line[None, :] & (p < P_MAX) & ~unsettled
              & (Tc >= f.TC_MIN) & (Tc <= f.TC_MAX) & (X <= f.X_MAX))

    p_pk = f.pressure(Tc, X)
    T_pk = f.boiling_temperature(p, X)
    u = f.uncertainty
    h_off = offsets(lambda t, x: lib.enthalpy(t, x), f.enthalpy)
    s_off = offsets(lambda t, x: lib.entropy(t, x), f.entropy)
    deviation = {
        "pressure": 100.0 * (p / p_pk - 1.0),
        "boiling": Tc - T_pk,
        "density": 100.0 * (rho / f.density(Tc, X) - 1.0),
        "cp": 100.0 * (cp / f.cp(Tc, X) - 1.0),
        "enthalpy": h - f.enthalpy(Tc, X) - ((1.0 - X) * h_off[0] + X * h_off[1]),
        "entropy": s - f.entropy(Tc, X) - ((1.0 - X) * s_off[0] + X * s_off[1]),
    }
    # The pressure's uncertainty as a temperature: how far the formulation's
    # boiling point moves when its pressure is off by the stated share.
    band_T = f.boiling_temperature(p * (1.0 + u["pressure_percent"] / 100.0), X) - T_pk
    band = {
        "pressure": np.full(Tc.shape, u["pressure_percent"]),
        "boiling": band_T,
        "density": np.full(Tc.shape, u["density_percent"]),
        "cp": np.full(Tc.shape, u["cp_percent"]),
        "enthalpy": np.full(Tc.shape, u["enthalpy_J_per_g"]),
        "entropy": np.full(Tc.shape, u["entropy_J_per_gK"]),
    }
    deviation = {k: np.where(inside, d, np.nan) for k, d in deviation.items()}
    in_range = ((Tc >= f.TC_MIN) & (Tc <= f.TC_MAX) & (X <= f.X_MAX) & (p < P_MAX)
                & (Tc > line[None, :]))
    return Comparison(Tc=Tc, X=X, inside=inside, p_lib=p, t_cryst=t_cryst, deviation=deviation,
                      band=band, offsets={"enthalpy": h_off, "entropy": s_off},
                      properties=_properties(u), unsettled=int((unsettled & in_range).sum()))


class Statistics(NamedTuple):
    largest: float  # signed deviation of the largest magnitude
    Tc: float
    X: float
    mean: float  # mean absolute deviation
    within: float  # share of the states inside the stated uncertainty, %
    count: int


def statistics(c, key, where=None):
    mask = c.inside if where is None else (c.inside & where)
    d = c.deviation[key]
    a = np.where(mask, np.abs(d), -1.0)
    i = np.unravel_index(np.argmax(a), a.shape)
    inside_band = np.abs(d[mask]) <= c.band[key][mask]
    return Statistics(largest=float(d[i]), Tc=float(c.Tc[i]), X=float(c.X[i]),
                      mean=float(np.mean(np.abs(d[mask]))),
                      within=100.0 * float(np.mean(inside_band)), count=int(mask.sum()))


def window(c):
    return ((c.Tc >= WINDOW_TC[0]) & (c.Tc <= WINDOW_TC[1]) & (c.X >= WINDOW_X[0])
            & (c.X <= WINDOW_X[1]))


def digest(c, key):
    """A fingerprint of a map's data: the deviations inside the grid, seven
    significant digits."""
    values = c.deviation[key][c.inside]
    text = ",".join(f"{v:.6e}" for v in values)
    return hashlib.sha256(text.encode()).hexdigest()[:16]


# ---- the machine --------------------------------------------------------------

DESIGN = dict(T_evap=5.0, T_abs=35.0, T_cond=40.0, T_gen=85.0, effectiveness=0.7, m_pump=0.05)
STUDY_T_GEN = np.arange(60.0, 115.5, 1.0)
STUDY_TABLE_STEP = 3  # every third generator temperature in the page's table


class Machine(NamedTuple):
    library: object  # kxvlibr.single_effect's result at the design
    same_cycle: object  # cycle.Result with the library's properties, at the design
    pk: object  # cycle.Result with the formulation's, at the design
    boil_lib: float  # degC, the generator temperature at which the weak solution starts to boil
    boil_pk: float
    T_gen: np.ndarray
    study: object  # kxvlibr.study.single_effect over T_gen
    study_same: object  # cycle.Result, library's properties, over T_gen
    study_pk: object  # cycle.Result, over T_gen


def machine(lib=None, f=None, water_offset=None):
    lib = lib or library()
    f = f or pk2006.Formulation()
    if water_offset is None:
        water_offset = offsets(lambda t, x: lib.enthalpy(t, x), f.enthalpy)[0]

    def t_cryst(X):
        return crystallisation(lib, X)

    props_lib = cycle.Library(lib)
    props_pk = cycle.PatekKlomfar(f, lib, water_offset)
    d = DESIGN
    X1_lib = lib.x_sat(d["T_abs"], lib.p_sat(d["T_evap"], 0.0))
    boil_lib = lib.t_sat(lib.p_sat(d["T_cond"], 0.0), X1_lib)
    X1_pk = f.concentration(d["T_abs"], f.pressure(d["T_evap"], 0.0))
    boil_pk = float(f.boiling_temperature(f.pressure(d["T_cond"], 0.0), X1_pk))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", kxvlibr.RangeWarning)
        design_args = {k: v for k, v in d.items() if k != "T_gen"}
        study = kxvlibr.study.single_effect(T_gen=STUDY_T_GEN, **design_args)
    return Machine(
        library=kxvlibr.single_effect.solve(**d),
        same_cycle=cycle.single_effect(props_lib, t_cryst, **d),
        pk=cycle.single_effect(props_pk, t_cryst, **d),
        boil_lib=float(boil_lib), boil_pk=boil_pk, T_gen=STUDY_T_GEN, study=study,
        study_same=cycle.single_effect(props_lib, t_cryst, T_gen=STUDY_T_GEN, **design_args),
        study_pk=cycle.single_effect(props_pk, t_cryst, T_gen=STUDY_T_GEN, **design_args),
    )


# ---- the page -----------------------------------------------------------------

MAP_FILE = "validation-{}.png"
CHILLER_FILE = "validation-chiller.png"


def _signed(v, digits):
    text = f"{v:+.{digits}f}"
    return text.replace("-", "−")


def _where(s):
    return f"{s.Tc:g} °C, {s.X:.3f}"


def _row(p, s):
    return (f"| {p.name} | {p.compared} | {_signed(s.largest, p.digits)} {p.unit} | {_where(s)} "
            f"| {s.mean:.{p.digits}f} {p.unit} | {p.uncertainty} | {s.within:.1f} % |")


def map_description(c, p):
    s = statistics(c, p.key)
    return (f"{p.name}: {_signed(s.largest, p.digits)} {p.unit} at {_where(s)}; mean "
            f"{s.mean:.{p.digits}f} {p.unit}; {s.within:.1f} % within {p.uncertainty}; "
            f"{s.count} states; data {digest(c, p.key)}")


def _percent(a, b):
    return _signed(100.0 * (b / a - 1.0), 2) + " %"


def _water_limit(c):
    """The first grid temperature at which water's equilibrium pressure in the
    library passes P_MAX."""
    return float(c.Tc[np.argmax(c.p_lib[:, 0] >= P_MAX), 0])


def _range(values):
    return f"{np.min(values):.4f}–{np.max(values):.4f}"


def _first_last(T, values):
    runs = np.flatnonzero(np.isfinite(values))
    return (T[runs[0]], T[runs[-1]]) if runs.size else (np.nan, np.nan)


def page(c, m):
    """The text of docs/validation.md."""
    by_key = {p.key: p for p in c.properties}
    stats = {p.key: statistics(c, p.key) for p in c.properties}
    w = window(c)
    wstats = {p.key: statistics(c, p.key, w) for p in c.properties}
    n_grid = c.Tc.size
    L = []
    add = L.append
    add("# How close is the model: KXVLiBr against Pátek and Klomfar (2006)")
    add("")
    add("<!-- Written by validation/compare.py; edit that, not this page. -->")
    add("")
    add("KXVLiBr computes every property of the solution from one Gibbs free-energy "
        "correlation. This page compares it with the independent explicit formulation of "
        "J. Pátek and J. Klomfar, *A computationally effective formulation of the "
        "thermodynamic properties of LiBr–H2O solutions from 273 to 500 K over full "
        "composition range*, Int. J. Refrigeration 29 (2006) 566–578, which was fitted to "
        "critically assessed measurements and states its uncertainty: pressure 2.1 %, "
        "density 0.5 %, heat capacity 2 %, enthalpy 10 J/g, entropy 0.03 J/g-K, from "
        "273 K (or the crystallisation line) to 500 K and 0 to 75 % LiBr. Its equations "
        "are transcribed in `validation/pk2006.py` from the coefficient tables in "
        "`validation/pk2006.json`, and reproduce the 15 check values there to 1e-9. "
        "Below, KXV is the library and PK the formulation.")
    add("")
    add("Regenerate the page and its maps with")
    add("")
    add("```sh")
    add("cmake -S . -B build && cmake --build build -j2")
    add("PYTHONPATH=build/python /usr/bin/python3 validation/compare.py --out docs")
    add("```")
    add("")
    add("The test suite (ctest's `validation`) recomputes every number and checks it "
        "against this page and the maps' metadata.")
    add("")
    add("## The grid")
    add("")
    add(f"Temperatures {GRID_TC[0]:g} to {GRID_TC[-1]:g} °C in steps of "
        f"{GRID_TC[1] - GRID_TC[0]:g} K and LiBr mass fractions {GRID_X[0]:g} to "
        f"{GRID_X[-1]:g} in steps of {GRID_X[1] - GRID_X[0]:g} ({n_grid} states). A state "
        f"is compared when it lies inside both ranges and above the crystallisation line: "
        f"PK's 273–500 K and 0–0.75; the library's equilibrium pressure below its "
        f"{P_MAX:g} kPa (which cuts off water from {_water_limit(c):g} °C and dilute "
        f"solutions above it); a "
        f"temperature above the library's crystallisation temperature `t_cryst(X)`, whose "
        f"line ends at X = 0.7191 (richer solutions are left out: the library has no line "
        f"for them). That leaves {int(c.inside.sum())} states"
        + (f"; at {c.unsettled} more the library's equilibrium solve returned its flag."
           if c.unsettled else "."))
    add("")
    add("Every property is taken at the solution's equilibrium pressure: the library's "
        "two-input `p_sat`, `enthalpy`, `entropy`, `cp`, and `1/volume`; PK's equations "
        "(1) to (5), which describe the saturated solution and do not depend on pressure. "
        "The boiling temperature is compared at the library's pressure: PK's temperature "
        "at which the solution of mass fraction X boils at p_KXV(Tc, X), against Tc "
        "(PK's inversion is exact: its dew temperature θ is fixed by the pressure and "
        "linear in T). PK states no uncertainty for it; its band is the pressure's "
        "2.1 % carried through PK's own boiling curve.")
    add("")
    add("Enthalpy and entropy have no absolute zero: each formulation fixes the zeros "
        "of water and of LiBr in its own way (PK's water is zero as liquid at the triple "
        "point). Two states remove the offset, which for a property per gram of solution "
        "is (1 − X)·a_w + X·a_s, linear in X: liquid water at "
        f"{REF_TC:g} °C fixes a_w and the solution of X = {REF_X:g} at {REF_TC:g} °C "
        "fixes a_s, so that both formulations give these two states the same "
        "enthalpy and entropy. The deviation is zero there by construction, and "
        "elsewhere it is the difference of what each formulation says about "
        "heating, mixing and concentrating. The offsets removed:")
    add("")
    add("| | a_w (water) | a_s (LiBr) |")
    add("|---|---|---|")
    ho, so = c.offsets["enthalpy"], c.offsets["entropy"]
    add(f"| enthalpy, J/g | {_signed(ho[0], 4)} | {_signed(ho[1], 4)} |")
    add(f"| entropy, J/g-K | {_signed(so[0], 6)} | {_signed(so[1], 6)} |")
    add("")
    add("## Deviations")
    add("")
    add(f"Over all {int(c.inside.sum())} states compared; *largest* is the deviation of "
        "the largest magnitude, with its sign, and where it occurs; *within* is the share "
        "of the states whose deviation lies inside PK's stated uncertainty.")
    add("")
    header = ("| property | compared as | largest | at Tc, X | mean absolute | "
              "PK uncertainty | within |")
    rule = "|---|---|---|---|---|---|---|"
    add(header)
    add(rule)
    for p in c.properties:
        add(_row(p, stats[p.key]))
    add("")
    add(f"Where absorption machines work, {WINDOW_TC[0]:g}–{WINDOW_TC[1]:g} °C and "
        f"X = {WINDOW_X[0]:g}–{WINDOW_X[1]:g} ({wstats['pressure'].count} of the states):")
    add("")
    add(header)
    add(rule)
    for p in c.properties:
        add(_row(p, wstats[p.key]))
    add("")
    add("## Maps")
    add("")
    add("Each map shows the deviation over the grid (X across, Tc up), grey where "
        "a state is not compared. Hatching marks the states outside PK's stated "
        "uncertainty, whose edge is the black line; the thick line is the "
        "library's crystallisation line and the dashed one its 500 kPa limit.")
    add("")
    for p in c.properties:
        if p.map:
            add(f"![{p.name}: KXV against PK]({MAP_FILE.format(p.key)})")
            add("")
    add("## Reading")
    add("")
    add(reading(c, m, stats, wstats, by_key))
    add("")
    add("## Consequences for a machine")
    add("")
    add(machine_text(m))
    add("")
    add("## What cannot be compared")
    add("")
    add("PK describes the saturated liquid solution and liquid water only. It has no "
        "vapour, so the comparison cycle borrows the library's (above). It has no flash, "
        "so the states after the two valves (6 and 9) have no PK counterpart: the COP and "
        "the capacity do not need them, but the PK cycle checks crystallisation at state 5 "
        "only, where the library's study checks states 1 to 6. It has no Gibbs energy, "
        "chemical potentials, partial properties or activity coefficient; no properties "
        "away from saturation (the library's three-input forms at any pressure); no "
        "crystallisation line (the library's is used on both sides); and no transport or "
        "optical properties (thermal conductivity, viscosity, refractive index). Only the "
        "single effect is compared; the double-effect chiller and the heat transformer "
        "are not.")
    return "\n".join(L) + "\n"


# Bands of concentration for the reading's table.
X_BANDS = ((0.0, 0.15), (0.15, 0.35), (0.35, 0.55), (0.55, 0.65), (0.65, 0.72))


def _claim(condition, text):
    """A sentence the data must bear out: regenerating the page fails rather
    than print it when the numbers no longer say so."""
    if not condition:
        raise AssertionError(f"the page's reading no longer holds: {text}")
    return text


class _Region:
    def __init__(self, c, key, where):
        mask = c.inside & where
        d = c.deviation[key][mask]
        self.count = int(mask.sum())
        self.low, self.high = float(d.min()), float(d.max())
        self.mean = float(d.mean())
        self.within = 100.0 * float(np.mean(np.abs(d) <= c.band[key][mask]))


def reading(c, m, stats, wstats, by_key):
    """The factual reading: every figure computed, every statement checked."""
    def fmt(key, v):
        p = by_key[key]
        return f"{_signed(v, p.digits)} {p.unit}"

    def band(lo, hi):
        return (c.X >= lo) & (c.X < hi)

    keys = ("pressure", "density", "cp", "enthalpy", "entropy")
    L = ["By concentration: the share of the states inside PK's uncertainty, and the "
         "range of the deviation.", "",
         "| X | states | " + " | ".join(by_key[k].name for k in keys) + " |",
         "|---|---|" + "---|" * len(keys)]
    for lo, hi in X_BANDS:
        cells = []
        for k in keys:
            r = _Region(c, k, band(lo, hi))
            p = by_key[k]
            cells.append(f"{r.within:.0f} % ({_signed(r.low, p.digits)} … "
                         f"{_signed(r.high, p.digits)} {p.unit})")
        L.append(f"| {lo:g}–{hi:g} | {_Region(c, 'pressure', band(lo, hi)).count} | "
                 + " | ".join(cells) + " |")
    L.append("")

    cold, hot = c.Tc < 20.0, c.Tc >= 150.0
    middle = ~cold & ~hot
    dilute = _Region(c, "pressure", band(0.0, 0.15))
    strong = _Region(c, "pressure", band(0.55, 0.65))
    richest = _Region(c, "pressure", band(0.65, 0.72))
    s, ws, wb = stats["pressure"], wstats["pressure"], wstats["boiling"]
    L.append(_claim(
        dilute.within > 90.0 and strong.within < 50.0 and strong.mean > 0.0
        and s.X >= 0.65 and s.largest < 0.0
        and s.Tc - float(crystallisation(library(), s.X)) < 5.0,
        f"- **Pressure and boiling temperature.** The library's vapour pressures cross "
        f"PK's in bands of concentration. They agree within 2.1 % at {dilute.within:.0f} % "
        f"of the dilute states (X below 0.15), but at only {strong.within:.0f} % of those "
        f"between 0.55 and 0.65, where the library lies mostly above PK (mean "
        f"{_signed(strong.mean, 2)} %), and at {richest.within:.0f} % from 0.65 up, where "
        f"the largest deviation, {fmt('pressure', s.largest)} at {_where(s)}, lies next to "
        f"the crystallisation line. In the machines' window the mean is {ws.mean:.2f} % and "
        f"{ws.within:.0f} % of the states agree within 2.1 %; as a boiling temperature the "
        f"difference there is {wb.mean:.2f} K on average and at most "
        f"{abs(wb.largest):.2f} K. A small step runs along the states where the library's "
        f"equilibrium pressure is 101.33 kPa: its vapour-pressure curve of water changes "
        f"rows there."))
    d_cool = _Region(c, "density", middle & (c.Tc < 130.0) & (c.X < 0.6))
    d_hot = _Region(c, "density", c.Tc >= 130.0)
    d_rich = _Region(c, "density", c.X >= 0.65)
    s = stats["density"]
    L.append(_claim(
        d_cool.within == 100.0 and d_hot.within < 75.0 and d_rich.mean < 0.0,
        f"- **Density.** Within 0.5 % at every state from 20 to 130 °C below X = 0.6, and "
        f"at {stats['density'].within:.0f} % of all. The two part above 130 °C "
        f"({d_hot.within:.0f} % within) and in the richest solutions, where the library's "
        f"density is lower (mean {_signed(d_rich.mean, 2)} % from X = 0.65, largest "
        f"{fmt('density', s.largest)} at {_where(s)})."))
    cp_cold = _Region(c, "cp", cold)
    cp_mid = _Region(c, "cp", middle)
    cp_hot = _Region(c, "cp", hot)
    s = stats["cp"]
    L.append(_claim(
        cp_cold.mean > 0.0 and cp_hot.mean < 0.0 and cp_mid.within > cp_cold.within
        and cp_mid.within > cp_hot.within and s.Tc < 20.0,
        f"- **Heat capacity.** Between 20 and 150 °C {cp_mid.within:.0f} % of the states "
        f"agree within 2 %. Below 20 °C the library's heat capacity is higher (mean "
        f"{_signed(cp_cold.mean, 2)} %, {cp_cold.within:.0f} % within, largest "
        f"{fmt('cp', s.largest)} at {_where(s)}); from 150 °C it is lower (mean "
        f"{_signed(cp_hot.mean, 2)} %, {cp_hot.within:.0f} % within)."))
    s, se = stats["enthalpy"], stats["entropy"]
    L.append(_claim(
        s.within == 100.0 and se.within == 100.0,
        f"- **Enthalpy and entropy.** From the common reference, both stay inside PK's "
        f"uncertainty at every state: the enthalpies within {abs(s.largest):.2f} J/g "
        f"(mean {s.mean:.2f} J/g), the entropies within {abs(se.largest):.4f} J/g-K."))
    wd, wc = wstats["density"], wstats["cp"]
    dX = abs(float(m.pk.X1) - float(m.same_cycle.X1))
    dQ = 100.0 * abs(float(m.pk.Q_evap) / m.library.Q_evap - 1.0)
    L.append(_claim(
        wd.within == 100.0 and wc.within > 90.0 and ws.within < 50.0
        and cp_cold.within < 50.0 and d_hot.within < 75.0 and richest.within < 50.0,
        f"- **Where to trust either.** In the machines' window (20–110 °C, X 0.45–0.65) "
        f"the two are interchangeable for density, enthalpy and entropy (all states inside "
        f"PK's uncertainty) and nearly so for the heat capacity ({wc.within:.0f} %). The "
        f"vapour pressure is the property that sets them apart: {wb.mean:.2f} K in a "
        f"boiling temperature on average, {dX:.4f} in the worked chiller's weak solution, "
        f"{dQ:.1f} % in its capacity (below). Below 20 °C (heat capacity) and above "
        f"130 °C or beyond X = 0.65 (density, pressure) the two part by more than PK's "
        f"uncertainty: read the maps there before relying on either."))
    return "\n".join(L)


def machine_text(m):
    lib, same, pk = m.library, m.same_cycle, m.pk
    d = DESIGN
    L = []
    add = L.append
    add(f"The single-effect chiller of the worked example (evaporator {d['T_evap']:g} °C, "
        f"absorber {d['T_abs']:g} °C, condenser {d['T_cond']:g} °C, generator "
        f"{d['T_gen']:g} °C, heat-exchanger effectiveness {d['effectiveness']:g}, pump "
        f"{d['m_pump']:g} kg/s) computed twice: by the library (`kxvlibr.single_effect.solve`, "
        f"and `kxvlibr.study.single_effect` for the curve) and by the same cycle "
        f"evaluated with PK's properties (`validation/cycle.py`). PK has no vapour: both "
        f"cycles take the library's water vapour (read from its flash), moved onto PK's "
        f"zero of water by the offset a_w above, so they differ in the solution and the "
        f"liquid water only. PK's pressures are its own vapour pressures of water; its "
        f"concentrations follow from its equilibrium at the absorber and the generator. "
        + _claim(abs(float(same.COP) / lib.COP - 1.0) < 1e-8
                 and abs(float(same.Q_evap) / lib.Q_evap - 1.0) < 1e-8,
                 "Evaluated with the library's properties, `validation/cycle.py` gives the "
                 "library's COP and capacity to better than 1e-8 (relative): it is the same "
                 "cycle."))
    add("")
    add("| at the design | KXV | PK | PK − KXV |")
    add("|---|---|---|---|")
    X1_lib, X4_lib = float(same.X1), float(same.X4)
    add(f"| weak solution X1 | {X1_lib:.5f} | {float(pk.X1):.5f} | "
        f"{_signed(float(pk.X1) - X1_lib, 5)} |")
    add(f"| strong solution X4 | {X4_lib:.5f} | {float(pk.X4):.5f} | "
        f"{_signed(float(pk.X4) - X4_lib, 5)} |")
    add(f"| generator temperature where the weak solution starts to boil, °C | "
        f"{m.boil_lib:.3f} | {m.boil_pk:.3f} | {_signed(m.boil_pk - m.boil_lib, 3)} K |")
    add(f"| generator heat Q_gen, kW | {lib.Q_gen:.4f} | {float(pk.Q_gen):.4f} | "
        f"{_percent(lib.Q_gen, float(pk.Q_gen))} |")
    add(f"| cooling capacity Q_evap, kW | {lib.Q_evap:.4f} | {float(pk.Q_evap):.4f} | "
        f"{_percent(lib.Q_evap, float(pk.Q_evap))} |")
    add(f"| COP | {lib.COP:.5f} | {float(pk.COP):.5f} | {_percent(lib.COP, float(pk.COP))} |")
    add("")
    T = m.T_gen
    cop_l, cap_l = m.study.COP, m.study.capacity
    cop_p, cap_p = m.study_pk.COP, m.study_pk.Q_evap
    both = np.isfinite(cop_l) & np.isfinite(cop_p)
    lo_l, hi_l = _first_last(T, cop_l)
    lo_p, hi_p = _first_last(T, cop_p)
    dcop = cop_p - cop_l
    dcap = 100.0 * (cap_p / cap_l - 1.0)
    dX1 = m.study_pk.X1 - m.study_same.X1
    dX4 = m.study_pk.X4 - m.study_same.X4
    dspread = dX4 - dX1
    k_cop = np.nanargmax(np.where(both, np.abs(dcop), -1.0))
    k_cap = np.nanargmax(np.where(both, np.abs(dcap), -1.0))
    add(f"The design study varies the generator temperature from {T[0]:g} to {T[-1]:g} °C "
        f"with the rest of the design fixed. The library's chiller runs from {lo_l:g} to "
        f"{hi_l:g} °C, the PK cycle from {lo_p:g} to {hi_p:g} °C (each stops where its weak "
        f"solution no longer boils or its state 5 would cross the library's "
        f"crystallisation line). Where both run, PK's COP differs by at most "
        f"{_signed(dcop[k_cop], 4)} (at {T[k_cop]:g} °C) and its capacity by at most "
        f"{_signed(dcap[k_cap], 1)} % (at {T[k_cap]:g} °C). "
        + _claim(k_cop == k_cap == np.flatnonzero(both)[0] and dcap[k_cap] < 0.0,
                 "The differences are largest near the boiling onset, where a small shift of "
                 "the weak solution's concentration is a large share of the concentration "
                 "difference that drives the machine. ")
        + _claim(np.any(both & (dcap > 0.0)) and np.any(both & (dspread > 0.0))
                 and np.ptp(dX1[both]) < 1e-12 and np.any(both & (dX4 > 0.0))
                 and np.all(dX4[both & (dcap > 0)] > np.max(dX4[both & (dcap < 0)])),
                 f"PK's capacity is the lower one up to {T[both & (dcap < 0.0)][-1]:g} °C "
                 f"and the higher one from {T[both & (dcap > 0.0)][0]:g} °C. Its weak "
                 f"solution is leaner by {abs(dX1[both][0]):.4f} throughout (the absorber "
                 f"does not change), its strong solution by {_range(-dX4[both & (dcap < 0)])} "
                 f"up to the crossing and by less beyond it (it is the richer one from "
                 f"{T[both & (dX4 > 0.0)][0]:g} °C), so the concentration spread "
                 f"X4 − X1 that carries the refrigerant is the smaller one in PK up to "
                 f"{T[both & (dspread < 0.0)][-1]:g} °C and the larger one from "
                 f"{T[both & (dspread > 0.0)][0]:g} °C."))
    add("")
    add(f"![COP and capacity against the generator temperature]({CHILLER_FILE})")
    add("")
    add("| generator °C | COP KXV | COP PK | Q_evap KXV, kW | Q_evap PK, kW | "
        "Q_evap PK − KXV |")
    add("|---|---|---|---|---|---|")
    rows = np.flatnonzero(np.isfinite(cop_l) | np.isfinite(cop_p))
    for k in rows[::STUDY_TABLE_STEP]:
        def num(v, digits):
            return f"{v:.{digits}f}" if np.isfinite(v) else "—"
        diff = _signed(dcap[k], 1) + " %" if np.isfinite(dcap[k]) else "—"
        add(f"| {T[k]:g} | {num(cop_l[k], 4)} | {num(cop_p[k], 4)} | {num(cap_l[k], 3)} | "
            f"{num(cap_p[k], 3)} | {diff} |")
    return "\n".join(L)


# ---- the figures --------------------------------------------------------------

def draw_map(c, p, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.colors import Normalize

    d = c.deviation[p.key]
    band = c.band[p.key]
    scale = float(np.nanmax(np.where(c.inside, band, np.nan)))
    limit = 2.0 * scale
    fig, ax = plt.subplots(figsize=(8.0, 6.0), layout="constrained")
    ax.set_facecolor("0.85")
    mesh = ax.pcolormesh(GRID_X, GRID_TC, np.ma.masked_invalid(d), shading="nearest",
                         cmap="RdBu_r", norm=Normalize(-limit, limit), rasterized=True)
    bar = fig.colorbar(mesh, ax=ax, extend="both")
    bar.set_label(f"{p.compared} [{p.unit}]")
    ratio = np.where(c.inside, np.abs(d) / band, np.nan)
    filled = np.where(c.inside, ratio, 0.0)
    if np.nanmax(ratio) > 1.0:
        ax.contourf(GRID_X, GRID_TC, filled, levels=[1.0, np.inf], colors="none",
                    hatches=["///"])
        ax.contour(GRID_X, GRID_TC, filled, levels=[1.0], colors="black", linewidths=1.0)
    ax.plot([], [], color="black", lw=1.0, label=f"edge of PK's uncertainty ({p.uncertainty})")
    X_line = np.linspace(0.4846908, 0.7190951, 200)
    ax.plot(X_line, crystallisation(library(), X_line), color="black", lw=2.5,
            label="crystallisation line (KXVLiBr)")
    ax.contour(GRID_X, GRID_TC, c.p_lib, levels=[P_MAX], colors="0.3", linestyles="--",
               linewidths=1.2)
    ax.plot([], [], color="0.3", ls="--", lw=1.2, label=f"KXVLiBr's {P_MAX:g} kPa limit")
    ax.set_xlim(GRID_X[0], GRID_X[-1])
    ax.set_ylim(0.0, GRID_TC[-1] + 0.5)
    ax.set_xlabel("LiBr mass fraction X [-]")
    ax.set_ylabel("Tc [°C]")
    s = statistics(c, p.key)
    ax.plot([s.X], [s.Tc], marker="o", ms=8, mfc="none", mec="black", lw=0,
            label=f"largest: {_signed(s.largest, p.digits)} {p.unit}")
    ax.set_title(f"KXVLiBr against Pátek–Klomfar (2006): {p.name}\n{p.compared}; "
                 f"hatched: outside PK's stated {p.uncertainty}", fontsize=10)
    ax.legend(loc="upper left", fontsize=8, framealpha=0.9)
    fig.savefig(path, dpi=90, metadata={"Description": map_description(c, p)})
    plt.close(fig)


def draw_chiller(m, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (a, b) = plt.subplots(2, 1, figsize=(8.0, 7.0), sharex=True, layout="constrained")
    T = m.T_gen
    for ax, lib_v, pk_v, label in ((a, m.study.COP, m.study_pk.COP, "COP [-]"),
                                   (b, m.study.capacity, m.study_pk.Q_evap,
                                    "cooling capacity Q_evap [kW]")):
        ax.plot(T, lib_v, color="tab:blue", lw=1.8, label="KXVLiBr (kxvlibr.study)")
        ax.plot(T, pk_v, color="tab:red", lw=1.8, ls="--",
                label="same cycle, Pátek–Klomfar properties")
        ax.set_ylabel(label)
        ax.grid(True, alpha=0.4)
        ax.set_ylim(bottom=0.0)
    a.plot([DESIGN["T_gen"]], [m.library.COP], marker="o", color="tab:blue", lw=0)
    a.plot([DESIGN["T_gen"]], [float(m.pk.COP)], marker="o", color="tab:red", lw=0)
    b.set_xlabel("generator temperature [°C]")
    d = DESIGN
    a.set_title(f"Single-effect chiller: evaporator {d['T_evap']:g} °C, absorber "
                f"{d['T_abs']:g} °C, condenser {d['T_cond']:g} °C, effectiveness "
                f"{d['effectiveness']:g}, pump {d['m_pump']:g} kg/s", fontsize=10)
    a.legend(loc="lower right", fontsize=9)
    fig.savefig(path, dpi=90)
    plt.close(fig)


def write(out_dir):
    """Writes validation.md and its figures into out_dir; returns the paths."""
    os.makedirs(out_dir, exist_ok=True)
    lib = library()
    f = pk2006.Formulation()
    c = compare(lib, f)
    m = machine(lib, f, c.offsets["enthalpy"][0])
    paths = []
    for p in c.properties:
        if p.map:
            path = os.path.join(out_dir, MAP_FILE.format(p.key))
            draw_map(c, p, path)
            paths.append(path)
    path = os.path.join(out_dir, CHILLER_FILE)
    draw_chiller(m, path)
    paths.append(path)
    path = os.path.join(out_dir, "validation.md")
    with open(path, "w", encoding="utf-8") as out:
        out.write(page(c, m))
    paths.append(path)
    return paths


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="validation/compare.py",
        description="Writes the validation page: KXVLiBr against Pátek and Klomfar (2006).")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"),
                        help="directory for validation.md and its figures (default: docs)")
    a = parser.parse_args(argv)
    for path in write(a.out):
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
