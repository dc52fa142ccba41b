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

The partial derivatives: every function whose slopes the C API gives takes
derivatives=True and returns a named tuple of its results, then the partial
derivative of each result with respect to each input, in input order
(kxvlibr.p_sat(40, 0.5, derivatives=True).dP_sat_dTc, in kPa per K; a mass
fraction input's per mass percent). The differential heat of absorption,
kxvlibr.heat_of_absorption(Tc, X) in J per g of water absorbed, and its
Clapeyron form come from the C API alone (no export of the module).

What a state's status says becomes Python's, by one rule for every function
(the C API's status bits): X below 0 raises ValueError, each input outside
the validated ranges issues kxvlibr.RangeWarning, a result that is a flag (a
solve that did not settle, no crystallisation line) raises
kxvlibr.ConvergenceError, or gives NaN when the function is called with
strict=False. Inputs must be real numbers or arrays of them (TypeError).

The functions, their names, inputs, units and help come from the C API's
description of every function: kxvlibr.describe() gives it.
"""

from . import _installation
from ._description import description as _read_description
from ._functions import name_list_table as _name_list_table
from ._functions import records as _records
from ._host import Answer, ValueNode, find_module  # noqa: F401 (public)
from ._module import Module
from ._rule import ConvergenceError, RangeWarning  # noqa: F401 (public)

__version__ = "1.0.0"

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

_missing = _installation.module_file_error()
if _missing is not None:  # a package built with the module file beside it
    raise _missing

_STATIC = ["Answer", "Compiled", "ConvergenceError", "Module", "RangeWarning", "ValueNode",
           "describe", "find_module", "load"]


def describe(function=None):
    """The C API's description of a function (by name or id), or of every
    function: its names, inputs and outputs with units, flags and the
    export's query answers."""
    d = _read_description()
    return d.functions if function is None else d[function]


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


def _derivative_tuples(d):
    return {t.__name__: t for t in d.derivative_results.values()}


def _derived():
    """The names the description gives the package: the named tuples of the
    procedures and of the results with their derivatives, and the earlier
    tables RECORDS and NAME_LISTS."""
    d = _read_description()
    return {**d.results, **_derivative_tuples(d), "RECORDS": _records(d),
            "NAME_LISTS": _name_list_table(d)}


def _function_names():
    d = _read_description()
    return [f.name for f in d.python_functions()] + [n.name for n in d.name_lists]


def _public():
    d = _read_description()
    return _STATIC + sorted(d.results) + sorted(_derivative_tuples(d)) + _function_names()


if _core is not None:
    _default = Compiled()
    globals().update(_COMPILED_FUNCTIONS)
    globals().update(_derived())
    __all__ = _public()


def __getattr__(name):
    # Without the extension the description, and so every name it gives, is
    # read when first asked for (it needs libkxvlibr, found beside the module).
    if name == "__all__":
        return _public()
    if name.startswith("_"):
        raise AttributeError(f"module 'kxvlibr' has no attribute {name!r}")
    derived = _derived()
    if name in derived:
        globals()[name] = derived[name]
        return derived[name]
    if name in _function_names():
        return getattr(load(), name)
    raise AttributeError(f"module 'kxvlibr' has no attribute {name!r}")


def __dir__():
    try:
        names = _public() + list(_derived())
    except OSError:  # no description at hand
        names = []
    return sorted(set(globals()) | set(names))
