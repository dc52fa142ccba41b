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

constexpr double kTolerance = 1e-05;  // J/g, on the residual
constexpr int kPassLimit = 200;

void report(int* passes, int n) {
    if (passes) *passes = n;
}

// The residual at fixed T and x, as a function of the pressure.
double residual_at_P(const WaterAtTX& w, double T, double P) {
    return muw_at(w, P) - muv_at(saturated_at(P), T);
}

// The residual at fixed x and P, as a function of the temperature.
double residual_at_Tc(const WaterBrackets& b, const SaturatedVapour& v, double Tc, double P) {
    const TPowers t = t_powers(Tc);
    return muw_at(water_at_TX(b, water_at_T(t, std::log(t.T))), P) - muv_at(v, t.T);
}

// The residual at fixed T and P, as a function of the mass fraction.
double residual_at_X(const WaterAtT& w, double muv, double X, double P) {
    return muw_at(water_at_TX(water_brackets(x_powers(X)), w), P) - muv;
}

// Each solve is written as its state and one pass over it, so that a single
// solve and many solves run side by side (solve_side_by_side) make the same
// passes and round alike.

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

// Starts at 20 degC; returns the estimate one step past the first pass whose
// residual is within the tolerance. A residual that is not a number runs the
// iteration to its limit.
struct TsatSolve {
    WaterBrackets b;
    SaturatedVapour v;
    double P;
    double Tc = 20.0;
    int n = 0;
    double result = 0;

    bool pass() {
        const double d = 0.001;
        ++n;
        const double f0 = residual_at_Tc(b, v, Tc, P);
        const double f1 = residual_at_Tc(b, v, Tc + d, P);
        Tc = Tc - f0 * d / (f1 - f0);
        if (std::fabs(f0) < kTolerance) return result = Tc, true;
        if (n >= kPassLimit) return result = kNotSettled, true;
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

template <typename Solve>
double solve_alone(Solve s, int* passes) {
    while (!s.pass()) {
    }
    report(passes, s.n);
    return s.result;
}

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

// Many solves side by side: a few lanes, each holding one state's solve,
// take a pass in turn; a lane whose solve has finished takes the next
// state. The passes of different states do not wait on each other, so the
// processor overlaps their chains of logarithms and powers, which within
// one solve must follow each other. Each state's passes are its own, and so
// are its bits. start(i) is the solve of state i.
template <typename Start>
void solve_side_by_side(std::size_t n, double* out, Start start) {
    using Solve = decltype(start(std::size_t{0}));
    constexpr int kLanes = 4;
    Solve lane[kLanes];
    std::size_t state[kLanes];
    int active = 0;
    std::size_t next = 0;
    for (; active < kLanes && next < n; ++active, ++next) {
        lane[active] = start(next);
        state[active] = next;
    }
    while (active > 0) {
        for (int k = 0; k < active;) {
            if (!lane[k].pass()) {
                ++k;
                continue;
            }
            out[state[k]] = lane[k].result;
            if (next < n) {
                lane[k] = start(next);
                state[k] = next++;
                ++k;
            } else {
                --active;
                lane[k] = lane[active];
                state[k] = state[active];
            }
        }
    }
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
    solve_side_by_side(n, P, [&](std::size_t i) { return PsatSolve{w[i], T[i]}; });
}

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
