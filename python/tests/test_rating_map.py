"""Performance maps and the characteristic equation from Python: a map's
characteristic rows obey the circuits' balances, its fit holds the least
squares' own identities and its residuals, the same bits on one and two
threads and on a Dask cluster, and its charts draw what the map holds."""

import os

import matplotlib.pyplot as plt
import numpy as np
import pytest

from kxvlibr import charts, rating

HOT = np.arange(70.0, 130.5, 10.0)[:, None, None]
COOLING = np.arange(20.0, 35.5, 5.0)[:, None]
CHILLED = np.array([5.0, 10.0, 15.0])


@pytest.fixture(scope="module")
def worked():
    """The worked single effect's map: hot water 70 to 130, cooling water 20
    to 35, chilled water 5 to 15 degC, every other column at its default."""
    return rating.map("rating", T_hot=HOT, T_cooling=COOLING, T_chilled=CHILLED, threads=2)


def _default(name):
    return next(i.default for i in rating.INPUTS[rating.RATING] if i.name == name)


def _bits(a, b):
    if isinstance(a, dict):
        assert list(a) == list(b)
        for k in a:
            _bits(a[k], b[k])
    else:
        a, b = np.asarray(a), np.asarray(b)
        assert a.shape == b.shape
        assert a.tobytes() == b.tobytes() if a.dtype != object else a.tolist() == b.tolist()


def _same_fit(a, b):
    assert a.record.tobytes() == b.record.tobytes()
    assert a.a == b.a and a.rows == b.rows


def _maps_alike(a, b):
    for name in rating.Map._fields:
        _bits(getattr(a, name), getattr(b, name))


def test_the_rows_are_the_circuits_mean_temperatures_and_the_duties(worked):
    rows = worked.characteristic
    assert [q.name for q in rating.CHARACTERISTIC[:5]] == list(rows)
    rated = worked.fields["reason"] == 0
    assert 0.3 < rated.mean() < 0.9  # rows refused and rows rated
    hot = np.broadcast_to(HOT, rated.shape)
    cooling = np.broadcast_to(COOLING, rated.shape)
    chilled = np.broadcast_to(CHILLED, rated.shape)
    C = {c: _default(f"m_{c}") * _default(f"cp_{c}") for c in ("hot", "cooling", "chilled")}
    Q_gen = rows["Q_G"][rated]
    Q_evap = rows["Q_E"][rated]
    assert np.array_equal(Q_evap, worked.capacity[rated])
    # Each circuit's mean: its inlet less half its duty over its capacity rate.
    assert np.allclose(rows["t_G"][rated], hot[rated] - Q_gen / (2 * C["hot"]),
                       rtol=0, atol=1e-11)
    assert np.allclose(rows["t_E"][rated], chilled[rated] - Q_evap / (2 * C["chilled"]),
                       rtol=0, atol=1e-11)
    # The cooling water takes the rest of the energy balance: Q_gen + Q_evap
    # (the pump's work is within the balance's rounding here).
    rejected = Q_gen + Q_evap
    assert np.allclose(rows["t_AC"][rated], cooling[rated] + rejected / (2 * C["cooling"]),
                       rtol=0, atol=2e-3)
    for q in rows.values():
        assert np.isnan(q[~rated]).all()
    assert "T_hot" in worked.inputs and worked.inputs["T_hot"].shape == rated.shape


def test_the_fit_of_the_worked_map(worked):
    f = worked.fit()
    rated = worked.fields["reason"] == 0
    assert (f.rows, f.skipped) == (rated.sum(), (~rated).sum())
    _same_fit(f, rating.characteristic(worked))
    # A chiller's shape.
    assert 1.5 < f.a < 3.5 and 0.5 < f.e < f.a and 0 < f.s_E < f.s_G
    span = np.nanmax(worked.capacity) - np.nanmin(worked.capacity)
    assert f.rms_E < 0.02 * span and f.max_E < 0.05 * span
    # The residuals are those of the rows; least squares leaves them summing
    # to zero and orthogonal to ddT.
    rows = [worked.characteristic[q.name][rated] for q in rating.CHARACTERISTIC[:5]]
    ddT, Q_E, Q_G = f.apply(*rows[:3])
    for residual, rms, largest in ((rows[3] - Q_E, f.rms_E, f.max_E),
                                   (rows[4] - Q_G, f.rms_G, f.max_G)):
        assert np.abs(residual).max() == largest
        assert np.sqrt(np.mean(residual**2)) == pytest.approx(rms, rel=1e-12)
        assert abs(residual.sum()) < 1e-9 * len(residual)
        assert abs((residual * (ddT - ddT.mean())).sum()) < 1e-8 * len(residual)
    assert np.array_equal(ddT, rows[0] - f.a * rows[1] + f.e * rows[2])


def test_one_and_two_threads_give_the_same_bits(worked):
    one = rating.map("rating", T_hot=HOT, T_cooling=COOLING, T_chilled=CHILLED, threads=1)
    _maps_alike(one, worked)
    _same_fit(one.fit(), worked.fit())


def test_too_few_rows_and_other_than_a_map_are_refused():
    few = rating.map("rating", T_hot=[80.0, 90.0, 40.0])
    with pytest.raises(rating.NoCharacteristic,
                       match="needs at least 4 rows with every value finite: 2 of 3"):
        few.fit()
    flat = rating.map("rating", T_hot=[80.0, 90.0, 100.0, 110.0, 95.0])
    with pytest.raises(rating.NoCharacteristic, match="do not determine"):
        flat.fit()  # the cooling and chilled water do not vary
    with pytest.raises(TypeError, match="takes a Map"):
        rating.characteristic({"t_G": [1.0]})


def test_the_charts_draw_the_map_and_its_fit(worked, tmp_path):
    f = worked.fit()
    fig = charts.characteristic(worked)
    lines = {line.get_gid(): line for line in fig.axes[0].get_lines()}
    assert set(lines) == {"Q_E rated", "Q_E fit", "Q_G rated", "Q_G fit"}
    assert len(lines["Q_E rated"].get_xdata()) == f.rows
    x, y = lines["Q_E fit"].get_data()
    assert np.all(np.diff(x) >= 0)
    assert np.allclose(y, f.s_E * x + f.r_E, rtol=0, atol=1e-12)
    fig.savefig(tmp_path / "characteristic.png")
    plt.close(fig)

    fig = charts.performance_maps(worked, "T_hot", "T_cooling", T_chilled=10.0)
    maps = [ax for ax in fig.axes if ax.get_label() != "<colorbar>"]
    assert len(maps) == 2
    refused = maps[0].get_lines()[0]
    chosen = (np.broadcast_to(CHILLED, worked.capacity.shape) == 10.0)
    assert len(refused.get_xdata()) == (chosen & (worked.fields["reason"] != 0)).sum()
    fig.savefig(tmp_path / "maps.png")
    plt.close(fig)
    assert os.path.getsize(tmp_path / "maps.png") > 20_000
    with pytest.raises(ValueError, match="not given 'T_evap'"):
        charts.performance_maps(worked, "T_hot", "T_evap")


distributed = pytest.importorskip("distributed") if os.environ.get(
    "KXVLIBR_DASK_REQUIRED") != "1" else __import__("distributed")


# Debian's distributed and tornado: a deprecation inside their event loop.
@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_a_map_on_a_dask_cluster_gives_the_bits_alone(worked):
    from kxvlibr import cluster

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None, silence_logs=40) as c, \
            distributed.Client(c, set_as_default=False) as client:
        there = cluster.run(rating.map, "rating", T_hot=HOT, T_cooling=COOLING,
                            T_chilled=CHILLED, client=client, chunk=20)
    _maps_alike(there, worked)
    _same_fit(there.fit(), worked.fit())
