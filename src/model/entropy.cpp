// Entropy of the solution, s = -dg/dT (its terms in terms.hpp), and its
// concentration derivative term by term (the temperature-free group drops
// out).
#include <cmath>

#include "coefficients.hpp"
#include "model.hpp"
#include "terms.hpp"

namespace kxv {

double s_TXP(double Tc, double X, double P) {
    const TPowers t = t_powers(Tc);
    return s_at(x_powers(X), t, std::log(t.T), P);
}

double dsdx_TXP(double Tc, double X, double P) {
    const DxPowers p = dx_powers(X);
    const double T = Tc + kKelvin;
    const double T2 = T * T, T3 = T * T2;
    const double d = T - kPole;

    const double dS1 = -dgroup_dx(5, p);
    const double dS2 = (-2 * T) * dgroup_dx(10, p);
    const double dS3 = (-3 * T2) * dgroup_T3_dx(p);
    const double dS4 = (-4 * T3) * a[20];
    const double dS5 = a[22] / (d * d);
    const double dS6 = -P * (a[27] + (2 * a[28]) * p.x + (2 * a[30]) * T);
    const double dS7 = -(1 / T) * dgroup_dx(31, p);
    const double dS8 = -(std::log(T) + 1) * dgroup_dx(36, p);
    return dS1 + dS2 + dS3 + dS4 + dS5 + dS6 + dS7 + dS8;
}

}  // namespace kxv
