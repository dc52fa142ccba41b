"""The characteristic equation of a sorption machine, fitted by the library:

    ddT = t_G - a t_AC + e t_E,   Q_E = s_E ddT + r_E,   Q_G = s_G ddT + r_G

over the mean temperatures of the circuits through the generator (t_G),
the absorber and the condenser (t_AC) and the evaporator (t_E). The fit,
its residuals and the ddT of rows are the C API's (kxv_characteristic_fit,
kxv_characteristic_apply); the record's fields and the reasons a fit is
refused are its description of them.
"""

from collections import namedtuple

import numpy as np

from . import _machinery
from ._machines import Field, Reason
from ._rule import real

_D = _machinery.characteristic()
FIELDS = tuple(Field(**f) for f in _D["fields"])
REASONS = tuple(Reason(**r) for r in _D["reasons"])

_DTYPE = np.dtype({"names": [f.name for f in FIELDS], "formats": [f.type for f in FIELDS],
                   "offsets": [f.offset for f in FIELDS],
                   "itemsize": _machinery.CHARACTERISTIC_RECORD_SIZE})


class NoCharacteristic(ValueError):
    """The rows do not determine the characteristic: too few of them with
    every value finite, or temperatures that do not vary, or vary together.
    The message is the library's."""


_Fit = namedtuple("Characteristic", [f.name for f in FIELDS] + ["record"])


class Characteristic(_Fit):
    """A fitted characteristic: the fields of the library's record by their
    names (a, e, s_E, r_E, s_G, r_G, the residuals' rms_E, max_E, rms_G,
    max_G in kW, the rows fitted and skipped); record is its bytes."""

    __slots__ = ()

    def apply(self, t_G, t_AC, t_E):
        """ddT and the duties this characteristic gives at the temperatures
        (arrays, broadcast): (ddT, Q_E, Q_G), arrays of their shape."""
        who = "rating.Characteristic.apply"
        columns = np.broadcast_arrays(*(real(who, n, v) for n, v in
                                        (("t_G", t_G), ("t_AC", t_AC), ("t_E", t_E))))
        shape = columns[0].shape
        flat = [np.ascontiguousarray(c).reshape(-1) for c in columns]
        _, ddT, Q_E, Q_G = _machinery.apply(self.record, *flat)
        return ddT.reshape(shape), Q_E.reshape(shape), Q_G.reshape(shape)


def fit(t_G, t_AC, t_E, Q_E, Q_G, who="rating.characteristic"):
    """The characteristic of rows of circuit temperatures (degC) and duties
    (kW), arrays broadcast to one shape; a row with a NaN (a refused rating)
    is left out. Raises NoCharacteristic with the library's reason when the
    rows do not determine it."""
    names = ("t_G", "t_AC", "t_E", "Q_E", "Q_G")
    columns = np.broadcast_arrays(*(real(who, n, v) for n, v in
                                    zip(names, (t_G, t_AC, t_E, Q_E, Q_G))))
    flat = [np.ascontiguousarray(c).reshape(-1) for c in columns]
    record = np.zeros((1, _machinery.CHARACTERISTIC_RECORD_SIZE), np.uint8)
    _machinery.fit(*flat, record)
    r = record.view(_DTYPE).reshape(-1)[0]
    if r["reason"]:
        raise NoCharacteristic(_machinery.fit_reason_texts(record, 1)[0])
    values = {f.name: (int(r[f.name]) if f.type[0] in "iu" else float(r[f.name]))
              for f in FIELDS}
    return Characteristic(**values, record=record)
