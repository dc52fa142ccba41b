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

// The residual at fixed T and x, as a function of the pressure.
double residual_at_P(const WaterAtTX& w, double T, double P) {
    return muw_at(w, P) - muv_at(saturated_at(P), T);
}

// The residual at fixed T and P, as a function of the mass fraction.
double residual_at_X(const WaterAtT& w, double muv, double X, double P) {
    return muw_at(water_at_TX(water_brackets(x_powers(X)), w), P) - muv;
}

// Starts at 0.02 kPa and stops once the residual of a pass is within the
// tolerance (or not a number), returning the estimate after that pass. At
// low temperature and high concentration the equilibrium pressure lies far
// below the start and a full Newton step would land below zero; such a step
// is replaced by a tenth of the current pressure.
struct PsatSolve {
    WaterAtTX w;
    double T;  // K
    double P = 0.02;
    int n = 0;
    double result = 0;

    bool pass() {
        const double d = 1e-05;
        ++n;
        const double f0 = residual_at_P(w, T, P);
        const double f1 = residual_at_P(w, T, P + d);
        const double Pn = P - f0 * d / (f1 - f0);
        if (n > kPassLimit) return result = kNotSettled, true;
        if (!(std::fabs(f0) > kTolerance)) return result = Pn, true;
        P = Pn > 0 ? Pn : P / 10;  // f0 is a number here; so may Pn not be
        return false;
    }
};

// Starts at a mass fraction of 0.5. Where the pressure exceeds what pure
// water has at the temperature there is no root: the iterate turns negative
// and the limit is reached. A root above a mass fraction of 1 is no physical
// state either and is reported the same way.
struct XsatSolve {
    WaterAtT w;
    double muv;
    double P;
    double X = 0.5;
    int n = 0;
    double result = 0;

    bool pass() {
        const double d = 0.0001;
        ++n;
        const double f0 = residual_at_X(w, muv, X, P);
        const double f1 = residual_at_X(w, muv, X + d, P);
        X = X - f0 * d / (f1 - f0);
        if (std::fabs(f0) < kTolerance) return result = X > 1 ? kNotSettled : X, true;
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

double psat_solve(const WaterAtTX& w, double T, int* passes) {
    return solve_alone(PsatSolve{w, T}, passes);
}

double tsat_solve(const WaterBrackets& b, const SaturatedVapour& v, double P, int* passes) {
    return solve_alone(TsatSolve{b, v, P}, passes);
}

double xsat_solve(const WaterAtT& w, double muv, double P, int* passes) {
    return solve_alone(XsatSolve{w, muv, P}, passes);
}

void psat_solve(std::size_t n, const WaterAtTX* w, const double* T, double* P) {
    solve_side_by_side(
        n,
        [&](std::size_t i) {
            return PsatSolve{w[i], T[i]};
        },
        [&](std::size_t i, const PsatSolve& s) { P[i] = s.result; });
}

double Psat_TX(double Tc, double X, int* passes) { return solve_alone(psat_start(Tc, X), passes); }

double Tsat_PX(double P, double X, int* passes) { return solve_alone(tsat_start(P, X), passes); }

double Xsat_TP(double Tc, double P, int* passes) { return solve_alone(xsat_start(Tc, P), passes); }

void Psat_TX(std::size_t n, const double* Tc, const double* X, double* P) {
    solve_side_by_side(
        n, [&](std::size_t i) { return psat_start(Tc[i], X[i]); },
        [&](std::size_t i, const PsatSolve& s) { P[i] = s.result; });
}

void Tsat_PX(std::size_t n, const double* P, const double* X, double* Tc) {
    solve_side_by_side(
        n, [&](std::size_t i) { return tsat_start(P[i], X[i]); },
        [&](std::size_t i, const TsatSolve& s) { Tc[i] = s.result; });
}

void Xsat_TP(std::size_t n, const double* Tc, const double* P, double* X) {
    solve_side_by_side(
        n, [&](std::size_t i) { return xsat_start(Tc[i], P[i]); },
        [&](std::size_t i, const XsatSolve& s) { X[i] = s.result; });
}

}  // namespace kxv
