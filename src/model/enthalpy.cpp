// Enthalpy of the solution, h = g - T dg/dT (its terms, shared with the
// saturated enthalpy and the flash, are in terms.hpp), and its concentration
// derivative term by term: each term is named after the group of g it comes
// from (the group linear in T drops out).
#include <cmath>

#include "coefficients.hpp"
#include "model.hpp"
#include "terms.hpp"

namespace kxv {

double h_TXP(double Tc, double X, double P) {
    const TPowers t = t_powers(Tc);
    return h_at(x_powers(X), t, std::log(t.T), P);
}

double dhdx_TXP(double Tc, double X, double P) {
    const DxPowers p = dx_powers(X);
    const double T = Tc + kKelvin;
    const double T2 = T * T, T3 = T * T2, T4 = T2 * T2;
    const double d = T - kPole;

    const double dH0 = dgroup_dx(0, p);
    const double dH2 = -T2 * dgroup_dx(10, p);
    const double dH3 = (-2 * T3) * dgroup_T3_dx(p);
    const double dH4 = (-3 * T4) * a[20];
    const double dH5 = a[22] * (T / (d * d) + 1 / d);
    const double dH6 = P * (a[24] + (2 * a[25]) * p.x - a[30] * T2);
    const double dH7 = (std::log(T) - 1) * dgroup_dx(31, p);
    const double dH8 = -T * dgroup_dx(36, p);
    // Here the pole term comes before the pressure term.
    return dH0 + dH2 + dH3 + dH4 + dH5 + dH6 + dH7 + dH8;
}

}  // namespace kxv
