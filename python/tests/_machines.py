"""What the machines' tests share: kxvhost as a subprocess and the options
of a design."""

import os
import subprocess


def kxvhost(*args):
    env = dict(os.environ, KXVLIBR_MODULE=os.environ["KXVLIBR_MODULE"])
    return subprocess.run([os.environ["KXVLIBR_KXVHOST"], *args], env=env, capture_output=True,
                          check=False)


def options(option_table, overrides):
    """Command-line options of a design, from (option, key, help) rows."""
    names = {key: option for option, key, _ in option_table}
    return [a for k, v in overrides.items() for a in (names[k], repr(v))]


def table(cycle):
    """The state table as dicts by state number: m, X, h."""
    s = {st.number: st for st in cycle.states}
    return ({k: v.m for k, v in s.items()}, {k: v.X for k, v in s.items()},
            {k: v.h for k, v in s.items()})
