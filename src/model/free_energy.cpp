// The Gibbs free energy, its concentration derivative and the chemical
// potentials. Each polynomial in x is summed from its constant term upward
// and then multiplied by its temperature or pressure factor; integer powers
// are products, x^1.1 and x^0.1 come from pow.
#include <cmath>

#include "coefficients.hpp"
#include "model.hpp"
#include "terms.hpp"

namespace kxv {

double g_TXP(double Tc, double X, double P) {
    const double x = 100.0 * X;
    const double T = Tc + kKelvin;
    const double x2 = x * x, x3 = x * x2, x11 = std::pow(x, 1.1);
    const double T2 = T * T, T3 = T * T2, T4 = T2 * T2;

    const double G0 = a[0] + a[1] * x + a[2] * x2 + a[3] * x3 + a[4] * x11;
    const double G1 = T * (a[5] + a[6] * x + a[7] * x2 + a[8] * x3 + a[9] * x11);
    const double G2 = T2 * (a[10] + a[11] * x + a[12] * x2 + a[13] * x3 + a[14] * x11);
    const double G3 = T3 * (a[15] + a[16] * x + a[17] * x2 + a[18] * x11);
    const double G4 = T4 * (a[19] + a[20] * x);
    const double G5 = (a[21] + a[22] * x) / (T - kPole);
    const double G6 = P * (a[23] + a[24] * x + a[25] * x2 + a[26] * T + (a[27] * x) * T +
                           (a[28] * x2) * T + a[29] * T2 + (a[30] * x) * T2);
    const double G7 = std::log(T) * (a[31] + a[32] * x + a[33] * x2 + a[34] * x3 + a[35] * x11);
    const double G8 =
        (T * std::log(T)) * (a[36] + a[37] * x + a[38] * x2 + a[39] * x3 + a[40] * x11);
    return G0 + G1 + G2 + G3 + G4 + G5 + G6 + G7 + G8;
}

double dgdx_TXP(double Tc, double X, double P) {
    const DxPowers p = dx_powers(X);
    const double x = p.x;
    const double T = Tc + kKelvin;
    const double L = std::log(T);
    const double T2 = T * T, T3 = T * T2, T4 = T2 * T2;

    const double D0 = dgroup_dx(0, p);
    const double D1 = T * dgroup_dx(5, p);
    const double D2 = T2 * dgroup_dx(10, p);
    const double D3 = T3 * dgroup_T3_dx(p);
    const double D4 = a[20] * T4;
    const double D5 = a[22] / (T - kPole);
    const double D6 =
        P * (a[24] + (2 * a[25]) * x + a[27] * T + ((2 * a[28]) * x) * T + a[30] * T2);
    const double D7 = L * dgroup_dx(31, p);
    const double D8 = (T * L) * dgroup_dx(36, p);
    return D0 + D1 + D2 + D3 + D4 + D5 + D6 + D7 + D8;
}

// mu_w = g - x dg/dx, expanded term by term: a term in x^n is multiplied by
// (1 - n), so the terms linear in x drop out. The terms are in terms.hpp,
// shared with the equilibrium solvers.
double muw_TXP(double Tc, double X, double P) {
    const TPowers t = t_powers(Tc);
    const WaterAtT w = water_at_T(t, std::log(t.T));
    return muw_at(water_at_TX(water_brackets(x_powers(X)), w), P);
}

// mu_s = g + (100 - x) dg/dx, expanded term by term: x^n becomes
// x^n + (100 - x) n x^(n-1).
double mus_TXP(double Tc, double x, double P) {
    const double T = Tc + kKelvin;
    return mus_at(T, std::log(T), x, std::pow(x, 0.1), std::pow(x, 1.1), P);
}

void write_partials(double z, double dzdx, double x, double* out) {
    out[0] = z;
    out[1] = dzdx;
    out[2] = z - x * dzdx;
    out[3] = z + (100 - x) * dzdx;
}

}  // namespace kxv
