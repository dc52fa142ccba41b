// Exact slopes of the free-energy model's properties: the partial
// derivatives of the closed forms the library evaluates, with respect to
// each input in input order. Temperature derivatives are per K, pressure
// derivatives per kPa and concentration derivatives per mass percent (as
// dgdx and the other concentration derivatives), while X, the input, stays
// a mass fraction. Each *_slopes function returns the value with the bits
// of the plain property function and writes its derivatives to d.
#pragma once

#include "terms.hpp"

namespace kxv {

// Chemical potentials of water and LiBr, J/g: d = {d/dT, d/dx, d/dP}.
double muw_slopes_TXP(double Tc, double X, double P, double* d);
double mus_slopes_TXP(double Tc, double X, double P, double* d);

// Enthalpy J/g, entropy and isobaric specific heat J/g-K: d = {d/dT, d/dx, d/dP}.
double h_slopes_TXP(double Tc, double X, double P, double* d);
double s_slopes_TXP(double Tc, double X, double P, double* d);
double cp_slopes_TXP(double Tc, double X, double P, double* d);

// Specific volume, m^3/kg: d = {d/dT, d/dx}.
double v_slopes_TX(double Tc, double X, double* d);

// The same derivatives over the powers a solve or a property has already
// computed (c of the concentration, t of the temperature, L = ln T): for
// the equilibrium's implicit derivatives, which evaluate them once at the
// converged state.
void muw_partials(const XPowers& c, const TPowers& t, double L, double P, double* d);
// The same over the brackets of mu_w a solve holds (water_brackets(c)).
void muw_partials(const XPowers& c, const WaterBrackets& b, const TPowers& t, double L, double P,
                  double* d);
void h_partials(const XPowers& c, const TPowers& t, double L, double P, double* d);
void s_partials(const XPowers& c, const TPowers& t, double L, double P, double* d);
void cp_partials(const XPowers& c, const TPowers& t, double P, double* d);

}  // namespace kxv
