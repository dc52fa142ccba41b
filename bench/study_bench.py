"""Times a design study against the same designs evaluated one by one.

    PYTHONPATH=build/python /usr/bin/python3 bench/study_bench.py \
        [--machine single|double|transformer] [--designs 10000] [--one-by-one 500]

The study evaluates every design in one call of kxvlibr.study (each export
called once per state for all designs still computing); one by one, each
design is the same function on numbers, in a Python loop. The one-by-one
run times a sample of the designs (--one-by-one) and checks that each gives
the study's bits. Prints the time per design of both and their ratio.
"""

import argparse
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


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--machine", choices=sorted(MACHINES), default="single")
    parser.add_argument("--designs", type=int, default=10_000)
    parser.add_argument("--one-by-one", type=int, default=500)
    a = parser.parse_args(argv)
    evaluate = MACHINES[a.machine][0]
    d = designs(a.machine, a.designs)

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
