"""Times a performance map of ratings on one thread against two, and the
characteristic equation's fit of it.

    PYTHONPATH=build/python /usr/bin/python3 bench/map_bench.py [--ratings 10000] [--runs 2]

The map: the worked single effect (every column at its default but the
circuits' inlets) over hot water 70 to 130 degC, cooling water 20 to 35 and
chilled water 5 to 15, an even grid of about --ratings ratings, through
kxvlibr.rating.map (its characteristic rows included), from a cold start
each. The runs alternate one thread and two, --runs of each; the best of
each is kept, and the two threads' map must give the one thread's bits.
Then the fit of the map's rows (kxv_characteristic_fit through
Map.fit()), best of 20. Prints one line of a Markdown table.
"""

import argparse
import math
import os
import time

import numpy as np

from kxvlibr import rating


def grid(n):
    side = max(2, round(n ** (1 / 3)))
    hot = np.linspace(70.0, 130.0, side)[:, None, None]
    cooling = np.linspace(20.0, 35.0, side)[:, None]
    chilled = np.linspace(5.0, 15.0, side)
    return dict(T_hot=hot, T_cooling=cooling, T_chilled=chilled)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ratings", type=int, default=10_000)
    parser.add_argument("--runs", type=int, default=2)
    a = parser.parse_args(argv)
    columns = grid(a.ratings)
    best = {1: math.inf, 2: math.inf}
    maps = {}
    for _ in range(a.runs):
        for threads in (1, 2):
            start = time.perf_counter()
            maps[threads] = rating.map("rating", threads=threads, **columns)
            best[threads] = min(best[threads], time.perf_counter() - start)
    one, two = maps[1], maps[2]
    def same(x, y):
        if isinstance(x, dict):
            return list(x) == list(y) and all(same(x[k], y[k]) for k in x)
        x, y = np.asarray(x), np.asarray(y)
        return x.tolist() == y.tolist() if x.dtype == object else x.tobytes() == y.tobytes()

    for name in rating.Map._fields:
        assert same(getattr(one, name), getattr(two, name)), name
    n = one.capacity.size
    fit_time = math.inf
    for _ in range(20):
        start = time.perf_counter()
        f = one.fit()
        fit_time = min(fit_time, time.perf_counter() - start)
    print("| ratings | with a result | map µs / rating (1 thr) | map µs / rating (2 thr) "
          "| 1 / 2 thr | fit ms | load average |")
    print("|---|---|---|---|---|---|---|")
    print(f"| {n} | {f.rows} | {1e6 * best[1] / n:.0f} | {1e6 * best[2] / n:.0f} "
          f"| {best[1] / best[2]:.2f} | {1e3 * fit_time:.2f} "
          f"| {os.getloadavg()[0]:.1f} |")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
