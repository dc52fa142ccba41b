// Exact slopes of the equilibrium functions, of the saturated properties
// and of the flash, from the implicit-function theorem at the state a solve
// has returned: one evaluation of the residual's partial derivatives there,
// no new solve. The equilibrium is the root of
//   F(T, x, P) = mu_w(T, x, P) - mu_v(T, P) = 0,
// so dP/dT = -F_T / F_P and so on; the slopes of the three solvers are
// ratios of the same three partials and agree with each other to round-off.
// Temperature derivatives are per K, pressure derivatives per kPa and
// concentration derivatives per mass percent; a mass fraction that is a
// result (x_sat, the flash's x) keeps its unit. Where the value is a flag
// (kNotSettled) or not a number, every slope is NaN.
#pragma once

#include "equilibrium.hpp"

namespace kxv {

// Partial derivatives of the residual at (Tc, X, P): per K, per mass
// percent, per kPa.
struct ResidualSlopes {
    double T, x, P;
};
ResidualSlopes residual_slopes(double Tc, double X, double P);

// Partial derivatives of the vapour at T (K) and P: its chemical potential
// (-s_v and the volume the vapour model implies, dmu_v/dP) and its enthalpy.
struct VapourSlopes {
    double muv_T, muv_P, hv_T, hv_P;
};
VapourSlopes vapour_slopes(double T, double P);

// The slopes at a state a solver returned (its inputs and its result):
// psat: {dP/dT, dP/dx}; tsat: {dT/dP, dT/dx}; xsat: {dX/dT, dX/dP}.
// On a joint of the vapour curve that Psat_TX returned (the residual steps
// across zero there) the pressure is flat over the band: psat's slopes are
// {0, 0}, and the saturated forms' the partial derivatives at fixed P.
void psat_slopes_at(double Tc, double X, double P, double* d);
void tsat_slopes_at(double P, double X, double Tc, double* d);
void xsat_slopes_at(double Tc, double P, double X, double* d);

// The solve and its slopes: the value with the bits of the solver.
double Psat_slopes_TX(double Tc, double X, double* d);
double Tsat_slopes_PX(double P, double X, double* d);
double Xsat_slopes_TP(double Tc, double P, double* d);

// Enthalpy, entropy and specific heat at the equilibrium pressure P (the
// result of Psat_TX(Tc, X)), and their total derivatives along the
// equilibrium, {d/dT, d/dx}: the pressure's slope included.
void h_sat_slopes_at(double Tc, double X, double P, double* d);
void s_sat_slopes_at(double Tc, double X, double P, double* d);
void cp_sat_slopes_at(double Tc, double X, double P, double* d);
// The property and its slopes; the value has the bits of h_sat_TX etc.
double h_sat_slopes_TX(double Tc, double X, double* d);
double s_sat_slopes_TX(double Tc, double X, double* d);
double cp_sat_slopes_TX(double Tc, double X, double* d);

// The flash's Jacobian at the outcome f of flash_hPX(h, P, x_in):
// d[3 * i + k] is the slope of output i (q, T, x, hl, hv) with respect to
// input k (h per J/g, P per kPa, x_in per mass percent).
// - Two phases: the outlet holds x (1 - q) = x_in, F(T, x, P) = 0 and
//   h = q hv + (1 - q) hl; the slopes solve their linearisation.
// - Liquid only: T solves h_TXP(T, x_in, P) = h; q = 0, x = x_in and hl = h
//   have constant slopes, and hv (no vapour) has NaN slopes.
// - The bubble point (h equal to the feed's enthalpy at its equilibrium
//   temperature, where the flash returns the saturated liquid): q has a
//   kink there and no derivative; the slopes given are those of the liquid
//   side, the branch whose outputs the flash returns.
// - A search that did not settle (q = kNotSettled), a feed below x_in = 0
//   (T = kNotSettled) or a NaN state: every slope NaN.
void flash_slopes_at(double h, double P, double x_in, const Flash& f, double* d);
Flash flash_slopes_hPX(double h, double P, double x_in, double* d);

// Differential heat of absorption at the equilibrium pressure, J per g of
// water absorbed: the vapour's enthalpy at the solution's temperature less
// the partial enthalpy of water in the solution, h_v - (h - x dh/dx).
// kNotSettled where the pressure solve does not settle.
double heat_of_absorption_TX(double Tc, double X);
// The same quantity from the Clapeyron form T (v_v - v_w) dP/dT, with the
// partial volume of water v_w = v - x dv/dx and the ideal-gas volume of the
// vapour, R T / (M_w P) (the vapour correlations state no volume). Where the
// vapour correlations and the solution's free energy agree, the two agree.
// On the vapour curve's joint dP/dT is 0 and so is this form: there the
// vapour correlations and the free energy disagree outright.
double clapeyron_heat_TX(double Tc, double X);

}  // namespace kxv
