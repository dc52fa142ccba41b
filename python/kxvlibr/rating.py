"""The single-effect chiller from its water circuits: sizing, rating and the
capacity target.

- size(**inputs): the conductances (UA, kW/K) of every exchanger a design
  needs on given hot, cooling and chilled water circuits;
- rate(**inputs): what a machine of given conductances and pump flow
  delivers on given circuits;
- capacity(**inputs): the rating at the least pump flow that gives the
  cooling capacity asked for;
- map(kind, threads=1, **arrays): rows of one of them over arrays
  (broadcast), computed in blocks, their main figures per row;
- characteristic(m) (or m.fit()): the characteristic equation of a map's
  ratings, ddT = t_G - a t_AC + e t_E over the circuits' mean temperatures,
  Q_E = s_E ddT + r_E, Q_G = s_G ddT + r_G, fitted by least squares.

The library computes all of it (kxv_rating_array through the
extension kxvlibr._machinery); the inputs of each kind, with their units,
defaults and bounds, the result record's fields and the reasons come from
the C API's description of them (INPUTS, FIELDS, REASONS). A row with no
result raises InfeasibleDesign with the library's text of why.
"""

import math
from collections import namedtuple
from typing import NamedTuple, Tuple

import numpy as np

from . import _machinery
from ._characteristic import Characteristic, NoCharacteristic, fit as _fit
from ._machines import BLOCK, Field, Input, InfeasibleDesign, Reason, machines
from ._rule import one, real, threads as _threads

__all__ = ["CAPACITY", "CHARACTERISTIC", "Characteristic", "FIELDS", "INPUTS",
           "InfeasibleDesign", "KINDS", "Map", "NoCharacteristic", "RATING", "REASONS",
           "OUTLETS", "Rated", "SIZING", "capacity", "characteristic", "map", "rate", "size"]

# The single effect's (the one machine this module rates for now).
_MACHINE = machines()["single_effect"].id
_D = _machinery.rating(_MACHINE)
# The circuits' outlets, by their names: T_out's rows.
OUTLETS = tuple(_D["outlets"])

# The kinds of row, by their names in the C API: {"sizing": 0, ...}.
KINDS = dict(_machinery.RATING_KINDS)
SIZING, RATING, CAPACITY = KINDS["sizing"], KINDS["rating"], KINDS["capacity"]

# {kind: the columns of its rows, as Inputs}.
INPUTS = {kind: tuple(Input(**{**i, "above": tuple(i["above"])}) for i in _D["inputs"][kind])
          for kind in range(len(_D["inputs"]))}
FIELDS = tuple(Field(**f) for f in _D["fields"])
REASONS = tuple(Reason(**r) for r in _D["reasons"])

# The nested machine's record is a machine's record: every machine's has the
# same layout.
_MACHINE_DTYPE = next(iter(machines().values())).dtype


def _shape(f):
    return () if f.rows == 1 and f.columns == 1 else (
        (f.rows,) if f.columns == 1 else (f.rows, f.columns))


_DTYPE = np.dtype({
    "names": [f.name for f in FIELDS],
    "formats": [_MACHINE_DTYPE if f.type == "machine" else
                ((f.type, _shape(f)) if _shape(f) else f.type) for f in FIELDS],
    "offsets": [f.offset for f in FIELDS],
    "itemsize": _machinery.RATING_RECORD_SIZE})
_NESTED = [f for f in FIELDS if f.type == "machine"]

Rated = namedtuple("Rated", [f.name for f in FIELDS] + list(OUTLETS) + ["record"])
Rated.__doc__ = ("A sizing's or a rating's result: the fields of the library's record by "
                 "their names (the machine at its operating point as the machines' Cycle; "
                 "the rows the machine fills of a field of rows), each of T_out's rows by its "
                 "outlet's name too; record is the record's bytes.")


class Map(NamedTuple):
    """Rows of a kind over arrays: arrays of the rows' shape (a field with
    several values adds its own dimension)."""

    COP: np.ndarray  # the machine's, as the record holds it (a row refused before or
    # without an operating point: NaN; reason tells which rows have a result)
    capacity: np.ndarray  # kW, the cooling
    operating_point: np.ndarray  # the machine's design row at the operating point
    # (internal temperatures, effectiveness, pump flow), NaN where there is none
    reason: np.ndarray  # str, "" where the row has a result
    fields: dict  # every other field of the record by its name (the reason's id as "reason")
    # The inputs given to map() by their names, each of the rows' shape.
    inputs: dict = {}
    # The characteristic's rows by the names of CHARACTERISTIC (t_G, t_AC,
    # t_E: the circuits' mean temperatures, Q_E, Q_G: the capacity and the
    # driving heat; NaN where a row has no result); empty for a machine
    # without them.
    characteristic: dict = {}

    @property
    def feasible(self):
        return self.reason == ""

    def fit(self):
        """The characteristic equation of these rows (those without a result
        left out): a Characteristic; NoCharacteristic when they do not
        determine it."""
        return characteristic(self)


# The characteristic's quantities as the C API describes them (t_G, t_AC,
# t_E, Q_E, Q_G, then ddT), as Inputs; () for a machine without them.
CHARACTERISTIC = tuple(Input(**{**q, "above": tuple(q["above"])})
                       for q in _machinery.characteristic_quantities(_MACHINE) or ())
# The quantities of a row: every one but the last, ddT.
_ROWS = tuple(q.name for q in CHARACTERISTIC[:-1])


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
    return _fit(*(m.characteristic[name] for name in _ROWS))


def _kind(who, kind):
    if isinstance(kind, str) and kind in KINDS:
        return KINDS[kind]
    if isinstance(kind, (int, np.integer)) and not isinstance(kind, bool) and \
            int(kind) in KINDS.values():
        return int(kind)
    raise TypeError(f"kxvlibr.{who}(): kind takes one of {', '.join(KINDS)} (or "
                    f"kxvlibr.rating.{', '.join(k.upper() for k in KINDS)}), not {kind!r}")


def _unknown(who, kind, given):
    names = [i.name for i in INPUTS[kind]]
    unknown = sorted(set(given) - set(names))
    if unknown:
        raise TypeError(f"kxvlibr.{who}(): no input {unknown[0]!r}; the inputs are "
                        f"{', '.join(names)}")


def _run(kind, columns, block, threads):
    status = _machinery.run_rating(_MACHINE, kind, columns, block, threads)
    if status & _machinery.CALL_BITS:  # the package checked what the C API refuses
        raise RuntimeError(f"kxvlibr: the C API refused the call of the rating ({status:#x})")


def _machine_of_id():
    """The machine this module rates."""
    return next(m for m in machines().values() if m.id == _MACHINE)


def _machine_of(record):
    """The machine of a nested machine's record."""
    by_id = {m.id: m for m in machines().values()}
    return by_id[int(record["machine"])]


def _one(who, kind, inputs):
    _unknown(who, kind, inputs)
    columns = [np.array([one(who, i.name, inputs.get(i.name, i.default), "rating.map")])
               for i in INPUTS[kind]]
    block = np.empty((1, _machinery.RATING_RECORD_SIZE), np.uint8)
    _run(kind, columns, block, 1)
    r = block.view(_DTYPE).reshape(-1)[0]
    if r["reason"]:
        raise InfeasibleDesign(_machinery.rating_reason_texts(block, 1)[0])
    values = {}
    for f in FIELDS:
        if f.type == "machine":
            nested = np.ascontiguousarray(
                block[:, f.offset:f.offset + _machinery.RECORD_SIZE])
            values[f.name] = _machine_of(r[f.name]).cycle(nested)
        elif _shape(f):
            values[f.name] = np.array(r[f.name])[:f.used]
        else:
            values[f.name] = int(r[f.name]) if f.type == "i4" else float(r[f.name])
    values.update((name, float(t)) for name, t in zip(OUTLETS, r["T_out"]))
    return Rated(**values, record=block)


def size(**inputs):
    """The sizing of one design on its circuits (the inputs of
    INPUTS[SIZING] by name, each one number; missing ones at their
    defaults): a Rated whose UA is the exchangers' conductances."""
    return _one("rating.size", SIZING, inputs)


def rate(**inputs):
    """The rating of one machine on its circuits (the inputs of
    INPUTS[RATING]): a Rated whose machine is the operating point."""
    return _one("rating.rate", RATING, inputs)


def capacity(**inputs):
    """The rating at the least pump flow giving the cooling capacity asked
    for (the inputs of INPUTS[CAPACITY]): a Rated."""
    return _one("rating.capacity", CAPACITY, inputs)


def map(kind, threads=1, **arrays):  # noqa: A001 (the module's own name for it)
    """Rows of a kind ("sizing", "rating", "capacity" or SIZING, RATING,
    CAPACITY) over arrays: each input a number or an array (broadcast;
    missing ones at their defaults), computed in blocks on `threads`
    threads (an integer >= 1). Each row's figures are those of the single
    call to the last bit. Returns a Map."""
    who = "rating.map"
    kind = _kind(who, kind)
    threads = _threads(who, threads)
    _unknown(who, kind, arrays)
    columns = [real(who, i.name, arrays.get(i.name, i.default)) for i in INPUTS[kind]]
    shape = np.broadcast_shapes(*(a.shape for a in columns))
    n = math.prod(shape)
    # An input of the rows' shape is read in place, block by block; one that
    # is broadcast is copied a block at a time.
    flat = [(True, a.reshape(-1)) if a.shape == shape and a.flags.c_contiguous
            else (False, np.broadcast_to(a, shape)) for a in columns]
    nested = _NESTED[0].name
    machine = _MACHINE_DTYPE
    operating = machine["design"].shape
    out = {f.name: np.empty((n, *_DTYPE[f.name].shape), _DTYPE[f.name].base)
           for f in FIELDS if f.type != "machine"}
    cop = np.empty(n)
    cap = np.empty(n)
    design = np.empty((n, *operating))
    text = np.empty(n, dtype=object)
    rows = {name: np.empty(n) for name in _ROWS}
    block = np.empty((min(BLOCK, n) or 1, _machinery.RATING_RECORD_SIZE), np.uint8)
    records = block.view(_DTYPE).reshape(-1)
    for lo in range(0, n, BLOCK):
        hi = min(lo + BLOCK, n)
        cols = [a[lo:hi] if plain else np.ascontiguousarray(a.flat[lo:hi]) for plain, a in flat]
        _run(kind, cols, block, threads)
        r = records[:hi - lo]
        for name, column in out.items():
            column[lo:hi] = r[name]
        cop[lo:hi] = r[nested]["COP"]
        cap[lo:hi] = r[nested]["capacity"]
        design[lo:hi] = r[nested]["design"]
        text[lo:hi] = (_machinery.rating_reason_texts(block, hi - lo) if r["reason"].any()
                       else "")
        if rows:
            for name, q in zip(_ROWS, _machinery.characteristic_rows(
                    _MACHINE, kind, cols, block, hi - lo)):
                rows[name][lo:hi] = q
    # The design row's columns the machine fills (the machine every row names).
    used = len(_machine_of(records[0][nested]).inputs) if n else 0
    return Map(COP=cop.reshape(shape), capacity=cap.reshape(shape),
               operating_point=design[:, :used].reshape(shape + (used,)),
               reason=text.reshape(shape),
               fields={k: v.reshape(shape + v.shape[1:]) for k, v in out.items()},
               inputs={i.name: np.broadcast_to(c, shape) for i, c in zip(INPUTS[kind], columns)
                       if i.name in arrays},
               characteristic={k: v.reshape(shape) for k, v in rows.items()})

