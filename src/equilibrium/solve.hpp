// The pieces the equilibrium solvers, the flash and the saturated properties
// share: the saturated-vapour state at a pressure and the Newton iterations
// over precomputed parts of the residual muw_TXP - muv_TP. What a
// solve holds fixed is computed once, with the operations a full evaluation
// of the residual performs, so the passes and results are those of the full
// evaluation to the last bit.
#pragma once

#include <cmath>
#include <cstddef>

#include "equilibrium.hpp"
#include "terms.hpp"
#include "vapour_tables.hpp"

namespace kxv {

// Saturated water vapour at a pressure: enthalpy J/g, entropy and specific
// heat J/g-K, and the saturation temperature Ts in K.
struct SaturatedVapour {
    double hg, sg, cpv;
    double Ts;
};

SaturatedVapour saturated_at(double P);

// The vapour at T (K), carried from Ts at constant pressure with cpv.
inline double hv_at(const SaturatedVapour& s, double T) { return s.hg + s.cpv * (T - s.Ts); }

inline double muv_at(const SaturatedVapour& s, double T) {
    const double hv = hv_at(s, T);
    const double sv = s.sg + s.cpv * std::log(T / s.Ts);
    return hv - T * sv;
}

// ---- Newton solves, one pass at a time -----------------------------------------
// Each solve is written as its state and one pass over it (pass() is true
// once it has finished, with its result), so that a single solve and many
// solves run side by side make the same passes and round alike.

inline constexpr double kTolerance = 1e-05;  // J/g, on the residual of a solve
inline constexpr int kPassLimit = 200;

// One Newton pass on a residual r at x, its derivative a forward difference
// over the step d: the residual at x and the next estimate.
struct NewtonStep {
    double f0, next;
};

template <typename Residual>
inline NewtonStep newton_step(Residual r, double x, double d) {
    const double f0 = r(x);
    const double f1 = r(x + d);
    return {f0, x - f0 * d / (f1 - f0)};
}

// The joint of the vapour-pressure curve across which a residual r(P) of the
// equilibrium changes sign, or kNotSettled when there is none. The residual
// falls with P on each row; where the row below a joint would put its root
// above the joint and the row above below it, r has no root at all: it
// steps across zero at the joint, and the joint's pressure is the
// equilibrium (the pressure stays there over a band of about 0.01 K in T).
// The joint itself takes the lower row, the next double up the upper one.
template <typename Residual>
inline double joint_across(Residual r) {
    for (const double J : vapour::kJoints) {
        const double below = r(J), above = r(std::nextafter(J, 2 * J));
        if (below * above < 0) return J;
    }
    return kNotSettled;
}

// Starts at 0.02 kPa and stops once the residual of a pass is within the
// tolerance (or not a number), returning the estimate after that pass. At
// low temperature and high concentration the equilibrium pressure lies far
// below the start and a full Newton step would land below zero; such a step
// is replaced by a tenth of the current pressure. An iteration that has not
// settled after its limit of passes gives the joint the residual changes
// sign across, if any (it cannot settle there: the residual has no root),
// and otherwise the flag. w holds the solution's fixed temperature and
// concentration, T that temperature in K.
struct PsatSolve {
    WaterAtTX w;
    double T;
    double P = 0.02;
    int n = 0;
    double result = 0;

    bool pass() {
        ++n;
        const auto r = [this](double p) { return muw_at(w, p) - muv_at(saturated_at(p), T); };
        const NewtonStep s = newton_step(r, P, 1e-05);
        if (n > kPassLimit) return result = joint_across(r), true;
        if (!(std::fabs(s.f0) > kTolerance)) return result = s.next, true;
        P = s.next > 0 ? s.next : P / 10;  // f0 is a number here; so may the step not be
        return false;
    }
};

// Starts at 20 degC; returns the estimate one step past the first pass whose
// residual is within the tolerance. A residual that is not a number runs the
// iteration to its limit. b holds the solution's concentration, v the
// vapour saturated at P.
struct TsatSolve {
    WaterBrackets b;
    SaturatedVapour v;
    double P;
    double Tc = 20.0;
    int n = 0;
    double result = 0;

    bool pass() {
        ++n;
        const NewtonStep s = newton_step(
            [this](double tc) {
                const TPowers t = t_powers(tc);
                return muw_at(water_at_TX(b, water_at_T(t, std::log(t.T))), P) - muv_at(v, t.T);
            },
            Tc, 0.001);
        Tc = s.next;
        if (std::fabs(s.f0) < kTolerance) return result = Tc, true;
        if (n >= kPassLimit) return result = kNotSettled, true;
        return false;
    }
};

// Runs one solve to its end; passes, when given, receives its passes.
template <typename Solve>
inline double solve_alone(Solve s, int* passes) {
    while (!s.pass()) {
    }
    if (passes) *passes = s.n;
    return s.result;
}

// Many solves side by side: a few lanes, each holding one state's solve,
// take a pass in turn; a lane whose solve has finished takes the next
// state. The passes of different states do not wait on each other, so the
// processor overlaps their chains of logarithms and powers, which within
// one solve must follow each other. Each state's passes are its own, and so
// are its bits. start(i) is the solve of state i; finish(i, solve) takes
// its outcome.
template <typename Start, typename Finish>
void solve_side_by_side(std::size_t n, Start start, Finish finish) {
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
            finish(state[k], lane[k]);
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

// The same, each solve's result into out[i].
template <typename Start>
void solve_side_by_side(std::size_t n, double* out, Start start) {
    solve_side_by_side(n, start, [out](std::size_t i, const auto& s) { out[i] = s.result; });
}

}  // namespace kxv
