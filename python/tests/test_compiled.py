"""The compiled functions against the module's exports, bit for bit.

Every function (and the two forms of enthalpy, entropy and cp) over 10^5
states inside and outside the ranges, with NaN, infinities, the bounds
themselves and states whose solves do not settle: the compiled function
evaluates the whole array in one call; the module is called state by state
through the protocol, raw (value, mode word, text) and through the package's
protocol face, which turns each answer into Python's terms."""

import math
import os
import subprocess
import sys
import warnings
import zlib

import numpy as np
import pytest

import kxvlibr
from conftest import COMPILED_EXPECTED

STATES = 100_000
SPECIAL = np.array([math.nan, math.inf, -math.inf, 0.0, -0.0, 0.8, 300.0, 500.0, -1e-300, 1e300])


def _draw(rng, kind, n):
    """n values of one input: wide spans reaching outside the ranges, the
    validated span, far values, and special values."""
    spans = {
        "Tc": [(-60.0, 400.0), (0.0, 300.0), (-300.0, 1500.0)],
        "X": [(-0.1, 1.0), (0.0, 0.8), (0.1, 0.12)],
        "x_in": [(-0.1, 1.0), (0.0, 0.8), (0.45, 0.65)],
        "P": [(-10.0, 700.0), (0.5, 0.7), (-100.0, 5000.0)],
        "h": [(-200.0, 3000.0), (50.0, 400.0), (1000.0, 2500.0)],
    }[kind]
    values = np.empty(n)
    choice = rng.choice(5, size=n, p=[0.55, 0.25, 0.1, 0.05, 0.05])
    for i, (lo, hi) in enumerate(spans):
        where = choice == i
        values[where] = rng.uniform(lo, hi, where.sum())
    where = choice == 3
    if kind == "P":  # pressures over decades
        values[where] = 10.0 ** rng.uniform(-3, 3, where.sum())
    else:
        values[where] = rng.uniform(spans[0][0], spans[0][1], where.sum())
    where = choice == 4
    values[where] = rng.choice(SPECIAL, where.sum())
    return values


# (function, inputs): each form of each function.
FORMS = [(r.name, tuple(p.rstrip("?") for p in r.params)) for r in kxvlibr.RECORDS]
FORMS += [(r.name, tuple(p for p in r.params if not p.endswith("?")))
          for r in kxvlibr.RECORDS if r.params[-1].endswith("?")]


def _bits(a):
    return np.ascontiguousarray(np.asarray(a, dtype=float)).view(np.uint64)


def _fields(result):
    return result if isinstance(result, tuple) else (result,)


def _outcome(fn, args, **kw):
    """The result, or the exception, and the warnings of one call."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            result = fn(*args, **kw)
        except (ValueError, ArithmeticError) as e:
            result = e
    return result, [(w.category, str(w.message)) for w in caught]


def _same_outcome(a, b):
    (ra, wa), (rb, wb) = a, b
    assert wa == wb
    if isinstance(ra, Exception) or isinstance(rb, Exception):
        assert type(ra) is type(rb) and str(ra) == str(rb)
        if isinstance(ra, kxvlibr.ConvergenceError):
            assert (ra.export, ra.flag) == (rb.export, rb.flag)
            assert type(ra.inputs) is tuple and np.array_equal(_bits(ra.inputs), _bits(rb.inputs))
        return
    assert type(ra) is type(rb)
    for fa, fb in zip(_fields(ra), _fields(rb)):
        assert type(fa) is type(fb) and np.shape(fa) == np.shape(fb)
        assert np.array_equal(_bits(fa), _bits(fb))


@pytest.fixture(scope="module", params=FORMS, ids=lambda f: f"{f[0]}/{len(f[1])}")
def grid(request, protocol):
    """The states of one form and the module's raw answers to them."""
    name, params = request.param
    rng = np.random.default_rng(zlib.crc32(f"{name}/{len(params)}".encode()))
    inputs = [_draw(rng, p, STATES) for p in params]
    record = next(r for r in kxvlibr.RECORDS if r.name == name)
    outputs = None if record.result is None else len(record.result._fields)
    call = protocol.library.caller(record.export, len(params), outputs)
    answers = [call(state) for state in zip(*(a.tolist() for a in inputs))]
    return name, record, inputs, answers


def test_every_state_computes_the_exports_value(compiled, protocol, grid):
    name, record, inputs, answers = grid
    texts = np.array([a.text for a in answers], dtype=object)
    errors = np.array([t.startswith("Error: ") for t in texts])
    ok = [a[~errors] for a in inputs]
    fn, reference = getattr(compiled, name), getattr(protocol, name)

    # Arrays without error states: values, NaNs and warnings as the protocol
    # face makes them, to the bit.
    got = _outcome(fn, ok, strict=False)
    _same_outcome(got, _outcome(reference, ok, strict=False))
    # Clean states give the export's own value.
    raw = np.array([a.value if isinstance(a.value, tuple) else (a.value,) for a in answers])
    flagged = np.zeros(len(answers), bool) if record.flag is None else (raw == record.flag).any(1)
    clean = (texts == "") & ~flagged
    assert clean.sum() > STATES // 10 and (~clean).sum() > STATES // 200
    for k, field in enumerate(_fields(got[0])):
        assert np.array_equal(_bits(field[clean[~errors]]), _bits(raw[clean, k]))

    # strict: the first flag raises, after the warnings of the states before.
    _same_outcome(_outcome(fn, ok), _outcome(reference, ok))
    # Every state: the first error raises.
    _same_outcome(_outcome(fn, inputs), _outcome(reference, inputs))

    # State by state, as numbers: a sample of each kind of state.
    kinds = [errors, ~errors & (texts != ""), flagged, clean]
    sample = np.concatenate([np.flatnonzero(k)[:300] for k in kinds])
    for i in sample:
        state = [float(a[i]) for a in inputs]
        _same_outcome(_outcome(fn, state), _outcome(reference, state))


# How inputs may come: numbers of any kind, sequences, arrays of other
# types, orders and strides, 0-d and empty arrays.
KINDS = [
    (50, 0.5, 10),
    (np.float64(50), np.float32(0.5), np.int64(10)),
    (True, 0.5, 10),
    ([50, 60], (0.5,), 10),
    (np.array(50.0), np.array(0.5), np.array(10.0)),
    (np.arange(24, dtype=np.int32).reshape(2, 3, 4) * 10, 0.5, 10),
    (np.asfortranarray(np.linspace(20, 80, 12).reshape(3, 4)), np.linspace(0.3, 0.6, 4), 5.0),
    (np.linspace(20, 80, 20)[::3], 0.5, np.linspace(1, 50, 20)[1::3]),
    (np.empty(0), 0.5, 10),
    (np.empty((0, 3)), np.full(3, 0.5), 10),
]


@pytest.mark.parametrize("args", KINDS, ids=range(len(KINDS)))
@pytest.mark.parametrize("name", ["enthalpy", "part_h", "flash"])
def test_inputs_of_every_kind_give_what_the_protocol_gives(compiled, protocol, name, args):
    fn, reference = getattr(compiled, name), getattr(protocol, name)
    got = _outcome(fn, args)
    _same_outcome(got, _outcome(reference, args))
    if not isinstance(args[0], (np.ndarray, list)) and not isinstance(got[0], Exception):
        assert type(_fields(got[0])[0]) is float


def test_inputs_that_are_no_numbers_fail_as_numpy_fails(compiled, protocol):
    for args in (("fifty", 0.5, 10), (50, [0.5, [0.6]], 10), (10**400, 0.5, 10)):
        with pytest.raises((ValueError, TypeError, OverflowError)) as ours:
            compiled.enthalpy(*args)
        with pytest.raises((ValueError, TypeError, OverflowError)) as theirs:
            protocol.enthalpy(*args)
        assert type(ours.value) is type(theirs.value)
    with pytest.raises(ValueError):
        compiled.p_sat([40, 50], [0.5, 0.5, 0.5])  # shapes that do not broadcast


def test_the_package_computes_through_the_extension(compiled, module_path):
    assert isinstance(compiled, kxvlibr.Compiled) and compiled is kxvlibr.load()
    assert kxvlibr.enthalpy is compiled.enthalpy
    assert kxvlibr.flash.__module__ == "kxvlibr" and kxvlibr.flash.export == "LiBrKXVflash"
    package = os.environ.get("KXVLIBR_PACKAGE")
    if package:
        assert os.path.dirname(kxvlibr._core.__file__) == os.path.join(package, "kxvlibr")
    # The protocol stays at hand, on the module file.
    assert os.path.samefile(compiled.path, module_path)
    assert compiled.call_raw("LiBrKXVh", [50, 0.5, 10]).value == compiled.enthalpy(50, 0.5, 10)


def test_the_extension_needs_no_module_file(compiled, tmp_path):
    package = os.path.dirname(os.path.dirname(kxvlibr.__file__))
    env = {k: v for k, v in os.environ.items() if k != "KXVLIBR_MODULE"}
    env.update(PYTHONPATH=package, PYTHONDONTWRITEBYTECODE="1")
    code = ("import kxvlibr, os; os.environ['KXVLIBR_MODULE'] = '/nonexistent/KXVLiBr.so'; "
            "print(kxvlibr.enthalpy(50, 0.5)); kxvlibr.load().call_raw('LiBrKXVh', [50, 0.5])")
    run = subprocess.run([sys.executable, "-c", code], env=env, cwd=tmp_path,
                         capture_output=True, text=True, check=False)
    assert float(run.stdout.split()[0]) == kxvlibr.enthalpy(50, 0.5)
    assert "OSError" in run.stderr  # the protocol needs the module file


@pytest.mark.skipif(not COMPILED_EXPECTED, reason="the extension is not built")
def test_the_installed_package_imports_its_extension(stage):
    site = os.path.join(stage, "lib", "python3", "dist-packages")
    env = {k: v for k, v in os.environ.items() if k not in ("KXVLIBR_MODULE", "KXVLIBR_PACKAGE")}
    env.update(PYTHONPATH=site, PYTHONDONTWRITEBYTECODE="1")
    run = subprocess.run([sys.executable, "-c", "import kxvlibr; print(kxvlibr._core.__file__); "
                          "print(type(kxvlibr.load()).__name__, kxvlibr.enthalpy(50, 0.5))"],
                         env=env, cwd=stage, capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    core, face, value = run.stdout.split()
    assert os.path.dirname(core) == os.path.join(site, "kxvlibr") and face == "Compiled"
    assert float(value) == kxvlibr.enthalpy(50, 0.5)
