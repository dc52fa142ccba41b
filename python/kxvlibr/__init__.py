"""kxvlibr: properties of aqueous lithium bromide solutions from Python.

The functions compute through the compiled extension kxvlibr._core, which
holds the library's core and its description of every function: a number
in, one native call; an array in, one native call over all its states.
Without the extension (a package copied from the sources, or one built for
another Python), or without the module file a build puts beside it, import
raises ImportError naming the file.

    import kxvlibr
    kxvlibr.enthalpy(50, 0.5)            # J/g, at the equilibrium pressure
    kxvlibr.p_sat([30, 40, 50], 0.55)    # kPa, one per temperature
    kxvlibr.flash(200, 5, 0.5).q         # vapour quality of a flash

A module file, called over the protocol the way an equation-solving host
calls it (a text buffer, a mode word and linked lists of values; the same
values, bit for bit): m = kxvlibr.load("path/to/KXVLiBr.so"), then
m.enthalpy(...), m.call_raw(...), m.invoke(...). kxvlibr.load() without a
path gives the compiled functions; its call_raw and invoke use the module
file in KXVLIBR_MODULE, else the copy installed beside this package.

The absorption machines, each from the C API's description of it:
kxvlibr.single_effect, kxvlibr.double_effect and kxvlibr.heat_transformer
(solve(), report(), python3 -m kxvlibr.<machine>; kxvlibr.chiller is the
single effect under its former name), kxvlibr.study over arrays of
designs, and kxvlibr.rating: every machine the library rates sized and
rated from its water circuits (kxvlibr.rating.single_effect, ...).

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
strict=False. Inputs must be real numbers or arrays of them (TypeError; a
number too large for a double: OverflowError); strict and derivatives take
True or False.

The functions, their names, inputs, units and help come from the C API's
description of every function: kxvlibr.describe() gives it.
"""

from . import _installation

try:
    from . import _core
except ImportError as error:
    raise _installation.extension_error(error) from error

_missing = _installation.module_file_error()
if _missing is not None:  # a package built with the module file beside it
    raise _missing

from . import _machines  # noqa: E402
from ._compiled import FUNCTIONS as _COMPILED_FUNCTIONS  # noqa: E402
from ._compiled import Compiled  # noqa: E402
from ._description import description as _read_description  # noqa: E402
from ._host import Answer, ValueNode, find_module  # noqa: E402,F401 (public)
from ._module import Module  # noqa: E402
from ._rule import ConvergenceError, RangeWarning  # noqa: E402,F401 (public)

__version__ = "1.0.0"

_default = Compiled()

_STATIC = ["Answer", "Compiled", "ConvergenceError", "Module", "RangeWarning", "ValueNode",
           "describe", "find_module", "load"]


def describe(function=None):
    """The C API's description of a function (by name or id), or of every
    function: its names, inputs and outputs with units, flags and the
    export's query answers."""
    d = _read_description()
    return d.functions if function is None else d[function]


def load(path=None):
    """Loads a module from path and calls its exports over the protocol
    (OSError when the file is no KXVLiBr module). Without a path: the
    compiled functions, with call_raw and invoke over the module in
    KXVLIBR_MODULE, else the copy beside this package."""
    if path is None:
        return _default
    return Module(path)


def _public():
    d = _read_description()
    derivatives = sorted(t.__name__ for t in d.derivative_results.values())
    return (_STATIC + sorted(d.results) + derivatives
            + [f.name for f in d.python_functions()] + [n.name for n in d.name_lists])


globals().update(_COMPILED_FUNCTIONS)
globals().update(_read_description().results)
globals().update({t.__name__: t for t in _read_description().derivative_results.values()})
__all__ = _public()
_machines.install()


def __getattr__(name):
    # The machines' modules (kxvlibr.single_effect, ...), made from their
    # description when first asked for, and the studies, the rating and the
    # cluster's layer, imported then.
    if name in _machines.module_names() or name in ("study", "rating", "cluster"):
        import importlib

        return importlib.import_module(f"{__name__}.{name}")
    raise AttributeError(f"module 'kxvlibr' has no attribute {name!r}")
