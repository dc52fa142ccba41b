"""Times a design study and a property over a large array on a Dask cluster
of one and of two worker processes, against the same calls in this process.

    PYTHONPATH=build/python /usr/bin/python3 bench/cluster_bench.py \
        [--machine single|double|transformer] [--designs 200000] [--states 4000000] \
        [--repeats 3] [--memory]

Each cluster is a distributed.LocalCluster of worker processes with one
thread each, started once and warmed up (the workers import kxvlibr) before
the timing; kxvlibr.cluster.run() picks the chunks (four per worker thread,
at most 1 MB of arguments each). Times are wall-clock seconds, the median
of the repeats, from the call to the joined result (the chunks' way to the
workers and back included, the cluster's start not); CPU seconds are this
process's and the workers'. Every result is checked against the local one,
bit for bit. The local call is the function on the whole arrays here, with
threads=2 as well where the function takes a thread count. Beside them,
without Dask, the function on each half of the arrays in two processes at
once: what two processes gain on the machine at the time of the run (on a
shared machine, less than 2).

With --memory: the study alone on two workers, and each worker's peak
resident memory while it runs (reset before, read from /proc after) above
what it held before, per design of its share, against the bytes a design's
result takes (study_bench.py --memory measures the same in one process).
"""

import argparse
import concurrent.futures
import inspect
import multiprocessing as mp
import os
import resource
import statistics
import sys
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import kxvlibr  # noqa: E402
from kxvlibr import cluster  # noqa: E402
from study_bench import MACHINES, designs  # noqa: E402


def _worker_cpu():
    """CPU seconds the worker process has used so far."""
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def _timed(call, repeats, client=None):
    """The median wall-clock seconds of the call, its median CPU seconds
    (this process's and, on a cluster, the workers'), and its result."""
    walls, cpus, result = [], [], None
    for _ in range(repeats):
        workers = sum(client.run(_worker_cpu).values()) if client else 0.0
        cpu, start = time.process_time(), time.perf_counter()
        result = call()
        walls.append(time.perf_counter() - start)
        cpu = time.process_time() - cpu
        if client:
            cpu += sum(client.run(_worker_cpu).values()) - workers
        cpus.append(cpu)
    return (statistics.median(walls), statistics.median(cpus)), result


def _warm_up():
    """A worker's first study: the imports, the first native calls."""
    from kxvlibr import study

    study.single_effect(T_gen=np.linspace(70.0, 100.0, 100))


def _warm_up_process(_):
    _warm_up()


def _call(function, args, kwargs):
    return function(*args, **kwargs)


def _halves(pool, function, args, kwargs):
    """function on each half of the arrays (1-D, of one length), in two
    processes at once, joined."""
    arrays = [a for a in (*args, *kwargs.values()) if isinstance(a, np.ndarray)]
    half = arrays[0].shape[0] // 2

    def part(v, s):
        return v[s] if isinstance(v, np.ndarray) else v

    calls = [pool.submit(_call, function, [part(v, s) for v in args],
                         {k: part(v, s) for k, v in kwargs.items()})
             for s in (slice(0, half), slice(half, None))]
    first, second = (c.result() for c in calls)
    return type(first)(*(np.concatenate([x, y]) for x, y in zip(first, second))) \
        if isinstance(first, tuple) else np.concatenate([first, second])


def _same(a, b):
    if isinstance(a, tuple):
        return all(_same(x, y) for x, y in zip(a, b))
    a, b = np.asarray(a), np.asarray(b)
    if a.dtype.kind in "fiub":
        return a.dtype == b.dtype and a.shape == b.shape and a.tobytes() == b.tobytes()
    return a.tolist() == b.tolist()


def _cases(a):
    study_function = MACHINES[a.machine][0]
    i = np.arange(a.states)
    T = 10.0 + 170.0 * ((i * 0.6180339887) % 1.0)
    X = 0.45 + 0.2 * ((i * 0.7548776662) % 1.0)
    return [
        (f"study.{study_function.__name__}", a.designs, "designs", study_function, (),
         designs(a.machine, a.designs)),
        ("kxvlibr.p_sat", a.states, "states", kxvlibr.p_sat, (T, X), {"strict": False}),
    ]


def _reset_peak():
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    return _status("VmRSS")


def _status(key):
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith(key + ":"))


def _peak():
    return _status("VmHWM")


def memory(a):
    import distributed

    from study_bench import _returned

    function = MACHINES[a.machine][0]
    d = designs(a.machine, a.designs)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=40) as c, \
            distributed.Client(c) as client:
        client.wait_for_workers(2)
        client.run(_warm_up)
        before = client.run(_reset_peak)
        s = cluster.run(function, client=client, **d)
        peaks = client.run(_peak)
    per_design = _returned(s) / s.COP.size
    print(f"study.{function.__name__}: {s.COP.size} designs on two workers; a design's result "
          f"{per_design:.1f} bytes")
    for worker, start in before.items():
        extra = peaks[worker] - start
        share = s.COP.size / 2
        print(f"  worker {worker}: peak {extra / 2**20:.1f} MB above its start, "
              f"{extra / share:.1f} bytes per design of its half, "
              f"{extra / share / per_design:.2f} times the result")


def main(argv=None):
    import distributed

    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--machine", choices=sorted(MACHINES), default="single")
    parser.add_argument("--designs", type=int, default=200_000)
    parser.add_argument("--states", type=int, default=4_000_000)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--memory", action="store_true")
    a = parser.parse_args(argv)
    if a.memory:
        return memory(a)

    rows = []
    for name, n, unit, function, args, kwargs in _cases(a):
        local, expected = _timed(lambda: function(*args, **kwargs), a.repeats)
        row = {"name": name, "n": n, "unit": unit, "local": local}
        if "threads" in inspect.signature(function).parameters:
            row["local, threads=2"], r = _timed(lambda: function(*args, threads=2, **kwargs),
                                                a.repeats)
            assert _same(r, expected), f"{name}: threads=2 differs"
        rows.append((row, function, args, kwargs, expected))

    # What two processes gain on this machine at this time, without Dask:
    # each half of the designs in a process of its own, side by side.
    with concurrent.futures.ProcessPoolExecutor(2, mp_context=mp.get_context("spawn")) as pool:
        list(pool.map(_warm_up_process, range(2)))
        for row, function, args, kwargs, expected in rows:
            row["2 processes"], r = _timed(lambda: _halves(pool, function, args, kwargs),
                                           a.repeats)
            assert _same(r, expected), f"{row['name']}: two processes differ"

    load = [os.getloadavg()[0]]
    for workers in (1, 2):
        with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                      dashboard_address=None, silence_logs=40) as c, \
                distributed.Client(c) as client:
            client.wait_for_workers(workers)
            client.run(_warm_up)
            for row, function, args, kwargs, expected in rows:
                row[f"{workers} worker{'s' if workers > 1 else ''}"], r = _timed(
                    lambda: cluster.run(function, *args, client=client, **kwargs), a.repeats,
                    client)
                assert _same(r, expected), f"{row['name']}: {workers} workers differ"
        load.append(os.getloadavg()[0])

    print(f"{os.cpu_count()} CPUs, load average {' '.join(f'{x:.1f}' for x in load)} "
          f"(start, after one worker, after two); medians of {a.repeats}")
    for row, *_ in rows:
        n, unit = row["n"], row["unit"]
        per = unit[:-1]
        print(f"{row['name']}: {n} {unit}")
        print(f"  {'':18} {'wall s':>8} {'us/' + per:>12} {'CPU us/' + per:>14}")
        for key in ("local", "local, threads=2", "2 processes", "1 worker", "2 workers"):
            if key in row:
                wall, cpu = row[key]
                cpu = "" if key == "2 processes" else f"{cpu / n * 1e6:14.3f}"
                print(f"  {key:18} {wall:8.3f} {wall / n * 1e6:12.3f} {cpu}")
        one, two, local = row["1 worker"], row["2 workers"], row["local"]
        print(f"  two workers / one, wall clock: {one[0] / two[0]:.2f} times as fast "
              f"(two processes without Dask / local: "
              f"{local[0] / row['2 processes'][0]:.2f})")
        print(f"  CPU per {per}, two workers / local: {two[1] / local[1]:.3f}")
        if "local, threads=2" in row:
            print(f"  wall clock, two workers / local threads=2: "
                  f"{row['local, threads=2'][0] / two[0]:.2f} times as fast")


if __name__ == "__main__":
    main()
