"""Every exception and warning the package raises pickles and unpickles as
itself, with its message and its values: a cluster's worker sends them to
the client that way, and a multiprocessing pool to its parent."""

import pickle
import warnings

import pytest

import kxvlibr


def _round_trip(error):
    back = pickle.loads(pickle.dumps(error, protocol=pickle.HIGHEST_PROTOCOL))
    assert type(back) is type(error)
    assert str(back) == str(error) and back.args == error.args
    return back


def test_a_convergence_error_keeps_its_export_inputs_and_flag(lib):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", kxvlibr.RangeWarning)
        for call, args in [(lib.x_sat, (40, 20)), (lib.p_sat, (-60, 0.7)),
                           (lib.flash, (1500, 5, 0.5))]:
            with pytest.raises(kxvlibr.ConvergenceError) as raised:
                call(*args)
            error = raised.value
            back = _round_trip(error)
            assert (back.export, back.inputs, back.flag) == (error.export, error.inputs,
                                                              error.flag)
            assert back.inputs == args and back.flag == 9999.0
            assert f"returned the flag {error.flag:g}" in str(back)
    # As constructed, with every protocol.
    error = kxvlibr.ConvergenceError("LiBrKXVX(40, 20) returned the flag 9999: ...", "LiBrKXVX",
                                     (40, 20), 9999.0)
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        back = pickle.loads(pickle.dumps(error, protocol=protocol))
        assert (str(back), back.export, back.inputs, back.flag) == (
            str(error), "LiBrKXVX", (40, 20), 9999.0)


def test_the_errors_and_the_warning_of_the_checks_pickle(lib):
    with pytest.raises(ValueError) as raised:
        lib.p_sat(40, -0.1)
    assert "0 <= X" in str(_round_trip(raised.value))
    with pytest.raises(TypeError) as raised:
        lib.p_sat("40", 0.5)
    _round_trip(raised.value)
    with warnings.catch_warnings(record=True) as record:
        warnings.simplefilter("always")
        lib.p_sat(40, 0.9)
    (warning,) = [w.message for w in record]
    assert isinstance(warning, kxvlibr.RangeWarning)
    assert str(_round_trip(warning)) == "Warning: LiBrKXVp: Input out of bounds: X <= 80 % LiBr"


def test_an_infeasible_design_pickles_with_its_reason():
    from kxvlibr import single_effect

    try:
        single_effect.solve(T_gen=60.0)
    except single_effect.InfeasibleDesign as error:
        back = _round_trip(error)
        assert type(back) is single_effect.InfeasibleDesign
        assert str(back).startswith("the weak solution does not boil in the generator")
    else:
        pytest.fail("a generator at 60 degC boils")
