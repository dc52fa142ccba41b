"""The comparison with Pátek and Klomfar (2006): the transcription against the
formulation's check values, its inversions, the comparison cycle against the
library's chiller, and docs/validation.md with its maps against a fresh run
of the comparison (the page cannot go stale silently)."""

import difflib
import os
import struct
import warnings
import zlib

import numpy as np
import pytest

import compare
import pk2006

kxvlibr = compare.kxvlibr
DOCS = os.path.join(compare.ROOT, "docs")
REGENERATE = "PYTHONPATH=build/python /usr/bin/python3 validation/compare.py --out docs"


@pytest.fixture(scope="module")
def f():
    return pk2006.Formulation()


@pytest.fixture(scope="module")
def lib():
    if kxvlibr.Compiled is None:
        pytest.fail("the comparison needs kxvlibr's compiled extension (array calls)")
    return compare.library()


@pytest.fixture(scope="module")
def comparison(lib, f):
    return compare.compare(lib, f)


@pytest.fixture(scope="module")
def machine(lib, f, comparison):
    return compare.machine(lib, f, comparison.offsets["enthalpy"][0])


CHECKED = (
    ("p_kPa", "pressure"),
    ("rho_kg_per_m3", "density"),
    ("cp_J_per_gK", "cp"),
    ("h_J_per_g", "enthalpy"),
    ("s_J_per_gK", "entropy"),
)


def test_the_transcription_reproduces_the_check_values(f):
    points = f.data["check_values"]["points"]
    assert len(points) == 15
    Tc = np.array([p["Tc_degC"] for p in points])
    X = np.array([p["w"] for p in points])
    for key, name in CHECKED:
        expected = np.array([p[key] for p in points])
        # as arrays and one state at a time
        np.testing.assert_allclose(getattr(f, name)(Tc, X), expected, rtol=1e-9, atol=0)
        for t, x, e in zip(Tc, X, expected):
            assert abs(float(getattr(f, name)(t, x)) / e - 1.0) < 1e-9, (key, t, x)


def test_pure_water_is_the_water_of_the_formulation(f):
    T = np.array([0.01, 25.0, 100.0, 200.0])
    K = T + 273.15
    M = f.M_w * 1000.0  # g/mol
    np.testing.assert_allclose(f.pressure(T, 0.0), f.water_p(K), rtol=1e-15)
    np.testing.assert_allclose(f.enthalpy(T, 0.0), f.water_h(K) / M, rtol=1e-15)
    np.testing.assert_allclose(f.density(T, 0.0), f.water_rho(K) * f.M_w, rtol=1e-15)
    # water's normal boiling point and its zero at the triple point
    assert abs(float(f.water_T(101.325)) - 373.124) < 2e-3
    assert abs(float(f.enthalpy(0.01, 0.0))) < 0.02
    assert abs(float(f.entropy(0.01, 0.0))) < 1e-4


def test_the_inversions_return_the_state(f):
    Tc, X = np.meshgrid(np.arange(0.5, 227.0, 7.0), np.arange(0.0, 0.751, 0.05), indexing="ij")
    P = f.pressure(Tc, X)
    np.testing.assert_allclose(f.boiling_temperature(P, X), Tc, rtol=0, atol=1e-9)
    np.testing.assert_allclose(f.concentration(Tc, P)[:, 1:], X[:, 1:], rtol=0, atol=1e-11)
    liquid = (X <= 0.55) | (Tc > 45.0)  # above the crystallisation line
    h = f.enthalpy(Tc, X)
    np.testing.assert_allclose(f.enthalpy_temperature(h, X, Tc + 3.0)[liquid], Tc[liquid],
                               rtol=0, atol=1e-8)


def test_the_offsets_make_the_reference_states_agree(lib, f, comparison):
    for what, pk in (("enthalpy", f.enthalpy), ("entropy", f.entropy)):
        a_w, a_s = comparison.offsets[what]
        for X in (0.0, compare.REF_X):
            deviation = (getattr(lib, what)(compare.REF_TC, X) - pk(compare.REF_TC, X)
                         - ((1.0 - X) * a_w + X * a_s))
            assert abs(deviation) < 1e-12


def test_the_grid_holds_only_states_inside_both_ranges(lib, f, comparison):
    c = comparison
    assert c.inside.sum() > 20000
    T, X = c.Tc[c.inside], c.X[c.inside]
    assert np.all((T > f.TC_MIN) & (T < f.TC_MAX) & (X <= f.X_MAX))
    assert np.all(c.p_lib[c.inside] < compare.P_MAX)
    line = compare.crystallisation(lib, X)
    assert np.all(np.isnan(line) & (X < 0.5) | (T > line))
    for d in c.deviation.values():
        assert np.all(np.isfinite(d[c.inside])) and np.all(np.isnan(d[~c.inside]))


def test_the_comparison_cycle_with_the_library_is_the_library_chiller(lib, machine):
    """validation/cycle.py over the library's properties gives kxvlibr.single_effect's
    design and kxvlibr.study's curve: it is the same cycle, so the PK side
    differs in the properties alone. Q_evap and Q_gen agreeing also shows the
    vapour enthalpies read from the library's flash (h10 and h7) are the
    chiller's."""
    same, chiller = machine.same_cycle, machine.library
    for name, mine, theirs in (("COP", same.COP, chiller.COP), ("Q_evap", same.Q_evap,
                                                                chiller.Q_evap),
                               ("Q_gen", same.Q_gen, chiller.Q_gen)):
        assert abs(float(mine) / theirs - 1.0) < 1e-8, name
    study, curve = machine.study, machine.study_same
    np.testing.assert_array_equal(np.isnan(study.COP), np.isnan(curve.COP))
    np.testing.assert_allclose(curve.COP, study.COP, rtol=1e-5)
    np.testing.assert_allclose(curve.Q_evap, study.capacity, rtol=1e-5)
    # and the PK cycle closes its balances on its own properties
    assert np.isfinite(float(machine.pk.COP)) and 0.7 < float(machine.pk.COP) < 0.8


def _unified(expected, actual, name):
    return "".join(difflib.unified_diff(actual.splitlines(True), expected.splitlines(True),
                                        f"{name} (as written)", f"{name} (recomputed)"))


def test_the_page_shows_what_the_comparison_computes(comparison, machine):
    with open(os.path.join(DOCS, "validation.md"), encoding="utf-8") as page:
        written = page.read()
    expected = compare.page(comparison, machine)
    assert written == expected, (f"docs/validation.md is stale; regenerate it with "
                                 f"{REGENERATE}\n" + _unified(expected, written,
                                                              "validation.md"))


def png_text(path):
    """The tEXt entries of a PNG file."""
    entries = {}
    with open(path, "rb") as png:
        data = png.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"tEXt":
            key, _, value = body.partition(b"\0")
            entries[key.decode("latin-1")] = value.decode("latin-1")
        elif kind == b"zTXt":
            key, _, rest = body.partition(b"\0")
            entries[key.decode("latin-1")] = zlib.decompress(rest[1:]).decode("latin-1")
        elif kind == b"iTXt":
            key, _, rest = body.partition(b"\0")
            compressed = rest[0]
            text = rest[2:].split(b"\0", 2)[2]  # after the language and translated key
            entries[key.decode("latin-1")] = (zlib.decompress(text) if compressed else
                                              text).decode("utf-8")
        at += 12 + length
    return entries


def test_the_maps_show_what_the_comparison_computes(comparison):
    for p in comparison.properties:
        if not p.map:
            continue
        path = os.path.join(DOCS, compare.MAP_FILE.format(p.key))
        assert os.path.exists(path), f"{path} is missing; regenerate with {REGENERATE}"
        written = png_text(path).get("Description")
        assert written == compare.map_description(comparison, p), (
            f"{path} is stale; regenerate with {REGENERATE}")
    assert os.path.exists(os.path.join(DOCS, compare.CHILLER_FILE))


def test_the_page_links_every_figure_it_has():
    with open(os.path.join(DOCS, "validation.md"), encoding="utf-8") as page:
        text = page.read()
    figures = sorted(n for n in os.listdir(DOCS) if n.startswith("validation-"))
    for name in figures:
        assert f"]({name})" in text, name


def test_warnings_stay_inside_the_comparison(lib, f):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        compare.compare(lib, f)
