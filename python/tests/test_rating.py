"""Every machine's sizing, rating and capacity target as Python meets them
(kxvlibr.rating and kxvlibr.rating.<machine>): the machines rated are those
kxv_rating_describe accepts, each with its exchangers, outlets and columns;
every field of a result is the C API's record, read through ctypes from the
C library, at the offset the C API describes; a sizing rated at its
conductances gives the design back; a capacity target is met; rows with no
result are refused with the library's reason; every column's bounds hold
at, just inside and just outside each bound with the reason and column the
description gives; arrays on one or two threads give each row's
single-call bits; and the inputs obey the machines' input rule."""

import ctypes
import math
import os
import pickle

import numpy as np
import pytest

from kxvlibr import _machinery, _machines, rating
from kxvlibr._machines import InfeasibleDesign

SIZE = _machinery.RATING_RECORD_SIZE
NAMES = {kind: [i.name for i in inputs] for kind, inputs in rating.INPUTS.items()}
# Every machine rated, once (its older names are the same object).
RATED = list({id(r): r for r in rating.MACHINES.values()}.values())
KINDS = sorted(rating.KINDS.values())


class Info(ctypes.Structure):
    """kxv_rating_info."""

    _fields_ = [("machine", ctypes.c_int), ("exchangers", ctypes.c_int),
                ("exchanger_names", ctypes.POINTER(ctypes.c_char_p)),
                ("exchanger_words", ctypes.POINTER(ctypes.c_char_p)),
                ("outlets", ctypes.c_int), ("outlet_names", ctypes.POINTER(ctypes.c_char_p)),
                ("outlet_words", ctypes.POINTER(ctypes.c_char_p)),
                ("inputs", ctypes.c_int), ("machine_inputs", ctypes.c_int)]


@pytest.fixture(scope="module")
def lib():
    """The C library beside the module."""
    path = os.path.join(os.path.dirname(os.environ["KXVLIBR_MODULE"]), "libkxvlibr.so")
    if not os.path.exists(path):
        pytest.skip(f"no C library at {path}")
    lib = ctypes.CDLL(path)
    lib.kxv_rating_array.restype = ctypes.c_uint
    lib.kxv_rating_array.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_size_t,
                                     ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p,
                                     ctypes.c_int]
    lib.kxv_rating_describe.restype = ctypes.c_uint
    lib.kxv_rating_describe.argtypes = [ctypes.c_int, ctypes.POINTER(Info)]
    return lib


@pytest.fixture(scope="module")
def capi(lib):
    """The C API's records of rows of a machine, one call."""

    def call(kind, rows, threads=1, machine=rating):
        """rows: {name: array} (the others at their defaults)."""
        names = [i.name for i in machine.INPUTS[kind]]
        n = len(next(iter(rows.values()))) if rows else 1
        held = {k: np.ascontiguousarray(v, dtype=np.float64) for k, v in rows.items()}
        columns = (ctypes.c_void_p * len(names))(
            *[held[name].ctypes.data if name in held else None for name in names])
        out = np.zeros((n, SIZE), np.uint8)
        lib.kxv_rating_array(_id(machine), kind, n, columns, out.ctypes.data, threads)
        return out

    return call


def _id(machine):
    return machine._MACHINE if machine is rating else machine.id


def _bits(x):
    return np.asarray(x, dtype=np.float64).tobytes()


def _reason(name, machine=rating):
    return next(r.id for r in machine.REASONS if r.name == name)


def test_the_machines_rated_are_those_the_c_api_rates(lib):
    seen = 0
    for name, m in _machines.machines().items():
        info = Info()
        status = lib.kxv_rating_describe(m.id, ctypes.byref(info))
        if status != 0:
            assert name not in rating.MACHINES
            continue
        seen += 1
        r = rating.MACHINES[name]
        assert getattr(rating, name) is r and r.id == m.id == info.machine
        assert r.EXCHANGERS == tuple(info.exchanger_names[k].decode()
                                     for k in range(info.exchangers))
        assert r.OUTLETS == tuple(info.outlet_names[k].decode() for k in range(info.outlets))
        assert all(len(columns) == info.inputs for columns in r.INPUTS.values())
        assert {rating.SIZING, rating.RATING} <= set(r.INPUTS) <= set(KINDS)
        if m.alias:
            assert getattr(rating, m.alias) is r
    assert seen == len(RATED) >= 1
    for name in _machines.module_names():
        if name not in rating.MACHINES:
            with pytest.raises(AttributeError, match=f"rating has no {name}: the library does "
                               "not rate that machine; it rates single_effect"):
                getattr(rating, name)
    # The module's own calls are the first machine rated: the single effect.
    assert rating.size == RATED[0].size and rating.INPUTS is RATED[0].INPUTS
    assert rating.single_effect is RATED[0]


# Each machine with each kind of row it has.
MACHINE_KINDS = [pytest.param(m, kind, id=f"{m.name}-{kind}") for m in RATED for kind in m.INPUTS]


@pytest.mark.parametrize("machine, kind", MACHINE_KINDS)
def test_each_field_is_the_c_api_s_record_at_its_offset(capi, machine, kind):
    result = machine.row(kind, {})
    record = capi(kind, {}, machine=machine)[0]
    assert result.record.tobytes() == record.tobytes()
    for f in machine.FIELDS:
        if f.type == "machine":
            nested = getattr(result, f.name).record.reshape(-1)
            assert nested.tobytes() == record[f.offset:f.offset + _machinery.RECORD_SIZE] \
                .tobytes()
            continue
        count = f.rows * f.columns
        raw = np.frombuffer(record[f.offset:f.offset + count * (4 if f.type == "i4" else 8)]
                            .tobytes(), f.type)
        if f.type == "f8":
            # the rows the machine fills; the others NaN
            assert _bits(getattr(result, f.name)) == _bits(raw[:f.used * f.columns])
            assert np.isnan(raw[f.used * f.columns:]).all()
        else:
            assert int(getattr(result, f.name)) == int(raw[0])
    # The rows of exchangers and outlets by their names.
    assert list(result.UA_of) == list(machine.EXCHANGERS) == list(result.pinch_of)
    assert _bits(list(result.UA_of.values())) == _bits(result.UA)
    assert _bits(list(result.pinch_of.values())) == _bits(result.pinch)
    assert list(result.T_out_of) == list(machine.OUTLETS)
    for k, name in enumerate(machine.OUTLETS):
        assert _bits(getattr(result, name)) == _bits(result.T_out[k]) == \
            _bits(result.T_out_of[name])
    assert len(result.UA) == len(machine.EXCHANGERS) and \
        len(result.T_out) == len(machine.OUTLETS)
    # A result travels (to a cluster's workers and back) as itself.
    again = pickle.loads(pickle.dumps(result))
    assert type(again) is type(result) and again.record.tobytes() == record.tobytes()
    assert again.UA_of == result.UA_of


def _round_trip(machine, circuits):
    sized = machine.size(**circuits)
    design = sized.machine.design
    names = [i.name for i in machine.machine.inputs]
    rating_columns = [i.name for i in machine.INPUTS[rating.RATING]]
    # A rating's first columns: the conductances, then the pump flow (the
    # machine's own input of that name).
    pump = rating_columns[machine.machine_inputs - 1]
    row = dict(zip(rating_columns, sized.UA), **{pump: design[names.index(pump)]},
               **circuits)
    return sized, machine.rate(**row)


@pytest.mark.parametrize("machine", RATED, ids=lambda m: m.name)
def test_every_machine_s_sizing_rated_at_its_conductances_gives_the_design_back(machine):
    sized, rated = _round_trip(machine, {})
    for k in range(len(machine.machine.inputs)):
        assert rated.machine.design[k] == pytest.approx(sized.machine.design[k], abs=1e-8)
    for name in machine.OUTLETS:
        assert getattr(rated, name) == pytest.approx(getattr(sized, name), abs=1e-8)
    assert rated.machine.capacity == pytest.approx(sized.machine.capacity, rel=1e-9)
    assert rated.machine.COP == pytest.approx(sized.machine.COP, rel=1e-9)
    assert _bits(rated.UA) == _bits(sized.UA)


@pytest.mark.parametrize("row", [dict(T_gen=88.0, T_hot=100.0),
                                 dict(T_evap=7.0, T_chilled=13.0, effectiveness=0.6),
                                 dict(parallel=1.0, absorber_share=0.6)])
def test_a_single_effect_s_sizing_rated_at_its_conductances_gives_the_design_back(row):
    design = [i.name for i in rating.INPUTS[rating.SIZING][:6]]
    circuits = {k: v for k, v in row.items() if k not in design}
    sized = rating.size(**row)
    rated = rating.rate(**dict(zip(NAMES[rating.RATING][:5], sized.UA)),
                        m_pump=sized.machine.design[5], **circuits)
    for k in range(4):  # the internal temperatures
        assert rated.machine.design[k] == pytest.approx(sized.machine.design[k], abs=1e-8)
    for name in ("T_hot_out", "T_cooling_out", "T_chilled_out"):
        assert getattr(rated, name) == pytest.approx(getattr(sized, name), abs=1e-8)
    assert rated.T_chilled_out == rated.T_out_of["T_chilled_out"]


@pytest.mark.parametrize("machine", RATED, ids=lambda m: m.name)
def test_a_capacity_target_is_met_and_is_the_rating_at_its_flow(machine):
    if rating.CAPACITY not in machine.INPUTS:  # a machine without one says so
        with pytest.raises(ValueError, match=f"has no capacity of the {machine.name}"):
            machine.capacity()
        return
    columns = machine.INPUTS[rating.CAPACITY]
    target = columns[machine.machine_inputs - 1]  # in the pump flow's place
    pump = machine.INPUTS[rating.RATING][machine.machine_inputs - 1].name
    at = [i.name for i in machine.machine.inputs].index(pump)
    for scale in (1.0, 0.9):
        met = machine.capacity(**{target.name: target.default * scale})
        assert met.machine.capacity == pytest.approx(target.default * scale, rel=1e-9)
        again = machine.rate(**{pump: met.machine.design[at]})
        assert again.record.tobytes() == met.record.tobytes()


@pytest.mark.parametrize("target", [8.0, 5.0])
def test_a_single_effect_s_capacity_target_on_either_side_of_its_peak(target):
    met = rating.capacity(Q_evap=target)
    assert met.machine.capacity == pytest.approx(target, rel=1e-9)
    assert rating.rate(m_pump=met.machine.design[5]).record.tobytes() == met.record.tobytes()


# Rows with no result: (kind, row, the reason's name).
REFUSED = [
    (rating.SIZING, dict(T_hot=float("nan")), "not_finite"),
    (rating.RATING, dict(UA_gen=0.0), "ua"),
    (rating.RATING, dict(m_hot=-1.0), "circuit"),
    (rating.RATING, dict(T_chilled=0.0), "chilled_cold"),
    (rating.RATING, dict(T_hot=40.0), "hot_cold"),
    (rating.SIZING, dict(T_hot=84.0), "crosses"),
    (rating.CAPACITY, {NAMES[rating.CAPACITY][5]: 9.3}, "capacity"),
    (rating.CAPACITY, {NAMES[rating.CAPACITY][5]: 0.0}, "capacity"),
]
CALLS = {rating.SIZING: rating.size, rating.RATING: rating.rate,
         rating.CAPACITY: rating.capacity}


@pytest.mark.parametrize("kind, row, reason", REFUSED)
def test_a_row_with_no_result_is_refused_with_the_library_s_reason(capi, kind, row, reason):
    record = capi(kind, {k: [v] for k, v in row.items()})
    assert int(record.view(np.int32)[0, 0]) == _reason(reason)
    text = _machinery.rating_reason_texts(record, 1)[0]
    assert text
    with pytest.raises(InfeasibleDesign) as e:
        CALLS[kind](**row)
    assert str(e.value) == text
    m = rating.map(kind, **{k: [v, v] for k, v in row.items()})
    assert list(m.reason) == [text, text]
    assert list(m.fields["reason"]) == [_reason(reason)] * 2
    assert not m.feasible.any()
    machine = record.view(rating._DTYPE)[0]["machine"]  # the C API's figures, whatever they are
    assert _bits(m.COP) == _bits([machine["COP"]] * 2)


# ---- The bounds of every column, from its description ----------------------------------

# A column some rows leave unused: its bounds hold where another column
# puts it to use (the absorber's share of a split cooling water).
USED_WITH = {"absorber_share": dict(parallel=1.0)}


def _bound_cases():
    """(machine, kind, column, value, refused?) at, just inside and just
    outside each finite bound of every column of every kind. A capacity
    target's row is a rating's with the capacity for the pump flow: its
    other columns' values that run are the rating's (each a search of
    ratings), and only its refusals are tried."""
    cases = []
    for m in RATED:
        for kind in m.INPUTS:
            shared = {i.name for i in m.INPUTS[rating.RATING]} if kind == rating.CAPACITY else ()
            for k, i in enumerate(m.INPUTS[kind]):
                for bound, included, inward in ((i.low, i.low_included, math.inf),
                                                (i.high, i.high_included, -math.inf)):
                    if math.isinf(bound):
                        continue
                    for where, value, refused in (
                            ("at", bound, not included),
                            ("inside", np.nextafter(bound, inward), False),
                            ("outside", np.nextafter(bound, -inward), True)):
                        if i.name in shared and not refused:
                            continue
                        cases.append(pytest.param(
                            m, kind, k, value, refused,
                            id=f"{m.name}-{kind}-{i.name}-{where}-{value:.17g}"))
    return cases


@pytest.mark.parametrize("machine, kind, k, value, refused", _bound_cases())
def test_every_column_s_bounds_refuse_with_the_reason_and_column_described(
        capi, machine, kind, k, value, refused):
    column = machine.INPUTS[kind][k]
    row = dict(USED_WITH.get(column.name, {}), **{column.name: value})
    record = capi(kind, {name: [v] for name, v in row.items()}, machine=machine)
    r = record.view(machine.dtype).reshape(-1)[0]
    own = [i.name for i in machine.machine.inputs]
    if column.name in own:
        # The machine's own column: the machine's reason, naming its input.
        by_bound = (r["reason"] == _reason("machine", machine) and
                    r["machine"]["reason"] == column.bound_reason and
                    r["machine"]["where"][0] == own.index(column.name))
    else:
        by_bound = r["reason"] == column.bound_reason and r["where"] == k
    if refused:
        assert by_bound, _machinery.rating_reason_texts(record, 1)[0]
        with pytest.raises(InfeasibleDesign) as e:
            machine.row(kind, row)
        assert str(e.value) == _machinery.rating_reason_texts(record, 1)[0]
    else:
        # Inside: refused, if at all, for another cause. A reason that weighs
        # the column against the others (it names more than one value) may
        # refuse a value just inside too: then it names the value given.
        described = next(x for x in machine.REASONS if x.id == column.bound_reason)
        if by_bound and described.values > 1:
            assert r["value"][0] == value
        else:
            assert not by_bound, _machinery.rating_reason_texts(record, 1)[0]


# ---- Arrays ---------------------------------------------------------------------------------

@pytest.mark.parametrize("machine", RATED, ids=lambda m: m.name)
def test_arrays_give_each_row_s_bits_on_one_and_two_threads(capi, monkeypatch, machine):
    monkeypatch.setattr(rating, "BLOCK", 5)  # several blocks, the last one short
    for kind in machine.INPUTS:
        # The first circuit column (the first after the machine's) about its
        # default, and the second against it: rows with results and without.
        first, second = machine.INPUTS[kind][machine.machine_inputs:][:2]
        a = first.default
        rows = {first.name: np.array([[a, a * 0.9, float("nan")], [a * 1.05, a * 0.5, -a]]),
                second.name: np.array([[second.default], [second.default * 1.05]])}
        shape = rows[first.name].shape
        maps = [machine.map(kind, threads=t, **rows) for t in (1, 2)]
        assert maps[0].COP.shape == shape
        flat_rows = {k: np.broadcast_to(v, shape).reshape(-1) for k, v in rows.items()}
        records = capi(kind, flat_rows, threads=2, machine=machine)
        flat = records.view(machine.dtype).reshape(-1)
        fields = {f.name: f for f in machine.FIELDS}
        for m in maps:
            assert _bits(m.COP) == _bits(flat["machine"]["COP"])
            assert _bits(m.capacity) == _bits(flat["machine"]["capacity"])
            for name, values in m.fields.items():
                expected = flat[name]
                if expected.ndim > 1:  # the rows the machine fills
                    expected = expected[:, :fields[name].used]
                assert values.tobytes() == np.ascontiguousarray(expected).reshape(
                    values.shape).tobytes()
            for field, names in m.rows.items():
                for j, name in enumerate(names):
                    assert _bits(m.of(field, name)) == _bits(m.fields[field][..., j])
        assert maps[0].reason.tolist() == maps[1].reason.tolist()
        assert maps[0].feasible.any() and not maps[0].feasible.all()
        used = len(machine.machine.inputs)
        for i in range(math.prod(shape)):
            try:
                one = machine.row(kind, {k: v[i] for k, v in flat_rows.items()})
            except InfeasibleDesign as e:
                assert maps[0].reason.reshape(-1)[i] == str(e)
                continue
            assert one.record.tobytes() == records[i].tobytes()
            assert _bits(maps[0].operating_point.reshape(-1, used)[i]) == \
                _bits(one.machine.design[:used])


def test_an_empty_map_is_empty():
    for machine in RATED:
        m = machine.map("rating", **{machine.INPUTS[1][-1].name: np.empty((0, 3))})
        assert m.COP.shape == (0, 3) and m.reason.shape == (0, 3)


# ---- The input rule -----------------------------------------------------------------------

@pytest.mark.parametrize("call, kwargs, error, match", [
    (rating.size, dict(T_hots=95.0), TypeError, r"rating.size\(\): no input 'T_hots'"),
    (rating.rate, dict(T_evap=5.0), TypeError, r"rating.rate\(\): no input 'T_evap'"),
    (rating.size, dict(T_hot="95"), TypeError, r"rating.size\(\): T_hot takes real numbers"),
    (rating.rate, dict(m_hot=None), TypeError, r"rating.rate\(\): m_hot takes real numbers"),
    (rating.capacity, dict(T_hot=1j), TypeError, r"T_hot takes real numbers.*complex"),
    (rating.size, dict(T_hot=[90.0, 95.0]), ValueError,
     r"T_hot holds 2 values: .*kxvlibr.rating.map\(\) computes arrays"),
    (rating.rate, dict(T_hot=[]), ValueError, r"T_hot holds 0 values"),
    (rating.map, dict(kind="sizing", threads=0), ValueError, r"threads must lie from 1"),
    (rating.map, dict(kind="sizing", threads=1.0), TypeError, r"threads takes an integer"),
    (rating.map, dict(kind="sizing", threads=True), TypeError, r"threads takes an integer"),
    (rating.map, dict(kind="sizes"), TypeError, r"rating.map\(\): kind takes one of sizing"),
    (rating.map, dict(kind=7), TypeError, r"kind takes one of"),
    (rating.map, dict(kind="rating", T_hot=[1.0, 2.0], T_cooling=[1.0, 2.0, 3.0]), ValueError,
     r"shape"),
    (rating.map, dict(kind="rating", T_hot="hot"), TypeError, r"T_hot takes real numbers"),
])
def test_bad_inputs_are_refused_naming_them(call, kwargs, error, match):
    with pytest.raises(error, match=match):
        call(**kwargs)


@pytest.mark.parametrize("machine", RATED, ids=lambda m: m.name)
def test_each_machine_s_calls_name_it_in_their_refusals(machine):
    who = "rating" if machine is RATED[0] else f"rating.{machine.name}"
    first = machine.INPUTS[rating.SIZING][0].name
    with pytest.raises(TypeError, match=rf"kxvlibr.{who}.size\(\): no input 'nothing'"):
        machine.size(nothing=1.0)
    with pytest.raises(ValueError, match=rf"kxvlibr.{who}.rate\(\): {machine.INPUTS[1][0].name} "
                       rf"holds 2 values: .*kxvlibr.{who}.map\(\) computes arrays"):
        machine.rate(**{machine.INPUTS[1][0].name: [1.0, 2.0]})
    with pytest.raises(TypeError, match=rf"kxvlibr.{who}.size\(\): {first} takes real"):
        machine.size(**{first: "1"})
    last = machine.INPUTS[rating.RATING][-1].name
    with pytest.raises(TypeError, match=rf"kxvlibr.{who}.rate\(\): {last} takes real"):
        machine.rate(**{last: None})
    with pytest.raises(TypeError, match=rf"kxvlibr.{who}.map\(\): kind takes one of"):
        machine.map("everything")


def test_the_kinds_and_their_inputs_come_from_the_description():
    import kxvlibr
    assert kxvlibr.rating is rating
    for machine in RATED:
        assert set(machine.kinds.values()) == set(machine.INPUTS)
        for kind, inputs in machine.INPUTS.items():
            assert len(inputs) == len(set(i.name for i in inputs))
        if rating.CAPACITY not in machine.INPUTS:
            continue
        target = machine.INPUTS[rating.CAPACITY][machine.machine_inputs - 1]
        assert machine.map(rating.CAPACITY).capacity == pytest.approx(target.default, rel=1e-9)


@pytest.mark.parametrize("machine", RATED, ids=lambda m: m.name)
def test_each_machine_s_map_has_its_own_characteristic(machine):
    # The machine's object travels (to a cluster's workers) as itself.
    assert pickle.loads(pickle.dumps(machine)) is machine
    first = machine.INPUTS[rating.RATING][machine.machine_inputs]
    a = first.default
    m = machine.map("rating", **{first.name: [a * 0.9, a, a * 1.1, a * 1.2, float("nan")]})
    if not machine.CHARACTERISTIC:
        assert m.characteristic == {}
        with pytest.raises(rating.NoCharacteristic):
            m.fit()
        return
    names = [q.name for q in machine.CHARACTERISTIC]
    assert list(m.characteristic) == names[:-1]
    assert all(v.shape == m.COP.shape for v in m.characteristic.values())
    rated = m.feasible
    assert all(np.isnan(v[~rated]).all() and np.isfinite(v[rated]).all()
               for v in m.characteristic.values())
    # The capacity the characteristic's rows hold is the machine's.
    assert _bits(m.characteristic[names[3]][rated]) == _bits(m.capacity[rated])
    assert list(m.inputs) == [first.name]
    try:
        f = m.fit()
    except rating.NoCharacteristic:
        return  # too few rows to determine it: refused, as the library says
    assert f.rows == rated.sum() and f.skipped == (~rated).sum()
    assert f.record.tobytes() == rating.characteristic(m).record.tobytes()
