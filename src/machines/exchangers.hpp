// The counterflow exchangers of the machines' circuits: the conductance
// integral of 1 / dT over an exchanger's duty, taken along its solution's
// temperature, and the effectiveness at a number of transfer units. Templates over the scalar:
// doubles, or the duals (dual.hpp) that carry the rating's derivatives through the same arithmetic.
#pragma once

#include <cmath>
#include <limits>

#include "log_exp.hpp"

namespace kxv::machines {

// 8-point Gauss-Legendre on [-1, 1]: the nodes +-kGaussX[i], weights kGaussW[i].
constexpr double kGaussX[4] = {0.18343464249564978, 0.525532409916329, 0.7966664774136267,
                               0.9602898564975362};
constexpr double kGaussW[4] = {0.36268378337836177, 0.31370664587788705, 0.22238103445337434,
                               0.10122853629037669};
// Equal panels in each graded one (see conductance_along): the integral
// has converged to its round-off with one (see the tests).
constexpr int kPanels = 1;

// A Gauss-Legendre rule of N nodes in ascending order with its weights, and
// the derivative at each node of the polynomial through the values at all
// N: dq/dxi(x_i) = sum_j diff[i][j] q(x_j). Built from the nodes'
// barycentric weights at compile time; half: the nodes above 0 and their
// weights.
template <int N>
struct NodeRule {
    double x[N], w[N], diff[N][N];
};
template <int N>
constexpr NodeRule<N> node_rule(const double (&half)[N / 2], const double (&weights)[N / 2]) {
    NodeRule<N> r{};
    for (int i = 0; i < N / 2; ++i) {
        r.x[N / 2 - 1 - i] = -half[i], r.x[N / 2 + i] = half[i];
        r.w[N / 2 - 1 - i] = r.w[N / 2 + i] = weights[i];
    }
    double lambda[N] = {};
    for (int j = 0; j < N; ++j) {
        double product = 1.0;
        for (int k = 0; k < N; ++k)
            if (k != j) product *= r.x[j] - r.x[k];
        lambda[j] = 1.0 / product;
    }
    for (int i = 0; i < N; ++i) {
        double diagonal = 0.0;
        for (int j = 0; j < N; ++j)
            if (j != i) {
                r.diff[i][j] = lambda[j] / lambda[i] / (r.x[i] - r.x[j]);
                diagonal -= r.diff[i][j];
            }
        r.diff[i][i] = diagonal;
    }
    return r;
}
constexpr NodeRule<8> kRule8 = node_rule<8>(kGaussX, kGaussW);

// The vapour over a solution at a fixed pressure: its enthalpy runs linear
// in its temperature (the vapour's heat capacity at a pressure is the
// saturated vapour's, constant along the isobar), the line through two
// vapour states at that pressure (t_0, h_0) and (t_1, h_1).
template <class S>
struct VapourLine {
    S t_0, h_0, slope;
    S at(const S& t) const { return h_0 + slope * (t - t_0); }
};
template <class S>
VapourLine<S> vapour_line(const S& t_0, const S& h_0, const S& t_1, const S& h_1) {
    return {t_0, h_0, (h_1 - h_0) / (t_1 - t_0)};
}

// A solution of overall mass fraction X at pressure P_ boiling at t: its
// liquid at the mass fraction in equilibrium with the vapour there, the rest
// of its mass vapour (the flash's state at that temperature): the mixture's
// specific enthalpy. Pr: a property source over S (the machines' plain one,
// or SlopedProperties over duals).
template <class S, class Pr>
S boiling_enthalpy(Pr& p, const S& t, const S& P_, const S& X, const VapourLine<S>& vapour) {
    const S X_l = p.x_sat(t, P_);
    const S liquid = X / X_l;  // the liquid's share of the mass
    return liquid * p.enthalpy(t, X_l, P_) + (1.0 - liquid) * vapour.at(t);
}

// Integral of dq / dT over a stretch of an exchanger along its solution's
// temperature t, from a (duty 0 of the stretch) to b: duty(t) the duty
// taken in from the stretch's start (rising from a to b, whichever way t
// runs), dT(t, q) the two streams' difference there; d_a and d_b: dT at the
// ends. The temperature is where the properties are evaluated directly (an
// equilibrium mass fraction and enthalpies), where the duty would need a
// flash's search at each point. 8-point Gauss-Legendre in t on panels graded toward the end where
// the streams come closest: from one boundary to the next the difference would double were it
// straight in t, so that the nearest pole of 1 / dT lies a panel's width
// away from each panel and eight points give its integral to round-off
// however close the streams come. Each graded panel is cut into `panels`
// equal ones.
//
// Against a water circuit of capacity rate C (`circuit`; 0: the other
// stream is a solution), the water's temperature runs linear in the duty,
// dT changes by dq / C - sense * dt (sense +1 where the water heats the
// solution, -1 where it cools it), and the integral is
//   C ln(d_b / d_a) + sense C * integral of dt / dT from a to b,
// which needs no slope of the duty. Else dq/dt at the nodes comes from the
// polynomial through the duty at the panel's nodes, to some 1e-9 of the
// integral. *lowest becomes the least dT met; NaN where dT is not above 0
// or NaN.
template <class S, class Duty, class F>
S conductance_along(Duty&& duty, F&& dT, S a, S b, S d_a, S d_b, double circuit, double sense,
                    int panels, S* lowest) {
    using std::fmax, std::fmin, std::isnan;
    for (const S& d : {d_a, d_b}) *lowest = d < *lowest || isnan(d) ? d : *lowest;
    if (!(d_a > 0.0 && d_b > 0.0)) return S(std::numeric_limits<double>::quiet_NaN());
    const S small = fmin(d_a, d_b), big = fmax(d_a, d_b);
    const bool forward = d_a <= d_b;
    const S from = forward ? a : b, span = forward ? b - a : a - b;
    constexpr int kMostGraded = 60;
    S edges[kMostGraded + 2] = {S(0.0)};
    int n = 1;
    for (S level = 2.0 * small; level < big && n <= kMostGraded; level *= 2.0)
        edges[n++] = (level - small) / (big - small);
    edges[n++] = S(1.0);
    const int count = panels;
    const double pieces = count;
    // One panel of the rule about mid: the integral of dt / dT (against a
    // circuit), else of dq / dT by the slopes of the polynomial through the
    // nodes' duties.
    auto panel = [&](const auto& rule, const S& mid, const S& half) {
        constexpr int kN = sizeof(rule.x) / sizeof(rule.x[0]);
        S t[kN], q[kN];
        for (int i = 0; i < kN; ++i) {
            t[i] = mid + rule.x[i] * half;
            q[i] = duty(t[i]);
        }
        S sum(0.0);
        for (int i = 0; i < kN; ++i) {
            S slope = half;  // dt / dxi, or dq / dxi at node i
            if (circuit == 0.0) {
                slope = S(0.0);
                for (int j = 0; j < kN; ++j) slope += rule.diff[i][j] * q[j];
            }
            const S d = dT(t[i], q[i]);
            *lowest = d < *lowest || isnan(d) ? d : *lowest;
            sum += rule.w[i] * slope / d;
        }
        return sum;
    };
    S sum(0.0);
    for (int e = 0; e + 1 < n; ++e) {
        const S half = 0.5 * (edges[e + 1] - edges[e]) * span / pieces;
        for (int k = 0; k < count; ++k) {
            const S mid = from + edges[e] * span + static_cast<double>(2 * k + 1) * half;
            sum += panel(kRule8, mid, half);
        }
    }
    // The panels run from the closer end: from b, against the direction
    // from a to b.
    if (!forward) sum = -sum;
    if (circuit == 0.0) return sum;
    return circuit * log_one_plus((d_b - d_a) / d_a) + sense * circuit * sum;
}

// A solution heated at pressure P_ from t_a (specific enthalpy h_a) to t_b,
// liquid up to its bubble point t_bubble and boiling beyond it: the
// integral of dq / dT over the duty, m the solution's flow, dT(t, q) the
// difference to the other stream (a water circuit of capacity rate
// `circuit` heating it, or 0: a solution), the stretches split at the
// bubble point where it lies inside.
template <class S, class Pr, class F>
S heating_conductance(Pr& p, F&& dT, const S& m, const S& X, const S& P_, const S& h_a,
                      const S& t_a, const S& t_b, const S& t_bubble, const VapourLine<S>& vapour,
                      const S& d_a, const S& d_b, double circuit, int panels, S* lowest) {
    auto liquid = [&](const S& t) { return m * (p.enthalpy(t, X, P_) - h_a); };
    auto boiling = [&](const S& t) { return m * (boiling_enthalpy(p, t, P_, X, vapour) - h_a); };
    if (!(t_bubble > t_a))
        return conductance_along(boiling, dT, t_a, t_b, d_a, d_b, circuit, 1.0, panels, lowest);
    if (!(t_bubble < t_b))
        return conductance_along(liquid, dT, t_a, t_b, d_a, d_b, circuit, 1.0, panels, lowest);
    const S d_c = dT(t_bubble, liquid(t_bubble));
    return conductance_along(liquid, dT, t_a, t_bubble, d_a, d_c, circuit, 1.0, panels, lowest) +
           conductance_along(boiling, dT, t_bubble, t_b, d_c, d_b, circuit, 1.0, panels, lowest);
}

// A counterflow exchanger's effectiveness at NTU = UA / C_min and capacity
// ratio C_min / C_max (0: one side isothermal), in a form without
// cancellation as the ratio goes to 1.
template <class S>
S counterflow_effectiveness(S ntu, S ratio) {
    using std::exp;
    if (ratio == 1.0) return ntu / (1.0 + ntu);
    const S a = -ntu * (1.0 - ratio);
    return -exp_minus_one(a) / (-exp_minus_one(a) + (1.0 - ratio) * exp(a));
}

}  // namespace kxv::machines
