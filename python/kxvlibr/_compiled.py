"""The package's functions over the compiled extension kxvlibr._core.

Each function is a thin Python function with the export's inputs as its
parameters; it hands them to the extension, which computes a number by one
call of the core and an array by one call over all its states, and turns
every state's status into the exception, warning or NaN the module's answer
has always given. The protocol itself (call_raw, invoke) goes through the
module file, as a host sees it.
"""

import numpy as np

from . import _core
from ._module import (
    FLAG_MEANINGS,
    NAME_LISTS,
    RECORDS,
    ConvergenceError,
    Flash,
    Module,
    PartG,
    PartH,
    PartS,
    PartV,
    RangeWarning,
    crystallisation_bounds,
    docstring,
    find_module,
)


def _raise_flag(export, inputs, flag):
    args = ", ".join(f"{v:g}" for v in inputs)
    raise ConvergenceError(
        f"{export}({args}) returned the flag {flag:g}: {FLAG_MEANINGS[flag]}",
        export, inputs, flag)


def _prepare(*inputs):
    """Broadcasts the inputs into flat, contiguous float64 arrays, with the
    shape of the result."""
    arrays = np.broadcast_arrays(*(np.asarray(a, dtype=float) for a in inputs))
    return arrays[0].shape, [np.ascontiguousarray(a).reshape(-1) for a in arrays]


_core.bind(RangeWarning, _raise_flag, _prepare,
           {"PartG": PartG, "PartH": PartH, "PartS": PartS, "PartV": PartV, "Flash": Flash})


def _make_function(record):
    required = [p for p in record.params if not p.endswith("?")]
    optional = [p[:-1] for p in record.params if p.endswith("?")]
    params = ", ".join(required + [f"{p}=None" for p in optional])
    args = ", ".join(required + optional)
    source = (f"def {record.name}({params}, *, strict=True):\n"
              f"    return _entry({args}, strict)\n")
    namespace = {"_entry": getattr(_core, record.name)}
    exec(compile(source, f"<kxvlibr.{record.name}>", "exec"), namespace)
    fn = namespace[record.name]
    fn.__module__ = "kxvlibr"
    fn.__doc__ = docstring(record, _core.queries(record.export))
    fn.export = record.export
    return fn


def _make_name_list(name, export, doc):
    def names():
        text = _core.name_list(export)
        return text.split(",") if text else []

    names.__name__ = names.__qualname__ = name
    names.__module__ = "kxvlibr"
    names.__doc__ = f"{doc}\n\nExport {export}: its comma-separated text, as a list."
    return names


FUNCTIONS = {r.name: _make_function(r) for r in RECORDS}
FUNCTIONS.update({n: _make_name_list(n, e, d) for n, e, d in NAME_LISTS})


class Compiled:
    """The library compiled into the package: every export's function, as a
    Module has them, computed by the core without the protocol. call_raw,
    invoke and path concern the module file (KXVLIBR_MODULE, else the copy
    beside the package), which is loaded when first needed."""

    def __init__(self):
        self.__dict__.update(FUNCTIONS)
        self._protocol = None

    def __repr__(self):
        return "<kxvlibr compiled>"

    @property
    def protocol(self):
        """The module file as a host loads it (a Module over ctypes)."""
        if self._protocol is None:
            self._protocol = Module()
        return self._protocol

    @property
    def path(self):
        """The module file's path, for the protocol."""
        return find_module()

    @property
    def call_raw(self):
        """Calls an export of the module file once, as a host does (see
        Module.call_raw)."""
        return self.protocol.call_raw

    @property
    def invoke(self):
        """Calls an export of the module file by its own name (see
        Module.invoke)."""
        return self.protocol.invoke

    def crystallisation_range(self):
        """The mass fractions (low, high) the crystallisation line covers,
        both included, as the library states them in the warning of
        LiBrKXVTCryst outside the range."""
        return crystallisation_bounds(_core.message("t_cryst", _core.X_CRYST))

    def query(self, record):
        """The export's three query answers: calling sequence, input units,
        output units."""
        return _core.queries(record.export)
