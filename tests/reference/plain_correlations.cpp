// The stand-alone correlations written out plainly: conductivity,
// viscosity, refractive index, crystallisation line, and the activity
// coefficient on the plain chemical potential and volume.
#include <cmath>

#include "plain.hpp"

namespace kxv::plain {

// A cubic in T (K) whose coefficients are linear in X, the fraction itself.
double k_TX(double Tc, double X) {
    const double T = Tc + 273.15;
    const double k0 = -0.88045 + 0.883985 * X;
    const double k1 = 0.0089866 + -0.0076652 * X;
    const double k2 = -1.5543e-05 + 1.3887e-05 * X;
    const double k3 = 7.3203e-09 + -6.3195e-09 * X;
    const double T2 = T * T;
    const double low = k0 + k1 * T;
    const double high = k3 * (T2 * T) + k2 * T2;
    return low + high;
}

// ln mu = (d0 + d1 X^2) + (d2 + d3 X^2)/T + (d4 + d5 X^2)/T^2, added from
// the last group back.
double visc_TX(double Tc, double X) {
    const double T = Tc + 273.15;
    const double XX = X * X;
    double e = -2.321264167 + 3.190587778 * XX;
    e = (-609.4495716 + 963.1637016 * XX) / T + e;
    e = (372994.8558 + -35211.99699 * XX) / (T * T) + e;
    return std::exp(e);
}

// Quadratic in the mass percentage, linear in degC.
double refindex_TX(double Tc, double X) {
    const double x = X * 100.0;
    return ((2.41e-05 * (x * x) + 0.00108 * x) - 0.000106 * Tc) + 1.3348;
}

// Three quadratic fits x = x0 + b T + (q/2) T^2 (T in degC, x in mass
// percent), each inverted with the positive root over its own range; the
// lower bound of a range belongs to it, the top range takes its upper bound.
double tcryst_X(double X) {
    const double x = X * 100.0;
    double b, p, q, x0;
    if (x >= 65.04612 && x <= 71.90951) {
        b = 0.04810823, p = 0.00097204, q = 0.00048602, x0 = 62.63718;
    } else if (x >= 57.08439 && x < 65.04612) {
        b = 0.05205944, p = 0.01385112, q = 0.00692556, x0 = 56.95202;
    } else if (x >= 48.46908 && x < 57.08439) {
        b = 0.2337275, p = 0.00565188, q = 0.00282594, x0 = 56.55952;
    } else {
        return -9999.0;
    }
    return (std::pow(b * b - p * (x0 - x), 0.5) - b) / q;
}

namespace {
constexpr double kGas = 8.314;    // J/(mol K)
constexpr double kSalt = 86.848;  // g/mol, LiBr
constexpr double kWater = 18.013;
}  // namespace

// The density of the solution with 1 mol/l of LiBr: the composition is
// found from the density of two passes back, while the test compares the
// two newest densities, so two chains run interleaved from 1051 and 1e6
// kg/m^3 until they meet within 1e-05 (a NaN ratio ends the loop too).
Reference reference_solution(double Tc, double* trace) {
    double older = 1051.0, newer = 1000000.0, X_ref = 0;
    int n = 0;
    for (;;) {
        const double ratio = std::fabs(newer - older) / older;
        if (ratio < 1e-05 || std::isnan(ratio)) return {X_ref, n, true};
        const double y = (1.0 * kWater) / (older - (kSalt - kWater) * 1.0);
        const double M = (1 - y) * kWater + y * kSalt;
        X_ref = y * kSalt / M;
        older = newer;
        newer = 1 / v_TX(Tc, 100 * X_ref);
        if (trace) trace[n] = newer;
        ++n;
        if (n > 100) return {X_ref, n, false};
    }
}

// M_s (mu - mu_ref) = 2 R T ln(gamma c), c in mol/l; 999 when the reference
// density does not settle.
double gamma_TXP(double Tc, double X, double P) {
    const Reference ref = reference_solution(Tc);
    if (!ref.settled) return 999.0;
    const double mu_ref = mus_TXP(Tc, 100 * ref.X, P);
    const double y = X * kWater / (X * kWater + (1 - X) * kSalt);
    const double M = (1 - y) * kWater + y * kSalt;
    const double c = y * (1 / v_TX(Tc, 100 * X)) / M;
    const double mu = mus_TXP(Tc, 100 * X, P);
    const double T = Tc + 273.15;
    return (1 / c) * std::exp(kSalt * ((mu - mu_ref) / ((2.0 * kGas) * T)));
}

}  // namespace kxv::plain
