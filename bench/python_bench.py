#!/usr/bin/env python3
"""The Python package's speed beside the C++ core's, measured in one run.

    /usr/bin/python3 bench/python_bench.py [--build build] [--states 1000000]
                                           [--repeats 5] [--write]

Arrays: each function over the same states, once as one call of the Python
function (kxvlibr, compiled), once as the C++ core's own loop (a computing
call a state, no checks) and once as the C API's array call from C++
(build/kxvlibr_array_loop), all on one thread; the three take turns and
each keeps its fastest run. The target compares Python with the core's
loop. Numbers: a scalar call of the Python function beside numpy's scalar
ufunc call np.exp(0.5), taking turns likewise. For comparison, the same
arrays and numbers through the module over the protocol (ctypes). --write
puts the table into bench/README.md.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
import timeit

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

# The states of each case, inside the ranges (the flash feeds both stay
# liquid and boil). A few equilibrium solves near 0.611 kPa do not settle:
# the Python calls take strict=False, giving NaN there, as the C++ side goes
# on past the flag.
CASES = [
    ("enthalpy", "enthalpy(T, X, P)", [(20.0, 80.0), (0.40, 0.65), (1.0, 100.0)]),
    ("p_sat", "p_sat(T, X)", [(20.0, 100.0), (0.40, 0.65)]),
    ("part_h", "part_h(T, X, P)", [(20.0, 80.0), (0.40, 0.65), (1.0, 100.0)]),
    ("flash", "flash(h, P, x_in)", [(80.0, 250.0), (1.0, 10.0), (0.45, 0.60)]),
]
TARGET_ARRAY = 1.25
TARGET_SCALAR = 2.0


def states(spans, n, seed):
    rng = np.random.default_rng(seed)
    return [rng.uniform(lo, hi, n) for lo, hi in spans]


def time_python(fn, inputs):
    start = time.perf_counter()
    fn(*inputs, strict=False)
    return time.perf_counter() - start


def time_cpp(program, name, path):
    # Two calls, the faster kept: the second, like every Python call after
    # the first, gets its result arrays from memory the allocator has had.
    run = subprocess.run([program, name, path, "2"], capture_output=True, text=True, check=True)
    return float(run.stdout.split()[0])


def scalar_ns(stmt, namespace, number=200_000):
    return min(timeit.repeat(stmt, globals=namespace, number=number, repeat=1)) / number * 1e9


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(HERE, os.pardir, "build"))
    ap.add_argument("--states", type=int, default=1_000_000)
    ap.add_argument("--repeats", type=int, default=5)
    ap.add_argument("--write", action="store_true", help="update bench/README.md")
    a = ap.parse_args()

    sys.path.insert(0, os.path.join(a.build, "python"))
    import kxvlibr

    if kxvlibr.Compiled is None:
        sys.exit("python_bench: the package in the build tree has no compiled extension")
    program = os.path.join(a.build, "kxvlibr_array_loop")
    protocol = kxvlibr.load(os.path.join(a.build, "KXVLiBr.so"))

    rows = []
    with tempfile.TemporaryDirectory() as tmp:
        for seed, (name, label, spans) in enumerate(CASES):
            inputs = states(spans, a.states, seed)
            path = os.path.join(tmp, name)
            np.concatenate(inputs).tofile(path)
            fn = getattr(kxvlibr, name)
            py, core, cpp = [], [], []
            for _ in range(a.repeats):
                core.append(time_cpp(program, "core:" + name, path))
                cpp.append(time_cpp(program, name, path))
                py.append(time_python(fn, inputs))
            few = [x[: a.states // 100] for x in inputs]  # the protocol: a hundredth
            ctypes_s = time_python(getattr(protocol, name), few) / len(few[0])
            rows.append((label, min(py) / a.states, min(core) / a.states, min(cpp) / a.states,
                         ctypes_s))
            print(f"{label}: Python {rows[-1][1] * 1e9:.1f} ns/state, "
                  f"core {rows[-1][2] * 1e9:.1f} ns/state, "
                  f"C API {rows[-1][3] * 1e9:.1f} ns/state", file=sys.stderr)

    namespace = {"np": np, "f": kxvlibr.enthalpy, "g": protocol.enthalpy}
    ours, numpy_exp = [], []
    for _ in range(a.repeats):
        numpy_exp.append(scalar_ns("np.exp(0.5)", namespace))
        ours.append(scalar_ns("f(50, 0.5, 10)", namespace))
    ctypes_ns = scalar_ns("g(50, 0.5, 10)", namespace, number=20_000)
    scalar = (min(ours), min(numpy_exp), ctypes_ns)

    table = render(rows, scalar, a.states)
    print(table)
    if a.write:
        readme = os.path.join(HERE, "README.md")
        with open(readme, encoding="utf-8") as f:
            text = f.read()
        begin, end = "<!-- python_bench begin -->", "<!-- python_bench end -->"
        new = f"{begin}\n{table}{end}"
        text = re.sub(re.escape(begin) + ".*?" + re.escape(end), lambda _: new, text, flags=re.S)
        with open(readme, "w", encoding="utf-8") as f:
            f.write(text)


def render(rows, scalar, n):
    lines = [
        f"Arrays of {n:,} states, one thread; per state:",
        "",
        "| Python call | Python, ns | C++ core's loop, ns | Ratio | Target "
        "| C API array call, ns | Protocol (ctypes), ns |",
        "|---|---|---|---|---|---|---|",
    ]
    for label, py, core, cpp, ctypes_s in rows:
        ratio = py / core
        met = "met" if ratio <= TARGET_ARRAY else "missed"
        lines.append(f"| `{label}` | {py * 1e9:.1f} | {core * 1e9:.1f} | {ratio:.3f} | "
                     f"{TARGET_ARRAY} ({met}) | {cpp * 1e9:.1f} | {ctypes_s * 1e9:.0f} |")
    ours, numpy_exp, ctypes_ns = scalar
    ratio = ours / numpy_exp
    met = "met" if ratio <= TARGET_SCALAR else "missed"
    lines += [
        "",
        "A number; per call:",
        "",
        "| Python call | ns | Beside | ns | Ratio | Target | Protocol (ctypes), ns |",
        "|---|---|---|---|---|---|---|",
        f"| `enthalpy(50, 0.5, 10)` | {ours:.0f} | `np.exp(0.5)` | {numpy_exp:.0f} | "
        f"{ratio:.2f} | {TARGET_SCALAR} ({met}) | {ctypes_ns:.0f} |",
        "",
    ]
    return "\n".join(lines)


if __name__ == "__main__":
    main()
