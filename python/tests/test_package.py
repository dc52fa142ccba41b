"""The Python package as its user sees it: values, arrays, and each of the
module's error, warning, flag and count paths."""

import inspect
import math
import os
import re
import shutil
import subprocess
import sys
import warnings
from decimal import Decimal
from fractions import Fraction

import numpy as np
import pytest

import kxvlibr

# Reference values (quoted digits) for scalar calls of every kind of export.
REFERENCE = [
    ("mu_water", (50, 0.5, 10), -207.6428305, 1e-9),
    ("enthalpy", (50, 0.5), 107.2994606, 1e-9),
    ("p_sat", (40, 0.5), 2.00539037, 1e-8),
    ("p_sat", (100, 0.6), 14.6580811, 1e-8),
    ("t_sat", (2, 0.5), 39.9528890, 1e-8),
    ("x_sat", (40, 2), 0.500318993, 1e-8),
    ("t_cryst", (0.6,), 23.0888345, 1e-8),
    ("activity_coefficient", (25, 0.5, 10), 40.2843221, 1e-8),
]


@pytest.mark.parametrize("name, args, expected, rel", REFERENCE)
def test_scalar_calls_give_the_reference_values(lib, name, args, expected, rel):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        value = getattr(lib, name)(*args)
    assert isinstance(value, float)
    assert value == pytest.approx(expected, rel=rel)


FLASHES = [
    ((200, 5, 0.5), (0.0283499503, 59.3725235, 0.514588560, 129.646273, 2611.26355)),
    ((200, 5, 0.0), (0.0260366826, 32.8271227, 0.0, 136.893903, 2560.63190)),
    ((100, 5, 0.5), (0.0, 46.6711712, 0.5, 100.0, math.nan)),  # liquid only: no vapour
]


@pytest.mark.parametrize("feed, expected", FLASHES)
def test_flash_returns_a_named_state(lib, feed, expected):
    state = lib.flash(*feed)
    assert isinstance(state, kxvlibr.Flash)
    assert state == pytest.approx(expected, rel=1e-8, abs=1e-12, nan_ok=True)


def test_an_optional_pressure_may_be_left_out_or_given_as_none(lib):
    assert lib.enthalpy(50, 0.5, None) == lib.enthalpy(50, 0.5) == lib.enthalpy(Tc=50, X=0.5)
    assert lib.enthalpy(50, 0.5, P=10) == lib.call_raw("LiBrKXVh", [50, 0.5, 10]).value
    with pytest.raises(TypeError):
        lib.enthalpy(50)


def test_the_module_level_functions_use_kxvlibr_module(module_path):
    assert os.path.samefile(kxvlibr.load().path, module_path)
    assert kxvlibr.enthalpy(50, 0.5) == pytest.approx(107.2994606, rel=1e-9)
    assert kxvlibr.enthalpy is not None and "enthalpy" in dir(kxvlibr)


# Array calls broadcast and agree element by element with scalar calls.
ARRAYS = [
    ("enthalpy", (np.array([[30.0], [50.0], [70.0]]), np.array([0.4, 0.5, 0.6, 0.65]))),
    ("enthalpy", (50.0, [0.4, 0.5], np.array([5.0, 100.0])[:, None])),
    ("p_sat", ([20.0, 60.0, 100.0], 0.55)),
    ("t_cryst", (np.linspace(0.5, 0.7, 5),)),
    ("part_h", (np.array([30.0, 60.0]), 0.5, np.array([[1.0], [10.0]]))),
    ("flash", (np.array([100.0, 200.0, 300.0]), 5, 0.5)),
]


@pytest.mark.parametrize("name, args", ARRAYS)
def test_array_calls_broadcast_to_the_scalar_results(lib, name, args):
    fn = getattr(lib, name)
    result = fn(*args)
    arrays = np.broadcast_arrays(*(np.asarray(a, dtype=float) for a in args))
    shape = arrays[0].shape
    fields = result if isinstance(result, tuple) else (result,)
    for field in fields:
        assert isinstance(field, np.ndarray) and field.shape == shape
    for index in np.ndindex(shape):
        scalar = fn(*(float(a[index]) for a in arrays))
        scalar = scalar if isinstance(scalar, tuple) else (scalar,)
        got = tuple(f[index] for f in fields)
        np.testing.assert_array_equal(got, scalar)


# "Error:" texts raise ValueError with the module's message.
ERRORS = [
    ("enthalpy", (50, -0.1), "Error: LiBrKXVh: Input out of bounds: 0 <= X"),
    ("p_sat", ([40, 40], [0.5, -0.2]), "Error: LiBrKXVp: Input out of bounds: 0 <= X"),
    ("part_g", (50, -0.1, 10), "Error: LiBrKXVpart_g: Input out of bounds: 0 <= X"),
    ("flash", (200, 5, -0.1), "Error: LiBrKXVflash: Input out of bounds: 0 <= X"),
]


@pytest.mark.parametrize("name, args, message", ERRORS)
def test_an_error_text_raises_value_error(lib, name, args, message):
    with pytest.raises(ValueError) as caught:
        getattr(lib, name)(*args)
    assert str(caught.value) == message


# Inputs outside the ranges issue RangeWarning; the value comes back, or NaN
# where the module refused to compute (a single-result function above X =
# 0.8). Each check that fired is one warning; the protocol's face, which
# reads the module's buffer, reports the last one (the text the buffer holds).
WARNINGS = [
    ("mu_water", (301, 0.5, 10), "Warning: LiBrKXVuw: Input out of bounds: 0 < Tc < 300°C",
     "computed"),
    ("mu_water", (301, 0.5, 600), ("Warning: LiBrKXVuw: Input out of bounds: 0 < Tc < 300°C",
                                   "Warning: LiBrKXVuw: Input out of bounds: 0 < P < 500 kPa"),
     "computed"),
    ("part_v", (400, 0.9), ("Warning: LiBrKXVpart_v: Input out of bounds: X <= 80 % LiBr",
                            "Warning: LiBrKXVpart_v: Input out of bounds: 0 < Tc < 300°C"),
     "computed"),
    ("p_sat", (350, 0.5), "Warning: LiBrKXVp: Input out of bounds: 0 < Tc < 300°C", 7930.1985),
    ("p_sat", (40, 0.9), "Warning: LiBrKXVp: Input out of bounds: X <= 80 % LiBr", "nan"),
    ("part_g", (50, 0.85, 10), "Warning: LiBrKXVpart_g: Input out of bounds: X <= 80 % LiBr",
     "computed"),
    ("flash", (200, 600, 0.5), "Warning: LiBrKXVflash: Input out of bounds: 0 < P < 500 kPa",
     (0.0, 91.6361278, 0.5, 200.0, math.nan)),
    ("viscosity", (25, 0.85), "Warning: LiBrKXVVisc: Input out of bounds: 0 < X < 80 % LiBr",
     "computed"),
]


@pytest.mark.parametrize("name, args, messages, value", WARNINGS)
def test_a_warning_text_issues_a_range_warning(lib, name, args, messages, value):
    messages = [messages] if isinstance(messages, str) else list(messages)
    with pytest.warns(kxvlibr.RangeWarning) as record:
        result = getattr(lib, name)(*args)
    expected = messages if not isinstance(lib, kxvlibr.Module) else messages[-1:]
    assert [str(w.message) for w in record] == expected
    assert all(w.filename == __file__ for w in record)  # the warnings point at the caller's line
    if value == "nan":
        assert math.isnan(result)
    elif value == "computed":
        # what the module returned through the protocol
        fn = kxvlibr.describe(name)
        raw = lib.call_raw(fn.export, args, len(fn.outputs) if fn.procedure else None).value
        raw = raw if isinstance(raw, tuple) else (raw,)
        got = result if isinstance(result, tuple) else (result,)
        np.testing.assert_array_equal([v for v in got], [v for v in raw])
    else:
        assert result == pytest.approx(value, rel=1e-8, nan_ok=True)


# X below 0 is an error whatever other check fired with it. The module's
# buffer holds the last text only, so over the protocol a procedure reports
# the later check's warning and computes.
ERRORS_WITH_MORE = [
    ("part_v", (400, -0.5), "Error: LiBrKXVpart_v: Input out of bounds: 0 <= X",
     ["Warning: LiBrKXVpart_v: Input out of bounds: 0 < Tc < 300°C"],
     ["Warning: LiBrKXVpart_v: Input out of bounds: 0 < Tc < 300°C"]),
    ("flash", (200, 600, -0.1), "Error: LiBrKXVflash: Input out of bounds: 0 <= X",
     ["Warning: LiBrKXVflash: Input out of bounds: 0 < P < 500 kPa"],
     ["Warning: LiBrKXVflash: Input out of bounds: 0 < P < 500 kPa"]),
    ("part_h", ([50, 400], [0.5, -0.5], 700), "Error: LiBrKXVpart_h: Input out of bounds: 0 <= X",
     ["Warning: LiBrKXVpart_h: Input out of bounds: 0 < P < 500 kPa",
      "Warning: LiBrKXVpart_h: Input out of bounds: 0 < Tc < 300°C"],
     ["Warning: LiBrKXVpart_h: Input out of bounds: 0 < P < 500 kPa"]),
]


@pytest.mark.parametrize("name, args, message, warned, buffer", ERRORS_WITH_MORE)
def test_x_below_0_is_an_error_whatever_else_fired(lib, name, args, message, warned, buffer):
    fn = getattr(lib, name)
    result = getattr(kxvlibr, kxvlibr.describe(name).result_name)
    with warnings.catch_warnings(record=True) as record:
        warnings.simplefilter("always")
        if not isinstance(lib, kxvlibr.Module):
            with pytest.raises(ValueError) as caught:
                fn(*args, strict=False)
            assert str(caught.value) == message
        else:
            assert isinstance(fn(*args, strict=False), result)
    expected = warned if not isinstance(lib, kxvlibr.Module) else buffer
    assert [str(w.message) for w in record] == expected


# Inputs that are no real numbers: TypeError naming the function and the
# argument, on every face, before anything is computed.
NO_NUMBERS = [
    ("enthalpy", (None, 0.5, 10), "Tc"),
    ("enthalpy", ("50", "0.5", "10"), "Tc"),
    ("enthalpy", (50, 0.5, "10"), "P"),
    ("enthalpy", (50, 0.5, [10, None]), "P"),
    ("p_sat", (b"30", 0.55), "Tc"),
    ("p_sat", (30, bytearray(b"0.5")), "X"),
    ("p_sat", (30, 0.5 + 0j), "X"),
    ("p_sat", (np.complex128(30), 0.5), "Tc"),
    ("p_sat", (np.array([30, 40]) + 0j, 0.55), "Tc"),
    ("p_sat", (30, np.ma.masked_array([0.5, 0.6], mask=[False, True])), "X"),
    ("p_sat", (30, np.ma.masked_array([0.5, 0.6])), "X"),
    ("p_sat", (np.datetime64("2020-01-01"), 0.5), "Tc"),
    ("p_sat", (np.array([1, 2], dtype="timedelta64[s]"), 0.5), "Tc"),
    ("p_sat", (np.array([30, None], dtype=object), 0.5), "Tc"),
    ("p_sat", (np.array(["30"], dtype=object), 0.5), "Tc"),
    ("p_sat", (30, ["0.5", "0.6"]), "X"),
    ("flash", (200, 5, {"x": 0.5}), "x_in"),
    ("t_cryst", (np.array([(0.5, 1)], dtype=[("a", float), ("b", int)]),), "X"),
    ("part_v", (np.array([30, 1j], dtype=object), 0.5), "Tc"),
]


@pytest.mark.parametrize("name, args, param", NO_NUMBERS)
def test_inputs_that_are_no_real_numbers_raise_type_error(lib, name, args, param):
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # no ComplexWarning, no other warning
        with pytest.raises(TypeError) as caught:
            getattr(lib, name)(*args)
    assert str(caught.value).startswith(f"kxvlibr.{name}(): {param} takes real numbers")


# Real numbers of every kind compute as the same values as Python floats, to the bit.
REALS = [
    (True, 0.5, 10), (np.int8(50), np.float16(0.5), np.uint64(10)), (Fraction(50), 0.5, 10),
    (Decimal("50"), Decimal("0.5"), 10), (np.array([50, 60], dtype=object), 0.5, 10),
    ([np.int32(50), 60.0], [0.5, 0.5], [True, 10]),
    (np.array([[50], [60]], dtype=np.uint16), 0.5, 10),
    (np.array(50, dtype=">i4"), np.array([0.5], dtype=">f8"), 10),
]


@pytest.mark.parametrize("args", REALS, ids=range(len(REALS)))
def test_real_numbers_of_every_kind_compute_as_floats(lib, args):
    got = lib.enthalpy(*args)
    floats = [np.asarray(np.asarray(a, dtype=object).tolist(), dtype=float) for a in args]
    expected = lib.enthalpy(*floats)
    assert np.shape(got) == np.shape(expected)
    assert np.array_equal(np.asarray(got).view(np.uint64), np.asarray(expected).view(np.uint64))
    if all(np.ndim(a) == 0 for a in args):
        assert type(got) is float


def test_an_array_warns_once_per_message(lib):
    with pytest.warns(kxvlibr.RangeWarning) as record:
        values = lib.p_sat([350, 360, 40, 370], [0.5, 0.5, 0.5, 0.9])
    assert sorted(str(w.message) for w in record) == [
        "Warning: LiBrKXVp: Input out of bounds: 0 < Tc < 300°C",
        "Warning: LiBrKXVp: Input out of bounds: X <= 80 % LiBr",
    ]
    assert np.isfinite(values[:3]).all() and math.isnan(values[3])


# Flag values raise ConvergenceError, or give NaN with strict=False.
FLAGS = [
    ("x_sat", (40, 20), 9999.0, None),  # above the pure-water pressure
    ("x_sat", (140, 0.1), 9999.0, None),  # the only root lies above X = 1
    # Far below the validated temperatures the pressure solve does not
    # settle; the saturated properties, which need that pressure, pass the
    # flag on.
    ("p_sat", (-60, 0.7), 9999.0, "Warning: LiBrKXVp: Input out of bounds: 0 < Tc < 300\u00b0C"),
    ("cp", (-60, 0.7), 9999.0, "Warning: LiBrKXVCp: Input out of bounds: 0 < Tc < 300\u00b0C"),
    ("t_sat", (-1, 0.5), 9999.0, "Warning: LiBrKXVT: Input out of bounds: 0 < P < 500 kPa"),
    ("flash", (1500, 5, 0.5), 9999.0, None),  # the quality search does not settle
    ("flash", (2000, 5, 0.5), 9999.0, None),  # it diverges: T is the flag
    ("activity_coefficient", (1400, 0.5, 10), 999.0, None),
    ("t_cryst", (0.3,), -9999.0,
     "Warning: LiBrKXVTCryst: Input out of bounds: 48.46908 < X < 71.90951 % LiBr"),
]


@pytest.mark.parametrize("name, args, flag, warning", FLAGS)
def test_a_flag_raises_convergence_error_or_gives_nan(lib, name, args, flag, warning):
    fn = getattr(lib, name)
    for strict in (True, False):
        with warnings.catch_warnings(record=True) as record:
            warnings.simplefilter("always")
            if strict:
                with pytest.raises(kxvlibr.ConvergenceError) as caught:
                    fn(*args)
                assert caught.value.flag == flag and caught.value.inputs == args
                assert f"returned the flag {flag:g}" in str(caught.value)
            else:
                result = fn(*args, strict=False)
                assert np.isnan(result).all()
        assert [str(w.message) for w in record] == ([warning] if warning else [])


def test_the_equilibrium_at_the_vapour_curves_joint(lib):
    """In the band about 0.01 K wide where the vapour curve's two rows do
    not meet, p_sat is the joint's 0.6108 kPa, silently; the saturated
    properties and the heat of absorption are those at it, and the pressure
    is flat there."""
    states = [(20.75, 0.5), (0.23, 0.0), (30.0, 0.55846), (49.125, 0.65)]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        for Tc, X in states:
            assert lib.p_sat(Tc, X) == 0.6108
            assert lib.enthalpy(Tc, X) == lib.enthalpy(Tc, X, 0.6108)
            assert 2400 < lib.heat_of_absorption(Tc, X) < 3000
            assert tuple(lib.p_sat(Tc, X, derivatives=True)) == (0.6108, 0.0, 0.0)
        # Across the band at X = 0.5: below it, on it, above it.
        T = np.array([20.740, 20.747, 20.750, 20.754, 20.760])
        P = lib.p_sat(T, 0.5)
        assert (P[1:4] == 0.6108).all() and P[0] < 0.6108 < P[4]
        assert np.all(np.diff(P) >= 0)


def test_the_crystallisation_range_is_the_one_the_module_states(lib):
    low, high = lib.crystallisation_range()
    assert (low, high) == pytest.approx((0.4846908, 0.7190951), rel=1e-9)
    # Both bounds belong to the line; a little beyond either there is none.
    assert np.isfinite(lib.t_cryst(np.array([low, high]))).all()
    with pytest.warns(kxvlibr.RangeWarning):
        beyond = lib.t_cryst(np.array([low - 1e-9, high + 1e-9]), strict=False)
    assert np.isnan(beyond).all()


def test_strict_false_leaves_the_settled_elements_of_an_array(lib):
    values = lib.x_sat(40, [2.0, 20.0, 5.0], strict=False)
    assert math.isnan(values[1])
    assert values[0] == pytest.approx(0.500318993, rel=1e-8)
    assert values[2] == lib.x_sat(40, 5.0)


# Count messages (reachable by calling an export by name) raise TypeError.
COUNTS = [
    ("LiBrKXVuw", (50, 0.5), "LiBrKXVuw expects three inputs"),
    ("LiBrKXVTCryst", (0.5, 1), "LiBrKXVTCryst expects one input"),
    ("LibrKXVpart_g", (1, 2), "LiBrKXVpart_g expects three inputs"),
    ("LiBrKXVh", (), "LiBrKXVh expects two or three inputs"),
]


@pytest.mark.parametrize("export, args, message", COUNTS)
def test_a_count_message_raises_type_error(lib, export, args, message):
    with pytest.raises(TypeError) as caught:
        lib.invoke(export, *args)
    assert str(caught.value) == message


def test_the_raw_protocol_shows_the_mode_word(lib):
    assert lib.call_raw("LibrKXVpart_g", [50, 0.5, 10], outputs=3) == (
        (0.0, 0.0, 0.0), 2, "LiBrKXVpart_g requires 4 outputs")
    answer = lib.call_raw("LiBrKXVh", [50, 0.9])
    assert answer == (0.0, -5, "Warning: LiBrKXVh: Input out of bounds: X <= 80 % LiBr")
    assert lib.call_raw("LiBrKXVh", [], mode=-1).text == (
        "h = LiBrKXVh(Tc,X,P) or h_sat = LiBrKXVh(Tc,X) ")


OFFERED = [f for f in kxvlibr.describe() if f.long_form < 0]  # the functions offered by name


@pytest.mark.parametrize("described", OFFERED, ids=lambda f: f.name)
def test_help_shows_the_query_answers(lib, described):
    fn = getattr(lib, described.name)
    outputs = len(described.outputs) if described.procedure else None
    if described.export is None:  # the C API's own: its texts in the answers' form
        call_text, in_units, out_units = lib.query(described)
        assert "no export of the module computes it" in inspect.getdoc(fn)
    else:
        call_text, in_units, out_units = (
            lib.call_raw(described.export, [], outputs, mode).text for mode in (-1, -2, -3))
    doc = inspect.getdoc(fn)
    for line in (f"calling sequence: {call_text}", f"input units:      {in_units}",
                 f"output units:     {out_units}"):
        assert line.rstrip() in doc
    labels = [f"{q.name} [{kxvlibr._core.unit_for_people(q.unit)}]"
              for q in described.inputs + described.outputs]
    assert all(label in doc for label in labels)
    # The Python inputs are the export's inputs, in its order; the last one
    # optional where the function has a short form.
    # strict, and derivatives where the C API gives the slopes, as keywords.
    params = inspect.signature(fn).parameters
    keywords = ["strict", "derivatives"] if described.slopes else ["strict"]
    assert list(params) == [q.name for q in described.inputs] + keywords
    assert all(params[k].kind is inspect.Parameter.KEYWORD_ONLY for k in keywords)
    optional = [p for p in params.values() if p.default is None]
    assert [p.name for p in optional] == ([described.inputs[-1].name]
                                          if described.short_form >= 0 else [])
    assert len(params) - len(keywords) == len(in_units.split(","))
    assert ("With derivatives=True" in doc) == described.slopes
    if described.procedure:
        names = re.search(r" : (.*)\)", call_text).group(1).split(", ")
        result = getattr(kxvlibr, described.result_name)
        assert list(result._fields) == names
        assert isinstance(fn(*[0.5] * len(described.inputs), strict=False), result)


@pytest.mark.parametrize("described", kxvlibr.describe(), ids=lambda f: f.name)
def test_the_description_states_the_exports_query_answers(protocol, described):
    """Every function of the description, the short forms included, against
    the module's answers to the host's queries: calling sequence and the
    units of the inputs and outputs, in order."""
    outputs = len(described.outputs) if described.procedure else None
    if described.export is None:
        # A function of the C API alone: no export by its name, its own texts
        # in the answers' form.
        with pytest.raises(AttributeError):
            protocol.call_raw(described.name, [], outputs, -1)
        answers = protocol.query(described)
        assert answers[0].startswith(f"{described.outputs[0].name} = {described.name}(")
    else:
        answers = tuple(protocol.call_raw(described.export, [], outputs, mode).text
                        for mode in (-1, -2, -3))
    assert answers == (described.call_text, described.input_units, described.output_units)
    assert answers == protocol.query(described)
    in_units, out_units = answers[1].split(","), answers[2].split(",")
    if described.long_form >= 0:  # the export's first inputs
        long = kxvlibr.describe(described.long_form)
        assert (long.short_form, long.export) == (described.id, described.export)
        assert described.inputs == long.inputs[:-1] and described.summary != long.summary
        in_units = in_units[:len(described.inputs)]
    assert [q.unit for q in described.inputs] == in_units
    assert [q.unit for q in described.outputs] == out_units
    if described.procedure:
        names = re.search(r" : (.*)\)", answers[0]).group(1).split(", ")
        assert [q.name for q in described.outputs] == names
    # Every flag names one output and a bit the status has for flags.
    bits = protocol.description.status
    for g in described.flags:
        assert 0 <= g.output < len(described.outputs) and g.bit & bits.FLAG_BITS and g.meaning
    assert set(described.related) <= {f.name for f in kxvlibr.describe()}


def test_every_export_has_a_python_function(lib):
    listed = lib.function_names() + lib.procedure_names()
    assert len(listed) == 18 and lib.fdl_names() == []
    # Every export but the activity coefficient's is listed; the C API's own
    # functions (the heat of absorption) have none.
    exports = {f.export for f in OFFERED}
    assert set(listed) | {"LiBrKXVActCoef", None} == exports
    assert {f.export for f in kxvlibr.describe()} == exports
    assert {f.name for f in OFFERED if f.export is None} == {
        "heat_of_absorption", "heat_of_absorption_clapeyron"}
    for n in lib.description.name_lists:
        assert getattr(lib, n.name)() == (n.text.split(",") if n.text else [])
        assert protocol_name_list(lib, n.export) == n.text


def protocol_name_list(lib, export):
    return (lib if isinstance(lib, kxvlibr.Module) else lib.protocol).library.name_list(export)


def _python(code, env_extra, cwd, drop=("KXVLIBR_MODULE",)):
    env = {k: v for k, v in os.environ.items() if k not in drop}
    env.update(env_extra)
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd, capture_output=True,
                          text=True, check=False)


def test_the_installed_package_loads_the_module_beside_it(stage):
    site = os.path.join(stage, "lib", "python3", "dist-packages")
    run = _python("import kxvlibr; print(kxvlibr.load().path); print(kxvlibr.enthalpy(50, 0.5))",
                  {"PYTHONPATH": site}, cwd=stage)
    assert run.returncode == 0, run.stderr
    path, value = run.stdout.split()
    assert os.path.samefile(path, os.path.join(site, "kxvlibr", "KXVLiBr.so"))
    assert float(value) == pytest.approx(107.2994606, rel=1e-9)


def test_without_a_module_loading_says_where_to_put_one(tmp_path):
    # The package without the module file beside it (nor the build's note
    # that it should be there): the compiled functions compute, the
    # protocol has no module to call.
    package = os.path.dirname(kxvlibr.__file__)
    shutil.copytree(package, tmp_path / "site" / "kxvlibr", ignore=shutil.ignore_patterns(
        "KXVLiBr.*", "_build_info.py", "__pycache__"))
    run = _python("import kxvlibr; print(kxvlibr.enthalpy(50, 0.5)); kxvlibr.load().path",
                  {"PYTHONPATH": str(tmp_path / "site")}, cwd=tmp_path)
    assert run.returncode == 1 and float(run.stdout) == kxvlibr.enthalpy(50, 0.5)
    assert "FileNotFoundError: no KXVLiBr module: pass its path to kxvlibr.load()" in run.stderr
    with pytest.raises(OSError):
        kxvlibr.load(tmp_path / "KXVLiBr.so")
