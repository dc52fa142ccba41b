"""The machines from their water circuits: sizing, rating and the capacity
target, for every machine the library rates.

Each machine the C API rates (kxv_rating_describe) has its object here,
under its name and its older names: kxvlibr.rating.single_effect,
kxvlibr.rating.double_effect, ... (MACHINES holds them by name). Each offers

- size(**inputs): the conductances (UA, kW/K) of every exchanger a design
  needs on given circuits;
- rate(**inputs): what a machine of given conductances and pump flow
  delivers on given circuits;
- capacity(**inputs): the rating at the least pump flow that gives the
  capacity asked for;
- map(kind, threads=1, **arrays): rows of one of them over arrays
  (broadcast), computed in blocks, their main figures per row; its fit()
  (or characteristic(m)): the characteristic equation of a map's ratings,
  ddT = t_G - a t_AC + e t_E over the circuits' mean temperatures,
  Q_E = s_E ddT + r_E, Q_G = s_G ddT + r_G, fitted by least squares;

and INPUTS ({kind: its columns}), FIELDS, REASONS, EXCHANGERS, OUTLETS and
CHARACTERISTIC (the characteristic's quantities), all from the C API's
description. The module's own size, rate, capacity, map, INPUTS, FIELDS,
REASONS, EXCHANGERS, OUTLETS and CHARACTERISTIC are those of the first
machine the library rates, the single effect.

The library computes all of it (kxv_rating_array through the extension
kxvlibr._machinery). A row with no result raises InfeasibleDesign with the
library's text of why; in a map it has NaN and its reason.

A result (Rated) holds the record's fields by their names, each circuit's
outlet by its name (r.T_chilled_out), and the rows of the fields of
exchangers and outlets by those names: r.UA_of["absorber"],
r.pinch_of["generator"], r.T_out_of["T_hot_out"].
"""

import math
import sys
from collections import namedtuple
from typing import NamedTuple

import numpy as np

from . import _machinery
from ._characteristic import Characteristic, NoCharacteristic, fit as _fit
from ._machines import BLOCK, Field, Input, InfeasibleDesign, Reason, aliases, machines
from ._rule import one, real, threads as _threads

__all__ = ["CAPACITY", "CHARACTERISTIC", "Characteristic", "EXCHANGERS", "FIELDS", "INPUTS",
           "InfeasibleDesign", "KINDS", "MACHINES", "Map", "NoCharacteristic", "OUTLETS", "RATING",
           "REASONS", "Rated", "Rating", "SIZING", "capacity", "characteristic", "map", "rate",
           "size"]

# The kinds of row, by their names in the C API: {"sizing": 0, ...}.
KINDS = dict(_machinery.RATING_KINDS)
SIZING, RATING, CAPACITY = KINDS["sizing"], KINDS["rating"], KINDS["capacity"]

# The record's fields whose rows are named, as kxv_rating_result lays them
# out: its exchangers' (UA, pinch) and its circuits' outlets' (T_out), each
# list of names from kxv_rating_describe.
_NAMED_ROWS = {"UA": "exchangers", "pinch": "exchangers", "T_out": "outlets"}


def _shape(f):
    return () if f.rows == 1 and f.columns == 1 else (
        (f.rows,) if f.columns == 1 else (f.rows, f.columns))


class Map(NamedTuple):
    """Rows of a kind over arrays: arrays of the rows' shape (a field with
    several values adds its own dimension, the rows the machine fills)."""

    COP: np.ndarray  # the machine's, as the record holds it (a row refused before or
    # without an operating point: NaN; reason tells which rows have a result)
    capacity: np.ndarray  # kW, the machine's capacity (a chiller's cooling, a heat
    # transformer's delivered heat)
    operating_point: np.ndarray  # the machine's design row at the operating point
    # (internal temperatures, effectivenesses, pump flow), NaN where there is none
    reason: np.ndarray  # str, "" where the row has a result
    fields: dict  # every other field of the record by its name (the reason's id as "reason")
    rows: dict = {}  # {field: the names of its last dimension's rows}: UA, pinch, T_out
    # The inputs given to map() by their names, each of the rows' shape.
    inputs: dict = {}
    # The characteristic's rows by the names of the machine's CHARACTERISTIC
    # (t_G, t_AC, t_E: the circuits' mean temperatures, Q_E, Q_G: the
    # capacity and the driving heat; NaN where a row has no result), in its
    # order; empty for a machine without them.
    characteristic: dict = {}

    @property
    def feasible(self):
        return self.reason == ""

    def fit(self):
        """The characteristic equation of these rows (those without a result
        left out): a Characteristic; NoCharacteristic when they do not
        determine it."""
        return characteristic(self)

    def of(self, field, name):
        """The values of a row of a field of rows by its name:
        m.of("UA", "absorber"), m.of("T_out", "T_chilled_out")."""
        return self.fields[field][..., self.rows[field].index(name)]


class Rating:
    """The sizing and rating of one machine, as the C API describes them."""

    def __init__(self, machine, d):
        self.machine = machine  # the machines' description of it (kxvlibr._machines.Machine)
        self.id = machine.id
        self.name = machine.name
        self.exchangers = tuple(d["exchangers"])
        self.exchanger_words = tuple(d["exchanger_words"])
        self.outlets = tuple(d["outlets"])
        self.outlet_words = tuple(d["outlet_words"])
        self.machine_inputs = d["machine_inputs"]
        self.inputs = {kind: tuple(Input(**{**i, "above": tuple(i["above"])}) for i in columns)
                       for kind, columns in enumerate(d["inputs"]) if columns is not None}
        # The kinds of row this machine has (a machine may lack one).
        self.kinds = {name: kind for name, kind in KINDS.items() if kind in self.inputs}
        self.fields = tuple(Field(**f) for f in d["fields"])
        self.reasons = tuple(Reason(**r) for r in d["reasons"])
        # The characteristic's quantities (t_G, t_AC, t_E, Q_E, Q_G, then
        # ddT), as Inputs; () for a machine without them. A row holds every
        # one but the last, ddT.
        self.characteristic = tuple(
            Input(**{**q, "above": tuple(q["above"])})
            for q in _machinery.characteristic_quantities(self.id) or ())
        self._characteristic_rows = tuple(q.name for q in self.characteristic[:-1])
        self.rows = {f: getattr(self, names) for f, names in _NAMED_ROWS.items()}
        # The nested machine's record is a machine's record.
        self.dtype = np.dtype({
            "names": [f.name for f in self.fields],
            "formats": [machine.dtype if f.type == "machine" else
                        ((f.type, _shape(f)) if _shape(f) else f.type) for f in self.fields],
            "offsets": [f.offset for f in self.fields],
            "itemsize": _machinery.RATING_RECORD_SIZE})
        self.nested = [f for f in self.fields if f.type == "machine"]
        names = [f.name for f in self.fields] + list(self.outlets) + ["record"]
        self.Rated = type("Rated", (namedtuple("Rated", names, module=__name__),), {
            "__slots__": (),
            "__doc__": (f"A sizing's or a rating's result of the {machine.title.splitlines()[0]}: "
                        "the fields of the library's record by their names (the machine at its "
                        "operating point as the machine's Cycle; the rows the machine fills of "
                        "a field of rows), each circuit's outlet by its name; UA_of, pinch_of "
                        "and T_out_of name their rows ({exchanger or outlet: value}); record "
                        "is the record's bytes."),
            **{f"{field}_of": property(
                lambda self, field=field, names=self.rows[field]:
                dict(zip(names, getattr(self, field))))
               for field in _NAMED_ROWS}})
        # Found again by pickle as kxvlibr.rating.<machine>.Rated.
        self.Rated.__qualname__ = f"{self.name}.Rated"

    def __repr__(self):
        return f"<kxvlibr.rating.{self.name}>"

    # What the module's documentation and people read, by their old names.
    @property
    def INPUTS(self):  # noqa: N802 (the package's name for the description)
        return self.inputs

    @property
    def FIELDS(self):  # noqa: N802
        return self.fields

    @property
    def REASONS(self):  # noqa: N802
        return self.reasons

    @property
    def EXCHANGERS(self):  # noqa: N802
        return self.exchangers

    @property
    def OUTLETS(self):  # noqa: N802
        return self.outlets

    @property
    def CHARACTERISTIC(self):  # noqa: N802
        return self.characteristic

    KINDS = KINDS
    SIZING, RATING, CAPACITY = SIZING, RATING, CAPACITY

    # ---- one row ---------------------------------------------------------

    def _who(self, call):
        return f"rating.{call}" if self is _FIRST else f"rating.{self.name}.{call}"

    def _kind(self, who, kind):
        if isinstance(kind, str) and kind in KINDS:
            kind = KINDS[kind]
        elif isinstance(kind, (int, np.integer)) and not isinstance(kind, bool) and \
                int(kind) in KINDS.values():
            kind = int(kind)
        else:
            raise TypeError(f"kxvlibr.{who}(): kind takes one of {', '.join(KINDS)} (or "
                            f"kxvlibr.rating.{', '.join(k.upper() for k in KINDS)}), not "
                            f"{kind!r}")
        if kind not in self.inputs:
            name = next(k for k, v in KINDS.items() if v == kind)
            raise ValueError(f"kxvlibr.{who}(): the library has no {name} of the "
                             f"{self.name}; it has its {', '.join(self.kinds)}")
        return kind

    def _unknown(self, who, kind, given):
        names = [i.name for i in self.inputs[kind]]
        unknown = sorted(set(given) - set(names))
        if unknown:
            raise TypeError(f"kxvlibr.{who}(): no input {unknown[0]!r}; the inputs are "
                            f"{', '.join(names)}")

    def _run(self, kind, columns, block, threads):
        status = _machinery.run_rating(self.id, kind, columns, block, threads)
        if status & _machinery.CALL_BITS:  # the package checked what the C API refuses
            raise RuntimeError(f"kxvlibr: the C API refused the call of the rating of "
                               f"{self.name} ({status:#x})")

    def row(self, kind, inputs, call=None):
        """One row of a kind (inputs by name, each one number; missing ones at
        their defaults): a Rated, or InfeasibleDesign with the library's
        reason."""
        kind = self._kind(self._who(call or "row"), kind)
        who = self._who(call or next(k for k, v in KINDS.items() if v == kind))
        self._unknown(who, kind, inputs)
        columns = [np.array([one(who, i.name, inputs.get(i.name, i.default), self._who("map"))])
                   for i in self.inputs[kind]]
        block = np.empty((1, _machinery.RATING_RECORD_SIZE), np.uint8)
        self._run(kind, columns, block, 1)
        return self.rated(block)

    def rated(self, block):
        """The Rated of a record (a (1, RATING_RECORD_SIZE) array of its
        bytes, kept as its record); InfeasibleDesign when it has no result."""
        r = block.view(self.dtype).reshape(-1)[0]
        if r["reason"]:
            raise InfeasibleDesign(_machinery.rating_reason_texts(block, 1)[0])
        values = {}
        for f in self.fields:
            if f.type == "machine":
                nested = np.ascontiguousarray(
                    block[:, f.offset:f.offset + _machinery.RECORD_SIZE])
                values[f.name] = self.machine.cycle(nested)
            elif _shape(f):
                values[f.name] = np.array(r[f.name])[:f.used]
            else:
                values[f.name] = int(r[f.name]) if f.type == "i4" else float(r[f.name])
        values.update((name, float(t)) for name, t in zip(self.outlets, values["T_out"]))
        return self.Rated(**values, record=block)

    def size(self, **inputs):
        """The sizing of one design on its circuits (the inputs of
        INPUTS[SIZING] by name, each one number; missing ones at their
        defaults): a Rated whose UA is the exchangers' conductances."""
        return self.row(SIZING, inputs, "size")

    def rate(self, **inputs):
        """The rating of one machine on its circuits (the inputs of
        INPUTS[RATING]): a Rated whose machine is the operating point."""
        return self.row(RATING, inputs, "rate")

    def capacity(self, **inputs):
        """The rating at the least pump flow giving the capacity asked for
        (the inputs of INPUTS[CAPACITY]): a Rated."""
        return self.row(CAPACITY, inputs, "capacity")

    # ---- arrays of rows ----------------------------------------------------

    def map(self, kind, threads=1, **arrays):  # noqa: A003 (the package's name for it)
        """Rows of a kind ("sizing", "rating", "capacity" or SIZING, RATING,
        CAPACITY) over arrays: each input a number or an array (broadcast;
        missing ones at their defaults), computed in blocks on `threads`
        threads (an integer >= 1). Each row's figures are those of the
        single call to the last bit. Returns a Map."""
        who = self._who("map")
        kind = self._kind(who, kind)
        threads = _threads(who, threads)
        self._unknown(who, kind, arrays)
        columns = [real(who, i.name, arrays.get(i.name, i.default)) for i in self.inputs[kind]]
        shape = np.broadcast_shapes(*(a.shape for a in columns))
        n = math.prod(shape)
        # An input of the rows' shape is read in place, block by block; one
        # that is broadcast is copied a block at a time.
        flat = [(True, a.reshape(-1)) if a.shape == shape and a.flags.c_contiguous
                else (False, np.broadcast_to(a, shape)) for a in columns]
        nested = self.nested[0].name
        used = len(self.machine.inputs)  # the design row's entries the machine fills
        kept = {f.name: f for f in self.fields if f.type != "machine"}
        out = {name: np.empty((n,) + ((f.used,) + _shape(f)[1:] if _shape(f) else ()),
                              self.dtype[name].base) for name, f in kept.items()}
        cop = np.empty(n)
        cap = np.empty(n)
        design = np.empty((n, used))
        text = np.empty(n, dtype=object)
        rows = {name: np.empty(n) for name in self._characteristic_rows}
        block = np.empty((min(_block(), n) or 1, _machinery.RATING_RECORD_SIZE), np.uint8)
        records = block.view(self.dtype).reshape(-1)
        step = _block()
        for lo in range(0, n, step):
            hi = min(lo + step, n)
            cols = [a[lo:hi] if plain else np.ascontiguousarray(a.flat[lo:hi])
                    for plain, a in flat]
            self._run(kind, cols, block, threads)
            r = records[:hi - lo]
            for name, column in out.items():
                column[lo:hi] = r[name][:, :kept[name].used] if _shape(kept[name]) else r[name]
            cop[lo:hi] = r[nested]["COP"]
            cap[lo:hi] = r[nested]["capacity"]
            design[lo:hi] = r[nested]["design"][:, :used]
            text[lo:hi] = (_machinery.rating_reason_texts(block, hi - lo) if r["reason"].any()
                           else "")
            if rows:
                for name, q in zip(rows, _machinery.characteristic_rows(
                        self.id, kind, cols, block, hi - lo)):
                    rows[name][lo:hi] = q
        return Map(COP=cop.reshape(shape), capacity=cap.reshape(shape),
                   operating_point=design.reshape(shape + (used,)),
                   reason=text.reshape(shape),
                   fields={k: v.reshape(shape + v.shape[1:]) for k, v in out.items()},
                   rows=dict(self.rows),
                   inputs={i.name: np.broadcast_to(c, shape)
                           for i, c in zip(self.inputs[kind], columns) if i.name in arrays},
                   characteristic={k: v.reshape(shape) for k, v in rows.items()})

    def __reduce__(self):
        # Sent (to a cluster's workers) by its name, found there again.
        return (_rating_of, (self.name,))


def _rating_of(name):
    return MACHINES[name]


def characteristic(m):
    """The characteristic equation of a Map's rows (those without a result
    left out), fitted by the library: a Characteristic (a, e, s_E, r_E, s_G,
    r_G, the residuals' root mean square and largest, the rows fitted and
    skipped; apply(t_G, t_AC, t_E) gives ddT and the duties it predicts).
    NoCharacteristic when the rows do not determine it."""
    if not isinstance(m, Map):
        raise TypeError(f"kxvlibr.rating.characteristic(): takes a Map (kxvlibr.rating.map()), "
                        f"not {type(m).__name__}")
    if not m.characteristic:
        raise NoCharacteristic("this machine's ratings have no characteristic of this form")
    return _fit(*m.characteristic.values())


def _block():
    # The rows per call of the C API (the module's BLOCK, read when a map runs).
    return sys.modules[__name__].BLOCK


def _ratings():
    """{name: Rating} for every machine the C API rates, in id order, and
    its older names."""
    out = {}
    for name, m in machines().items():
        d = _machinery.rating(m.id)
        if d is not None:
            out[name] = Rating(m, d)
    out.update({alias: out[name] for alias, name in aliases().items() if name in out})
    return out


MACHINES = _ratings()
_FIRST = next(iter(MACHINES.values()))
globals().update(MACHINES)
__all__ += sorted(MACHINES)

# The module's own: the first machine rated (the single effect).
_MACHINE = _FIRST.id
_DTYPE = _FIRST.dtype
INPUTS = _FIRST.inputs
FIELDS = _FIRST.fields
REASONS = _FIRST.reasons
EXCHANGERS = _FIRST.exchangers
OUTLETS = _FIRST.outlets
CHARACTERISTIC = _FIRST.characteristic
Rated = _FIRST.Rated
size = _FIRST.size
rate = _FIRST.rate
capacity = _FIRST.capacity
map = _FIRST.map  # noqa: A001 (the module's own name for it)


def _machine_of_id():
    """The machine of the module's own calls."""
    return _FIRST.machine


def __getattr__(name):
    # A machine the library has but does not rate (yet): say so.
    from ._machines import module_names
    if name in module_names():
        raise AttributeError(f"kxvlibr.rating has no {name}: the library does not rate that "
                             f"machine; it rates {', '.join(MACHINES)}")
    raise AttributeError(f"module 'kxvlibr.rating' has no attribute {name!r}")
