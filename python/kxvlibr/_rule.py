"""What the inputs may be and what a state's status means, in Python's
terms: one rule for every function and every face, driven by the status bits
of the C API (kxv.h), never by values or texts.

- An error bit (X below 0): ValueError with the module's text, whatever else
  is set.
- Each warning bit (an input outside the validated ranges): a
  kxvlibr.RangeWarning with the module's text, each distinct text once per
  call; the values are returned, NaN where the state was refused.
- A failure bit (a solve or search that did not settle, no crystallisation
  line): kxvlibr.ConvergenceError, or NaN in every output with strict=False.
- No vapour (the flash): hv is NaN, the rest stands.

The states are taken in order: the first one with an error, or with a
failure when strict, ends the call, after the warnings of the states up to
it and its own.
"""

import decimal
import math
import numbers
import warnings

import numpy as np


class RangeWarning(UserWarning):
    """An input lies outside the range the module validates; the text is the
    module's message."""


class ConvergenceError(ArithmeticError):
    """An export returned one of its flag values in place of a result."""

    def __init__(self, message, export, inputs, flag):
        super().__init__(message)
        self.export = export
        self.inputs = inputs
        self.flag = flag

    def __reduce__(self):
        # Rebuilt from its own arguments (the base class would pass the
        # message alone), so that it pickles, and reaches another process
        # (a cluster's client) as itself.
        return type(self), (self.args[0], self.export, self.inputs, self.flag)


# ---- Inputs ---------------------------------------------------------------------

_REAL_KINDS = "biuf"  # numpy's bool, signed and unsigned integer, and floating kinds
_LARGEST_INT = 2**31 - 1  # the C API's int


def _what(value):
    if value is None:
        return "None"
    if isinstance(value, np.ma.MaskedArray):
        return "a masked array"
    if isinstance(value, np.ndarray) or isinstance(value, np.generic):
        return f"{np.asarray(value).dtype} values"
    return type(value).__name__


def _refuse(name, param, value):
    raise TypeError(f"kxvlibr.{name}(): {param} takes real numbers (a number or an array of "
                    f"them), not {_what(value)}")


def _real_element(e):
    if isinstance(e, np.generic):
        return np.asarray(e).dtype.kind in _REAL_KINDS
    return isinstance(e, (numbers.Real, decimal.Decimal))


def real(name, param, value):
    """The input as a float64 array, or TypeError naming the function (or
    the machine's call) and the argument when it holds anything but real
    numbers (bools included); OverflowError naming them for a number too
    large for a double."""
    if value is None or isinstance(value, (str, bytes, bytearray, np.ma.MaskedArray)):
        _refuse(name, param, value)
    array = np.asarray(value)
    kind = array.dtype.kind
    if kind == "O":
        for e in array.flat:
            if not _real_element(e):
                _refuse(name, param, e)
    elif kind not in _REAL_KINDS:
        _refuse(name, param, value)
    try:
        return np.asarray(array, dtype=np.float64)
    except OverflowError:
        raise OverflowError(f"kxvlibr.{name}(): {param} holds a number too large for a "
                            "double") from None


def one(name, param, value, several):
    """A single design's input as a float: real(), holding one number; a
    ValueError naming the argument and pointing to `several` (the call that
    takes arrays) when it holds more or none."""
    array = real(name, param, value)
    if array.size != 1:
        raise ValueError(f"kxvlibr.{name}(): {param} holds {array.size} values: this call "
                         f"computes one design; kxvlibr.{several}() computes arrays of them")
    return float(array.reshape(-1)[0])


def threads(name, value):
    """The thread count: an integer from 1 to the C API's largest int, else
    TypeError (not an integer: bools, floats, text) or ValueError naming it."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"kxvlibr.{name}(): threads takes an integer, not {_what(value)}")
    if not 1 <= value <= _LARGEST_INT:
        raise ValueError(f"kxvlibr.{name}(): threads must lie from 1 to {_LARGEST_INT}, "
                         f"not {value}")
    return int(value)


def refuse_flag(name, keyword, value):
    """TypeError for a keyword that takes True or False (strict=,
    derivatives=) given anything else: "no" and 0 are not False."""
    raise TypeError(f"kxvlibr.{name}(): {keyword} takes True or False, not {value!r}")


def prepare(name, params, args):
    """Checks the inputs and broadcasts them into flat, contiguous float64
    arrays: (the shape of the result, [one array an input])."""
    params = list(params) + [f"input {k + 1}" for k in range(len(params), len(args))]
    arrays = np.broadcast_arrays(*(real(name, p, a) for p, a in zip(params, args)))
    shape = arrays[0].shape if arrays else ()
    return shape, [np.ascontiguousarray(a, dtype=np.float64).reshape(-1) for a in arrays]


# ---- Statuses -------------------------------------------------------------------

# The frames between the caller and the warnings: the function, the face's
# evaluation and settle().
_CALLER = 4


def _single_bits(mask):
    return [1 << k for k in range(mask.bit_length()) if mask >> k & 1]


def settle(d, fn, inputs, values, status, strict):
    """Applies the rule to the states of one call of function fn of
    description d: inputs and values flat (values written where a state's
    value is no result), status their statuses. Raises, or issues the
    warnings and leaves the values to return. Every step is a pass over the
    statuses: no Python work a state."""
    bits = d.status
    seen = int(np.bitwise_or.reduce(status)) if status.size else 0
    stopping = bits.ERROR_BITS | (bits.FAILED_BITS if strict else 0)
    stop = int(np.argmax((status & stopping) != 0)) if seen & stopping else None
    told = status if stop is None else status[:stop + 1]
    told_bits = seen if stop is None else int(np.bitwise_or.reduce(told))

    # One warning a text, in the order the texts first come: by state, and
    # within a state in the order the export checks.
    if told_bits & bits.WARNING_BITS:
        order = d.message(fn.id, bits.WARNING_BITS).split("\n")
        firsts = []
        for bit in _single_bits(told_bits & bits.WARNING_BITS):
            text = d.message(fn.id, bit)
            firsts.append((int(np.argmax((told & bit) != 0)), order.index(text), text))
        for _, _, text in sorted(firsts):
            warnings.warn(text, RangeWarning, stacklevel=_CALLER)

    if stop is not None:
        s = int(status[stop])
        if s & bits.ERROR_BITS:
            raise ValueError(d.message(fn.id, s & bits.ERROR_BITS))
        state = tuple(float(a[stop]) for a in inputs)
        flag = next(g for g in fn.flags if g.bit & s & bits.FAILED_BITS)
        args = ", ".join(f"{v:g}" for v in state)
        # A function of the C API alone, which no export computes, by its name.
        who = fn.export or f"kxvlibr.{fn.name}"
        raise ConvergenceError(
            f"{who}({args}) returned the flag {flag.value:g}: {flag.meaning}",
            fn.export, state, flag.value)

    failed = (status & bits.FAILED_BITS) != 0 if seen & bits.FAILED_BITS else None
    if failed is not None:
        for v in values:
            v[failed] = math.nan
    for g in fn.flags:
        if g.bit & bits.NO_VAPOUR & seen:  # no vapour formed: that output is no value
            none = (status & g.bit) != 0
            values[g.output][none if failed is None else none & ~failed] = math.nan
