// The computing call of each function that has slopes: its outputs, with
// the bits of its computing call in calls.hpp, and the partial derivative of
// each output with respect to each input, d[k * inputs + j] = d out[k] / d
// in[j] (per K, per mass percent of an X input, per kPa, per J/g), at the
// state it returns. X is a mass fraction, as in calls.hpp.
#pragma once

#include "correlations.hpp"
#include "equilibrium.hpp"
#include "equilibrium_slopes.hpp"
#include "slopes.hpp"

namespace kxv::sloped {

using Body = void (*)(const double* in, double* out, double* d);

// The slopes at the outputs a solve returned (its solves run side by side
// apart), the same bits as the sloped call gives.
using At = void (*)(const double* in, const double* out, double* d);

// ---- Free-energy model at P, and at the equilibrium pressure.
inline void uw(const double* in, double* out, double* d) {
    out[0] = muw_slopes_TXP(in[0], in[1], in[2], d);
}
inline void us(const double* in, double* out, double* d) {
    out[0] = mus_slopes_TXP(in[0], in[1], in[2], d);
}
inline void h(const double* in, double* out, double* d) {
    out[0] = h_slopes_TXP(in[0], in[1], in[2], d);
}
inline void s(const double* in, double* out, double* d) {
    out[0] = s_slopes_TXP(in[0], in[1], in[2], d);
}
inline void Cp(const double* in, double* out, double* d) {
    out[0] = cp_slopes_TXP(in[0], in[1], in[2], d);
}
inline void v(const double* in, double* out, double* d) { out[0] = v_slopes_TX(in[0], in[1], d); }
inline void h_sat(const double* in, double* out, double* d) {
    out[0] = h_sat_slopes_TX(in[0], in[1], d);
}
inline void s_sat(const double* in, double* out, double* d) {
    out[0] = s_sat_slopes_TX(in[0], in[1], d);
}
inline void Cp_sat(const double* in, double* out, double* d) {
    out[0] = cp_sat_slopes_TX(in[0], in[1], d);
}

// ---- Equilibrium: the solve, then one evaluation at its root.
inline void p(const double* in, double* out, double* d) {
    out[0] = Psat_slopes_TX(in[0], in[1], d);
}
inline void T(const double* in, double* out, double* d) {
    out[0] = Tsat_slopes_PX(in[0], in[1], d);
}
inline void X(const double* in, double* out, double* d) {
    out[0] = Xsat_slopes_TP(in[0], in[1], d);
}
inline void p_at(const double* in, const double* out, double* d) {
    psat_slopes_at(in[0], in[1], out[0], d);
}
inline void T_at(const double* in, const double* out, double* d) {
    tsat_slopes_at(in[0], in[1], out[0], d);
}
inline void X_at(const double* in, const double* out, double* d) {
    xsat_slopes_at(in[0], in[1], out[0], d);
}
inline void flash_at(const double* in, const double* out, double* d) {
    flash_slopes_at(in[0], in[1], in[2], Flash{out[0], out[1], out[2], out[3], out[4]}, d);
}
inline void flash(const double* in, double* out, double* d) {
    const Flash f = flash_slopes_hPX(in[0], in[1], in[2], d);
    out[0] = f.q;
    out[1] = f.T;
    out[2] = f.x;
    out[3] = f.hl;
    out[4] = f.hv;
}

// ---- Correlations
inline void Cond(const double* in, double* out, double* d) {
    out[0] = k_slopes_TX(in[0], in[1], d);
}
inline void Visc(const double* in, double* out, double* d) {
    out[0] = visc_slopes_TX(in[0], in[1], d);
}
inline void RefIndex(const double* in, double* out, double* d) {
    out[0] = refindex_slopes_TX(in[0], in[1], d);
}
inline void TCryst(const double* in, double* out, double* d) { out[0] = tcryst_slopes_X(in[0], d); }
inline void ActCoef(const double* in, double* out, double* d) {
    out[0] = gamma_slopes_TXP(in[0], in[1], in[2], d);
}

}  // namespace kxv::sloped
