"""The single effect's sizing, rating and capacity target as Python meets
them (kxvlibr.rating): every field of a result is the C API's record, read
through ctypes from the C library, at the offset the C API describes; a
sizing rated at its conductances gives the design back; a capacity target
is met; rows with no result are refused with the library's reason; arrays
on one or two threads give each row's single-call bits; and the inputs obey
the machines' input rule."""

import ctypes
import os

import numpy as np
import pytest

from kxvlibr import _machinery, rating
from kxvlibr._machines import InfeasibleDesign

SIZE = _machinery.RATING_RECORD_SIZE
NAMES = {kind: [i.name for i in inputs] for kind, inputs in rating.INPUTS.items()}


@pytest.fixture(scope="module")
def capi():
    """The C library beside the module, called alone."""
    path = os.path.join(os.path.dirname(os.environ["KXVLIBR_MODULE"]), "libkxvlibr.so")
    if not os.path.exists(path):
        pytest.skip(f"no C library at {path}")
    lib = ctypes.CDLL(path)
    f = lib.kxv_rating_array
    f.restype = ctypes.c_uint
    f.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.c_size_t, ctypes.POINTER(ctypes.c_void_p),
                  ctypes.c_void_p, ctypes.c_int]

    def call(kind, rows, threads=1):
        """The C API's records of rows ({name: array}), one call."""
        n = len(next(iter(rows.values()))) if rows else 1
        held = {k: np.ascontiguousarray(v, dtype=np.float64) for k, v in rows.items()}
        columns = (ctypes.c_void_p * len(NAMES[kind]))(
            *[held[name].ctypes.data if name in held else None for name in NAMES[kind]])
        out = np.zeros((n, SIZE), np.uint8)
        f(rating._MACHINE, kind, n, columns, out.ctypes.data, threads)
        return out

    return call


SIZED = rating.size()
UA = dict(zip(NAMES[rating.RATING][:5], SIZED.UA))

# Rows of each kind beside the defaults, every one with a result.
CASES = [
    (rating.SIZING, {}),
    (rating.SIZING, dict(T_gen=88.0, T_hot=100.0)),
    (rating.SIZING, dict(parallel=1.0, absorber_share=0.6)),
    (rating.RATING, {}),
    (rating.RATING, dict(T_hot=80.0)),
    (rating.RATING, dict(UA, T_cooling=32.0)),
    (rating.CAPACITY, {}),
    (rating.CAPACITY, dict(UA, **{NAMES[rating.CAPACITY][5]: 8.0})),
]
CALLS = {rating.SIZING: rating.size, rating.RATING: rating.rate,
         rating.CAPACITY: rating.capacity}


def _bits(x):
    return np.asarray(x, dtype=np.float64).tobytes()


@pytest.mark.parametrize("kind, row", CASES)
def test_each_field_is_the_c_api_s_record_at_its_offset(capi, kind, row):
    result = CALLS[kind](**row)
    record = capi(kind, {k: [v] for k, v in row.items()})[0]
    assert result.record.tobytes() == record.tobytes()
    for f in rating.FIELDS:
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


@pytest.mark.parametrize("row", [{}, dict(T_gen=88.0, T_hot=100.0),
                                 dict(T_evap=7.0, T_chilled=13.0, effectiveness=0.6),
                                 dict(parallel=1.0, absorber_share=0.6)])
def test_a_sizing_rated_at_its_conductances_gives_the_design_back(row):
    sized = rating.size(**row)
    design = [i.name for i in rating.INPUTS[rating.SIZING][:6]]
    circuits = {k: v for k, v in row.items() if k not in design}
    rated = rating.rate(**dict(zip(NAMES[rating.RATING][:5], sized.UA)),
                        m_pump=sized.machine.design[5], **circuits)
    for k in range(4):  # the internal temperatures
        assert rated.machine.design[k] == pytest.approx(sized.machine.design[k], abs=1e-8)
    for name in ("T_hot_out", "T_cooling_out", "T_chilled_out"):
        assert getattr(rated, name) == pytest.approx(getattr(sized, name), abs=1e-8)
    assert rating.OUTLETS.index("T_chilled_out") == 4
    assert rated.T_chilled_out == rated.T_out[4]


@pytest.mark.parametrize("target", [9.0, 8.0, 5.0])
def test_a_capacity_target_is_met_and_is_the_rating_at_its_flow(target):
    q = NAMES[rating.CAPACITY][5]
    met = rating.capacity(**{q: target})
    assert met.machine.capacity == pytest.approx(target, rel=1e-9)
    again = rating.rate(m_pump=met.machine.design[5])
    assert again.record.tobytes() == met.record.tobytes()


def _reason(name):
    return next(r.id for r in rating.REASONS if r.name == name)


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


def test_arrays_give_each_row_s_bits_on_one_and_two_threads(capi, monkeypatch):
    from kxvlibr import rating as module
    monkeypatch.setattr(module, "BLOCK", 5)  # several blocks, the last one short
    hot = np.array([[80.0, 90.0, 95.0, 100.0, 110.0, 40.0], [85.0, 95.0, 99.0, 105.0, 70.0,
                                                             float("nan")]])
    cooling = np.array([[27.0], [30.0]])
    for kind in rating.INPUTS:
        rows = dict(T_hot=hot, T_cooling=cooling)
        maps = [rating.map(kind, threads=t, **rows) for t in (1, 2)]
        assert maps[0].COP.shape == hot.shape
        records = capi(kind, {k: np.broadcast_to(v, hot.shape).reshape(-1)
                              for k, v in rows.items()}, threads=2)
        flat = records.view(module._DTYPE).reshape(-1)
        for m in maps:
            assert _bits(m.COP) == _bits(flat["machine"]["COP"])
            assert _bits(m.capacity) == _bits(flat["machine"]["capacity"])
            for name, values in m.fields.items():
                assert values.tobytes() == np.ascontiguousarray(flat[name]).reshape(
                    values.shape).tobytes()
        for i, (h, c) in enumerate(zip(hot.reshape(-1), np.broadcast_to(cooling, hot.shape)
                                       .reshape(-1))):
            try:
                one = CALLS[kind](T_hot=h, T_cooling=c)
            except InfeasibleDesign as e:
                assert maps[0].reason.reshape(-1)[i] == str(e)
                continue
            assert one.record.tobytes() == records[i].tobytes()
            assert _bits(maps[0].operating_point.reshape(-1, maps[0].operating_point.shape[-1])
                         [i]) == _bits(one.machine.design[:6])


def test_an_empty_map_is_empty():
    m = rating.map("rating", T_hot=np.empty((0, 3)))
    assert m.COP.shape == (0, 3) and m.reason.shape == (0, 3)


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


def test_the_kinds_and_their_inputs_come_from_the_description():
    import kxvlibr
    assert kxvlibr.rating is rating
    assert set(rating.INPUTS) == set(rating.KINDS.values())
    for kind, inputs in rating.INPUTS.items():
        assert len(inputs) == len(set(i.name for i in inputs))
    assert rating.map(rating.CAPACITY).capacity == pytest.approx(
        rating.INPUTS[rating.CAPACITY][5].default, rel=1e-9)
