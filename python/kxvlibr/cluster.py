"""Design studies and array functions on a Dask cluster.

    import numpy as np
    from distributed import Client, LocalCluster
    from kxvlibr import cluster, study

    client = Client(LocalCluster(n_workers=2, threads_per_worker=1))
    s = cluster.run(study.single_effect, T_gen=np.linspace(70, 100, 10**6),
                    T_abs=35.0, T_cond=40.0, client=client)
    s.COP, s.reason                        # as study.single_effect(...) gives them

run() takes any function that evaluates its array arguments element by
element, the designs of a study (study.single_effect, study.double_effect,
study.heat_transformer, ...) or the states of a property (kxvlibr.p_sat,
kxvlibr.flash, ...), and its arguments. The arrays among them are broadcast
to one shape, flattened and cut into chunks; each chunk is one task, the
function called on the chunk's elements with the other arguments as given.
The tasks' results are joined in the designs' order and shaped as the
broadcast arrays: arrays, named tuples (study.Study, kxvlibr.Flash, ...),
dataclasses, dicts, tuples and lists of them, a field holding the designs'
shape, and values equal in every chunk. An element's result does not depend
on its neighbours, so run() gives the same bits as the function called on
the whole arrays in this process. Each chunk's result leaves its worker as
soon as it is done, and a study keeps only what it returns (it runs its
designs in blocks): a worker's memory is bounded by the chunks it runs, not
by the study.

client is a distributed.Client, or a scheduler's address ("tcp://host:8786",
a client opened for the call and closed after it); without one, the current
default client. Every worker imports kxvlibr: install the same package on
the workers (pip install kxvlibr-<version>-<tags>.whl).

Failures: an exception raised by the function on a chunk (a ValueError for
X below 0 with strict=True, say) is raised by run(), after `retries` more
tries of that chunk (none by default). A worker that dies mid-study (killed,
out of memory) loses its running chunk; the scheduler runs it again on
another worker, and after distributed.scheduler.allowed-failures deaths (3
by default) run() raises distributed.KilledWorker. Either way run() returns
every result or none: a failed call cancels the chunks still running.

Dask is needed only when run() is called: kxvlibr and this module import
without it.
"""

import dataclasses
import math
import uuid

import numpy as np

# The largest chunk run() picks, designs per task, whatever the number of
# workers; and the most bytes of array arguments a task carries (a task's
# arguments travel with it, so that the scheduler can run it again when its
# worker dies; Dask warns about larger ones).
MAX_CHUNK = 100_000
MAX_TASK_BYTES = 960_000
# The smallest chunk run() picks; chunk= may be smaller.
MIN_CHUNK = 1_024
# Chunks per worker thread when run() picks their size: enough for the
# scheduler to balance workers of unequal speed.
CHUNKS_PER_THREAD = 4


def run(function, *args, client=None, chunk=None, retries=0, **kwargs):
    """function(*args, **kwargs) evaluated on a Dask cluster, chunk by
    chunk of the broadcast array arguments, results joined in order.

    Lists, tuples and numpy arrays (of one element or more) among args and
    kwargs are the arrays; numbers, strings, booleans, None and other objects
    go to every chunk unchanged. chunk: the elements per task (default: four
    tasks per worker thread, from 1024 elements up to 100000 or to 1 MB of
    array arguments per task)."""
    distributed = _distributed()
    if chunk is not None and (not _whole(chunk) or chunk < 1):
        raise ValueError(f"kxvlibr.cluster.run: chunk must be a whole number of designs >= 1, "
                         f"not {chunk!r}")
    if not _whole(retries) or retries < 0:
        raise ValueError(f"kxvlibr.cluster.run: retries must be a whole number >= 0, "
                         f"not {retries!r}")
    args = [_array_or_value(a) for a in args]
    kwargs = {k: _array_or_value(v) for k, v in kwargs.items()}
    arrays = [a for a in (*args, *kwargs.values()) if _is_array(a)]
    try:
        shape = np.broadcast_shapes(*(a.shape for a in arrays))
    except ValueError as error:
        raise ValueError(f"kxvlibr.cluster.run: the array arguments do not broadcast to one "
                         f"shape: {', '.join(str(a.shape) for a in arrays)}") from error
    size = math.prod(shape)

    client, opened = _client(distributed, client)
    try:
        if chunk is None:
            chunk = _chunk_size(size, sum(client.nthreads().values()),
                                sum(a.dtype.itemsize for a in arrays))
        bounds = [(i, min(i + chunk, size)) for i in range(0, size, chunk)] or [(0, 0)]
        name = getattr(function, "__name__", "function")
        token = uuid.uuid4().hex
        futures = [
            client.submit(_evaluate, function,
                          [_part(a, shape, lo, hi) for a in args],
                          {k: _part(v, shape, lo, hi) for k, v in kwargs.items()},
                          key=f"kxvlibr-{name}-{token}-{n}", pure=False, retries=retries)
            for n, (lo, hi) in enumerate(bounds)
        ]
        parts = _gather(distributed, client, futures)
    finally:
        if opened:
            client.close()
    if not arrays:
        return parts[0]
    return _join(parts, [hi - lo for lo, hi in bounds], shape, name)


def _gather(distributed, client, futures):
    """The futures' results in order, each taken from its worker as soon as
    it is done and let go there: a worker holds the chunks it is running,
    not every result it has made. On a failure, the chunks still running
    are cancelled."""
    parts = [None] * len(futures)
    waiting = {f.key: n for n, f in enumerate(futures)}
    try:
        for future, result in distributed.as_completed(futures, loop=client.loop,
                                                       with_results=True):
            parts[waiting.pop(future.key)] = result
            future.release()
    except BaseException:
        client.cancel([futures[n] for n in waiting.values()])
        raise
    return parts


def _distributed():
    try:
        import distributed
    except ImportError as error:
        raise ImportError("kxvlibr.cluster needs Dask's distributed (Debian: python3-distributed; "
                          "pip: pip install distributed)") from error
    return distributed


def _client(distributed, client):
    """The client to submit to, and whether run() opened it."""
    if client is None:
        try:
            return distributed.default_client(), False
        except ValueError:
            raise ValueError("kxvlibr.cluster.run: no Dask client: pass client= a "
                             "distributed.Client or a scheduler's address ('tcp://host:8786'), "
                             "or create a Client first") from None
    if isinstance(client, str):
        return distributed.Client(client, set_as_default=False), True
    if isinstance(client, distributed.Client):
        return client, False
    raise TypeError(f"kxvlibr.cluster.run: client must be a distributed.Client or a "
                    f"scheduler's address, not {type(client).__name__}")


def _chunk_size(size, threads, element_bytes):
    tasks = CHUNKS_PER_THREAD * max(threads, 1)
    largest = min(MAX_CHUNK, MAX_TASK_BYTES // max(element_bytes, 1))
    return int(max(MIN_CHUNK, min(largest, math.ceil(size / tasks))))


def _whole(n):
    return isinstance(n, (int, np.integer)) and not isinstance(n, bool)


def _is_array(a):
    return isinstance(a, np.ndarray) and a.ndim > 0


def _array_or_value(a):
    if isinstance(a, (list, tuple, np.ndarray)):
        array = np.asarray(a)
        if array.ndim > 0:
            return array
    return a


def _part(a, shape, lo, hi):
    """Elements lo to hi of a broadcast to shape and flattened; other values
    as they are."""
    if not _is_array(a):
        return a
    if a.shape == shape and a.flags.c_contiguous:
        return a.reshape(-1)[lo:hi]
    return np.broadcast_to(a, shape).flat[lo:hi]


def _evaluate(function, args, kwargs):
    # An exception reaches the client as itself: the package's pickle with
    # their values.
    return function(*args, **kwargs)


def _is_shape(value, size):
    return (isinstance(value, tuple) and len(value) == 1
            and isinstance(value[0], (int, np.integer)) and value[0] == size)


def _equal(a, b):
    if isinstance(a, np.ndarray) or isinstance(b, np.ndarray):
        return np.array_equal(a, b, equal_nan=np.asarray(a).dtype.kind in "fc")
    try:
        return bool(a == b) or (a != a and b != b)  # NaN, as the arrays
    except (TypeError, ValueError):
        return False


def _join(parts, sizes, shape, name):
    """The chunks' results as one: arrays of a chunk's elements joined in
    order and shaped as the designs, structures field by field."""
    first = parts[0]
    if (isinstance(first, np.ndarray) and first.ndim > 0
            and all(isinstance(p, np.ndarray) and p.ndim > 0 and p.shape[0] == n
                    for p, n in zip(parts, sizes))):
        joined = np.concatenate(parts)
        return joined.reshape(shape + joined.shape[1:])
    if isinstance(first, tuple) and hasattr(first, "_fields"):
        return type(first)._make(_join([p[i] for p in parts], sizes, shape, name)
                                 for i in range(len(first)))
    if dataclasses.is_dataclass(first) and not isinstance(first, type):
        fields = [f.name for f in dataclasses.fields(first) if f.init]
        return dataclasses.replace(first, **{
            f: _join([getattr(p, f) for p in parts], sizes, shape, name) for f in fields})
    if isinstance(first, dict):
        return type(first)((k, _join([p[k] for p in parts], sizes, shape, name)) for k in first)
    if isinstance(first, (tuple, list)):
        if all(_is_shape(tuple(p), n) for p, n in zip(parts, sizes)):
            return type(first)(shape)  # a field holding the designs' shape
        if all(len(p) == len(first) for p in parts):
            return type(first)(_join([p[i] for p in parts], sizes, shape, name)
                               for i in range(len(first)))
    if all(_equal(p, first) for p in parts):
        return first  # the same in every chunk: a constant of the study
    raise TypeError(f"kxvlibr.cluster.run: {name} returned a {type(first).__name__} that is "
                    f"neither an array of the chunk's elements nor the same in every chunk: "
                    f"run() can join arrays of the elements, structures of them and constants")
