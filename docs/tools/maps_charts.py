"""Draws the charts of docs/maps.md: the worked single effect's performance
map and its characteristic equation.

    PYTHONPATH=build/python python3 docs/tools/maps_charts.py [--out docs]

rates the worked machine over hot water 70 to 130 degC (steps of 5),
cooling water 20 to 35 (2.5) and chilled water 5 to 15 (2.5), fits its
characteristic, and writes maps-characteristic.png (the capacity and the
driving heat against ddT, with the fitted lines) and maps-performance.png
(the capacity and the COP over the hot and the cooling water at 10 degC
chilled water) into --out.
"""

import argparse
import os

import matplotlib

matplotlib.use("Agg")  # files only

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

from kxvlibr import charts, rating  # noqa: E402

HOT = np.arange(70.0, 130.1, 5.0)
COOLING = np.arange(20.0, 35.1, 2.5)
CHILLED = np.arange(5.0, 15.1, 2.5)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), os.pardir),
                        help="the directory of the files (default: docs)")
    out = parser.parse_args(argv).out
    m = rating.map("rating", T_hot=HOT[:, None, None], T_cooling=COOLING[:, None],
                   T_chilled=CHILLED, threads=2)
    fit = m.fit()
    for name, fig in (("maps-characteristic.png", charts.characteristic(m, fit)),
                      ("maps-performance.png",
                       charts.performance_maps(m, "T_hot", "T_cooling", T_chilled=10.0))):
        path = os.path.join(out, name)
        fig.savefig(path, dpi=100, metadata={"Software": None})
        plt.close(fig)
        print(os.path.normpath(path))
    return 0


if __name__ == "__main__":
    raise SystemExit(main())
