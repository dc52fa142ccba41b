"""The description of every function, as the C API gives it.

For each function id: its Python name, the module's export it stands for,
its inputs and outputs with their names and units, the flags a result may
carry and what they mean, the export's answers to the host's queries, and
its short form (enthalpy without P is enthalpy_sat). Beside them: the name
lists, the crystallisation line's range, the module's texts for a status and
the status bits. Every face of the package (the compiled functions, the
module over the protocol) and the tests build their functions and tables
from it; nothing here names a function.

It is read from the compiled extension kxvlibr._core when the package has
it, else over ctypes from the C API library libkxvlibr: the file named by
KXVLIBR_CAPI, else the one beside this package, else the one beside the
module file.
"""

import ctypes
import os
import sys
from collections import namedtuple
from typing import NamedTuple, Optional, Tuple

import numpy as np

from ._host import find_module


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


class Status(NamedTuple):
    """The status bits of kxv.h and the masks of its one rule."""

    X_LOW: int
    X_HIGH: int
    TC_RANGE: int
    P_RANGE: int
    X_SPAN: int
    X_CRYST: int
    RANGE_BITS: int
    REFUSED: int
    NOT_SETTLED: int
    NO_LINE: int
    NO_VAPOUR: int
    FLAG_BITS: int
    ERROR_BITS: int  # the inputs are in error: report it, whatever else is set
    WARNING_BITS: int  # outside the validated ranges: each one a warning
    FAILED_BITS: int  # the result is a flag: a failure, or NaN
    CALL_BITS: int

    @property
    def REFUSING_BITS(self):
        """The checks that end a single-result function's call (X below 0 or
        above 0.8, as kxv.h states): the module returns no result then."""
        return self.X_LOW | self.X_HIGH


# ---- Where the description comes from -----------------------------------------


class _CoreSource:
    """The compiled extension, which has the C API linked in."""

    def __init__(self, core):
        self.core = core
        self.origin = core.__file__

    def functions(self):
        return [self.core.describe(i) for i in range(self.core.FUNCTION_COUNT)]

    def name_lists(self):
        return [self.core.describe_names(i) for i in range(self.core.NAME_LIST_COUNT)]

    def message(self, f, status):
        return self.core.message(f, status)

    def crystallisation_range(self):
        return self.core.crystallisation_range()

    def status(self):
        return self.core.STATUS

    def call(self, f, inputs, n, slopes):
        values, status = self.core.call(f, inputs, (n,), slopes)
        return list(values), np.zeros(n, np.uint32) if status is None else status


# kxv.h's layouts and status bits, for a package without the extension. The
# tests hold them against the extension's, which are compiled from kxv.h.
_MAX_INPUTS, _MAX_OUTPUTS, _MAX_FLAGS = 3, 5, 3
_BAD_FUNCTION = 0x80000
_HEADER_STATUS = {
    "X_LOW": 0x0001, "X_HIGH": 0x0002, "TC_RANGE": 0x0004, "P_RANGE": 0x0008,
    "X_SPAN": 0x0010, "X_CRYST": 0x0020, "RANGE_BITS": 0x003F, "REFUSED": 0x0100,
    "NOT_SETTLED": 0x0200, "NO_LINE": 0x0400, "NO_VAPOUR": 0x0800, "FLAG_BITS": 0x0E00,
    "ERROR_BITS": 0x0001, "WARNING_BITS": 0x003E, "FAILED_BITS": 0x0600, "CALL_BITS": 0x1F0000,
}
_ENCODING = "cp1252"


class _CQuantity(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("unit", ctypes.c_char_p)]


class _CFlag(ctypes.Structure):
    _fields_ = [("output", ctypes.c_int), ("value", ctypes.c_double), ("bit", ctypes.c_uint32),
                ("meaning", ctypes.c_char_p)]


class _CInfo(ctypes.Structure):
    _fields_ = [
        ("id", ctypes.c_int), ("name", ctypes.c_char_p), ("export_name", ctypes.c_char_p),
        ("summary", ctypes.c_char_p), ("procedure", ctypes.c_int), ("inputs", ctypes.c_int),
        ("outputs", ctypes.c_int), ("input", _CQuantity * _MAX_INPUTS),
        ("output", _CQuantity * _MAX_OUTPUTS), ("result_name", ctypes.c_char_p),
        ("short_form", ctypes.c_int), ("long_form", ctypes.c_int), ("flags", ctypes.c_int),
        ("flag", _CFlag * _MAX_FLAGS), ("call_text", ctypes.c_char_p),
        ("input_units", ctypes.c_char_p), ("output_units", ctypes.c_char_p),
        ("related", ctypes.c_char_p), ("checks", ctypes.c_uint32),
        ("refusing", ctypes.c_uint32), ("slopes", ctypes.c_int),
    ]


class _CNamesInfo(ctypes.Structure):
    _fields_ = [("id", ctypes.c_int), ("name", ctypes.c_char_p),
                ("export_name", ctypes.c_char_p), ("summary", ctypes.c_char_p),
                ("text", ctypes.c_char_p)]


def _text(b):
    return None if b is None else b.decode(_ENCODING)


class _CtypesSource:
    """The C API library libkxvlibr, over ctypes."""

    def __init__(self, path):
        self.origin = os.fspath(path)
        lib = ctypes.CDLL(self.origin)
        self._describe = lib.kxv_describe
        self._describe.argtypes = [ctypes.c_int, ctypes.POINTER(_CInfo)]
        self._describe.restype = ctypes.c_uint32
        self._describe_names = lib.kxv_describe_names
        self._describe_names.argtypes = [ctypes.c_int, ctypes.POINTER(_CNamesInfo)]
        self._describe_names.restype = ctypes.c_uint32
        self._message = lib.kxv_message
        self._message.argtypes = [ctypes.c_int, ctypes.c_uint32, ctypes.c_char_p, ctypes.c_size_t]
        self._message.restype = ctypes.c_size_t
        self._range = lib.kxv_crystallisation_range
        self._range.argtypes = [ctypes.POINTER(ctypes.c_double)] * 2
        self._range.restype = None
        rows = ctypes.POINTER(ctypes.POINTER(ctypes.c_double))
        head = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int, rows, ctypes.c_int, rows]
        tail = [ctypes.POINTER(ctypes.c_uint32), ctypes.c_int]
        self._call = lib.kxv_call
        self._call.argtypes = head + tail
        self._call.restype = ctypes.c_uint32
        self._call_slopes = lib.kxv_call_slopes
        self._call_slopes.argtypes = head + [rows] + tail
        self._call_slopes.restype = ctypes.c_uint32

    def functions(self):
        found = []
        while True:
            info = _CInfo()
            if self._describe(len(found), ctypes.byref(info)) == _BAD_FUNCTION:
                return found
            found.append({
                "id": info.id, "name": _text(info.name), "export": _text(info.export_name),
                "summary": _text(info.summary), "procedure": bool(info.procedure),
                "inputs": [(_text(q.name), _text(q.unit)) for q in info.input[:info.inputs]],
                "outputs": [(_text(q.name), _text(q.unit)) for q in info.output[:info.outputs]],
                "result_name": _text(info.result_name), "short_form": info.short_form,
                "long_form": info.long_form,
                "flags": [(g.output, g.value, g.bit, _text(g.meaning))
                          for g in info.flag[:info.flags]],
                "call_text": _text(info.call_text), "input_units": _text(info.input_units),
                "output_units": _text(info.output_units), "related": _text(info.related),
                "checks": info.checks, "refusing": info.refusing, "slopes": bool(info.slopes),
            })

    def name_lists(self):
        found = []
        while True:
            info = _CNamesInfo()
            if self._describe_names(len(found), ctypes.byref(info)) == _BAD_FUNCTION:
                return found
            found.append({"id": info.id, "name": _text(info.name),
                          "export": _text(info.export_name), "summary": _text(info.summary),
                          "text": _text(info.text)})

    def message(self, f, status):
        length = self._message(f, status, None, 0)
        buffer = ctypes.create_string_buffer(length + 1)
        self._message(f, status, buffer, length + 1)
        return buffer.value.decode(_ENCODING)

    def crystallisation_range(self):
        low, high = ctypes.c_double(), ctypes.c_double()
        self._range(ctypes.byref(low), ctypes.byref(high))
        return low.value, high.value

    def status(self):
        return _HEADER_STATUS

    def call(self, f, inputs, n, slopes):
        info = _CInfo()
        self._describe(f, ctypes.byref(info))
        count = info.outputs * (1 + info.inputs if slopes else 1)
        ins = [np.ascontiguousarray(a, dtype=np.float64) for a in inputs]
        outs = [np.empty(n) for _ in range(count)]
        status = np.zeros(n, np.uint32)
        pointer = ctypes.POINTER(ctypes.c_double)

        def rows(arrays):
            return (pointer * max(len(arrays), 1))(*[a.ctypes.data_as(pointer) for a in arrays])

        in_rows, out_rows = rows(ins), rows(outs[:info.outputs])
        code = status.ctypes.data_as(ctypes.POINTER(ctypes.c_uint32))
        if slopes:
            r = self._call_slopes(f, n, info.inputs, in_rows, info.outputs, out_rows,
                                  rows(outs[info.outputs:]), code, 1)
        else:
            r = self._call(f, n, info.inputs, in_rows, info.outputs, out_rows, code, 1)
        if r & _HEADER_STATUS["CALL_BITS"]:
            raise ValueError(f"the C API refused the call of {_text(info.name)} ({r:#x})")
        return outs, status


def capi_file_name():
    """The C API library's file name on this platform."""
    return "libkxvlibr.dll" if sys.platform == "win32" else "libkxvlibr.so"


def find_capi(module_path=None):
    """The C API library's path: KXVLIBR_CAPI, else beside this package, else
    beside the module file (module_path, else the one find_module() gives)."""
    env = os.environ.get("KXVLIBR_CAPI")
    if env:
        return env
    here = os.path.dirname(os.path.abspath(__file__))
    for directory in (here, os.path.dirname(os.path.abspath(find_module(module_path)))):
        path = os.path.join(directory, capi_file_name())
        if os.path.exists(path):
            return path
    raise FileNotFoundError(
        "no description of the functions: the package has no compiled extension "
        f"kxvlibr._core, and no C API library {capi_file_name()} lies beside it or beside "
        "the module (or set KXVLIBR_CAPI to its path)")


# ---- The description ------------------------------------------------------------


class Description:
    """Every function, name list and status bit, as one source gives them."""

    def __init__(self, source):
        self.origin = source.origin
        self._source = source
        self.status = Status(**{k: source.status()[k] for k in Status._fields})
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
            for d in source.functions())
        self.name_lists = tuple(NameList(**d) for d in source.name_lists())
        self.crystallisation_range = tuple(source.crystallisation_range())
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
        self._range_texts = {}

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
        return self._source.call(fn.id, inputs, n, slopes)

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
            self._messages[key] = self._source.message(*key)
        return self._messages[key]

    def range_texts(self, f):
        """Each range text the export of function f may leave in the host's
        buffer, and its status bit."""
        if f not in self._range_texts:
            texts = {}
            bits = self.status.RANGE_BITS
            for bit in (1 << k for k in range(bits.bit_length()) if bits >> k & 1):
                text = self.message(f, bit)
                if text:
                    texts[text] = bit
            self._range_texts[f] = texts
        return self._range_texts[f]


def slope_names(fn):
    """The names of a function's partial derivatives, result by result and
    input by input: d<result>_d<input>."""
    return tuple(f"d{o.name}_d{i.name}" for o in fn.outputs for i in fn.inputs)


_description = None


def description(module_path=None):
    """The description, read once: from the compiled extension, else from
    libkxvlibr (beside module_path, when the package has to look there)."""
    global _description
    if _description is None:
        try:
            from . import _core
        except ImportError:
            _core = None  # (the package, too, holds None then)
        if _core is None:
            _description = Description(_CtypesSource(find_capi(module_path)))
        else:
            _description = Description(_CoreSource(_core))
    return _description
