// The rating's solve, for any machine: N unknowns (the machine's internal
// temperatures and effectivenesses) and N equations, one for each exchanger,
// each holding the exchanger's UA needed at the iterate to its UA given
// (times a scale, see below).
//
// Newton steps from a start the machine supplies, with a line search that
// keeps the machine running (Armijo on the residuals' squares, the step
// first cut to the machine's own limit). The Jacobian comes from the
// machine where it can give it exactly; otherwise by forward differences
// (backward where forward leaves the region where the machine runs) at the
// start and where a step must be shortened, and by Broyden's update after
// every full step.
//
// Where Newton fails from the start, a continuation: the conductances
// scaled down (a third, a ninth, ...) first, then up to the given ones by
// steps, each from the last operating point.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace kxv::machines {

struct RatingLimits {
    int passes = 40;           // Newton passes at most, each solve
    double tolerance = 1e-13;  // the largest residual accepted
    double round_off = 2e-12;  // the same, where the last step need not lower it
    double last_step = 1e-10;  // a step this small at full length is the last
    int halvings = 30;         // the line search's cuts at most
    int continuations = 3;     // the conductances' first cuts by 3 at most
    double difference = 1e-6;  // the forward differences' step
};

namespace rating_detail {

// Solves a x = b (N x N, partial pivoting) in place; false when singular.
template <int N>
bool linear_solve(double (&a)[N][N], double (&b)[N]) {
    for (int k = 0; k < N; ++k) {
        int best = k;
        for (int i = k + 1; i < N; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[best][k])) best = i;
        if (!(std::fabs(a[best][k]) > 0.0)) return false;
        for (int j = 0; j < N; ++j) std::swap(a[k][j], a[best][j]);
        std::swap(b[k], b[best]);
        for (int i = k + 1; i < N; ++i) {
            const double f = a[i][k] / a[k][k];
            for (int j = k; j < N; ++j) a[i][j] -= f * a[k][j];
            b[i] -= f * b[k];
        }
    }
    for (int k = N - 1; k >= 0; --k) {
        for (int j = k + 1; j < N; ++j) b[k] -= a[k][j] * b[j];
        b[k] /= a[k][k];
    }
    return true;
}

template <int N>
double largest(const double (&v)[N]) {
    double m = 0.0;
    for (double x : v) m = std::fmax(m, std::fabs(x));
    return m;
}

}  // namespace rating_detail

// No exact Jacobian: differences and Broyden's update.
struct NoJacobian {
    template <int N>
    bool operator()(const double (&)[N], double, double (&)[N][N]) const {
        return false;
    }
};

// Solves residual(x, F, scale) = 0 at scale 1 from x, F (F the residuals at
// x and scale 1, computed by the caller: its start). residual: bool(const
// double (&x)[N], double (&F)[N], double scale), false where the machine
// cannot run at x. limit: double(const double (&x)[N], const double (&dx)[N]),
// the largest fraction of the step dx to take from x. jacobian: bool(const
// double (&x)[N], double scale, double (&J)[N][N]), J = dF/dx at x (its F
// the last residual computed there), false where it cannot; NoJacobian for
// none. *passes counts Newton's passes. True with x the solution; false
// where none is found (x then the last iterate).
template <int N, class Residual, class Limit, class Jacobian>
bool rating_solve(Residual&& residual, Limit&& limit, Jacobian&& jacobian, double (&x)[N],
                  double (&F)[N], const RatingLimits& lim, int* passes) {
    namespace d = rating_detail;
    constexpr bool exact = !std::is_same_v<std::decay_t<Jacobian>, NoJacobian>;
    double scale = 1.0;
    double J[N][N];
    // The Jacobian afresh at x: exact, else by differences.
    auto fresh_jacobian = [&]() {
        if (exact) return jacobian(x, scale, J);
        for (int j = 0; j < N; ++j) {
            double x_h[N], F_h[N];
            for (int i = 0; i < N; ++i) x_h[i] = x[i];
            double h = lim.difference;
            x_h[j] = x[j] + h;
            if (!residual(x_h, F_h, scale)) {
                h = -h;
                x_h[j] = x[j] + h;
                if (!residual(x_h, F_h, scale)) return false;
            }
            for (int i = 0; i < N; ++i) J[i][j] = (F_h[i] - F[i]) / h;
        }
        return true;
    };
    // Newton steps from x; true when they converge.
    auto newton = [&]() {
        bool converged = false, fresh = false;
        for (int pass = 1; pass <= lim.passes; ++pass) {
            if ((converged = d::largest(F) < lim.tolerance)) break;
            ++*passes;
            if (!fresh && pass == 1 && !fresh_jacobian()) break;
            fresh = fresh || pass == 1;
            double a[N][N], dx[N];
            for (int i = 0; i < N; ++i) {
                dx[i] = -F[i];
                for (int j = 0; j < N; ++j) a[i][j] = J[i][j];
            }
            if (!d::linear_solve(a, dx)) break;
            double t = limit(x, dx);
            // Backtracking until the residual falls (Armijo on its squares).
            double norm = 0.0;
            for (double f : F) norm += f * f;
            bool moved = false;
            double F_t[N], step = 0.0;
            for (int k = 0; k < lim.halvings && !moved; ++k, t *= 0.5) {
                double x_t[N];
                for (int i = 0; i < N; ++i) x_t[i] = x[i] + t * dx[i];
                if (!residual(x_t, F_t, scale)) continue;
                double norm_t = 0.0;
                for (double f : F_t) norm_t += f * f;
                // Within round-off of the answer a step need not lower it.
                const bool last =
                    t == 1.0 && d::largest(dx) < lim.last_step && d::largest(F_t) < lim.round_off;
                if (!(norm_t <= (1.0 - 1e-4 * t) * norm) && !last) continue;
                for (int i = 0; i < N; ++i) x[i] = x_t[i];
                moved = true;
                converged = last;
                step = t;
            }
            if (converged) break;
            if (!moved && fresh) break;
            if (!exact && moved && step == 1.0) {
                // Broyden: J += (dF - J dx) dx' / (dx' dx).
                double dx2 = 0.0;
                for (double v : dx) dx2 += v * v;
                for (int i = 0; i < N; ++i) {
                    double Jdx = 0.0;
                    for (int j = 0; j < N; ++j) Jdx += J[i][j] * dx[j];
                    const double u = (F_t[i] - F[i] - Jdx) / dx2;
                    for (int j = 0; j < N; ++j) J[i][j] += u * dx[j];
                }
            }
            if (moved)
                for (int i = 0; i < N; ++i) F[i] = F_t[i];
            fresh = false;
            // The next pass ends the solve: no Jacobian there.
            if (d::largest(F) < lim.tolerance) continue;
            if (exact || !(moved && step == 1.0)) {
                if (!fresh_jacobian()) break;
                fresh = true;
            }
        }
        return converged || d::largest(F) < lim.round_off;
    };

    double x_0[N];
    for (int k = 0; k < N; ++k) x_0[k] = x[k];
    bool solved = newton();
    auto at_scale = [&](double s, const double(&from)[N]) {
        scale = s;
        for (int k = 0; k < N; ++k) x[k] = from[k];
        return residual(x, F, scale) && newton();
    };
    double reached = 1.0;
    for (int k = 0; k < lim.continuations && !solved; ++k) solved = at_scale(reached /= 3.0, x_0);
    for (double step = 3.0; solved && reached < 1.0;) {
        double x_last[N];
        for (int k = 0; k < N; ++k) x_last[k] = x[k];
        const double next = std::fmin(1.0, reached * step);
        if (at_scale(next, x_last)) {
            reached = next;
            continue;
        }
        step = std::sqrt(step);
        solved = step > 1.01 && at_scale(reached, x_last);
    }
    return solved;
}

// A rating's residuals for rating_solve on the exact Jacobian, the
// bookkeeping the machines share. sloped(x, target, F, J): the residuals
// and their Jacobian at x, the machine held to the conductances target;
// plain(line, x, target, F, &runs): the plain residuals (the same bits),
// with the library's crystallisation line or without it, runs telling
// whether the machine ran. Each false where the machine cannot run or the
// streams of an exchanger with a glide meet. The conductances are UA times
// the solve's scale; every residual counts in *evaluations, at most budget.
//
// residual() keeps the residuals and Jacobian it computes for the solve's
// next call for the Jacobian, which comes at the iterate it has just
// accepted. Where the last residuals computed (at this scale) lie below
// kRatingNearRoot, Newton's next step most likely brings them to their
// round-off and ends the solve: that trial point's residuals are the plain
// ones, with the crystallisation line first (without it where the machine
// crystallises), so that where the solve ends there, its machine is the
// operating point's (at_root). jacobian() gives the kept Jacobian; where a
// slope is NaN, forward differences of the plain residuals (backward where
// forward leaves the region where the machine runs).
// Below this, Newton's next step brings the residuals to their round-off,
// where the solve ends without a Jacobian: the next trial point's residuals
// are taken without one.
constexpr double kRatingNearRoot = 1e-6;

template <int N, class Sloped, class Plain>
struct RatingResiduals {
    Sloped sloped;
    Plain plain;
    const double* UA;
    int* evaluations;
    int budget;

    double x_kept[N] = {}, F_kept[N] = {}, J_kept[N][N] = {}, scale_kept = 0.0;
    bool kept = false;
    // The last residuals were the plain ones (sized), at x_plain; on_line:
    // with the crystallisation line.
    bool sized = false, on_line = false, exact = false;
    double x_plain[N] = {};
    double last = std::numeric_limits<double>::infinity(), last_scale = 0.0;

    bool counted(double scale, double (&target)[N]) {
        if (++*evaluations > budget) return false;
        for (int k = 0; k < N; ++k) target[k] = scale * UA[k];
        return true;
    }
    bool residual(const double (&x)[N], double (&F)[N], double scale) {
        kept = false;
        double target[N];
        if (!counted(scale, target)) return false;
        if (!exact && scale == last_scale && last < kRatingNearRoot) {
            bool runs = false;
            sized = on_line = plain(true, x, target, F, runs);
            if (!runs) {
                on_line = false;
                sized = plain(false, x, target, F, runs);
            }
            if (!sized) return false;
            for (int k = 0; k < N; ++k) x_plain[k] = x[k];
            last = rating_detail::largest(F);
            return true;
        }
        sized = false;
        if (!sloped(x, target, F, J_kept)) return false;
        for (int k = 0; k < N; ++k) x_kept[k] = x[k], F_kept[k] = F[k];
        scale_kept = last_scale = scale;
        last = rating_detail::largest(F);
        return kept = true;
    }
    bool differences(const double (&x)[N], double (&F)[N], double scale) {
        double target[N];
        if (!counted(scale, target)) return false;
        sized = false;
        bool runs = false;
        return plain(false, x, target, F, runs);
    }
    bool jacobian(const double (&x)[N], double scale, double (&J)[N][N]) {
        bool same = kept && scale_kept == scale;
        for (int k = 0; k < N; ++k) same = same && x_kept[k] == x[k];
        double F_x[N];
        exact = true;
        const bool at_x = same || residual(x, F_x, scale);
        exact = false;
        if (!at_x) return false;
        bool finite = true;
        for (int i = 0; i < N; ++i)
            for (int j = 0; j < N; ++j) finite = finite && std::isfinite(J[i][j] = J_kept[i][j]);
        for (int j = 0; j < N && !finite; ++j) {
            double x_h[N], F_h[N];
            for (int i = 0; i < N; ++i) x_h[i] = x[i];
            double h = RatingLimits{}.difference;
            x_h[j] = x[j] + h;
            if (!differences(x_h, F_h, scale)) {
                h = -h;
                x_h[j] = x[j] + h;
                if (!differences(x_h, F_h, scale)) return false;
            }
            for (int i = 0; i < N; ++i) J[i][j] = (F_h[i] - F_kept[i]) / h;
        }
        return true;
    }
    // The last residuals were the plain ones at x: their machine and sizing
    // are x's; with the crystallisation line where on_line.
    bool at_root(const double (&x)[N]) const {
        bool at = sized;
        for (int k = 0; k < N; ++k) at = at && x_plain[k] == x[k];
        return at;
    }
};

template <int N, class Sloped, class Plain>
RatingResiduals<N, Sloped, Plain> rating_residuals(Sloped sloped, Plain plain, const double* UA,
                                                   int* evaluations, int budget) {
    return {sloped, plain, UA, evaluations, budget};
}

}  // namespace kxv::machines
