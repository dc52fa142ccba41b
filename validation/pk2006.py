"""The explicit LiBr-water formulation of Pátek and Klomfar (2006), for comparison.

J. Pátek, J. Klomfar, A computationally effective formulation of the
thermodynamic properties of LiBr-H2O solutions from 273 to 500 K over full
composition range, Int. J. Refrigeration 29 (2006) 566-578.

An independent formulation, fitted to assessed measurements, that the
validation page compares the library with. It is not part of the library:
nothing in kxvlibr calls it. Every function takes numbers or numpy arrays
(broadcast) in the library's units: Tc in degC, X the LiBr mass fraction,
P in kPa; results in kPa, kg/m^3, J/g-K, J/g and J/g-K. The formulation
describes the solution at saturation; its properties do not depend on the
pressure.

The constants, equations and coefficient tables are those of the paper,
transcribed in pk2006.json beside this file together with 15 check values
computed from them.
"""

import json
import os
from fractions import Fraction

import numpy as np

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pk2006.json")


def _exponents(values):
    """Exponents as the file writes them: numbers or fractions such as "5/3"."""
    return np.array([float(Fraction(v)) if isinstance(v, str) else float(v) for v in values])


def _table(rows, names):
    columns = np.array(rows, dtype=float).T
    return dict(zip(names, columns))


class Formulation:
    """The formulation's constants and tables, and its property functions."""

    # Its range: 273 K (or the crystallisation line) to 500 K, 0 to 75 % LiBr.
    TC_MIN = 273.0 - 273.15
    TC_MAX = 500.0 - 273.15
    X_MAX = 0.75

    def __init__(self, path=None):
        with open(path or DATA, encoding="utf-8") as f:
            d = json.load(f)
        self.data = d
        c = d["constants"]
        self.M_w = c["M_H2O_kg_per_mol"]
        self.M_s = c["M_LiBr_kg_per_mol"]
        self.T0 = c["T0_K"]
        self.Tc = c["Tc_K"]
        self.pc = c["pc_MPa"] * 1000.0  # kPa
        self.rho_c = c["rho_c_mol_per_m3"]
        self.h_c = c["h_c_J_per_mol"]
        self.s_c = c["s_c_J_per_molK"]
        self.Tt = c["Tt_K"]
        self.cp_t = c["cp_t_J_per_molK"]
        self.uncertainty = d["stated_uncertainty"]

        self.pressure_terms = _table(d["table_4_pressure"]["rows"], "amnt")
        self.density_terms = _table(d["table_5_density"]["rows"], "amt")
        self.cp_terms = _table(d["table_6_heat_capacity"]["rows"], "amnt")
        self.h_terms = _table(d["table_7_enthalpy"]["rows"], "amnt")
        self.s_terms = _table(d["table_8_entropy"]["rows"], "amnt")
        w = d["water_p_s_28"]
        self.ps_alpha, self.ps_beta = np.array(w["alpha"]), np.array(w["beta"])
        w = d["water_rho_29"]
        self.rho_b, self.rho_e = np.array(w["b"]), _exponents(w["e"])
        w = d["water_cp_30"]
        self.cpw_a, self.cpw_b, self.cpw_c = np.array(w["a"]), np.array(w["b"]), np.array(w["c"])
        w = d["water_h_31"]
        self.hw_a, self.hw_e = np.array(w["a"]), _exponents(w["e"])
        w = d["water_s_32"]
        self.sw_a, self.sw_e = np.array(w["a"]), _exponents(w["e"])

    # ---- variables -----------------------------------------------------------

    def mole_fraction(self, X):
        """LiBr mole fraction of a solution of LiBr mass fraction X."""
        X = np.asarray(X, dtype=float)
        n_s = X / self.M_s
        return n_s / (n_s + (1.0 - X) / self.M_w)

    def mass_fraction(self, x):
        """LiBr mass fraction of a solution of LiBr mole fraction x."""
        x = np.asarray(x, dtype=float)
        return x * self.M_s / (x * self.M_s + (1.0 - x) * self.M_w)

    def molar_mass(self, x):
        """kg/mol of solution."""
        return x * self.M_s + (1.0 - x) * self.M_w

    @staticmethod
    def _kelvin(Tc):
        return np.asarray(Tc, dtype=float) + 273.15

    @staticmethod
    def _sum(terms, x, base, with_n=True):
        """sum_i a_i x^m_i (0.4 - x)^n_i base^t_i over broadcast arrays."""
        x = np.asarray(x, dtype=float)[..., None]
        base = np.asarray(base, dtype=float)[..., None]
        value = terms["a"] * x ** terms["m"] * base ** terms["t"]
        if with_n:
            value = value * (0.4 - x) ** terms["n"]
        return value.sum(axis=-1)

    # ---- pure water at saturation (T in K) ---------------------------------

    def water_p(self, T):
        """Vapour pressure of water, kPa (28)."""
        T = np.asarray(T, dtype=float)
        tau = (1.0 - T / self.Tc)[..., None]
        return self.pc * np.exp(self.Tc / T * (self.ps_alpha * tau ** self.ps_beta).sum(-1))

    def water_rho(self, T):
        """Saturated liquid water, mol/m^3 (29)."""
        th = (1.0 - np.asarray(T, dtype=float) / self.Tc)[..., None]
        return self.rho_c * (1.0 + (self.rho_b * th ** self.rho_e).sum(-1))

    def water_cp(self, T):
        """Saturated liquid water, J/mol-K (30)."""
        T = np.asarray(T, dtype=float)[..., None]
        return self.cp_t * (self.cpw_a * (1.0 - T / self.Tc) ** self.cpw_b
                            * (T / self.Tt) ** self.cpw_c).sum(-1)

    def water_h(self, T):
        """Saturated liquid water, J/mol (31)."""
        th = (1.0 - np.asarray(T, dtype=float) / self.Tc)[..., None]
        return self.h_c * (1.0 + (self.hw_a * th ** self.hw_e).sum(-1))

    def water_s(self, T):
        """Saturated liquid water, J/mol-K (32)."""
        th = (1.0 - np.asarray(T, dtype=float) / self.Tc)[..., None]
        return self.s_c * (1.0 + (self.sw_a * th ** self.sw_e).sum(-1))

    def water_T(self, P):
        """Saturation temperature of water at P kPa, K: Newton steps on ln p."""
        lnP = np.log(np.asarray(P, dtype=float))
        # Start from a Clausius-Clapeyron line through 1 kPa at 280 K.
        T = 1.0 / (1.0 / 280.0 - (lnP - np.log(self.water_p(280.0))) / 5300.0)
        for _ in range(50):
            f = np.log(self.water_p(T)) - lnP
            d = (np.log(self.water_p(T + 1e-3)) - np.log(self.water_p(T - 1e-3))) / 2e-3
            step = f / d
            T = T - step
            if np.all(np.abs(step) < 1e-12 * T):
                break
        return T

    # ---- the solution (Tc in degC, X mass fraction) -------------------------

    def dew_temperature(self, Tc, X):
        """theta of (1), K: the temperature of water with the solution's vapour
        pressure."""
        T = self._kelvin(Tc)
        return T - self._sum(self.pressure_terms, self.mole_fraction(X), T / self.Tc)

    def pressure(self, Tc, X):
        """Equilibrium (vapour) pressure, kPa (1)."""
        return self.water_p(self.dew_temperature(Tc, X))

    def density(self, Tc, X):
        """kg/m^3 (2)."""
        T = self._kelvin(Tc)
        x = self.mole_fraction(X)
        molar = ((1.0 - x) * self.water_rho(T)
                 + self.rho_c * self._sum(self.density_terms, x, T / self.Tc, with_n=False))
        return molar * self.molar_mass(x)

    def _solution(self, Tc, X, water, scale, terms):
        T = self._kelvin(Tc)
        x = self.mole_fraction(X)
        molar = (1.0 - x) * water(T) + scale * self._sum(terms, x, self.Tc / (T - self.T0))
        return molar / self.molar_mass(x) / 1000.0  # per gram

    def cp(self, Tc, X):
        """Isobaric heat capacity, J/g-K (3)."""
        return self._solution(Tc, X, self.water_cp, self.cp_t, self.cp_terms)

    def enthalpy(self, Tc, X):
        """J/g (4); water's zero is the liquid at its triple point."""
        return self._solution(Tc, X, self.water_h, self.h_c, self.h_terms)

    def entropy(self, Tc, X):
        """J/g-K (5); water's zero is the liquid at its triple point."""
        return self._solution(Tc, X, self.water_s, self.s_c, self.s_terms)

    # ---- inversions ----------------------------------------------------------

    def boiling_temperature(self, P, X):
        """Equilibrium temperature at P kPa and mass fraction X, degC. The dew
        temperature theta = water_T(P) is fixed by P, and theta is linear in T
        (the exponents t of (1) are 0 and 1), so T follows in closed form."""
        theta = self.water_T(P)
        x = self.mole_fraction(X)
        t = self.pressure_terms["t"]
        constant = {k: v[t == 0] for k, v in self.pressure_terms.items()}
        linear = {k: v[t == 1] for k, v in self.pressure_terms.items()}
        A = self._sum(constant, x, 1.0)
        B = self._sum(linear, x, 1.0) / self.Tc
        return (theta + A) / (1.0 - B) - 273.15

    def concentration(self, Tc, P, X_low=0.0, X_high=0.75):
        """Equilibrium mass fraction at Tc and P kPa, by bisection on the dew
        temperature (which falls as X rises), to the last digits of X."""
        theta = self.water_T(P)
        Tc, theta = np.broadcast_arrays(np.asarray(Tc, dtype=float), theta)
        lo = np.full(Tc.shape, float(X_low))
        hi = np.full(Tc.shape, float(X_high))
        for _ in range(60):
            mid = 0.5 * (lo + hi)
            above = self.dew_temperature(Tc, mid) > theta
            lo = np.where(above, mid, lo)
            hi = np.where(above, hi, mid)
        return 0.5 * (lo + hi)

    def enthalpy_temperature(self, h, X, Tc_guess):
        """The temperature (degC) at which the solution has the enthalpy h,
        by secant steps from Tc_guess."""
        T_a = np.asarray(Tc_guess, dtype=float)
        T_b = T_a + 1.0
        f_a = self.enthalpy(T_a, X) - h
        for _ in range(50):
            f_b = self.enthalpy(T_b, X) - h
            done = (np.abs(f_b) < 1e-12) | (f_b == f_a)
            if np.all(done):
                break
            T_next = np.where(done, T_b, T_b - f_b * (T_b - T_a) / np.where(done, 1.0, f_b - f_a))
            T_a, f_a, T_b = T_b, f_b, T_next
        return T_b
