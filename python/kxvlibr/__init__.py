"""kxvlibr: properties of aqueous lithium bromide solutions from Python.

The functions compute through the compiled extension kxvlibr._core, which
holds the library's core: a number in, one native call; an array in, one
native call over all its states. Without the extension (a package copied
from the sources) they call the KXVLiBr module's exports over ctypes, the
way an equation-solving host does, with a text buffer, a mode word and
linked lists of values; both give the same values, bit for bit. A package
built with the extension (a wheel, pip install, cmake --install) never falls
back: without the extension, or with one built for another Python, or
without the module file beside it, import raises ImportError naming the file.

    import kxvlibr
    kxvlibr.enthalpy(50, 0.5)            # J/g, at the equilibrium pressure
    kxvlibr.p_sat([30, 40, 50], 0.55)    # kPa, one per temperature
    kxvlibr.flash(200, 5, 0.5).q         # vapour quality of a flash

A module file, called over the protocol: m = kxvlibr.load("path/to/KXVLiBr.so"),
then m.enthalpy(...), m.call_raw(...), m.invoke(...). kxvlibr.load() without
a path gives the compiled functions; its call_raw and invoke use the module
file in KXVLIBR_MODULE, else the copy installed beside this package (which
also serves the functions when the extension is missing).

Units: Tc in degrees Celsius, X the LiBr mass fraction, P in kPa; enthalpy
and chemical potentials in J/g, entropy and heat capacity in J/g-K, volume
in m^3/kg. help() on each function shows the export's calling sequence and
units as the module answers them.

What the module reports becomes Python's: an "Error:" text raises
ValueError, a "Warning:" text issues kxvlibr.RangeWarning, a flag value
(9999.0, 999.0, -9999.0) raises kxvlibr.ConvergenceError, or gives NaN when
the function is called with strict=False.
"""

from . import _installation
from ._host import Answer, ValueNode
from ._module import (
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
    find_module,
)

__version__ = "1.0.0"

_FUNCTIONS = tuple(s.name for s in RECORDS) + tuple(n for n, _, _ in NAME_LISTS)
_default = None

try:
    from . import _core
except ImportError as error:  # no extension beside the package: the protocol serves
    _missing = _installation.extension_error(error)
    if _missing is not None:  # a package built with the extension
        raise _missing from error
    _core = None
    Compiled = None
else:
    from ._compiled import FUNCTIONS as _COMPILED_FUNCTIONS
    from ._compiled import Compiled

    globals().update(_COMPILED_FUNCTIONS)
    _default = Compiled()

_missing = _installation.module_file_error()
if _missing is not None:  # a package built with the module file beside it
    raise _missing


def load(path=None):
    """Loads a module from path and calls its exports over the protocol.
    Without a path: the compiled functions (with call_raw and invoke over the
    module in KXVLIBR_MODULE, else the copy beside this package); without the
    extension, the first module loaded that way, which also serves the
    module-level functions."""
    global _default
    if path is None:
        if _default is None:
            _default = Module()
        return _default
    return Module(path)


def __getattr__(name):
    if name in _FUNCTIONS:
        return getattr(load(), name)
    raise AttributeError(f"module 'kxvlibr' has no attribute {name!r}")


def __dir__():
    return sorted(list(globals()) + list(_FUNCTIONS))


__all__ = [
    "Answer", "Compiled", "ConvergenceError", "Flash", "Module", "PartG", "PartH", "PartS", "PartV",
    "RangeWarning", "ValueNode", "find_module", "load", *_FUNCTIONS,
]
