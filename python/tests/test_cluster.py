"""Studies and array functions on a Dask cluster of two worker processes:
the same bits as the function called here on the whole arrays, results in
the designs' order and shape, every failure raised, never part of a result.
"""

import dataclasses
import os
import subprocess
import sys

import numpy as np
import pytest

import kxvlibr
from kxvlibr import cluster, study

if os.environ.get("KXVLIBR_DASK_REQUIRED") == "1":
    import distributed
else:
    distributed = pytest.importorskip("distributed")
import dask  # noqa: E402

# Debian's distributed and tornado: a deprecation inside their event loop.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module")
def local_cluster():
    # A chunk may run again on another worker once after its worker died.
    with dask.config.set({"distributed.scheduler.allowed-failures": 1}):
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=None, silence_logs=40) as c:
            yield c


@pytest.fixture(scope="module")
def client(local_cluster):
    with distributed.Client(local_cluster, set_as_default=False) as c:
        c.wait_for_workers(2)
        yield c


def _bits(a, b, where="result"):
    """a and b alike to the last bit, structure by structure."""
    assert type(a) is type(b), where
    if isinstance(a, np.ndarray):
        assert a.shape == b.shape and a.dtype.kind == b.dtype.kind, where
        if a.dtype.kind in "fiub":
            assert a.dtype == b.dtype and a.tobytes() == b.tobytes(), where
        else:
            assert a.tolist() == b.tolist(), where
    elif isinstance(a, tuple) and hasattr(a, "_fields"):
        for f in a._fields:
            _bits(getattr(a, f), getattr(b, f), f"{where}.{f}")
    elif dataclasses.is_dataclass(a):
        for f in dataclasses.fields(a):
            _bits(getattr(a, f.name), getattr(b, f.name), f"{where}.{f.name}")
    elif isinstance(a, dict):
        assert list(a) == list(b), where
        for k in a:
            _bits(a[k], b[k], f"{where}[{k!r}]")
    elif isinstance(a, (tuple, list)):
        assert len(a) == len(b), where
        for i, (x, y) in enumerate(zip(a, b)):
            _bits(x, y, f"{where}[{i}]")
    else:
        assert np.asarray(a).tobytes() == np.asarray(b).tobytes(), where


def _chiller_designs(n):
    """n single-effect designs: generators from too cold to boil to past the
    crystallisation line, absorbers 30 to 40 degC, condensers 5 K above."""
    i = np.arange(n)
    T_gen = 60.0 + 60.0 * ((i * 0.6180339887) % 1.0)
    T_abs = 30.0 + 10.0 * ((i * 0.7548776662) % 1.0)
    return dict(T_gen=T_gen, T_abs=T_abs, T_cond=T_abs + 5.0)


def _kxvlibr_file():
    import kxvlibr as package

    return package.__file__


def test_a_study_of_1e5_designs_on_two_workers_gives_the_local_bits(client):
    # The workers compute with this very package.
    assert set(client.run(_kxvlibr_file).values()) == {kxvlibr.__file__}
    d = _chiller_designs(100_000)
    here = study.single_effect(**d)
    with distributed.get_task_stream(client) as tasks:
        there = cluster.run(study.single_effect, client=client, **d)
    _bits(there, here)
    assert 0.2 < here.feasible.mean() < 0.9  # designs that run and designs that cannot
    workers = {t["worker"] for t in tasks.data if t["key"].startswith("kxvlibr-single_effect")}
    assert len(workers) == 2


def _states():
    T = np.linspace(10.0, 180.0, 300)[:, None]
    X = np.linspace(0.3, 0.7, 400)[None, :]
    return T, X


def _flash_states():
    i = np.arange(20_000)
    h = -50.0 + 450.0 * ((i * 0.6180339887) % 1.0)
    P = 0.5 + 20.0 * ((i * 0.7548776662) % 1.0)
    x = 0.45 + 0.2 * ((i * 0.5698402910) % 1.0)
    return h, P, x


@dataclasses.dataclass
class Duties:
    Q: np.ndarray
    designs: int


def _as_dataclass(T_gen, T_abs):
    s = study.single_effect(T_gen=T_gen, T_abs=T_abs, T_cond=T_abs + 5.0)
    return Duties(Q=s.capacity, designs=1)


def _as_dict(T, X):
    return {"p": kxvlibr.p_sat(T, X, strict=False),
            "t": kxvlibr.t_cryst(np.clip(X + 0.0 * T, 0.49, 0.71)), "unit": "kPa"}


CASES = [
    # a property over a 300 x 400 grid of states, chunks not dividing it
    ("p_sat", lambda: (kxvlibr.p_sat, _states(), dict(strict=False)), 7_000),
    # a procedure's named tuple, with states that do not settle (NaN)
    ("flash", lambda: (kxvlibr.flash, _flash_states(), dict(strict=False)), 3_000),
    # a scalar argument kept, a list broadcast
    ("part_h", lambda: (kxvlibr.part_h, (np.linspace(20, 90, 5000), [[0.45], [0.6]], 10.0), {}),
     999),
    # a double-effect study: its shape, a record of arrays
    ("double_effect", lambda: (study.double_effect, (), dict(
        T_gen=np.linspace(120.0, 190.0, 240), T_abs=np.tile([30.0, 35.0, 40.0], 80),
        T_cond=40.0)), 50),
    ("heat_transformer", lambda: (study.heat_transformer, (), dict(
        T_abs=np.linspace(95.0, 165.0, 1000)[:, None], T_evap=[[70.0, 90.0]],
        T_gen=[[70.0, 90.0]])), 300),
    ("dataclass", lambda: (_as_dataclass, (np.linspace(70.0, 100.0, 900), 35.0), {}), 128),
    ("dict", lambda: (_as_dict, _states(), {}), 20_000),
]


@pytest.mark.parametrize("make, chunk", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_any_array_function_gives_the_local_bits_in_the_local_shape(client, make, chunk):
    function, args, kwargs = make()
    _bits(cluster.run(function, *args, client=client, chunk=chunk, **kwargs),
          function(*args, **kwargs))


def test_numbers_and_empty_arrays(client):
    assert cluster.run(kxvlibr.enthalpy, 50, 0.5, client=client) == kxvlibr.enthalpy(50, 0.5)
    _bits(cluster.run(kxvlibr.p_sat, np.array(40.0), [0.5, 0.6], client=client),
          kxvlibr.p_sat(np.array(40.0), [0.5, 0.6]))
    empty = cluster.run(kxvlibr.p_sat, np.empty((0, 3)), 0.5, client=client)
    assert empty.shape == (0, 3) and empty.dtype == float
    s = cluster.run(study.single_effect, T_gen=np.array([85.0]), client=client)
    _bits(s, study.single_effect(T_gen=np.array([85.0])))


def test_the_default_client_and_a_scheduler_address(client, local_cluster):
    T, X = _states()
    here = kxvlibr.p_sat(T, X, strict=False)
    with pytest.raises(ValueError, match="no Dask client"):
        cluster.run(kxvlibr.p_sat, T, X, strict=False)
    with client.as_current():
        _bits(cluster.run(kxvlibr.p_sat, T, X, strict=False), here)
    address = local_cluster.scheduler_address
    _bits(cluster.run(kxvlibr.p_sat, T, X, strict=False, client=address), here)


def _sum(T, X):
    return float(np.sum(kxvlibr.p_sat(T, X, strict=False)))


@pytest.mark.parametrize("kwargs, error, match", [
    (dict(chunk=0), ValueError, "chunk must be a whole number"),
    (dict(chunk=2.5), ValueError, "chunk must be a whole number"),
    (dict(chunk=True), ValueError, "chunk must be a whole number"),
    (dict(retries=-1), ValueError, "retries must be a whole number"),
    (dict(client=42), TypeError, "client must be a distributed.Client"),
    (dict(X=np.full(7, 0.5)), ValueError, r"do not broadcast to one shape: \(5,\), \(7,\)"),
])
def test_bad_arguments_name_what_is_wrong(client, kwargs, error, match):
    arguments = {"T": np.linspace(20, 60, 5), "X": 0.5, "client": client, **kwargs}
    with pytest.raises(error, match=match):
        cluster.run(lambda T, X: kxvlibr.p_sat(T, X), **arguments)


def test_a_result_that_is_not_per_design_is_refused(client):
    T, X = _states()
    with pytest.raises(TypeError, match="_sum returned a float that is neither an array"):
        cluster.run(_sum, T, X, client=client, chunk=30_000)


@pytest.mark.parametrize("T, X, error, match", [
    (10.5686, -0.1, ValueError, "0 <= X"),  # the module's "Error:" text
    (-60.0, 0.7, kxvlibr.ConvergenceError, "returned the flag 9999"),  # a solve that cannot settle
])
def test_an_error_in_a_chunk_is_raised_as_itself_and_nothing_returned(client, T, X, error, match):
    Ts = np.full(50_000, 40.0)
    Xs = np.full(50_000, 0.5)
    Ts[43_210], Xs[43_210] = T, X  # in the last chunk but one
    with pytest.raises(error, match=match) as raised:
        cluster.run(kxvlibr.p_sat, Ts, Xs, client=client, chunk=5_000)
    if error is kxvlibr.ConvergenceError:
        assert raised.value.export == "LiBrKXVp" and raised.value.flag == 9999.0
        assert raised.value.inputs == (-60.0, 0.7)


def _flaky_p_sat(counter, tries, index, T, X):
    """p_sat, but the chunk holding state 4321 fails its first `tries` runs
    (counted in a file, the runs being in other processes)."""
    if 4321 in index:
        with open(counter, "a+") as f:
            f.seek(0)
            failed = len(f.read())
            if failed < tries:
                f.write("x")
                raise RuntimeError(f"run {failed + 1} of the chunk fails")
    return kxvlibr.p_sat(T, X)


@pytest.mark.parametrize("retries, tries", [(0, 1), (1, 1), (2, 2), (2, 3)])
def test_a_chunk_is_tried_again_retries_times(client, tmp_path, retries, tries):
    T, X = np.linspace(30.0, 80.0, 10_000), 0.55
    counter = str(tmp_path / "failed")
    if tries > retries:
        with pytest.raises(RuntimeError, match=f"run {retries + 1} of the chunk fails"):
            cluster.run(_flaky_p_sat, counter, tries, np.arange(T.size), T, X, client=client,
                        chunk=1_000, retries=retries)
    else:
        P = cluster.run(_flaky_p_sat, counter, tries, np.arange(T.size), T, X, client=client,
                        chunk=1_000, retries=retries)
        _bits(P, kxvlibr.p_sat(T, X))
    with open(counter) as f:
        assert len(f.read()) == min(tries, retries + 1)


def test_without_dask_the_package_imports_and_run_says_what_it_needs(tmp_path):
    code = (
        "import sys\n"
        "sys.modules['distributed'] = None  # as if it were not installed\n"
        "import kxvlibr\n"
        "from kxvlibr import cluster, study\n"
        "print(kxvlibr.enthalpy(50, 0.5), study.single_effect().COP)\n"
        "try:\n"
        "    cluster.run(kxvlibr.p_sat, [30.0, 40.0], 0.5)\n"
        "except ImportError as e:\n"
        "    print(e)\n"
    )
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(kxvlibr.__file__)),
               PYTHONDONTWRITEBYTECODE="1")
    run = subprocess.run([sys.executable, "-c", code], env=env, cwd=tmp_path,
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stderr
    values, message = run.stdout.splitlines()
    assert float(values.split()[0]) == kxvlibr.enthalpy(50, 0.5)
    assert message == ("kxvlibr.cluster needs Dask's distributed (Debian: python3-distributed; "
                       "pip: pip install distributed)")


# Last: these kill workers (the cluster's nannies start new ones).

def _dying_study(flag, always, index, T_gen, T_abs, T_cond):
    """The single-effect study, but the worker running design 7777 dies: the
    first time only, or every time."""
    if 7777 in index and (always or not os.path.exists(flag)):
        open(flag, "w").close()
        os._exit(1)
    return study.single_effect(T_gen=T_gen, T_abs=T_abs, T_cond=T_cond)


def test_a_worker_dying_mid_study_has_its_chunk_run_again(client, tmp_path):
    d = _chiller_designs(20_000)
    flag = str(tmp_path / "died")
    s = cluster.run(_dying_study, flag, False, np.arange(20_000), client=client, chunk=1_000,
                    **d)
    assert os.path.exists(flag)  # a worker did die
    _bits(s, study.single_effect(**d))


def test_a_chunk_that_keeps_killing_workers_fails_the_study(client, tmp_path):
    d = _chiller_designs(20_000)
    with pytest.raises(distributed.KilledWorker):
        cluster.run(_dying_study, str(tmp_path / "died"), True, np.arange(20_000),
                    client=client, chunk=1_000, **d)
