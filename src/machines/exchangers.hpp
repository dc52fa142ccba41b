// The counterflow exchangers of the machines' circuits: the conductance
// integral of 1 / dT over an exchanger's duty, and the effectiveness at a
// number of transfer units. Templates over the scalar: doubles, or the
// duals (dual.hpp) that carry the rating's derivatives through the same
// arithmetic.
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
// Equal panels in each graded one (see conductance): the integral has
// converged to the flash's round-off with one (see the tests).
constexpr int kPanels = 1;
// `panels` kCoarse: one panel each, by 2-point Gauss-Legendre (nodes
// +-1/sqrt(3), weights 1): the integral to some 1e-3 of itself (the nearest
// pole a panel's width away), at a quarter of the points. The rating's
// first Newton passes, far from the answer, take it.
constexpr int kCoarse = 0;
constexpr double kGauss2X[1] = {0.57735026918962576};
constexpr double kGauss2W[1] = {1.0};

// Integral of 1 / dT(Q) over [a, b] by 8-point Gauss on panels graded
// toward the end where the streams come closest: from one boundary to the
// next the difference would double were it straight in the duty, so that
// the nearest pole of 1 / dT lies a panel's width away from each panel and
// eight points give its integral to round-off however close the streams
// come. Each graded panel is cut into `panels` equal ones. d_a and d_b:
// dT at the ends. *lowest becomes the least dT met; NaN where dT is not
// above 0 or NaN.
template <class S, class F>
S conductance(F&& dT, S a, S b, S d_a, S d_b, int panels, S* lowest) {
    using std::fabs, std::fmax, std::fmin, std::isnan;
    for (const S& d : {d_a, d_b}) *lowest = d < *lowest || isnan(d) ? d : *lowest;
    if (!(d_a > 0.0 && d_b > 0.0)) return S(std::numeric_limits<double>::quiet_NaN());
    const S small = fmin(d_a, d_b), big = fmax(d_a, d_b);
    const S from = d_a <= d_b ? a : b, span = d_a <= d_b ? b - a : a - b;
    constexpr int kMostGraded = 60;
    S edges[kMostGraded + 2] = {S(0.0)};
    int n = 1;
    for (S level = 2.0 * small; level < big && n <= kMostGraded; level *= 2.0)
        edges[n++] = (level - small) / (big - small);
    edges[n++] = S(1.0);
    const bool coarse = panels == kCoarse;
    const int count = coarse ? 1 : panels, points = coarse ? 1 : 4;
    const double *nodes = coarse ? kGauss2X : kGaussX, *weights = coarse ? kGauss2W : kGaussW;
    const double pieces = count;
    S sum(0.0);
    for (int e = 0; e + 1 < n; ++e) {
        const S half = 0.5 * (edges[e + 1] - edges[e]) * span / pieces;
        for (int k = 0; k < count; ++k) {
            const S mid = from + edges[e] * span + static_cast<double>(2 * k + 1) * half;
            S panel(0.0);
            for (int i = 0; i < points; ++i)
                for (double side : {-1.0, 1.0}) {
                    const S d = dT(mid + side * nodes[i] * half);
                    *lowest = d < *lowest || isnan(d) ? d : *lowest;
                    panel += weights[i] / d;
                }
            sum += panel * fabs(half);
        }
    }
    return sum;
}

// The integral over [a, b] split at c when c lies inside.
template <class S, class F>
S conductance_split(F&& dT, S a, S c, S b, S d_a, S d_b, int panels, S* lowest) {
    if (!(c > a && c < b)) return conductance(dT, a, b, d_a, d_b, panels, lowest);
    const S d_c = dT(c);
    return conductance(dT, a, c, d_a, d_c, panels, lowest) +
           conductance(dT, c, b, d_c, d_b, panels, lowest);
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
