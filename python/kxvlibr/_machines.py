"""The absorption machines, each made from the C API's description of it.

The library computes every machine (kxv_machine_array through the extension
kxvlibr._machinery): its states, duties, balances, crystallisation margins,
the reason a design cannot run and the report. The C API also describes each
machine: its inputs with their units, defaults and bounds, the fields of its
result record, its states and balances, and every reason. This module makes
the package's entry points from that description and nothing else:

- kxvlibr.<machine> (kxvlibr.single_effect, ...): solve(**design) -> the
  cycle of one design, report(cycle), main() for python3 -m
  kxvlibr.<machine>, DESIGN, INPUTS, FIELDS, NAMES, OPTIONS and the
  module's documentation. kxvlibr.chiller is the single effect under its
  former name.
- kxvlibr.study.<machine>(**arrays, threads=1): designs over arrays, run in
  blocks so that a study holds what it returns and one block of records.

The modules kxvlibr.<machine> have no file: a finder on sys.meta_path makes
them (import, python3 -m and pickle find them alike), so a machine the C API
adds comes to Python without a line here.
"""

import argparse
import importlib.abc
import importlib.util
import math
import sys
import textwrap
from collections import namedtuple
from typing import NamedTuple, Tuple

import numpy as np

from . import _core, _machinery
from ._rule import one, real, threads as _threads

# Names people already use for a machine, beside the C API's.

# Designs per call of the C API in a study: one block of records is all a
# study holds beside what it returns.
BLOCK = 4096


class InfeasibleDesign(ValueError):
    """The design cannot run: an input out of its range or order, a
    generator that does not boil, a state that crosses the crystallisation
    line, a flash or a search that does not settle. The message names the
    input or the state and the cause, as on every face."""


class Input(NamedTuple):
    """A design input, as the C API describes it."""

    name: str  # "T_evap"
    option: str  # the command line's: --evaporator
    words: str  # "evaporator temperature"
    unit: str  # the functions' unit text: "C", "-", "kg/s", "K"
    meaning: str
    default: float  # the worked design's
    low: float  # the bounds (-inf, inf: none)
    high: float
    low_included: bool
    high_included: bool
    bound_reason: int  # the reason a value outside them gives
    above: Tuple[int, ...]  # the inputs it must lie above


class Field(NamedTuple):
    """A field of the result record, as a machine fills it."""

    name: str  # the C record's member: "Q_evap"
    unit: str  # for columns, their units separated by spaces
    meaning: str
    offset: int  # bytes into the record
    type: str  # numpy's: "i4" or "f8"
    rows: int  # the declared shape
    columns: int
    used: int  # the rows this machine fills (0: none)
    column_names: str  # "T P X h q m", or None for one column


class Reason(NamedTuple):
    """Why a design cannot run (id 0: it runs)."""

    id: int
    name: str
    meaning: str
    where: int  # what the record's where[0] names: 0 nothing, 1 an input, 2 a state
    values: int
    input: bool  # refused on its inputs, before any state is computed
    crystallisation: bool  # the solution would crystallise


class Study(NamedTuple):
    """A study's results, arrays of the designs' shape."""

    COP: np.ndarray  # NaN where the design cannot run
    capacity: np.ndarray  # kW: the machine's capacity_name (Q_evap of a chiller, Q_abs of a
    # heat transformer)
    lowest_margin: np.ndarray  # K, the lowest solution state above its crystallisation line
    # (negative where a design crosses it, NaN where it cannot be computed)
    lowest_state: np.ndarray  # the number of that state
    reason: np.ndarray  # str, "" where the design runs
    crystallises: np.ndarray  # bool: refused because its solution would crystallise

    @property
    def feasible(self):
        return self.reason == ""

    @property
    def margin(self):
        """The former name of lowest_margin (deprecated)."""
        return self.lowest_margin

    @property
    def margin_state(self):
        """The former name of lowest_state (deprecated)."""
        return self.lowest_state


def _people(unit):
    """A unit as people read it (the C API's rule: C is °C)."""
    return _core.unit_for_people(unit)


class Machine:
    """One machine of the library, as its description gives it."""

    def __init__(self, d):
        self.id = d["id"]
        self.name = d["name"]
        self.title = d["title"]
        self.alias = d["alias"]  # an older name it answers to, or None
        self.inputs = tuple(Input(**{**i, "above": tuple(i["above"])}) for i in d["inputs"])
        self.fields = tuple(Field(**f) for f in d["fields"])
        self.state_names = tuple(d["state_names"])
        self.solution_states = d["solution_states"]
        self.balance_names = tuple(d["balance_names"])
        self.capacity_name = d["capacity_name"]
        self.design = {i.name: i.default for i in self.inputs}
        self.dtype = np.dtype({
            "names": [f.name for f in self.fields],
            "formats": [(f.type, self._shape(f)) if self._shape(f) else f.type
                        for f in self.fields],
            "offsets": [f.offset for f in self.fields],
            "itemsize": _machinery.RECORD_SIZE})
        by_name = {f.name: f for f in self.fields}
        module = f"kxvlibr.{self.name}"
        self.State = namedtuple("State", ["number", "name"]
                                + by_name["state"].column_names.split(), module=module)
        self.Balance = namedtuple("Balance", ["name"] + by_name["balance"].column_names.split(),
                                  module=module)
        # The cycle: the fields this machine fills, by the record's names;
        # states and balances hold the rows of state and balance, named.
        self._kept = [f for f in self.fields if f.used]
        names = [f.name for f in self._kept if f.name not in ("state", "balance")]
        self.Cycle = namedtuple("Cycle", names + ["record"], module=module)
        self.Cycle.__doc__ = (f"One design of the {self.title.splitlines()[0]}: the fields of "
                              "the library's result record, by their names; states and "
                              "balances name the rows of state and balance; record is the "
                              "record itself.")

    @staticmethod
    def _shape(f):
        return () if f.rows == 1 and f.columns == 1 else (
            (f.rows,) if f.columns == 1 else (f.rows, f.columns))

    # ---- one design -------------------------------------------------------

    def solve(self, design):
        """The cycle of one design (missing inputs at their defaults)."""
        who = f"{self.name}.solve"
        unknown = sorted(set(design) - set(self.design))
        if unknown:
            raise TypeError(f"kxvlibr.{who}(): no design input {unknown[0]!r}; the inputs are "
                            f"{', '.join(self.design)}")
        columns = [np.array([one(who, i.name, design.get(i.name, i.default),
                                 f"study.{self.name}")]) for i in self.inputs]
        block = np.empty((1, _machinery.RECORD_SIZE), np.uint8)
        self._run(columns, block, 1)
        return self.cycle(block)

    def cycle(self, block):
        """The Cycle of a record (a (1, RECORD_SIZE) array of its bytes, kept
        as the cycle's record); InfeasibleDesign when it cannot run."""
        r = block.view(self.dtype).reshape(-1)[0]
        if r["reason"]:
            raise InfeasibleDesign(_machinery.reason_texts(block, 1)[0])
        values = []
        for f in self._kept:
            v = r[f.name]
            if f.name == "state":
                v = [self.State(n, name, *map(float, v[n - 1]))
                     for n, name in enumerate(self.state_names, start=1)]
            elif f.name == "balance":
                v = [self.Balance(name, *map(float, v[k]))
                     for k, name in enumerate(self.balance_names)]
            elif self._shape(f):
                v = np.array(v[:f.used])
            else:
                v = int(v) if f.type == "i4" else float(v)
            values.append(v)
        by_name = dict(zip((f.name for f in self._kept), values))
        # The counts states and balances give way to their named rows.
        by_name["states"], by_name["balances"] = by_name.pop("state"), by_name.pop("balance")
        return self.Cycle(**by_name, record=block)

    def _run(self, columns, block, threads):
        status = _machinery.run(self.id, columns, block, threads)
        if status & _machinery.CALL_BITS:  # the package checked what the C API refuses
            raise RuntimeError(f"kxvlibr: the C API refused the call of {self.name} "
                               f"({status:#x})")

    # ---- arrays of designs ------------------------------------------------

    def study(self, design, threads):
        """The designs of arrays (broadcast), block by block: a Study."""
        who = f"study.{self.name}"
        threads = _threads(who, threads)
        arrays = [real(who, i.name, design[i.name]) for i in self.inputs]
        shape = np.broadcast_shapes(*(a.shape for a in arrays))
        n = math.prod(shape)
        # An input of the designs' shape is read in place, block by block;
        # one that is broadcast (a number, a row) is copied a block at a time.
        flat = [(True, a.reshape(-1)) if a.shape == shape and a.flags.c_contiguous
                else (False, np.broadcast_to(a, shape)) for a in arrays]
        out = {name: np.empty(n, self.dtype[name].base)
               for name in ("COP", "capacity", "lowest_margin", "lowest_state", "reason")}
        text = np.empty(n, dtype=object)
        block = np.empty((min(BLOCK, n) or 1, _machinery.RECORD_SIZE), np.uint8)
        records = block.view(self.dtype).reshape(-1)
        for lo in range(0, n, BLOCK):
            hi = min(lo + BLOCK, n)
            columns = [a[lo:hi] if plain else np.ascontiguousarray(a.flat[lo:hi])
                       for plain, a in flat]
            self._run(columns, block, threads)
            r = records[:hi - lo]
            for name, column in out.items():
                column[lo:hi] = r[name]
            text[lo:hi] = (_machinery.reason_texts(block, hi - lo) if r["reason"].any()
                           else "")
        crystallises = _CRYSTALLISING[out.pop("reason")]
        return Study(COP=out["COP"].reshape(shape), capacity=out["capacity"].reshape(shape),
                     lowest_margin=out["lowest_margin"].reshape(shape),
                     lowest_state=out["lowest_state"].reshape(shape),
                     reason=text.reshape(shape), crystallises=crystallises.reshape(shape))

    # ---- the command line ---------------------------------------------------

    def command_line(self, prog, argv=None):
        """The machine's command: its design options, the report printed; a
        design that cannot run is reported on standard error with exit
        status 1, one whose states lie outside the properties' ranges with
        its report's warning and exit status 1."""
        parser = argparse.ArgumentParser(prog=prog, description=self.title.splitlines()[0])
        for i in self.inputs:
            parser.add_argument(f"--{i.option}", dest=i.name, type=float, default=i.default,
                                metavar=i.name, help=f"{i.words} [{_people(i.unit)}] "
                                f"(default {i.default:g}): {i.meaning}")
        a = parser.parse_args(argv)
        try:
            cycle = self.solve(vars(a))
        except InfeasibleDesign as e:
            print(f"{parser.prog}: {e}", file=sys.stderr)
            return 1
        sys.stdout.write(report(cycle))
        # A state outside the properties' ranges: the report ends with the
        # warning, and the status is kxvhost's.
        return 1 if cycle.warnings else 0

    # ---- what people read -----------------------------------------------------

    def documentation(self):
        """The module's docstring, from the description."""
        def bounds(i):
            if math.isinf(i.low) and math.isinf(i.high):
                return ""
            low = "" if math.isinf(i.low) else f"{i.low:g} {'<=' if i.low_included else '<'} "
            high = "" if math.isinf(i.high) else \
                f" {'<=' if i.high_included else '<'} {i.high:g}"
            return f"; {low}{i.name}{high}"

        def above(i):
            return "".join(f"; above {self.inputs[k].name}" for k in i.above)

        usage = " ".join(f"[--{i.option} {i.default:g}]" for i in self.inputs)
        lines = [self.title.splitlines()[0], "",
                 *textwrap.wrap(f"python3 -m kxvlibr.{self.name} {usage}", 76,
                                subsequent_indent="    "), "",
                 *textwrap.wrap(
                     "solve(**design) computes one design (the inputs below, by name; missing "
                     "ones at their defaults) and returns its Cycle; a design that cannot run "
                     "raises InfeasibleDesign naming why. report(cycle) is the text kxvhost "
                     f"prints; kxvlibr.study.{self.name}() computes arrays of designs.", 76),
                 "", "Inputs (name [unit] default: meaning; bounds):"]
        for i in self.inputs:
            lines += textwrap.wrap(f"{i.name} [{_people(i.unit)}] {i.default:g}: {i.meaning}"
                                   f"{bounds(i)}{above(i)}", 76, initial_indent="  ",
                                   subsequent_indent="      ")
        lines += ["", "The cycle's fields (name [unit]: meaning):"]
        rows = {"state": "states", "balance": "balances"}  # their rows, named
        for f in self._kept:
            if f.name not in rows.values():
                lines += textwrap.wrap(f"{rows.get(f.name, f.name)} [{_people(f.unit)}]: "
                                       f"{f.meaning}", 76,
                                       initial_indent="  ", subsequent_indent="      ")
        lines += ["", "States (states[n - 1]; 1 to "
                  f"{self.solution_states} are solution):"]
        lines += [f"  {n:2d}  {name}" for n, name in enumerate(self.state_names, start=1)]
        return "\n".join(lines) + "\n"


_REASONS = None
_CRYSTALLISING = None
_MACHINES = None


def reasons():
    """Every reason a design may be refused for, by id."""
    return _REASONS


def machines():
    """Every machine, by its C API name, in id order."""
    global _MACHINES
    if _MACHINES is None:
        _MACHINES = {d["name"]: Machine(d) for d in _machinery.machines()}
    return _MACHINES


def aliases():
    """{older name: the machine's name}, as the C API gives them."""
    return {m.alias: name for name, m in machines().items() if m.alias}


def module_names():
    """The names of the machines' modules: the C API's, then the aliases."""
    return [*machines(), *aliases()]


def machine(name):
    return machines()[aliases().get(name, name)]


def report(cycle):
    """The report of a solved cycle: the text kxvhost prints too."""
    return _machinery.reports(cycle.record, 1)[0]


def _solve_source(m):
    params = ", ".join(f"{i.name}={i.default!r}" for i in m.inputs)
    design = ", ".join(f"{i.name}={i.name}" for i in m.inputs)
    return f"def solve(*, {params}):\n    return _machine.solve(dict({design}))\n"


def _study_source(m):
    params = ", ".join(f"{i.name}={i.default!r}" for i in m.inputs)
    design = ", ".join(f"{i.name}={i.name}" for i in m.inputs)
    return (f"def {m.name}({params}, *, threads=1):\n"
            f"    return _machine.study(dict({design}), threads)\n")


def _made(source, m, name, module):
    namespace = {"_machine": m, "inf": math.inf, "nan": math.nan}
    exec(compile(source, f"<kxvlibr.{m.name}>", "exec"), namespace)
    f = namespace[name]
    f.__module__ = module
    return f


def fill(namespace, name):
    """Puts machine `name`'s entry points into a module's namespace: the
    same objects in the machine's module and in an alias's."""
    m = machine(name)
    if not hasattr(m, "entries"):
        m.entries = _entries(m)
    namespace.update(m.entries)


def _entries(m):
    solve = _made(_solve_source(m), m, "solve", f"kxvlibr.{m.name}")
    solve.__doc__ = (f"The cycle of one design of the {m.title.splitlines()[0]} (the inputs "
                     "by name, each one number; missing ones at the worked design's values); "
                     "InfeasibleDesign when it cannot run. See the module's documentation.")

    def main(argv=None, prog=f"python3 -m kxvlibr.{m.name}"):
        """The command: prints the report of the design its options give."""
        return m.command_line(prog, argv)

    main.__module__ = f"kxvlibr.{m.name}"
    return dict(
        __doc__=m.documentation(), machine=m, solve=solve, report=report, main=main,
        Cycle=m.Cycle, State=m.State, Balance=m.Balance, InfeasibleDesign=InfeasibleDesign,
        INPUTS=m.inputs, FIELDS=m.fields, DESIGN=dict(m.design),
        NAMES=dict(enumerate(m.state_names, start=1)),
        OPTIONS=tuple((f"--{i.option}", i.name, i.words) for i in m.inputs),
        __all__=["Balance", "Cycle", "DESIGN", "FIELDS", "INPUTS", "InfeasibleDesign", "NAMES",
                 "OPTIONS", "State", "main", "report", "solve"])


def study_functions():
    """{name: the study function} for every machine and alias."""
    functions = {}
    for name in module_names():
        m = machine(name)
        f = _made(_study_source(m), m, m.name, "kxvlibr.study")
        f.__doc__ = (f"The {m.title.splitlines()[0]} over arrays of designs: each input a number "
                     "or an array (broadcast; defaults: the worked design's), computed in blocks "
                     f"on `threads` threads (an integer >= 1). Returns a Study of the designs' "
                     f"shape: COP, capacity ({m.capacity_name}), lowest_margin, lowest_state, "
                     "reason and crystallises, each design's values those of "
                     f"kxvlibr.{m.name}.solve to the last bit; a design that cannot run has NaN "
                     "COP and capacity and its reason.")
        functions[name] = f
    return functions


# The source of a machine's module: its entry points, and its command when
# run with python3 -m.
_SOURCE = """from kxvlibr._machines import fill
fill(globals(), {name!r})
if __name__ == "__main__":
    raise SystemExit(main(prog="python3 -m " + __spec__.name))
"""


class _Finder(importlib.abc.MetaPathFinder, importlib.abc.InspectLoader):
    """Finds kxvlibr.<machine> for every machine and alias."""

    def find_spec(self, fullname, path=None, target=None):
        package, _, name = fullname.rpartition(".")
        if package != __package__ or name not in module_names():
            return None
        return importlib.util.spec_from_loader(fullname, self, origin="kxvlibr._machines")

    def get_source(self, fullname):
        return _SOURCE.format(name=fullname.rpartition(".")[2])

    def is_package(self, fullname):
        return False


def install():
    """Reads the description and lets the machines' modules be imported."""
    global _REASONS, _CRYSTALLISING
    _REASONS = tuple(Reason(**d) for d in _machinery.reasons())
    _CRYSTALLISING = np.array([r.crystallisation for r in _REASONS])
    # First in line: a file of the same name (left by an older package in
    # the same place) does not stand in for the machine.
    if not any(isinstance(f, _Finder) for f in sys.meta_path):
        sys.meta_path.insert(0, _Finder())
