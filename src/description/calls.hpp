// The computing call of each export: what it does with its checked inputs.
// The module's exports and the C API both call these, so every face computes
// alike. Inputs in the export's order; X is a mass fraction, and the model
// functions that take a percentage get 100 X.
#pragma once

#include "correlations.hpp"
#include "equilibrium.hpp"
#include "equilibrium_slopes.hpp"
#include "model.hpp"

namespace kxv::calls {

// ---- Free-energy model: with three inputs the pressure is the third; with
// two the solution is at its equilibrium pressure (and where that solve does
// not settle, its flag is the result).

inline double uw(const double* in, int) { return muw_TXP(in[0], in[1], in[2]); }
inline double us(const double* in, int) { return mus_TXP(in[0], 100 * in[1], in[2]); }
inline double h(const double* in, int n) {
    return n == 3 ? h_TXP(in[0], in[1], in[2]) : h_sat_TX(in[0], in[1]);
}
inline double s(const double* in, int n) {
    return n == 3 ? s_TXP(in[0], in[1], in[2]) : s_sat_TX(in[0], in[1]);
}
inline double Cp(const double* in, int n) {
    return n == 3 ? cp_TXP(in[0], in[1], in[2]) : cp_sat_TX(in[0], in[1]);
}
inline double v(const double* in, int) { return v_TX(in[0], 100 * in[1]); }

// The four property procedures: the property, its derivative per mass
// percent and the partial values of water and LiBr.
inline void part_g(const double* in, double* out) {
    write_partials(g_TXP(in[0], in[1], in[2]), dgdx_TXP(in[0], in[1], in[2]), 100 * in[1], out);
}
inline void part_h(const double* in, double* out) {
    write_partials(h_TXP(in[0], in[1], in[2]), dhdx_TXP(in[0], in[1], in[2]), 100 * in[1], out);
}
inline void part_s(const double* in, double* out) {
    write_partials(s_TXP(in[0], in[1], in[2]), dsdx_TXP(in[0], in[1], in[2]), 100 * in[1], out);
}
inline void part_v(const double* in, double* out) {
    write_partials(v_TX(in[0], 100 * in[1]), dvdx_TX(in[0], 100 * in[1]), 100 * in[1], out);
}

// ---- Equilibrium: a solver's flag or a NaN is handed over as it comes.

inline double p(const double* in, int) { return Psat_TX(in[0], in[1]); }
inline double T(const double* in, int) { return Tsat_PX(in[0], in[1]); }
inline double X(const double* in, int) { return Xsat_TP(in[0], in[1]); }

inline void flash(const double* in, double* out) {
    const Flash f = flash_hPX(in[0], in[1], in[2]);
    out[0] = f.q;
    out[1] = f.T;
    out[2] = f.x;
    out[3] = f.hl;
    out[4] = f.hv;
}

// The solves over m states at once, side by side: in[k][j] is input k of
// state j, out[k][j] its output k; each state's results have the bits of the
// single call. At most kMany states a call.
inline constexpr std::size_t kMany = 256;

inline void p_many(std::size_t m, const double* const* in, double* const* out) {
    Psat_TX(m, in[0], in[1], out[0]);
}
inline void T_many(std::size_t m, const double* const* in, double* const* out) {
    Tsat_PX(m, in[0], in[1], out[0]);
}
inline void X_many(std::size_t m, const double* const* in, double* const* out) {
    Xsat_TP(m, in[0], in[1], out[0]);
}
inline void h_sat_many(std::size_t m, const double* const* in, double* const* out) {
    h_sat_TX(m, in[0], in[1], out[0]);
}
inline void s_sat_many(std::size_t m, const double* const* in, double* const* out) {
    s_sat_TX(m, in[0], in[1], out[0]);
}
inline void Cp_sat_many(std::size_t m, const double* const* in, double* const* out) {
    cp_sat_TX(m, in[0], in[1], out[0]);
}
inline void flash_many(std::size_t m, const double* const* in, double* const* out) {
    Flash f[kMany];
    flash_hPX(m, in[0], in[1], in[2], f);
    for (std::size_t j = 0; j < m; ++j) {
        out[0][j] = f[j].q;
        out[1][j] = f[j].T;
        out[2][j] = f[j].x;
        out[3][j] = f[j].hl;
        out[4][j] = f[j].hv;
    }
}

// ---- Correlations

inline double Cond(const double* in, int) { return k_TX(in[0], in[1]); }
inline double Visc(const double* in, int) { return visc_TX(in[0], in[1]); }
inline double RefIndex(const double* in, int) { return refindex_TX(in[0], in[1]); }
inline double TCryst(const double* in, int) { return tcryst_X(in[0]); }
inline double ActCoef(const double* in, int) { return gamma_TXP(in[0], in[1], in[2]); }

// ---- Functions of the C API alone (no export of the module computes them)

// The differential heat of absorption at the equilibrium pressure, and the
// same from the Clapeyron form: the solve's flag where it does not settle.
inline double heat_of_absorption(const double* in, int) {
    return heat_of_absorption_TX(in[0], in[1]);
}
inline double clapeyron_heat(const double* in, int) { return clapeyron_heat_TX(in[0], in[1]); }

}  // namespace kxv::calls
