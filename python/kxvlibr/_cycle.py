"""What the absorption machines' Python face shares: designs in, the C API's
result records out, and the records read as Python values.

Each machine is computed once, in the library (kxv_machine_array through the
extension kxvlibr._machinery): its states, duties, balances, crystallisation
margins and the reason a design cannot run, with the report's text. This
module only moves designs in and reads the records; it computes nothing.
"""

import argparse
import sys
from typing import NamedTuple

import numpy as np

try:
    from . import _machinery
except ImportError:  # a package copied from the sources, without the extension
    _machinery = None

SINGLE_EFFECT, DOUBLE_EFFECT, HEAT_TRANSFORMER = 0, 1, 2


class InfeasibleDesign(ValueError):
    """The design cannot run: an input out of its range or order, a
    generator that does not boil, a state that crosses the crystallisation
    line, a flash or a search that does not settle. The message names the
    input or the state and the cause, as on every face."""


class State(NamedTuple):
    number: int
    name: str
    T: float  # degC
    P: float  # kPa
    X: float  # LiBr mass fraction of the stream (0 for water)
    h: float  # J/g
    q: float  # vapour mass fraction of the stream
    m: float  # kg/s


def _library():
    if _machinery is None:
        raise ImportError("the absorption machines need the compiled extension "
                          "kxvlibr._machinery, which is not beside this package")
    return _machinery


def _dtype():
    fields = _library().layout()
    return np.dtype({"names": [f[0] for f in fields],
                     "formats": [(f[2], f[3]) if f[3] else f[2] for f in fields],
                     "offsets": [f[1] for f in fields],
                     "itemsize": _machinery.RECORD_SIZE})


class Machine:
    """One machine of the library, as its description gives it."""

    def __init__(self, number):
        info = _library().describe(number)
        self.number = number
        self.name = info["name"]
        self.title = info["title"]
        self.inputs = tuple(info["input_names"])
        self.options = tuple(info["input_options"])
        self.words = tuple(info["input_words"])
        self.units = tuple(info["input_units"])
        self.design = dict(zip(self.inputs, info["defaults"]))
        self.state_names = tuple(info["state_names"])
        self.solution_states = info["solution_states"]
        self.balance_names = tuple(info["balance_names"])
        self.capacity_name = info["capacity_name"]
        self.dtype = _dtype()

    def run(self, design, threads=1):
        """The records of the designs: design maps input names to numbers or
        arrays (broadcast; missing inputs take their defaults). Returns the
        records (flat) and the designs' shape."""
        unknown = set(design) - set(self.inputs)
        if unknown:
            raise TypeError(f"{self.name}: no design input {sorted(unknown)[0]!r}; "
                            f"the inputs are {', '.join(self.inputs)}")
        given = [k for k in self.inputs if k in design]
        arrays = np.broadcast_arrays(*(np.asarray(design[k], dtype=float) for k in given))
        shape = arrays[0].shape if arrays else ()
        columns = dict(zip(given, (np.ascontiguousarray(a, dtype=float).reshape(-1)
                                   for a in arrays)))
        raw = _machinery.run(self.number, [columns.get(k) for k in self.inputs], int(threads))
        return raw, raw.view(self.dtype).reshape(-1), shape

    def one(self, design):
        """The record of one design; InfeasibleDesign when it cannot run."""
        raw, records, _ = self.run({**self.design, **design})
        if records["reason"][0]:
            raise InfeasibleDesign(_machinery.reasons(raw)[0])
        return raw, records[0]

    def states(self, record):
        return [State(n, name, *(float(v) for v in record["state"][n - 1]))
                for n, name in enumerate(self.state_names, start=1)]

    def balances(self, record):
        return [(name, *(float(v) for v in record["balance"][k]))
                for k, name in enumerate(self.balance_names)]

    def command_line(self, prog, description, solve, argv=None):
        """The machine's command: its design options, the report printed; a
        design that cannot run is reported on standard error with exit
        status 1."""
        parser = argparse.ArgumentParser(prog=prog, description=description)
        parser.add_argument("--module", help="path of a KXVLiBr module (the machines compute "
                                             "in the library; accepted for older scripts)")
        units = {"C": "°C", "-": None}
        for option, key, word, unit in zip(self.options, self.inputs, self.words, self.units):
            unit = units.get(unit, unit)
            parser.add_argument(f"--{option}", dest=key, type=float, default=self.design[key],
                                help=f"{word}{', ' + unit if unit else ''}")
        a = parser.parse_args(argv)
        chosen = {key: getattr(a, key) for key in self.inputs}
        try:
            cycle = solve(**chosen)
        except InfeasibleDesign as e:
            print(f"{parser.prog}: {e}", file=sys.stderr)
            return 1
        sys.stdout.write(report(cycle))
        return 0


_MACHINES = {}


def machine(number):
    """The machine, described once (on first use: a package without the
    extension still imports)."""
    if number not in _MACHINES:
        _MACHINES[number] = Machine(number)
    return _MACHINES[number]


def constants(number, name):
    """A machine module's constants, read from the description: DESIGN (the
    worked design), NAMES (the states by number) and OPTIONS (command-line
    option, design input, words)."""
    m = machine(number)
    if name == "DESIGN":
        return dict(m.design)
    if name == "NAMES":
        return dict(enumerate(m.state_names, start=1))
    if name == "OPTIONS":
        return tuple((f"--{o}", k, w) for o, k, w in zip(m.options, m.inputs, m.words))
    raise AttributeError(name)


def report(cycle):
    """The report of a solved cycle: the text kxvhost prints too."""
    return _library().reports(cycle.record)[0]
