// Activity coefficient of LiBr from the model's chemical potential of the
// salt: M_s (mu - mu_ref) = 2 R T ln(gamma c), with c the molar
// concentration (mol/l) and mu_ref the potential in the solution that holds
// 1 mol/l at the same temperature.
#include <cmath>

#include "coefficients.hpp"
#include "correlations.hpp"
#include "model.hpp"
#include "slopes.hpp"

namespace kxv {
namespace {

constexpr double R = 8.314;     // J/(mol K)
constexpr double M_s = 86.848;  // g/mol, LiBr
constexpr double M_w = 18.013;  // g/mol, water
constexpr double c_ref = 1.0;   // mol/l
constexpr double kTolerance = 1e-05;
constexpr int kPassLimit = 100;

}  // namespace

// The composition comes from the density of two passes before while the
// test compares the two newest densities, so two interleaved chains run,
// one from 1051 kg/m^3 and one from 1e6 kg/m^3 (which fails the first test).
ReferenceSolution reference_solution(double Tc, double* trace) {
    double rho_prev = 1051.0;
    double rho = 1000000.0;
    double X_ref = 0;
    for (int n = 0;;) {
        const double ratio = std::fabs(rho - rho_prev) / rho_prev;
        if (ratio < kTolerance || std::isnan(ratio)) return {X_ref, n, true};
        const double y_ref = c_ref * M_w / (rho_prev - (M_s - M_w) * c_ref);
        const double M_ref = (1 - y_ref) * M_w + y_ref * M_s;
        X_ref = y_ref * M_s / M_ref;
        rho_prev = rho;
        rho = 1 / v_TX(Tc, 100 * X_ref);
        if (trace && n < kPassLimit + 1) trace[n] = rho;
        if (++n > kPassLimit) return {X_ref, n, false};
    }
}

double gamma_TXP(double Tc, double X, double P) {
    const ReferenceSolution ref = reference_solution(Tc);
    if (!ref.settled) return kActivityNotSettled;
    const double mu_ref = mus_TXP(Tc, 100 * ref.X, P);
    const double y = X * M_w / (X * M_w + (1 - X) * M_s);  // mole fraction of LiBr
    const double M = (1 - y) * M_w + y * M_s;
    const double rho_X = 1 / v_TX(Tc, 100 * X);
    const double c = y * rho_X / M;
    const double mu = mus_TXP(Tc, 100 * X, P);
    const double T = Tc + kKelvin;
    const double inv_c = 1 / c;
    return inv_c * std::exp(M_s * ((mu - mu_ref) / ((2.0 * R) * T)));
}

namespace {

// The reference composition the density iteration tends to: its map
// X -> phi(1 / v(Tc, X)) run from X on until it stands still.
double reference_fixed_point(double Tc, double X) {
    for (int n = 0; n < 100; ++n) {
        const double y = c_ref * M_w / (1 / v_TX(Tc, 100 * X) - (M_s - M_w) * c_ref);
        const double next = y * M_s / ((1 - y) * M_w + y * M_s);
        if (next == X) break;
        X = next;
    }
    return X;
}

}  // namespace

// ln gamma = -ln c + M_s (mu - mu_ref) / (2 R T), with c = X / (M_s v): the
// composition's mole fraction and molar mass cancel. The slopes in X and P
// are those of the value at its reference composition. The reference's
// density iteration stops within its tolerance, after a number of passes
// that changes with Tc, so the slope in Tc is that of the iteration's fixed
// point X_ref = phi(rho), rho = 1 / v(T, X_ref): dX_ref/dT = -phi' v_T /
// (v^2 + phi' v_X), and d ln gamma/dT there, times the value.
double gamma_slopes_TXP(double Tc, double X, double P, double* d) {
    const double gamma = gamma_TXP(Tc, X, P);
    const ReferenceSolution ref = reference_solution(Tc);
    if (!ref.settled) {
        d[0] = d[1] = d[2] = std::nan("");
        return gamma;
    }
    const double X_fix = reference_fixed_point(Tc, ref.X);
    double dmu[3], dmu_ref[3], dmu_fix[3], dv[2], dv_fix[2];
    const double mu = mus_slopes_TXP(Tc, X, P, dmu);
    mus_slopes_TXP(Tc, ref.X, P, dmu_ref);
    const double mu_fix = mus_slopes_TXP(Tc, X_fix, P, dmu_fix);
    const double v = v_slopes_TX(Tc, X, dv);
    const double v_fix = v_slopes_TX(Tc, X_fix, dv_fix);

    const double y = c_ref * M_w / (1 / v_fix - (M_s - M_w) * c_ref);
    const double M_ref = (1 - y) * M_w + y * M_s;
    const double dphi = -(M_s * M_w / (M_ref * M_ref)) * (y * y / (c_ref * M_w));
    const double dXref_dT = -dphi * dv_fix[0] / (v_fix * v_fix + dphi * (100 * dv_fix[1]));

    const double T = Tc + kKelvin, K = M_s / (2.0 * R);
    const double dmuref_dT = dmu_fix[0] + dmu_fix[1] * (100 * dXref_dT);
    d[0] = gamma * (dv[0] / v + K * ((dmu[0] - dmuref_dT) / T - (mu - mu_fix) / (T * T)));
    d[1] = gamma * (-1 / (100 * X) + dv[1] / v + K * dmu[1] / T);
    d[2] = gamma * (K * (dmu[2] - dmu_ref[2]) / T);
    return gamma;
}

}  // namespace kxv
