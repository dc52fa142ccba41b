"""The description of every function, as the C API gives it.

For each function id: its Python name, the module's export it stands for,
its inputs and outputs with their names and units, the flags a result may
carry and what they mean, the export's answers to the host's queries, and
its short form (enthalpy without P is enthalpy_sat). Beside them: the name
lists, the crystallisation line's range, the module's texts for a status
(in UTF-8) and the status bits. Every face of the package (the compiled functions, the
module over the protocol) and the tests build their functions and tables
from it; nothing here names a function.

It is read from the compiled extension kxvlibr._core, which has the C API
linked in: the status bits too are kxv.h's, compiled into it.
"""

from collections import namedtuple
from typing import NamedTuple, Optional, Tuple

import numpy as np

from . import _core


class Quantity(NamedTuple):
    """An input or output: its name in the calling sequence and its unit as
    the module's unit texts state it."""

    name: str
    unit: str


class Flag(NamedTuple):
    """A value output `output` may hold in place of a property; the state's
    status then carries `bit`."""

    output: int
    value: float
    bit: int
    meaning: str


class Function(NamedTuple):
    """One function of the C API (kxv_describe)."""

    id: int
    name: str  # the Python name: "enthalpy", "enthalpy_sat"
    export: str  # the module's export: "LiBrKXVh"
    summary: str
    procedure: bool  # a procedure of the module (all outputs computed whatever it reports)
    inputs: Tuple[Quantity, ...]
    outputs: Tuple[Quantity, ...]
    result_name: Optional[str]  # a procedure's named tuple ("Flash")
    short_form: int  # the id of the same function without its last input, or -1
    long_form: int  # the id of the function with it, or -1
    flags: Tuple[Flag, ...]
    call_text: str  # the export's answers to the queries -1, -2, -3
    input_units: str
    output_units: str
    related: Tuple[str, ...]  # Python names of functions a reader may want
    checks: int  # the range bits its checks may set
    refusing: int  # those of them that refuse a state (NaN)
    slopes: bool  # whether the C API gives the partial derivatives
    # export is None for a function of the C API alone, which no export of
    # the module computes (the heat of absorption); call_text, input_units and
    # output_units are then its own texts in the form of the answers.


class NameList(NamedTuple):
    """One of the module's name-list exports (kxv_describe_names)."""

    id: int
    name: str  # the Python name: "function_names"
    export: str  # "DLFNames"
    summary: str
    text: str  # the export's comma-separated text


# The status bits and masks of kxv.h, by their names there without "KXV_":
# Status(X_LOW=1, ..., CALL_BITS=...), as the C API describes them.
Status = namedtuple("Status", [name for name, *_ in _core.STATUS_BITS], module="kxvlibr")


# ---- The description ------------------------------------------------------------


class Description:
    """Every function, name list and status bit, as the C API gives them."""

    def __init__(self, core):
        self.origin = core.__file__
        self._core = core
        self.status = Status(*(value for _, value, *_ in core.STATUS_BITS))
        self.functions = tuple(
            Function(
                id=d["id"], name=d["name"], export=d["export"], summary=d["summary"],
                procedure=d["procedure"], inputs=tuple(Quantity(*q) for q in d["inputs"]),
                outputs=tuple(Quantity(*q) for q in d["outputs"]),
                result_name=d["result_name"], short_form=d["short_form"],
                long_form=d["long_form"], flags=tuple(Flag(*g) for g in d["flags"]),
                call_text=d["call_text"], input_units=d["input_units"],
                output_units=d["output_units"], related=tuple(d["related"].split()),
                checks=d["checks"], refusing=d["refusing"], slopes=d["slopes"])
            for d in (core.describe(f) for f in range(core.FUNCTION_COUNT)))
        self.name_lists = tuple(NameList(**core.describe_names(k))
                                for k in range(core.NAME_LIST_COUNT))
        self.crystallisation_range = tuple(core.crystallisation_range())
        self._by_name = {f.name: f for f in self.functions}
        # The named tuple of each procedure, its fields its outputs.
        self.results = {f.result_name: namedtuple(f.result_name, [q.name for q in f.outputs],
                                                  module="kxvlibr")
                        for f in self.functions if f.result_name}
        # The named tuple of each function's results with their partial
        # derivatives: the results, then d<result>_d<input>, result by result
        # and input by input (PSatDerivatives: P_sat, dP_sat_dTc, dP_sat_dX).
        self.derivative_results = {
            f.id: namedtuple(
                "".join(w.capitalize() for w in f.name.split("_")) + "Derivatives",
                [q.name for q in f.outputs] + list(slope_names(f)), module="kxvlibr")
            for f in self.functions if f.slopes}
        self._messages = {}

    def __getitem__(self, key):
        """A function by id or by name."""
        try:
            if isinstance(key, str):
                return self._by_name[key]
            if key < 0:
                raise IndexError
            return self.functions[key]
        except (KeyError, IndexError, TypeError):
            raise KeyError(f"the description of kxvlibr has no function {key!r} (ids 0 to "
                           f"{len(self.functions) - 1}: "
                           f"{', '.join(f.name for f in self.functions)})") from None

    def call(self, fn, inputs, slopes=False):
        """Function fn over flat float64 arrays of its inputs through the C
        API: ([outputs, then with slopes their derivatives], statuses)."""
        n = inputs[0].size if inputs else 1
        values, status = self._core.call(fn.id, inputs, (n,), slopes)
        return list(values), np.zeros(n, np.uint32) if status is None else status

    def python_functions(self):
        """The functions a face offers by name: each one with its short form
        folded in as its optional last input."""
        return tuple(f for f in self.functions if f.long_form < 0)

    def result(self, fn):
        """The named tuple of a procedure's results, None for one result."""
        return self.results[fn.result_name] if fn.result_name else None

    def message(self, f, status):
        """The module's texts for the range bits of a status of function f,
        one per line, in the order its export checks them."""
        key = (f, status & self.status.RANGE_BITS)
        if key not in self._messages:
            self._messages[key] = self._core.message(*key)
        return self._messages[key]


def slope_names(fn):
    """The names of a function's partial derivatives, result by result and
    input by input: d<result>_d<input>."""
    return tuple(f"d{o.name}_d{i.name}" for o in fn.outputs for i in fn.inputs)


_description = None


def description():
    """The description, read once from the compiled extension."""
    global _description
    if _description is None:
        _description = Description(_core)
    return _description
