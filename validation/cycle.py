"""The single-effect chiller of kxvlibr.single_effect over a chosen set of properties.

The same cycle (states 1 to 10 of kxvlibr.single_effect) written once over a small
set of property functions, so that it can be evaluated with the library's
properties and with those of Pátek and Klomfar (2006), design by design over
numpy arrays. With the library's properties it reproduces kxvlibr.single_effect's
COP and capacity (a test checks it); with the other formulation's it shows
how much the choice of formulation moves a design result.

The generator's outlet is the strong solution in equilibrium at the
generator temperature and the high pressure together with the vapour that
leaves it: the end state of the library's generator flash, written as the
balances of LiBr, water and energy. State 6 (the flash after the solution
valve) is not needed for the COP or the capacity and is not computed.

Units: degC, kPa, kg/kg, J/g, kg/s and kW.
"""

from typing import NamedTuple

import numpy as np

# The weak solution must boil in the generator by at least this much.
MIN_BOIL = 1e-9


class Result(NamedTuple):
    """Arrays of the designs' shape; NaN where a design cannot run."""

    X1: np.ndarray  # weak solution
    X4: np.ndarray  # strong solution
    Q_gen: np.ndarray  # kW
    Q_evap: np.ndarray  # kW, the cooling capacity
    COP: np.ndarray
    margin: np.ndarray  # K, state 5 above the crystallisation line


class LibraryVapour:
    """Water vapour as the library describes it, read from its flash: at a
    pressure P, a solution flash that boils at T returns the enthalpy of the
    vapour at T and P. Two flashes of solutions that boil just below and just
    above T give the vapour at T by linear interpolation, exact up to rounding
    because the library's vapour has one specific heat at each pressure.

    Both property sets take their vapour from here, at the library's
    pressures of water saturated at the condenser and evaporator
    temperatures; offset moves the enthalpies onto another zero of water."""

    def __init__(self, lib, offset=0.0):
        self.lib = lib
        self.offset = offset

    def _boiling(self, Tc, P):
        lib = self.lib
        X = lib.x_sat(Tc, P, strict=False)
        h = lib.enthalpy(Tc, X, P, strict=False) + 0.5
        f = lib.flash(h, P, X, strict=False)
        return f.T, f.hv

    def superheated(self, Tc, T_water):
        """Enthalpy of water vapour at Tc and the pressure of water saturated
        at T_water, J/g."""
        P = self.lib.p_sat(T_water, 0.0, strict=False)
        T_a, h_a = self._boiling(Tc - 1.0, P)
        T_b, h_b = self._boiling(Tc + 1.0, P)
        return h_a + (h_b - h_a) * (Tc - T_a) / (T_b - T_a) - self.offset

    def saturated(self, T_water):
        """Enthalpy of water vapour saturated at T_water, J/g: the vapour of a
        flash of water."""
        lib = self.lib
        P = lib.p_sat(T_water, 0.0, strict=False)
        h_liquid = lib.enthalpy(T_water, 0.0, P, strict=False)
        return lib.flash(h_liquid + 100.0, P, 0.0, strict=False).hv - self.offset


class Library:
    """The library's properties, through the package's functions."""

    name = "KXVLiBr"

    def __init__(self, lib):
        self.lib = lib
        self.vapour = LibraryVapour(lib)

    def p_water(self, Tc):
        return self.lib.p_sat(Tc, 0.0, strict=False)

    def x_sat(self, Tc, P):
        return self.lib.x_sat(Tc, P, strict=False)

    def enthalpy(self, Tc, X, P):
        return self.lib.enthalpy(Tc, X, P, strict=False)

    def volume(self, Tc, X):
        return self.lib.volume(Tc, X, strict=False)

    def temperature(self, h, X, P, Tc_guess):
        """The liquid's temperature at enthalpy h (the flash's liquid branch)."""
        return self.lib.flash(h, P, X, strict=False).T


class PatekKlomfar:
    """The properties of Pátek and Klomfar (2006) for the solution and liquid
    water; the pressures are its vapour pressures of water. That formulation
    has no vapour: the vapour is the library's, its enthalpy moved onto the
    formulation's zero of water by water_offset (the library's enthalpy of
    liquid water minus this formulation's at the comparison's reference
    state), so that both cycles share one vapour and differ in the solution
    and the liquid water only."""

    name = "Pátek–Klomfar"

    def __init__(self, formulation, lib, water_offset):
        self.f = formulation
        self.vapour = LibraryVapour(lib, water_offset)

    def p_water(self, Tc):
        return self.f.pressure(Tc, 0.0)

    def x_sat(self, Tc, P):
        X = self.f.concentration(Tc, P, 0.0, 0.8)
        return np.where(X <= self.f.X_MAX, X, np.nan)

    def enthalpy(self, Tc, X, P):
        return self.f.enthalpy(Tc, X)

    def volume(self, Tc, X):
        return 1.0 / self.f.density(Tc, X)

    def temperature(self, h, X, P, Tc_guess):
        return self.f.enthalpy_temperature(h, X, Tc_guess)


def single_effect(props, t_cryst, T_evap=5.0, T_abs=35.0, T_cond=40.0, T_gen=85.0,
                  effectiveness=0.7, m_pump=0.05):
    """COP and capacity of kxvlibr.single_effect's cycle with the properties props,
    over broadcast arrays of designs. t_cryst(X) is the crystallisation line
    (NaN where it has none, which stops the design)."""
    T_evap, T_abs, T_cond, T_gen, effectiveness, m1 = (
        np.asarray(a, dtype=float) for a in np.broadcast_arrays(
            T_evap, T_abs, T_cond, T_gen, effectiveness, m_pump))
    P_low = props.p_water(T_evap)
    P_high = props.p_water(T_cond)

    # 1, 2: the weak solution, saturated in the absorber, then pumped.
    X1 = props.x_sat(T_abs, P_low)
    h1 = props.enthalpy(T_abs, X1, P_low)
    h2 = h1 + props.volume(T_abs, X1) * (P_high - P_low)
    T2 = props.temperature(h2, X1, P_high, T_abs)

    # 4, 7: strong solution and vapour leaving the generator.
    X4 = props.x_sat(T_gen, P_high)
    X4 = np.where(X4 > X1 + MIN_BOIL, X4, np.nan)  # the weak solution boils
    m4 = m1 * X1 / X4
    m7 = m1 - m4
    h4 = props.enthalpy(T_gen, X4, P_high)
    h7 = props.vapour.superheated(T_gen, T_cond)

    # 5, 3: the solution heat exchanger.
    T5 = T_gen - effectiveness * (T_gen - T2)
    h5 = props.enthalpy(T5, X4, P_high)
    h3 = h2 + m4 * (h4 - h5) / m1

    # 8, 10: condensate and the vapour leaving the evaporator.
    h8 = props.enthalpy(T_cond, np.zeros_like(T_cond), P_high)
    h10 = props.vapour.saturated(T_evap)

    Q_gen = m4 * h4 + m7 * h7 - m1 * h3
    Q_evap = m7 * (h10 - h8)
    margin = T5 - t_cryst(X4)
    runs = margin > 0.0
    return Result(X1=X1, X4=X4, Q_gen=np.where(runs, Q_gen, np.nan),
                  Q_evap=np.where(runs, Q_evap, np.nan),
                  COP=np.where(runs, Q_evap / Q_gen, np.nan), margin=margin)
