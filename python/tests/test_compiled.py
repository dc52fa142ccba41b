"""The compiled functions against the module's exports, bit for bit.

Every function of the description (the short forms of enthalpy, entropy and
cp included) over 10^5 states inside and outside the ranges, with NaN,
infinities, the bounds themselves and states whose solves do not settle:
the compiled function evaluates the whole array in one call; the module is
called state by state through the protocol, raw (value, mode word, text)
and through the package's protocol face, which turns each answer into
Python's terms. The C API's statuses are held against the module's answers,
and both faces against the status rule read state by state."""

import math
import os
import subprocess
import sys
import warnings
import zlib

import numpy as np
import pytest

import kxvlibr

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


DESCRIPTION = kxvlibr.load().description if kxvlibr.Compiled else None
BITS = DESCRIPTION.status if DESCRIPTION else None

# Every function of the description: the long forms, and the short forms
# as the Python function of their long form calls them without its last input.
# The functions of the C API alone (no export) are held against the C API's
# own functions below, not against the module.
FORMS = [f for f in DESCRIPTION.functions if f.export] if DESCRIPTION else []


def _python_name(fn):
    return fn.name if fn.long_form < 0 else DESCRIPTION[fn.long_form].name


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


@pytest.fixture(scope="module", params=FORMS, ids=lambda f: f.name)
def grid(request, compiled, protocol):
    """The states of one function, the module's raw answers to them and the
    C API's values and statuses."""
    fn = request.param
    name, params = _python_name(fn), [q.name for q in fn.inputs]
    rng = np.random.default_rng(zlib.crc32(f"{name}/{len(params)}".encode()))
    inputs = [_draw(rng, p, STATES) for p in params]
    outputs = len(fn.outputs) if fn.procedure else None
    call = protocol.library.caller(fn.export, len(params), outputs)
    answers = [call(state) for state in zip(*(a.tolist() for a in inputs))]
    values, status = kxvlibr._core.call(fn.id, inputs, (STATES,))
    status = np.zeros(STATES, np.uint32) if status is None else status
    return fn, name, inputs, answers, values, status


def _host_status(fn, status):
    """What a host learns of each state's status from the module's buffer:
    the text of the last check that fired, not every check."""
    seen = status & ~BITS.RANGE_BITS
    texts = {DESCRIPTION.message(fn.id, bit): bit for bit in
             (1 << k for k in range(BITS.RANGE_BITS.bit_length())) if bit & BITS.RANGE_BITS}
    for i in np.flatnonzero(status & BITS.RANGE_BITS):
        seen[i] |= texts[DESCRIPTION.message(fn.id, int(status[i])).split("\n")[-1]]
    return seen


def _read_state_by_state(fn, inputs, values, status, strict, numbers=False):
    """The status rule read one state after the other, as plainly as it is
    stated: (the result or the exception, the warnings) a call must give
    (with numbers, for one state given as numbers)."""
    texts, values = [], [np.array(v, dtype=float) for v in values]
    for i, s in enumerate(int(s) for s in status):
        if s & BITS.WARNING_BITS:
            for text in DESCRIPTION.message(fn.id, s & BITS.WARNING_BITS).split("\n"):
                if (kxvlibr.RangeWarning, text) not in texts:
                    texts.append((kxvlibr.RangeWarning, text))
        if s & BITS.ERROR_BITS:
            return ValueError(DESCRIPTION.message(fn.id, s & BITS.ERROR_BITS)), texts
        if s & BITS.FAILED_BITS:
            if strict:
                flag = [g for g in fn.flags if g.bit & s][0]
                state = tuple(float(a[i]) for a in inputs)
                message = ", ".join(f"{v:g}" for v in state)
                return kxvlibr.ConvergenceError(
                    f"{fn.export}({message}) returned the flag {flag.value:g}: {flag.meaning}",
                    fn.export, state, flag.value), texts
            for v in values:
                v[i] = math.nan
        for g in fn.flags:
            if s & g.bit & BITS.NO_VAPOUR and not s & BITS.FAILED_BITS:
                values[g.output][i] = math.nan
    if numbers:
        values = [float(v[0]) for v in values]
    result = DESCRIPTION.result(fn)
    return (values[0] if result is None else result._make(values)), texts


def test_the_statuses_are_what_the_exports_answer(grid):
    """The C API's status of every state against the module's answer: the
    buffer's text is the last of the checks the status holds, a refused
    state is one the export returned no result for, each flag bit is an
    output holding that flag's value; every other value is the export's, to
    the bit."""
    fn, name, inputs, answers, values, status = grid
    raw = np.array([a.value if fn.procedure else (a.value,) for a in answers])
    texts = [a.text for a in answers]
    for i in np.flatnonzero(status & BITS.RANGE_BITS)[:20000]:
        assert texts[i] == DESCRIPTION.message(fn.id, int(status[i])).split("\n")[-1]
    assert all(t == "" for t, s in zip(texts, status) if not s & BITS.RANGE_BITS)
    modes = np.array([a.mode for a in answers])
    assert np.array_equal(modes == -5, (status & BITS.RANGE_BITS != 0) & (not fn.procedure))

    refused = (status & BITS.REFUSED) != 0
    assert not (fn.procedure and refused.any())
    assert np.all(raw[refused] == 0.0) and np.isnan(values[0][refused]).all()
    assert np.array_equal(refused, (status & fn.refusing) != 0)
    assert fn.refusing == (0 if fn.procedure else fn.checks & (BITS.X_LOW | BITS.X_HIGH))
    flags = np.zeros(STATES, np.uint32)
    for g in fn.flags:
        flags[raw[:, g.output] == g.value] |= g.bit
    assert np.array_equal(flags[~refused], (status & BITS.FLAG_BITS)[~refused])
    for k, v in enumerate(values):
        assert np.array_equal(_bits(v[~refused]), _bits(raw[~refused, k]))
    # Each kind of state is there.
    assert (status == 0).sum() > STATES // 10 and (status != 0).sum() > STATES // 200


def test_every_state_computes_the_exports_value(compiled, protocol, grid):
    fn, name, inputs, answers, values, status = grid
    host = _host_status(fn, status)
    errors = (status & BITS.ERROR_BITS) != 0
    # The states whose buffer tells all their checks, and the others (two
    # or more checks fired): there the compiled functions report every
    # check, the protocol's face the last one.
    told = host == status
    ok = [a[~errors & told] for a in inputs]
    f, reference = getattr(compiled, name), getattr(protocol, name)

    # Arrays without error states: values, NaNs and warnings as the protocol
    # face makes them, to the bit.
    got = _outcome(f, ok, strict=False)
    _same_outcome(got, _outcome(reference, ok, strict=False))
    # Clean states give the export's own value.
    raw = np.array([a.value if fn.procedure else (a.value,) for a in answers])
    clean = status == 0
    assert clean.sum() > STATES // 10 and (~clean).sum() > STATES // 200
    for k, field in enumerate(_fields(got[0])):
        assert np.array_equal(_bits(field[clean[~errors & told]]), _bits(raw[clean, k]))

    # strict: the first flag raises, after the warnings of the states before.
    _same_outcome(_outcome(f, ok), _outcome(reference, ok))
    # Every state told by the buffer: the first error raises.
    everything = [a[told] for a in inputs]
    _same_outcome(_outcome(f, everything), _outcome(reference, everything))

    # Every state, against the rule read state by state: the compiled
    # functions from the full statuses, the protocol's face from what the
    # buffer tells.
    for face, seen, strict in ((f, status, True), (f, status, False), (reference, host, False)):
        _same_outcome(_outcome(face, inputs, strict=strict),
                      _read_state_by_state(fn, inputs, values, seen, strict))
    # States beyond the error states' reach: every error reported.
    beyond = [a[~errors] for a in inputs]
    _same_outcome(_outcome(f, beyond, strict=False),
                  _read_state_by_state(fn, beyond, [v[~errors] for v in values], status[~errors],
                                       False))

    # State by state, as numbers: a sample of each kind of state.
    flagged = (status & BITS.FLAG_BITS) != 0
    kinds = [errors & told, ~errors & (status & BITS.RANGE_BITS != 0) & told, flagged & told,
             clean]
    sample = np.concatenate([np.flatnonzero(k)[:300] for k in kinds])
    for i in sample:
        state = [float(a[i]) for a in inputs]
        _same_outcome(_outcome(f, state), _outcome(reference, state))
    for i in np.flatnonzero(~told)[:300]:
        state = [float(a[i]) for a in inputs]
        one = [a[i:i + 1] for a in inputs]
        for face, seen in ((f, status), (reference, host)):
            _same_outcome(_outcome(face, state),
                          _read_state_by_state(fn, one, [v[i:i + 1] for v in values],
                                               seen[i:i + 1], True, numbers=True))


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


def test_inputs_that_are_no_numbers_fail_alike_on_both_faces(compiled, protocol):
    cases = (("fifty", 0.5, 10), (50, [0.5, [0.6]], 10), (10**400, 0.5, 10))
    for args, error in zip(cases, (TypeError, ValueError, OverflowError)):
        with pytest.raises((ValueError, TypeError, OverflowError)) as ours:
            compiled.enthalpy(*args)
        with pytest.raises((ValueError, TypeError, OverflowError)) as theirs:
            protocol.enthalpy(*args)
        assert type(ours.value) is type(theirs.value) is error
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


def test_a_function_id_the_description_does_not_have_fails_clearly(compiled):
    core, count = kxvlibr._core, kxvlibr._core.FUNCTION_COUNT
    assert len(kxvlibr.describe()) == count
    for f in (count, count + 1, -1, 2**31):
        message = f"no function with id {f} in the description (its ids run from 0 to {count - 1})"
        for call in (lambda: core.call(f, (50.0, 0.5)),
                     lambda: core.call(f, [np.array([50.0]), np.array([0.5])], (1,)),
                     lambda: core.describe(f), lambda: core.message(f, 1)):
            with pytest.raises(ValueError) as caught:
                call()
            assert str(caught.value) == f"kxvlibr._core: {message}"
    with pytest.raises(KeyError, match=f"has no function {count}"):
        kxvlibr.describe(count)
    with pytest.raises(KeyError, match="has no function 'enthalpy_at'"):
        kxvlibr.describe("enthalpy_at")
    with pytest.raises(ValueError, match="no name list with id 3"):
        core.describe_names(core.NAME_LIST_COUNT)
    # A known function, but not its number of inputs, or no arrays.
    with pytest.raises(TypeError, match="enthalpy takes 3 inputs"):
        core.call(kxvlibr.describe("enthalpy").id, (50.0, 0.5, 10.0, 1.0))
    with pytest.raises(TypeError, match="not contiguous float64 arrays"):
        core.call(kxvlibr.describe("p_sat").id, ([50, 60], [0.5, 0.5]), (2,))
    with pytest.raises(ValueError, match="one value a state"):
        core.call(kxvlibr.describe("p_sat").id, (np.zeros(2), np.zeros(3)), (2,))


def test_the_extension_states_kxv_h(compiled):
    """The status bits the package works with are the header's, compiled
    into the extension."""
    from kxvlibr import _description

    status = kxvlibr._core.STATUS
    assert compiled.description.status == _description.Status(
        **{k: status[k] for k in _description.Status._fields})
    bits = compiled.description.status
    assert bits.ERROR_BITS | bits.WARNING_BITS == bits.RANGE_BITS
    assert bits.FAILED_BITS | bits.NO_VAPOUR == bits.FLAG_BITS
    assert compiled.description.origin == kxvlibr._core.__file__


def test_an_array_call_keeps_no_scratch_memory(compiled, tmp_path):
    """A call over 5 * 10^7 states needs its statuses (200 MB) while it runs;
    once its result is let go, the process holds no more than before."""
    package = os.path.dirname(os.path.dirname(kxvlibr.__file__))
    code = """if True:
        import os, warnings
        import numpy as np
        import kxvlibr

        def resident():
            with open("/proc/self/statm") as f:
                return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

        kxvlibr.volume(np.full(1000, 50.0), 0.5)
        before = resident()
        v = kxvlibr.volume(np.full(5 * 10**7, 50.0), 0.5)
        during = resident()
        del v
        after = resident()
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            v = kxvlibr.volume(np.full(5 * 10**7, 350.0), 0.5)  # every state warns
        del v
        print(before, during, after, resident())
    """
    env = dict(os.environ, PYTHONPATH=package, PYTHONDONTWRITEBYTECODE="1")
    run = subprocess.run([sys.executable, "-c", code], env=env, cwd=tmp_path,
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    before, during, after, warned = (int(x) for x in run.stdout.split())
    mb = 2**20
    assert during - before > 380 * mb  # the result is there while held
    assert after - before < 16 * mb and warned - before < 16 * mb
