// Water vapour, and the equilibrium of the solution with it.
// T in K where named so, Tc in degC, X the LiBr mass fraction, P in kPa.
#pragma once

#include <cstddef>

namespace kxv {

// Saturation temperature of pure water, K.
double Tsatw_P(double P);
// Enthalpy of water vapour at T (K) and P, J/g.
double hv_TP(double T, double P);
// Chemical potential (specific Gibbs energy) of water vapour at T (K) and P, J/g.
double muv_TP(double T, double P);

// Result of an equilibrium solve that did not settle.
inline constexpr double kNotSettled = 9999.0;

// Equilibrium pressure (kPa), temperature (degC) and mass fraction. Each
// returns kNotSettled when its Newton iteration does not settle; when
// passes is given it receives the number of passes made. Where the
// pressure's residual has no root but steps across zero at a joint of the
// vapour curve (0.6108 kPa, in a band about 0.01 K wide), Psat_TX returns
// the joint after its limit of passes: the pressure of the band.
double Psat_TX(double Tc, double X, int* passes = nullptr);
double Tsat_PX(double P, double X, int* passes = nullptr);
double Xsat_TP(double Tc, double P, int* passes = nullptr);

// The same over n states (out[i] from a[i], b[i]), each with the bits of the
// call above; the solves of different states run side by side, which costs
// less per state than one solve after the other.
void Psat_TX(std::size_t n, const double* Tc, const double* X, double* P);
void Tsat_PX(std::size_t n, const double* P, const double* X, double* Tc);
void Xsat_TP(std::size_t n, const double* Tc, const double* P, double* X);

// Enthalpy, entropy and specific heat of the solution at its equilibrium
// pressure Psat_TX(Tc, X); kNotSettled where that does not settle.
double h_sat_TX(double Tc, double X);
double s_sat_TX(double Tc, double X);
double cp_sat_TX(double Tc, double X);
// The same over n states, each with the bits of the calls above; their
// pressure solves run side by side.
void h_sat_TX(std::size_t n, const double* Tc, const double* X, double* h);
void s_sat_TX(std::size_t n, const double* Tc, const double* X, double* s);
void cp_sat_TX(std::size_t n, const double* Tc, const double* X, double* cp);

// Outcome of an adiabatic flash of a feed (h, P, x_in).
struct Flash {
    double q;   // vapour mass per feed mass; 0 liquid only; kNotSettled
    double T;   // outlet temperature, degC
    double x;   // LiBr mass fraction of the outlet liquid
    double hl;  // outlet liquid enthalpy, J/g
    double hv;  // vapour enthalpy, J/g; kNotSettled when no vapour forms
};

// passes, when given, receives the passes of the search that ran (0 when none).
Flash flash_hPX(double h, double P, double x_in, int* passes = nullptr);
// The same over n feeds, each with the bits of the call above; the flashes
// run side by side.
void flash_hPX(std::size_t n, const double* h, const double* P, const double* x_in, Flash* out);

}  // namespace kxv
