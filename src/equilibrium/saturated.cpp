// The solution's enthalpy, entropy and specific heat at its equilibrium
// pressure: the concentration powers, the temperature powers and ln T of
// the pressure solve are the ones the property takes. Where the pressure
// solve does not settle there is no saturated state to describe, and its
// flag is the result: a property at a "pressure" of 9999 kPa would look
// like a real one.
#include <cmath>

#include "equilibrium.hpp"
#include "solve.hpp"

namespace kxv {
namespace {

using Property = double (*)(const XPowers& c, const TPowers& t, double L, double P);

// cp takes no ln T of its own; the solve does.
double cp_with_log(const XPowers& c, const TPowers& t, double, double P) { return cp_at(c, t, P); }

template <Property z>
double at_equilibrium(double Tc, double X) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    const double L = std::log(t.T);
    const double P = psat_solve(water_at_TX(water_brackets(c), water_at_T(t, L)), t.T, nullptr);
    return P == kNotSettled ? kNotSettled : z(c, t, L, P);
}

// The same over n states, a block at a time: the pressure solves of a block
// run side by side.
template <Property z>
void at_equilibrium(std::size_t n, const double* Tc, const double* X, double* out) {
    constexpr std::size_t kBlock = 64;
    XPowers c[kBlock];
    TPowers t[kBlock];
    double L[kBlock], T[kBlock], P[kBlock];
    WaterAtTX w[kBlock];
    for (std::size_t begin = 0; begin < n; begin += kBlock) {
        const std::size_t m = n - begin < kBlock ? n - begin : kBlock;
        for (std::size_t i = 0; i < m; ++i) {
            c[i] = x_powers(X[begin + i]);
            t[i] = t_powers(Tc[begin + i]);
            L[i] = std::log(t[i].T);
            w[i] = water_at_TX(water_brackets(c[i]), water_at_T(t[i], L[i]));
            T[i] = t[i].T;
        }
        psat_solve(m, w, T, P);
        for (std::size_t i = 0; i < m; ++i)
            out[begin + i] = P[i] == kNotSettled ? kNotSettled : z(c[i], t[i], L[i], P[i]);
    }
}

}  // namespace

double h_sat_TX(double Tc, double X) { return at_equilibrium<h_at>(Tc, X); }
double s_sat_TX(double Tc, double X) { return at_equilibrium<s_at>(Tc, X); }
double cp_sat_TX(double Tc, double X) { return at_equilibrium<cp_with_log>(Tc, X); }

void h_sat_TX(std::size_t n, const double* Tc, const double* X, double* h) {
    at_equilibrium<h_at>(n, Tc, X, h);
}
void s_sat_TX(std::size_t n, const double* Tc, const double* X, double* s) {
    at_equilibrium<s_at>(n, Tc, X, s);
}
void cp_sat_TX(std::size_t n, const double* Tc, const double* X, double* cp) {
    at_equilibrium<cp_with_log>(n, Tc, X, cp);
}

}  // namespace kxv
