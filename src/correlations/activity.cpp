// Activity coefficient of LiBr from the model's chemical potential of the
// salt: M_s (mu - mu_ref) = 2 R T ln(gamma c), with c the molar
// concentration (mol/l) and mu_ref the potential in the solution that holds
// 1 mol/l at the same temperature.
#include <cmath>

#include "coefficients.hpp"
#include "correlations.hpp"
#include "model.hpp"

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

}  // namespace kxv
