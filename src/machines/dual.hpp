// Forward-mode derivatives for the machines' arithmetic: a value and its
// derivatives with respect to N unknowns, carried through the same
// operations, in the same order, as the plain doubles take, so that the
// value keeps their bits. The library's solves (saturation, the flash) are
// not differentiated through their iterations: their slopes come from the
// library at the root they return (kxv_call_slopes) and are chained here
// (see SlopedProperties).
#pragma once

#include <cmath>

#include "cycle.hpp"
#include "log_exp.hpp"

namespace kxv::machines {

template <int N>
struct Dual {
    double v = 0.0;
    double d[N] = {};

    Dual() = default;
    Dual(double value) : v(value) {}  // NOLINT: a constant, no derivatives
    // The k-th unknown at value.
    static Dual unknown(double value, int k) {
        Dual r(value);
        r.d[k] = 1.0;
        return r;
    }
};

template <int N>
Dual<N> operator-(const Dual<N>& a) {
    Dual<N> r(-a.v);
    for (int k = 0; k < N; ++k) r.d[k] = -a.d[k];
    return r;
}
template <int N>
Dual<N> operator+(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> r(a.v + b.v);
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k] + b.d[k];
    return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> r(a.v - b.v);
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k] - b.d[k];
    return r;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> r(a.v * b.v);
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k] * b.v + a.v * b.d[k];
    return r;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> r(a.v / b.v);
    for (int k = 0; k < N; ++k) r.d[k] = (a.d[k] - r.v * b.d[k]) / b.v;
    return r;
}
// With a constant on either side.
template <int N>
Dual<N> operator+(const Dual<N>& a, double b) {
    Dual<N> r(a.v + b);
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k];
    return r;
}
template <int N>
Dual<N> operator+(double a, const Dual<N>& b) {
    Dual<N> r(a + b.v);
    for (int k = 0; k < N; ++k) r.d[k] = b.d[k];
    return r;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, double b) {
    Dual<N> r(a.v - b);
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k];
    return r;
}
template <int N>
Dual<N> operator-(double a, const Dual<N>& b) {
    Dual<N> r(a - b.v);
    for (int k = 0; k < N; ++k) r.d[k] = -b.d[k];
    return r;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, double b) {
    Dual<N> r(a.v * b);
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k] * b;
    return r;
}
template <int N>
Dual<N> operator*(double a, const Dual<N>& b) {
    Dual<N> r(a * b.v);
    for (int k = 0; k < N; ++k) r.d[k] = a * b.d[k];
    return r;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, double b) {
    Dual<N> r(a.v / b);
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k] / b;
    return r;
}
template <int N>
Dual<N> operator/(double a, const Dual<N>& b) {
    Dual<N> r(a / b.v);
    for (int k = 0; k < N; ++k) r.d[k] = -r.v * b.d[k] / b.v;
    return r;
}
template <int N>
Dual<N>& operator+=(Dual<N>& a, const Dual<N>& b) {
    return a = a + b;
}
template <int N>
Dual<N>& operator*=(Dual<N>& a, double b) {
    return a = a * b;
}
// Comparisons by value.
template <int N>
bool operator<(const Dual<N>& a, const Dual<N>& b) {
    return a.v < b.v;
}
template <int N>
bool operator<(const Dual<N>& a, double b) {
    return a.v < b;
}
template <int N>
bool operator<=(const Dual<N>& a, const Dual<N>& b) {
    return a.v <= b.v;
}
template <int N>
bool operator>(const Dual<N>& a, double b) {
    return a.v > b;
}
template <int N>
bool operator>(const Dual<N>& a, const Dual<N>& b) {
    return a.v > b.v;
}
template <int N>
bool operator==(const Dual<N>& a, double b) {
    return a.v == b;
}

// Functions, found by argument-dependent lookup beside std's for doubles.
template <int N>
bool isnan(const Dual<N>& a) {
    return std::isnan(a.v);
}
template <int N>
Dual<N> fabs(const Dual<N>& a) {
    return a.v < 0.0 ? -a : a;
}
template <int N>
Dual<N> fmin(const Dual<N>& a, const Dual<N>& b) {
    // std::fmin's value: the other where one is NaN.
    return std::fmin(a.v, b.v) == a.v && !std::isnan(a.v) ? a : b;
}
template <int N>
Dual<N> fmax(const Dual<N>& a, const Dual<N>& b) {
    return std::fmax(a.v, b.v) == a.v && !std::isnan(a.v) ? a : b;
}
template <int N>
Dual<N> exp(const Dual<N>& a) {
    Dual<N> r(std::exp(a.v));
    for (int k = 0; k < N; ++k) r.d[k] = r.v * a.d[k];
    return r;
}
// exp(x) - 1 and log(1 + x) from exp and log (log_exp.hpp), as the
// values' own are, for the same bits wherever exp and log agree.
template <int N>
Dual<N> exp_minus_one(const Dual<N>& a) {
    Dual<N> r(exp_minus_one(a.v));
    const double e = std::exp(a.v);
    for (int k = 0; k < N; ++k) r.d[k] = e * a.d[k];
    return r;
}
template <int N>
Dual<N> log_one_plus(const Dual<N>& a) {
    Dual<N> r(log_one_plus(a.v));
    for (int k = 0; k < N; ++k) r.d[k] = a.d[k] / (1.0 + a.v);
    return r;
}

// A value of the library's and its slopes d[j] with respect to its inputs
// args[j], chained to the unknowns.
template <int N, int M>
Dual<N> chain(double value, const double (&d)[M], const Dual<N>* const (&args)[M]) {
    Dual<N> r(value);
    for (int j = 0; j < M; ++j)
        for (int k = 0; k < N; ++k) r.d[k] += d[j] * args[j]->d[k];
    return r;
}

// A property source that remembers its last flashes and equilibrium
// solves, each with its slopes: the same searches run again (the feed
// enthalpy's, once for the machine's values and once for its slopes) and
// the states asked again for their slopes find their results, the same bits
// (the sloped call's values are the plain call's), without computing them
// again. The enthalpy and the volume, closed forms cheaper than a call for
// slopes, go through. With_slopes false: it remembers plain flashes only,
// and every call for slopes goes through, for a machine whose searches run
// many more flashes than its states ask again for their slopes (the double
// effect's condensing temperature's).
template <class P, bool with_slopes = true>
struct Remembered {
    P& p;
    static constexpr int kKept = 24;
    struct Kept {
        double h, pressure, x_in;
        Flash f;
        double d[15];
    } kept[kKept] = {};
    int count = 0;
    // The equilibrium solves of two inputs: p_sat, t_sat, x_sat.
    static constexpr int kSolves = 8;
    struct Solve {
        double a, b, v, d[2];
    } solves[3][kSolves] = {};
    int solve_count[3] = {0, 0, 0};
    template <class F>
    double remembered(int which, double a, double b, double (&d)[2], F&& call) {
        if (!with_slopes) return call(d);
        const int n = solve_count[which] < kSolves ? solve_count[which] : kSolves;
        for (int i = 0; i < n; ++i) {
            const Solve& k = solves[which][i];
            if (k.a == a && k.b == b) {
                d[0] = k.d[0], d[1] = k.d[1];
                return k.v;
            }
        }
        const double v = call(d);
        solves[which][solve_count[which]++ % kSolves] = {a, b, v, {d[0], d[1]}};
        return v;
    }
    // The flash remembered (with its slopes where d is given and the source
    // keeps them).
    Flash flash_of(double h, double P_, double x_in, double (*d)[15]) {
        if (d && !with_slopes) return p.raw_flash(h, P_, x_in, *d);
        const int n = count < kKept ? count : kKept;
        for (int i = 0; i < n; ++i)
            if (kept[i].h == h && kept[i].pressure == P_ && kept[i].x_in == x_in) {
                if (d)
                    for (int k = 0; k < 15; ++k) (*d)[k] = kept[i].d[k];
                return kept[i].f;
            }
        Kept& k = kept[count++ % kKept];
        k = {h, P_, x_in, Flash{}, {}};
        k.f = with_slopes ? p.raw_flash(h, P_, x_in, k.d) : p.raw_flash(h, P_, x_in);
        if (d)
            for (int j = 0; j < 15; ++j) (*d)[j] = k.d[j];
        return k.f;
    }

    double p_sat(double T, double X) {
        if (!with_slopes) return p.p_sat(T, X);
        double d[2];
        return p_sat(T, X, d);
    }
    double t_sat(double P_, double X) {
        if (!with_slopes) return p.t_sat(P_, X);
        double d[2];
        return t_sat(P_, X, d);
    }
    double x_sat(double T, double P_) {
        if (!with_slopes) return p.x_sat(T, P_);
        double d[2];
        return x_sat(T, P_, d);
    }
    double enthalpy(double T, double X, double P_) { return p.enthalpy(T, X, P_); }
    double volume(double T, double X) { return p.volume(T, X); }
    double t_cryst(double X) { return p.t_cryst(X); }
    Flash raw_flash(double h, double P_, double x_in) { return flash_of(h, P_, x_in, nullptr); }
    double p_sat(double T, double X, double (&d)[2]) {
        return remembered(0, T, X, d, [&](double(&s)[2]) { return p.p_sat(T, X, s); });
    }
    double t_sat(double P_, double X, double (&d)[2]) {
        return remembered(1, P_, X, d, [&](double(&s)[2]) { return p.t_sat(P_, X, s); });
    }
    double x_sat(double T, double P_, double (&d)[2]) {
        return remembered(2, T, P_, d, [&](double(&s)[2]) { return p.x_sat(T, P_, s); });
    }
    double enthalpy(double T, double X, double P_, double (&d)[3]) {
        return p.enthalpy(T, X, P_, d);
    }
    double volume(double T, double X, double (&d)[2]) { return p.volume(T, X, d); }
    Flash raw_flash(double h, double P_, double x_in, double (&d)[15]) {
        return flash_of(h, P_, x_in, &d);
    }
};

template <int N>
struct DualFlash {
    Dual<N> q, T, x, hl, hv;
};

// The machines' property calls on duals, over a property source that gives
// slopes (LibraryProperties): the values are the plain calls' bits.
template <int N, class P>
struct SlopedProperties {
    P& p;
    using D = Dual<N>;
    D p_sat(const D& T, const D& X) {
        double d[2];
        const double v = p.p_sat(T.v, X.v, d);
        return chain<N, 2>(v, d, {&T, &X});
    }
    D t_sat(const D& P_, const D& X) {
        double d[2];
        const double v = p.t_sat(P_.v, X.v, d);
        return chain<N, 2>(v, d, {&P_, &X});
    }
    D x_sat(const D& T, const D& P_) {
        double d[2];
        const double v = p.x_sat(T.v, P_.v, d);
        return chain<N, 2>(v, d, {&T, &P_});
    }
    D enthalpy(const D& T, const D& X, const D& P_) {
        double d[3];
        const double v = p.enthalpy(T.v, X.v, P_.v, d);
        return chain<N, 3>(v, d, {&T, &X, &P_});
    }
    D volume(const D& T, const D& X) {
        double d[2];
        const double v = p.volume(T.v, X.v, d);
        return chain<N, 2>(v, d, {&T, &X});
    }
    // The flash with the machines' rule (cycle.hpp's flash): a quality
    // within round-off of 0 or 1 is 0 or 1; NaN throughout where it ran away.
    DualFlash<N> flash(const D& h, const D& P_, const D& x_in) {
        double d[15];
        Flash f = p.raw_flash(h.v, P_.v, x_in.v, d);
        if (f.q < 0.0 && f.q >= -kQRoundOff) f.q = 0.0;
        if (f.q > 1.0 && f.q <= 1.0 + kQRoundOff) f.q = 1.0;
        if (!(f.x >= 0.0 && f.q >= 0.0 && f.q <= 1.0)) f = no_flash();
        const double v[5] = {f.q, f.T, f.x, f.hl, f.hv};
        D out[5];
        for (int i = 0; i < 5; ++i) {
            const double row[3] = {d[3 * i], d[3 * i + 1], d[3 * i + 2]};
            out[i] = chain<N, 3>(v[i], row, {&h, &P_, &x_in});
        }
        return {out[0], out[1], out[2], out[3], out[4]};
    }
    // cycle.hpp's feed_enthalpy: its value from the plain search; its
    // slopes from the flash at it, whose temperature is held at T:
    // T_h dh + T_P dP + T_x dX = dT.
    D feed_enthalpy(const D& P_, const D& X, const D& T) {
        const double h = machines::feed_enthalpy(p, P_.v, X.v, T.v);
        if (!(T.v > p.t_sat(P_.v, X.v))) return enthalpy(T, X, P_);
        double d[15];
        p.raw_flash(h, P_.v, X.v, d);
        D r(h);
        for (int k = 0; k < N; ++k) r.d[k] = (T.d[k] - d[4] * P_.d[k] - d[5] * X.d[k]) / d[3];
        return r;
    }
};

}  // namespace kxv::machines
