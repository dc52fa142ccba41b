"""Times a design study against the same designs evaluated one by one, or
measures the memory a study holds.

    PYTHONPATH=build/python /usr/bin/python3 bench/study_bench.py \
        [--machine single|double|transformer] [--designs 10000] [--one-by-one 500]
        [--memory] [--threads 1]

The study evaluates every design in one call of kxvlibr.study (each export
called once per state for all designs still computing); one by one, each
design is the same function on numbers, in a Python loop. The one-by-one
run times a sample of the designs (--one-by-one) and checks that each gives
the study's bits. Prints the time per design of both and their ratio.

With --memory: the process's peak resident memory while the study runs
(Linux: the peak is reset once the designs' input arrays exist, and read
from /proc/self/status after), above what it held before, against the bytes
the study returns (its arrays, and each reason's text), per design.
"""

import argparse
import sys
import time

import numpy as np

from kxvlibr import study

# Grids of designs: generator (delivery for the transformer) temperatures
# against absorber temperatures, the condenser 5 K above the absorber.
MACHINES = {
    "single": (study.single_effect, "T_gen", (70.0, 100.0), "T_abs", (30.0, 40.0), 5.0),
    "double": (study.double_effect, "T_gen", (120.0, 170.0), "T_abs", (30.0, 40.0), 5.0),
    "transformer": (study.heat_transformer, "T_abs", (100.0, 150.0), "T_gen", (70.0, 90.0),
                    None),
}


def designs(machine, n):
    _, x_name, x_range, y_name, y_range, cond_above = MACHINES[machine]
    side = int(np.ceil(np.sqrt(n)))
    x, y = np.meshgrid(np.linspace(*x_range, side), np.linspace(*y_range, side))
    d = {x_name: x.ravel()[:n], y_name: y.ravel()[:n]}
    if cond_above is None:
        d["T_evap"] = d["T_gen"]  # the transformer's waste heat drives both
    else:
        d["T_cond"] = d["T_abs"] + cond_above
    return d


def _status(key):
    with open("/proc/self/status") as f:
        return next(int(line.split()[1]) * 1024 for line in f if line.startswith(key + ":"))


def _returned(s):
    """The bytes a study returns: its arrays, and the texts its reasons hold
    (each distinct text once; the empty one is Python's own)."""
    arrays = [getattr(s, f) for f in s._fields]
    texts = {id(t): sys.getsizeof(t) for t in s.reason.ravel() if t}
    return sum(a.nbytes for a in arrays) + sum(texts.values())


def memory(evaluate, d, threads):
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")  # the peak resident memory starts again from here
    before = _status("VmRSS")
    start = time.perf_counter()
    s = evaluate(**d, threads=threads)
    seconds = time.perf_counter() - start
    peak = _status("VmHWM") - before
    n = s.COP.size
    returned = _returned(s)
    print(f"{n} designs ({int(s.feasible.sum())} feasible) on {threads} threads, {seconds:.1f} s")
    print(f"  peak above the inputs: {peak / 2**20:8.1f} MB, {peak / n:7.1f} bytes per design")
    print(f"  returned:              {returned / 2**20:8.1f} MB, {returned / n:7.1f} bytes per "
          "design")
    print(f"  peak / returned: {peak / returned:.2f}")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--machine", choices=sorted(MACHINES), default="single")
    parser.add_argument("--designs", type=int, default=10_000)
    parser.add_argument("--one-by-one", type=int, default=500)
    parser.add_argument("--memory", action="store_true")
    parser.add_argument("--threads", type=int, default=1)
    a = parser.parse_args(argv)
    evaluate = MACHINES[a.machine][0]
    d = designs(a.machine, a.designs)
    if a.memory:
        return memory(evaluate, d, a.threads)

    start = time.process_time()
    s = evaluate(**d)
    array_time = time.process_time() - start

    sample = np.linspace(0, a.designs - 1, min(a.one_by_one, a.designs)).astype(int)
    start = time.process_time()
    alone = [evaluate(**{k: float(v[i]) for k, v in d.items()}) for i in sample]
    loop_time = time.process_time() - start
    for i, r in zip(sample, alone):
        assert np.asarray(r.COP).tobytes() == s.COP[i].tobytes(), i

    per_array = array_time / a.designs * 1e3
    per_loop = loop_time / sample.size * 1e3
    print(f"{a.machine}: {a.designs} designs, {s.feasible.sum()} feasible")
    print(f"  study, one call:        {array_time:8.2f} s, {per_array:8.4f} ms per design")
    print(f"  one by one ({sample.size:>5}):     {loop_time:8.2f} s, {per_loop:8.4f} ms per design")
    print(f"  ratio one by one / study: {per_loop / per_array:.2f}")


if __name__ == "__main__":
    main()
