"""Python functions over a module file's exports, called as a host calls them.
The partial derivatives (derivatives=True) and the functions no export
computes (the heat of absorption) come from the C API beside the module.

Each function of the description becomes a function with the export's inputs
in the export's order. The host reads each answer as the protocol gives it:
the text in the buffer, read into status bits by the C API's rule
(kxv_status_of_text), is one or more of the export's range texts, with the
refusal where a check refuses the state (its result is then NaN), or a
count message (TypeError); an output holding one of the description's flag
values carries its bit. The statuses then go through the package's one
rule (kxvlibr._rule.settle), as the compiled functions' do. The buffer holds one text, that of the last check that fired,
so this face reports that one.
"""

import math

import numpy as np

from . import _core
from ._description import description
from ._functions import finish, make_functions, make_name_lists
from ._host import QUERY_CALL, QUERY_INPUT_UNITS, QUERY_OUTPUT_UNITS, Answer, Library, find_module
from ._rule import ConvergenceError, RangeWarning, prepare, settle

__all__ = ["ConvergenceError", "Module", "RangeWarning", "find_module"]


class Module:
    """One loaded module, with every function as a method-like function."""

    def __init__(self, path=None):
        self.library = Library(find_module(path))
        self.path = self.library.path
        self.description = description()
        missing = self.library.missing(
            [f.export for f in self.description.functions if f.export]
            + [n.export for n in self.description.name_lists])
        if missing:
            raise OSError(f"{self.path} is not a KXVLiBr module: it has no export {missing[0]}")
        self.queries = {}
        self._evaluators = {}
        self.__dict__.update(make_functions(self.description, self._evaluator))
        self.__dict__.update(make_name_lists(self.description, self._name_list_text))

    def __repr__(self):
        return f"<kxvlibr.Module {self.path!r}>"

    # ---- the protocol as it is -------------------------------------------

    def call_raw(self, export, inputs, outputs=None, mode=0) -> Answer:
        """Calls an export once, as a host does, and returns what the host
        finds: the result (or output values), the mode word and the text.
        outputs is the number of output nodes for a procedure, None for a
        single-result function."""
        return self.library.call(export, list(inputs), outputs, mode)

    def query(self, function):
        """The export's three answers to the host's queries: calling sequence,
        input units, output units (function: a description's function, or a
        name); a function of the C API alone has its own texts."""
        fn = self.description[getattr(function, "name", function)]
        if fn.export is None:
            return fn.call_text, fn.input_units, fn.output_units
        if fn.export not in self.queries:
            outputs = len(fn.outputs) if fn.procedure else None
            self.queries[fn.export] = tuple(
                self.library.call(fn.export, [], outputs, q).text
                for q in (QUERY_CALL, QUERY_INPUT_UNITS, QUERY_OUTPUT_UNITS)
            )
        return self.queries[fn.export]

    def crystallisation_range(self):
        """The mass fractions (low, high) the crystallisation line covers,
        both included, as the library states them."""
        return self.description.crystallisation_range

    def _name_list_text(self, name_list):
        return self.library.name_list(name_list.export)

    # ---- the protocol's answers as Python's ---------------------------------

    def _evaluator(self, fn, name):
        """evaluate(args, strict): function fn of the description over the
        protocol, offered as `name`."""
        key = (fn.id, name)
        if key in self._evaluators:
            return self._evaluators[key]
        d = self.description
        bits = d.status
        params, result = [q.name for q in fn.inputs], d.result(fn)
        count = len(fn.outputs)
        outputs = count if fn.procedure else None
        refused = (math.nan,) * count
        library = self.library

        def read(answer):
            """A state's status and values, from what the host finds: the
            text read into status bits by the C API's rule."""
            status = 0
            if answer.text:
                status = _core.status_of_text(fn.id, answer.text)
                if status & bits.CALL_BITS:
                    raise TypeError(_core.text(answer.text))  # a count message
            elif outputs and answer.mode != 0:
                raise TypeError("")
            if status & bits.REFUSED:
                return status, refused
            values = answer.value if outputs else (answer.value,)
            for g in fn.flags:
                if values[g.output] == g.value:
                    status |= g.bit
            return status, values

        def evaluate(args, strict, derivatives=False):
            shape, inputs = prepare(name, params, args)
            if fn.export is None:
                # A function of the C API alone: no export to call, so the
                # C API beside the module computes it, and says every check
                # that fired, as it does for the compiled functions.
                values, status = d.call(fn, inputs)
            else:
                size = inputs[0].size if inputs else 1
                call = library.caller(fn.export, len(inputs), outputs, raw=True)
                values = np.empty((count, size))
                status = np.zeros(size, dtype=np.uint32)
                rows = [a.tolist() for a in inputs]
                for i in range(size):
                    status[i], values[:, i] = read(call([r[i] for r in rows]))
                values = list(values)
            out = result
            if derivatives:
                # The module gives no slopes: the C API's at the same state.
                values = values + d.call(fn, inputs, slopes=True)[0][count:]
                out = d.derivative_results[fn.id]
            if status.any():
                settle(d, fn, inputs, values, status, strict)
            return finish([v.reshape(shape) for v in values], shape, out)

        self._evaluators[key] = evaluate
        return evaluate

    def invoke(self, export, *inputs, strict=True):
        """Calls an export by its own name with any number of inputs,
        translating the answer like the named functions do (a count message
        raises TypeError)."""
        forms = [f for f in self.description.functions if f.export == export]
        if not forms:
            raise KeyError(f"no export named {export!r}")
        fn = next((f for f in forms if len(f.inputs) == len(inputs)), forms[0])
        return self._evaluator(fn, fn.name)(inputs, strict)
