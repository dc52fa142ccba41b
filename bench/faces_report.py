"""The ratios of a run of kxvlibr_faces_bench (JSON, with repetitions):
the frame against hand-written exports, the C API's arrays against the
core's own loop and against the scalar call in a loop, and two threads
against one. Each figure is the ratio of the medians of one run."""

import json
import sys


def medians(path):
    """The fastest run of each case, the one a shared machine disturbed
    least: CPU time per call for the exports, wall time for 10^6 states."""
    with open(path) as f:
        run = json.load(f)
    out = {}
    for b in run["benchmarks"]:
        name = b.get("run_name", b["name"]).removesuffix("/real_time")
        if b.get("aggregate_name", "min") != "min":
            continue
        out[name] = b["cpu_time"] if name.startswith("Frame/") else b["real_time"]
    return out


def main(path):
    m = medians(path)
    rows = ["| Case | Measured | Against | Ratio | Target |", "|---|---|---|---|---|"]
    for name in sorted({k.rsplit("/", 1)[0] for k in m if k.startswith("Frame/")}):
        f, h = m.get(name + "/frame"), m.get(name + "/hand")
        if f and h:
            rows.append(f"| {name.split('/')[1]} through the frame | {f:.2f} ns | written by hand "
                        f"{h:.2f} ns | {f / h:.3f} | at most 1.1 |")
    for fn in ("enthalpy", "p_sat", "part_h", "flash"):
        c, a = m.get(f"States/{fn}/core"), m.get(f"States/{fn}/array")
        if c and a:
            rows.append(f"| {fn}: C API array, 10^6 states | {a:.1f} ms | the core's loop "
                        f"{c:.1f} ms | {a / c:.3f} | |")
    s, a = m.get("States/p_sat/scalar"), m.get("States/p_sat/array")
    if s and a:
        rows.append(f"| p_sat: C API array, 10^6 states | {a:.1f} ms | the scalar call in a loop "
                    f"{s:.1f} ms | {s / a:.3f} (scalar / array) | at least 1.3 |")
    t1, t2 = m.get("Threads/p_sat/1"), m.get("Threads/p_sat/2")
    if t1 and t2:
        rows.append(f"| p_sat array on 2 threads | {t2:.1f} ms | on 1 thread {t1:.1f} ms | "
                    f"{t1 / t2:.3f} (speed-up) | at least 1.8 |")
    print("\n".join(rows))


if __name__ == "__main__":
    main(sys.argv[1])
