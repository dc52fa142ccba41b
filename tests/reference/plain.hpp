// The plain forms: every result the library computes, written out again
// term by term from the model's equations, with their own coefficient
// tables and their own conversions, sharing no code with the library. Each
// evaluation computes everything it uses afresh, in the order the closed
// forms fix. The library's functions and exports must agree with these to
// the last bit, pass counts included; the benchmarks time both side by side.
//
// Tc in degC, T in K, X the LiBr mass fraction, x the mass percentage, P in
// kPa, as in the library.
#pragma once

namespace kxv::plain {

// ---- The free-energy model --------------------------------------------------

// Of temperature, mass fraction and pressure: g and its derivative per mass
// percent, the chemical potential of water, h, s and cp with the
// derivatives of h and s.
using OfTXP = double(double Tc, double X, double P);
OfTXP g_TXP, dgdx_TXP, muw_TXP, h_TXP, dhdx_TXP, s_TXP, dsdx_TXP, cp_TXP;

// The chemical potential of LiBr takes the mass percentage.
double mus_TXP(double Tc, double x, double P);

// The volume and its derivative, of the mass percentage too.
using OfTx = double(double Tc, double x);
OfTx v_TX, dvdx_TX;

// A property with its derivative per mass percent and the partial values of
// water and LiBr: the four outputs of the property procedures.
struct Partials {
    double z, dzdx, water, salt;
};

Partials part_g(double Tc, double X, double P);
Partials part_h(double Tc, double X, double P);
Partials part_s(double Tc, double X, double P);
Partials part_v(double Tc, double X);

// ---- Water vapour and the equilibrium -----------------------------------------

// The flag of an iteration that did not settle.
inline constexpr double kNotSettled = 9999.0;

// The saturation temperature of pure water (K), and the vapour's enthalpy
// and chemical potential at T (K).
double Tsatw_P(double P);
using OfTP = double(double T, double P);
OfTP hv_TP, muv_TP;

double Psat_TX(double Tc, double X, int* passes = nullptr);
double Tsat_PX(double P, double X, int* passes = nullptr);
double Xsat_TP(double Tc, double P, int* passes = nullptr);

// The outlet of an adiabatic flash: quality, temperature, liquid mass
// fraction, liquid and vapour enthalpies.
struct Flash {
    double q, T, x, hl, hv;
};

// solver_passes, when given, receives the passes of every temperature solve
// the flash made, added up.
Flash flash_hPX(double h, double P, double x_in, int* passes = nullptr,
                int* solver_passes = nullptr);

// Of temperature and mass fraction: the properties at the equilibrium
// pressure Psat_TX(Tc, X) (its flag where that does not settle), the
// conductivity, the viscosity and the refractive index.
using OfTX = double(double Tc, double X);
OfTX h_sat_TX, s_sat_TX, cp_sat_TX;

// ---- The stand-alone correlations -------------------------------------------

OfTX k_TX, visc_TX, refindex_TX;
double tcryst_X(double X);

// The 1 mol/l solution's density iteration at Tc: the mass fraction it
// ends with, its passes and whether it settled. trace, when given, receives
// the density of each pass (at most 101).
struct Reference {
    double X;
    int passes;
    bool settled;
};

Reference reference_solution(double Tc, double* trace = nullptr);
double gamma_TXP(double Tc, double X, double P);

}  // namespace kxv::plain
