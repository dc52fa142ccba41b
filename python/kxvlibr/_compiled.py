"""The package's functions over the compiled extension kxvlibr._core.

Each function hands its inputs to the extension's one generic call: Python
numbers go through as one state, anything else is checked and broadcast
into flat float64 arrays (kxvlibr._rule.prepare) and computed by one call
over all its states. The statuses that come back are turned into Python's
terms by the package's one rule (kxvlibr._rule.settle). The protocol itself
(call_raw, invoke) goes through the module file, as a host sees it.
"""

import numpy as np

from . import _core
from ._description import description
from ._functions import finish, make_functions, make_name_lists
from ._host import find_module
from ._module import Module
from ._rule import prepare, settle

_call = _core.call


def evaluator(fn, name):
    """evaluate(args, strict): function fn of the description, offered as `name`."""
    d = description()
    fid, params, plain = fn.id, [q.name for q in fn.inputs], d.result(fn)
    sloped = d.derivative_results.get(fn.id)

    def evaluate(args, strict, derivatives=False):
        # With derivatives, the values are followed by their slopes, and come
        # back in the function's named tuple of derivatives.
        result = sloped if derivatives else plain
        numbers = _call(fid, args, None, derivatives)
        if numbers is not None:  # one state of Python numbers
            values, status = numbers
            if not status:
                return values[0] if result is None else result._make(values)
            shape, inputs = (), [np.array([float(a)]) for a in args]
            values = [np.array([v]) for v in values]
            status = np.array([status], dtype=np.uint32)
        else:
            shape, inputs = prepare(name, params, args)
            values, status = _call(fid, inputs, shape, derivatives)
            if status is None:  # every state clean
                return finish(values, shape, result)
        settle(d, fn, inputs, [v.reshape(-1) for v in values], status, strict)
        return finish(values, shape, result)

    return evaluate


def _name_list_text(name_list):
    return name_list.text


FUNCTIONS = make_functions(description(), evaluator)
FUNCTIONS.update(make_name_lists(description(), _name_list_text))


class Compiled:
    """The library compiled into the package: every function, as a Module
    has them, computed by the core without the protocol. call_raw, invoke
    and path concern the module file (KXVLIBR_MODULE, else the copy beside
    the package), which is loaded when first needed."""

    def __init__(self):
        self.__dict__.update(FUNCTIONS)
        self.description = description()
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
        both included, as the library states them."""
        return self.description.crystallisation_range

    def query(self, function):
        """A function's three query answers as the description holds them:
        calling sequence, input units, output units."""
        fn = self.description[getattr(function, "name", function)]
        return fn.call_text, fn.input_units, fn.output_units
