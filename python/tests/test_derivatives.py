"""The partial derivatives (derivatives=True) and the heat of absorption, as
a Python user meets them: the named tuples, the C API's bits, the status
rule as for the values, identities among the slopes, and the functions no
export computes, on both faces of the package."""

import math
import warnings

import numpy as np
import pytest

import kxvlibr

D = kxvlibr.describe()
SLOPED = [f for f in D if f.slopes and f.long_form < 0]
SPAN = {"Tc": (5.0, 150.0), "X": (0.05, 0.65), "x_in": (0.3, 0.6), "P": (0.8, 80.0),
        "h": (100.0, 400.0)}


def _bits(a):
    return np.ascontiguousarray(np.asarray(a, dtype=float)).view(np.uint64)


def _states(fn, n, seed):
    """n states in the ranges, and a few outside them and not numbers."""
    rng = np.random.default_rng(seed)
    states = []
    for q in fn.inputs:
        lo, hi = SPAN[q.name]
        v = rng.uniform(lo, hi, n)
        v[:3] = [math.nan, hi * 1.6, math.inf]
        states.append(v)
    return states


def test_every_function_with_slopes_takes_derivatives_and_no_other_does():
    names = {f.name for f in SLOPED}
    assert {"p_sat", "t_sat", "x_sat", "flash", "enthalpy", "volume", "t_cryst"} <= names
    assert not names & {"part_h", "part_g", "heat_of_absorption"}
    for fn in D:
        if fn.long_form >= 0:
            continue
        f = getattr(kxvlibr, fn.name)
        args = [np.mean(SPAN[q.name]) for q in fn.inputs]
        if fn.slopes:
            assert "derivatives" in f.__code__.co_varnames
        else:
            with pytest.raises(TypeError):
                f(*args, derivatives=True)


@pytest.mark.parametrize("fn", SLOPED, ids=lambda f: f.name)
def test_the_named_tuple_holds_the_values_then_one_slope_per_input(fn, lib):
    """The results, then d<result>_d<input> result by result and input by
    input; the values with the bits of derivatives=False; each slope with
    the bits of the C API's kxv_call_slopes."""
    f = getattr(lib, fn.name)
    inputs = _states(fn, 600, len(fn.name))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", kxvlibr.RangeWarning)
        got = f(*inputs, derivatives=True, strict=False)
        plain = f(*inputs, strict=False)
    names = [q.name for q in fn.outputs]
    fields = names + [f"d{o}_d{i.name}" for o in names for i in fn.inputs]
    assert type(got).__name__ == "".join(w.capitalize() for w in fn.name.split("_")) + \
        "Derivatives"
    assert list(got._fields) == fields and type(got) is getattr(kxvlibr, type(got).__name__)
    for k, v in enumerate(plain if isinstance(plain, tuple) else (plain,)):
        assert np.array_equal(_bits(got[k]), _bits(v))
    raw, status = kxvlibr._core.call(fn.id, [np.ascontiguousarray(a) for a in inputs],
                                     (len(inputs[0]),), True)
    clean = np.ones(len(inputs[0]), bool) if status is None else status == 0
    assert clean.sum() > 50
    for k in range(len(fields)):
        assert np.array_equal(_bits(got[k][clean]), _bits(raw[k][clean])), fields[k]
    # States not numbers, refused or flagged: NaN slopes.
    slopes = np.array(got[len(names):])
    assert np.isnan(slopes[:, 0]).all() and np.isnan(slopes[:, 2]).all()


def test_numbers_give_floats_and_arrays_keep_their_shape():
    one = kxvlibr.p_sat(40, 0.5, derivatives=True)
    assert all(type(v) is float for v in one)
    assert one.P_sat == kxvlibr.p_sat(40, 0.5)
    grid = kxvlibr.p_sat(np.array([[30.0], [40.0]]), [0.4, 0.5, 0.6], derivatives=True)
    assert all(np.shape(v) == (2, 3) for v in grid)
    assert grid.dP_sat_dTc[1, 1] == one.dP_sat_dTc and grid.dP_sat_dX[1, 1] == one.dP_sat_dX
    short = kxvlibr.enthalpy(50, 0.5, derivatives=True)
    assert short._fields == ("h_sat", "dh_sat_dTc", "dh_sat_dX")
    assert kxvlibr.enthalpy(50, 0.5, 10, derivatives=True)._fields == (
        "h", "dh_dTc", "dh_dX", "dh_dP")


def test_the_slopes_of_the_solves_are_reciprocal_and_dh_dT_is_cp():
    Tc, X = np.meshgrid([20.0, 50.0, 90.0, 140.0], [0.3, 0.5, 0.6])
    p = kxvlibr.p_sat(Tc, X, derivatives=True)
    t = kxvlibr.t_sat(p.P_sat, X, derivatives=True)
    x = kxvlibr.x_sat(Tc, p.P_sat, derivatives=True)
    assert np.allclose(t.T_sat, Tc, rtol=1e-6) and np.allclose(x.X_sat, X, rtol=1e-6)
    assert np.allclose(p.dP_sat_dTc * t.dT_sat_dP, 1, rtol=1e-6, atol=0)
    assert np.allclose(t.dT_sat_dX, -p.dP_sat_dX / p.dP_sat_dTc, rtol=1e-6, atol=0)
    # X_sat is a mass fraction, X's slopes are per mass percent.
    assert np.allclose(100 * x.dX_sat_dP * p.dP_sat_dX, 1, rtol=1e-6, atol=0)
    h = kxvlibr.enthalpy(Tc, X, 10, derivatives=True)
    assert np.allclose(h.dh_dTc, kxvlibr.cp(Tc, X, 10), rtol=1e-12, atol=0)
    # Along the equilibrium the pressure's slope is included.
    sat = kxvlibr.enthalpy(Tc, X, derivatives=True)
    at_p = kxvlibr.enthalpy(Tc, X, p.P_sat, derivatives=True)
    assert np.allclose(sat.dh_sat_dTc, at_p.dh_dTc + at_p.dh_dP * p.dP_sat_dTc, rtol=1e-12)


def test_a_newton_step_on_p_sat_reaches_the_pressure():
    """A user's equation P_sat(Tc, 0.55) = 1.2 kPa, solved in Tc with the
    slope: Newton converges in a few steps."""
    Tc = 30.0
    for _ in range(6):
        r = kxvlibr.p_sat(Tc, 0.55, derivatives=True)
        Tc -= (r.P_sat - 1.2) / r.dP_sat_dTc
    assert abs(kxvlibr.p_sat(Tc, 0.55) - 1.2) < 1e-6


def test_the_status_rule_holds_for_the_derivatives():
    with pytest.raises(ValueError, match="Error: LiBrKXVp: Input out of bounds: 0 <= X"):
        kxvlibr.p_sat(50, -0.1, derivatives=True)
    with pytest.raises(kxvlibr.ConvergenceError, match=r"LiBrKXVX\(20, 50\) returned the flag"):
        kxvlibr.x_sat(20, 50, derivatives=True)
    assert all(math.isnan(v) for v in kxvlibr.x_sat(20, 50, derivatives=True, strict=False))
    with pytest.warns(kxvlibr.RangeWarning, match="X <= 80 % LiBr"):
        r = kxvlibr.p_sat(50, 0.85, derivatives=True)
    assert all(math.isnan(v) for v in r)
    with pytest.warns(kxvlibr.RangeWarning, match="0 < Tc < 300"):
        r = kxvlibr.p_sat(310, 0.5, derivatives=True)
    assert all(math.isfinite(v) for v in r)
    # A liquid flash: q and its slopes 0 in h, hv and its slopes NaN.
    f = kxvlibr.flash(50, 7.3967, 0.5, derivatives=True)
    assert f.q == 0 and f.dq_dh == 0 and math.isnan(f.hv)
    assert all(math.isnan(v) for v in (f.dhv_dh, f.dhv_dP, f.dhv_dx_in))
    assert f.dhl_dh == 1.0 and f.dx_dx_in == 0.01


def test_the_heat_of_absorption(lib):
    """The C API's own functions, on both faces: the C API's bits, p_sat's
    checks under their own name, and the Clapeyron form against the package's
    p_sat slope and part_v's partial volume of water."""
    Tc, X = np.meshgrid([10.0, 40.0, 80.0, 130.0], [0.2, 0.45, 0.6])
    dh = lib.heat_of_absorption(Tc, X)
    clapeyron = lib.heat_of_absorption_clapeyron(Tc, X)
    for fn, got in (("heat_of_absorption", dh), ("heat_of_absorption_clapeyron", clapeyron)):
        raw, status = kxvlibr._core.call(kxvlibr.describe(fn).id,
                                         [Tc.ravel().copy(), X.ravel().copy()], (Tc.size,))
        assert status is None and np.array_equal(_bits(got.ravel()), _bits(raw[0]))
    p = kxvlibr.p_sat(Tc, X, derivatives=True)
    v_w = kxvlibr.part_v(Tc, X).v_w
    T = Tc + 273.15
    R_w = 8.314462618 / 18.015268  # J/g-K
    assert np.allclose(clapeyron, T * (R_w * T / p.P_sat - v_w) * p.dP_sat_dTc, rtol=1e-12)
    # Of the heat of evaporation's size, above it as the salt binds the water.
    assert np.all((dh > 2000) & (dh < 3300)) and np.allclose(dh, clapeyron, rtol=0.1)
    assert np.all(dh[-1] > dh[0])
    with pytest.raises(ValueError, match="Error: heat_of_absorption: Input out of bounds: 0 <= X"):
        lib.heat_of_absorption(50, -0.1)
    with pytest.warns(kxvlibr.RangeWarning,
                      match="Warning: heat_of_absorption_clapeyron: Input out of bounds: 0 < Tc"):
        assert math.isfinite(lib.heat_of_absorption_clapeyron(310, 0.5))
    assert "no export of the module computes it" in lib.heat_of_absorption.__doc__
    assert lib.heat_of_absorption.export is None
