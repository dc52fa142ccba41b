// Pure water, the equilibrium solvers, the flash and the saturated
// properties written out plainly: every residual evaluates the solution's
// and the vapour's chemical potentials in full, and every vapour property
// finds its saturated state afresh.
#include <cmath>
#include <initializer_list>

#include "plain.hpp"

namespace kxv::plain {
namespace {

// log10 P = A + B/T + C/T^2 (P in kPa, T in K), in three rows by pressure;
// each limit belongs to the row below it.
struct Row {
    double A, B, C;
};

Row curve_row(double P) {
    if (P <= 0.6108) return {9.4372027, -2609.14446, -7402.86714};  // over ice
    if (P <= 101.33) return {7.08255409, -1624.125012, -100801.502};
    return {7.097293315, -1656.057757, -90800.60157};
}

// The saturated vapour at P: hg (J/g), sg and cpv (J/g-K) as polynomials in
// the saturation temperature ts (degC), one set at or below 0 degC (no cubic
// or quartic terms there, and cpv constant) and one above; and Ts in K.
struct Saturated {
    double hg, sg, cpv, Ts;
};

Saturated saturated(double P) {
    const double ts = Tsatw_P(P) - 273.15;
    const double ts2 = ts * ts;
    Saturated v;
    if (ts <= 0) {
        v.hg = (2500.115 + 1.838998 * ts) + -0.00023923 * ts2;
        v.sg = (9.147076 + -0.030922 * ts) + 0.00015063 * ts2;
        v.cpv = 1.845578;
    } else {
        const double ts3 = ts2 * ts, ts4 = ts2 * ts2;
        v.hg = (((2500.115 + 1.874387 * ts) + -0.00090046 * ts2) + -1.9068e-07 * ts3) +
               -2.7883e-08 * ts4;
        v.sg = (((9.147076 + -0.025946 * ts) + 0.00010253 * ts2) + -2.4822e-07 * ts3) +
               2.251e-10 * ts4;
        v.cpv = (((1.845578 + 0.00290712 * ts) + -4.2916e-05 * ts2) + 3.7127e-07 * ts3) +
                -5.0913e-10 * ts4;
    }
    v.Ts = ts + 273.15;
    return v;
}

// The Newton residual: water in the solution against water in the vapour.
double residual(double Tc, double X, double P) {
    return muw_TXP(Tc, X, P) - muv_TP(Tc + 273.15, P);
}

int* or_scratch(int* p, int& scratch) { return p ? p : &scratch; }

}  // namespace

double Tsatw_P(double P) {
    const Row r = curve_row(P);
    const double L = std::log(P) / std::log(10.0);
    const double D = r.B * r.B - (4 * r.C) * (r.A - L);
    // The root 1/T of C u^2 + B u + (A - L) = 0 that gives T > 0.
    return (-2 * r.C) / (r.B + std::pow(D, 0.5));
}

double hv_TP(double T, double P) {
    const Saturated v = saturated(P);
    return v.hg + v.cpv * (T - v.Ts);
}

double muv_TP(double T, double P) {
    const Saturated v = saturated(P);
    const double hv = v.hg + v.cpv * (T - v.Ts);
    const double sv = v.sg + v.cpv * std::log(T / v.Ts);
    return hv - T * sv;
}

// From 0.02 kPa, a pass at a time while the residual exceeds the tolerance;
// a NaN residual ends the loop as well. The result is the estimate after
// the last pass. After 200 failed passes the next one gives the pressure at
// which the curve changes rows, 0.6108 or 101.33 kPa, if the residual has
// opposite signs at it (the row below) and at the next double above it (the
// row above): the residual has no root then but steps across zero there.
// Otherwise it gives the flag. A step
// that would leave the pressure at or below zero goes to a tenth of the
// current pressure instead, which keeps the iteration off the logarithm of
// a negative pressure at low temperature and high concentration.
double Psat_TX(double Tc, double X, int* passes) {
    int scratch;
    int& n = *or_scratch(passes, scratch);
    const double step = 1e-05;
    double P = 0.02;
    n = 0;
    while (true) {
        const double f0 = residual(Tc, X, P);
        const double f1 = residual(Tc, X, P + step);
        const double next = P - (f0 * step) / (f1 - f0);
        if (++n > 200) {
            for (const double joint : {0.6108, 101.33}) {
                const double below = residual(Tc, X, joint);
                const double above = residual(Tc, X, std::nextafter(joint, 1000.0));
                if ((below > 0 && above < 0) || (below < 0 && above > 0)) return joint;
            }
            return kNotSettled;
        }
        if (std::fabs(f0) > 1e-05) {
            P = next > 0 ? next : P / 10;
            continue;
        }
        return next;
    }
}

// From 20 degC (Tsat_PX) or a mass fraction of 0.5 (Xsat_TP): each stops
// when the residual before a step is below the tolerance and returns the
// estimate after that step. A NaN residual never is, so it runs the 200
// passes and gives the flag.
template <class Residual>
double newton(Residual f, double start, double step, int* passes) {
    int scratch;
    int& n = *or_scratch(passes, scratch);
    double u = start;
    for (n = 1;; ++n) {
        const double f0 = f(u);
        const double f1 = f(u + step);
        u = u - (f0 * step) / (f1 - f0);
        if (std::fabs(f0) < 1e-05) return u;
        if (n == 200) return kNotSettled;
    }
}

double Tsat_PX(double P, double X, int* passes) {
    return newton([&](double Tc) { return residual(Tc, X, P); }, 20.0, 0.001, passes);
}

// A root above a mass fraction of 1 is no solution and gives the flag too.
double Xsat_TP(double Tc, double P, int* passes) {
    const double root = newton([&](double X) { return residual(Tc, X, P); }, 0.5, 0.0001, passes);
    return root > 1 ? kNotSettled : root;
}

// The feed at its equilibrium temperature decides: with more enthalpy than
// that it boils, with less it stays liquid, and otherwise (equal, or not
// comparable) it is saturated liquid.
Flash flash_hPX(double h, double P, double x_in, int* passes, int* solver_passes) {
    int scratch_passes, scratch_solves;
    int& n = *or_scratch(passes, scratch_passes);
    int& solves = *or_scratch(solver_passes, scratch_solves);
    int m;
    const double T_eq = Tsat_PX(P, x_in, &m);
    solves = m;
    const double h_eq = h_TXP(T_eq, x_in, P);
    n = 0;

    if (h_eq < h) {
        // The quality q with h = q hv + (1 - q) hl, the liquid at x_in/(1 - q)
        // in equilibrium at P; hl and hv stay fixed within a pass.
        const double step = 0.0001;
        double q = 0.05, E0;
        Flash out{};
        do {
            out.x = x_in / (1 - q);
            out.T = Tsat_PX(P, out.x, &m);
            solves += m;
            out.hl = h_TXP(out.T, out.x, P);
            out.hv = hv_TP(out.T + 273.15, P);
            E0 = h - (q * out.hv + (1 - q) * out.hl);
            const double E1 = h - ((q + step) * out.hv + (1 - (q + step)) * out.hl);
            q = q - (E0 * step) / (E1 - E0);
            ++n;
        } while (std::fabs(E0) > 1e-06 && n < 200);
        // Out of passes, or the quality left (0, 1) and the residual is NaN:
        // no flash state was found.
        out.q = std::fabs(E0) <= 1e-06 ? q : kNotSettled;
        return out;
    }

    if (h_eq > h) {
        // The temperature at which the feed solution has the enthalpy h.
        const double step = 0.01;
        double Tc = 25.0, miss;
        do {
            const double H0 = h_TXP(Tc, x_in, P);
            const double H1 = h_TXP(Tc + step, x_in, P);
            miss = h - H0;
            Tc = Tc + (miss * step) / (H1 - H0);
            ++n;
        } while (std::fabs(miss) > 1e-06 && n < 20);
        // A search that did not meet its tolerance is flagged.
        return {std::fabs(miss) <= 1e-06 ? 0.0 : kNotSettled, Tc, x_in, h, kNotSettled};
    }

    return {0.0, T_eq, x_in, h, kNotSettled};
}

double h_sat_TX(double Tc, double X) {
    const double P = Psat_TX(Tc, X);
    return P == kNotSettled ? P : h_TXP(Tc, X, P);
}
double s_sat_TX(double Tc, double X) {
    const double P = Psat_TX(Tc, X);
    return P == kNotSettled ? P : s_TXP(Tc, X, P);
}
double cp_sat_TX(double Tc, double X) {
    const double P = Psat_TX(Tc, X);
    return P == kNotSettled ? P : cp_TXP(Tc, X, P);
}

}  // namespace kxv::plain
