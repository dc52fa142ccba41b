// What the absorption machines share in their arithmetic: the property
// source they are written over, the secant search, the flash to a
// temperature, the flash's rule for a state that has no result and the
// crystallisation margins. The checks of a design's inputs, the rule that
// decides why a design cannot run and the balances are the machines'
// description's (machines.hpp, describe.cpp).
//
// A property source P gives, for plain doubles, NaN wherever the library's
// call refuses the state or returns a flag:
//   double p_sat(T, X), t_sat(P, X), x_sat(T, P), enthalpy(T, X, P),
//          volume(T, X), t_cryst(X);
//   Flash raw_flash(h, P, x_in);   // all NaN when refused or not settled,
//                                  // hv NaN when no vapour forms
// The machines are templates over it: the same arithmetic runs on the
// library's calls or on a module's exports through the host protocol.
#pragma once

#include <cmath>
#include <limits>

#include "checks.hpp"
#include "kxv.h"
#include "machines.hpp"

namespace kxv::machines {

constexpr double kTTolerance = 1e-9;  // K, a flash's temperature against its target
constexpr int kMaxSteps = 50;
constexpr int kHalvings = 30;
// A flash's quality this far outside 0 to 1 is round-off at the phase
// boundary: the state lies on the boundary.
constexpr double kQRoundOff = 1e-9;

struct Flash {
    double q, T, x, hl, hv;
};

inline Flash no_flash() {
    const double n = std::numeric_limits<double>::quiet_NaN();
    return {n, n, n, n, n};
}

// Solves f(x) = target by secant steps from x_a and x_b, stopping within
// tolerance, at two equal values, at a NaN value or after kMaxSteps steps;
// a step that lands on NaN is halved first (up to kHalvings times). Returns
// the last x and sets *y to f of it.
template <class F>
double secant(F&& f, double x_a, double x_b, double target, double tolerance, double* y) {
    double y_a = f(x_a);
    double y_b = f(x_b);
    for (int n = 0; n < kMaxSteps; ++n) {
        if (std::fabs(y_b - target) < tolerance || y_b == y_a || std::isnan(y_b)) break;
        double x_c = x_b - (y_b - target) * (x_b - x_a) / (y_b - y_a);
        double y_c = f(x_c);
        for (int k = 0; k < kHalvings && std::isnan(y_c); ++k) {
            x_c = x_b + 0.5 * (x_c - x_b);
            y_c = f(x_c);
        }
        x_a = x_b;
        y_a = y_b;
        x_b = x_c;
        y_b = y_c;
    }
    *y = y_b;
    return x_b;
}

// A flash that has a state: NaN throughout where it ran away (a negative
// liquid mass fraction, a quality outside 0 to 1 by more than round-off);
// a quality within round-off of 0 or 1 is 0 or 1.
template <class P>
Flash flash(P& p, double h, double P_, double x_in) {
    Flash f = p.raw_flash(h, P_, x_in);
    if (f.q < 0.0 && f.q >= -kQRoundOff) f.q = 0.0;
    if (f.q > 1.0 && f.q <= 1.0 + kQRoundOff) f.q = 1.0;
    if (!(f.x >= 0.0 && f.q >= 0.0 && f.q <= 1.0)) return no_flash();
    return f;
}

// The enthalpy of a solution whose flash at P ends at T: secant steps from
// two boiling feeds when T lies above the boiling point, else the liquid's.
// Where the flash would end beyond the properties' mass fractions no feed
// has a state, and the search wanders long: the machines keep it from there.
template <class P>
double feed_enthalpy(P& p, double P_, double X, double T) {
    const double T_eq = p.t_sat(P_, X);
    if (!(T > T_eq)) return p.enthalpy(T, X, P_);
    const double h_boil = p.enthalpy(T_eq, X, P_);
    double T_end;
    return secant([&](double h) { return p.raw_flash(h, P_, X).T; }, h_boil + 50.0, h_boil + 150.0,
                  T, kTTolerance, &T_end);
}

// T - T_cryst(X): +inf below the line's mass fractions, NaN above them.
template <class P>
double crystallisation_margin(P& p, double T, double X) {
    if (X < kXCrystLow) return std::numeric_limits<double>::infinity();
    if (!(X <= kXCrystHigh)) return std::numeric_limits<double>::quiet_NaN();
    return T - p.t_cryst(X);
}

// The margins of the solution states 1 to r->solution_states, each on its
// liquid's mass fraction, and the lowest (the first NaN if there is one).
template <class P>
void crystallisation_margins(P& p, kxv_machine_result* r, int solution_states) {
    int k = 0;
    for (int i = 0; i < solution_states; ++i) {
        r->margin[i] = crystallisation_margin(p, r->state[i].T, r->x_liquid[i]);
        if (std::isnan(r->margin[k])) continue;
        if (std::isnan(r->margin[i]) || r->margin[i] < r->margin[k]) k = i;
    }
    r->lowest_margin = r->margin[k];
    r->lowest_state = k + 1;
}

}  // namespace kxv::machines
