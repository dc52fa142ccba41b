// Equilibrium of the solution with water vapour: Newton iterations on the
// difference of the water's chemical potentials in the solution and in the
// vapour, the derivative taken as a forward difference over a fixed step.
// Each solver computes once what its fixed inputs determine: at fixed T and
// x every term of mu_w but the pressure term; at fixed P the saturated
// vapour; at fixed x the concentration brackets; at fixed T and P the whole
// vapour term. A pass evaluates only what changes with the iterate.
#include <cmath>

#include "equilibrium.hpp"
#include "solve.hpp"

namespace kxv {
namespace {

// Starts at a mass fraction of 0.5. Where the pressure exceeds what pure
// water has at the temperature there is no root: the iterate turns negative
// and the limit is reached. A root above a mass fraction of 1 is no physical
// state either and is reported the same way. w holds the solution's fixed
// temperature, muv the vapour's chemical potential there at P.
struct XsatSolve {
    WaterAtT w;
    double muv;
    double P;
    double X = 0.5;
    int n = 0;
    double result = 0;

    bool pass() {
        ++n;
        const NewtonStep s = newton_step(
            [this](double x) {
                return muw_at(water_at_TX(water_brackets(x_powers(x)), w), P) - muv;
            },
            X, 0.0001);
        X = s.next;
        if (std::fabs(s.f0) < kTolerance) return result = X > 1 ? kNotSettled : X, true;
        if (n >= kPassLimit) return result = kNotSettled, true;
        return false;
    }
};

PsatSolve psat_start(double Tc, double X) {
    const TPowers t = t_powers(Tc);
    const WaterAtT w = water_at_T(t, std::log(t.T));
    return {water_at_TX(water_brackets(x_powers(X)), w), t.T};
}

TsatSolve tsat_start(double P, double X) {
    return {water_brackets(x_powers(X)), saturated_at(P), P};
}

XsatSolve xsat_start(double Tc, double P) {
    const TPowers t = t_powers(Tc);
    return {water_at_T(t, std::log(t.T)), muv_TP(t.T, P), P};
}

}  // namespace

double Psat_TX(double Tc, double X, int* passes) { return solve_alone(psat_start(Tc, X), passes); }

double Tsat_PX(double P, double X, int* passes) { return solve_alone(tsat_start(P, X), passes); }

double Xsat_TP(double Tc, double P, int* passes) { return solve_alone(xsat_start(Tc, P), passes); }

void Psat_TX(std::size_t n, const double* Tc, const double* X, double* P) {
    solve_side_by_side(n, P, [&](std::size_t i) { return psat_start(Tc[i], X[i]); });
}

void Tsat_PX(std::size_t n, const double* P, const double* X, double* Tc) {
    solve_side_by_side(n, Tc, [&](std::size_t i) { return tsat_start(P[i], X[i]); });
}

void Xsat_TP(std::size_t n, const double* Tc, const double* P, double* X) {
    solve_side_by_side(n, X, [&](std::size_t i) { return xsat_start(Tc[i], P[i]); });
}

}  // namespace kxv
