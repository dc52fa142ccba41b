// Slopes of the equilibrium, the saturated properties and the flash, and
// the differential heat of absorption: each from the partial derivatives of
// the residual, of the solution's enthalpy and of the vapour at the state a
// solve returned.
#include "slopes.hpp"

#include <cmath>
#include <limits>

#include "equilibrium.hpp"
#include "equilibrium_slopes.hpp"
#include "model.hpp"
#include "solve.hpp"
#include "vapour_tables.hpp"

namespace kxv {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A solver's result that is a state: not its flag, not NaN.
bool settled(double v) { return v != kNotSettled && !std::isnan(v); }

void fill_nan(double* d, int n) {
    for (int k = 0; k < n; ++k) d[k] = kNaN;
}

}  // namespace

// The vapour at T is the saturated vapour at Ts(P) carried at constant
// pressure with cpv(ts): hv = hg + cpv (T - Ts), sv = sg + cpv ln(T/Ts),
// mu_v = hv - T sv. Its temperature slope is -sv; P acts through Ts alone,
// whose slope follows from the curve log10 P = A + B/Ts + C/Ts^2.
namespace {

// The vapour's slopes over its saturated state at P, which a solve at fixed
// P holds.
VapourSlopes vapour_slopes_over(const SaturatedVapour& s, double T, double P) {
    const double Ts = s.Ts, ts = Ts - kKelvin;
    const vapour::CurveRow& r = vapour::curve_row(P);
    // Ts = -2C / (B + sqrt(D)), so sqrt(D) = -2C/Ts - B and dTs/dP =
    // Ts^3 / (K = (-2C - B Ts) P ln 10); with 1/Ts, one division.
    const double K = (-2 * r.C - r.B * Ts) * (P * std::log(10.0));
    const double inv = 1 / (Ts * K);
    const double dTs_dP = ((Ts * Ts) * (Ts * Ts)) * inv;
    const double u = K * inv;  // 1/Ts
    const vapour::VapourForms& f = vapour::forms_at(ts);
    const double dhg = vapour::slope(f.hg, ts), dsg = vapour::slope(f.sg, ts);
    const double dcpv = vapour::slope(f.cpv, ts);
    const double lnr = std::log(T / Ts);
    const double sv = s.sg + s.cpv * lnr;
    const double dhv_dTs = dhg + dcpv * (T - Ts) - s.cpv;
    const double dsv_dTs = dsg + dcpv * lnr - s.cpv * u;
    return {-sv, (dhv_dTs - T * dsv_dTs) * dTs_dP, s.cpv, dhv_dTs * dTs_dP};
}

}  // namespace

VapourSlopes vapour_slopes(double T, double P) { return vapour_slopes_over(saturated_at(P), T, P); }

ResidualSlopes residual_slopes(double Tc, double X, double P) {
    const TPowers t = t_powers(Tc);
    double dmu[3];
    muw_partials(x_powers(X), t, std::log(t.T), P, dmu);
    const VapourSlopes v = vapour_slopes(t.T, P);
    return {dmu[0] - v.muv_T, dmu[1], dmu[2] - v.muv_P};
}

namespace {

// Whether P is the joint of the vapour curve that the pressure solve gives
// at (Tc, X): the residual, as the solve evaluates it, steps across zero there.
bool on_joint(double Tc, double X, double P) {
    if (P != vapour::kJoints[0] && P != vapour::kJoints[1]) return false;
    const TPowers t = t_powers(Tc);
    const WaterAtTX w = water_at_TX(water_brackets(x_powers(X)), water_at_T(t, std::log(t.T)));
    return joint_across([&](double p) { return muw_at(w, p) - muv_at(saturated_at(p), t.T); }) == P;
}

}  // namespace

// On a joint the pressure is the joint's over a band of T and X about the
// state (about 0.01 K wide in T): there it moves with neither, and both
// slopes are 0, the derivatives of the value returned inside the band.
void psat_slopes_at(double Tc, double X, double P, double* d) {
    if (!settled(P)) return fill_nan(d, 2);
    if (on_joint(Tc, X, P)) {
        d[0] = 0;
        d[1] = 0;
        return;
    }
    const ResidualSlopes F = residual_slopes(Tc, X, P);
    d[0] = -F.T / F.P;
    d[1] = -F.x / F.P;
}

namespace {

// At fixed P: over the concentration's powers and brackets and the vapour
// saturated at P, which the solve holds.
void tsat_slopes_over(const XPowers& c, const WaterBrackets& b, const SaturatedVapour& sv, double P,
                      double Tc, double* d) {
    if (!settled(Tc)) return fill_nan(d, 2);
    const TPowers t = t_powers(Tc);
    double dmu[3];
    muw_partials(c, b, t, std::log(t.T), P, dmu);
    const VapourSlopes v = vapour_slopes_over(sv, t.T, P);
    const double F_T = dmu[0] - v.muv_T, F_P = dmu[2] - v.muv_P;
    const double minus_inv = -1 / F_T;
    d[0] = F_P * minus_inv;
    d[1] = dmu[1] * minus_inv;
}

}  // namespace

void tsat_slopes_at(double P, double X, double Tc, double* d) {
    const XPowers c = x_powers(X);
    tsat_slopes_over(c, water_brackets(c), saturated_at(P), P, Tc, d);
}

// The result is a mass fraction: slopes per mass percent, divided by 100.
void xsat_slopes_at(double Tc, double P, double X, double* d) {
    if (!settled(X)) return fill_nan(d, 2);
    const ResidualSlopes F = residual_slopes(Tc, X, P);
    d[0] = -F.T / (100 * F.x);
    d[1] = -F.P / (100 * F.x);
}

double Psat_slopes_TX(double Tc, double X, double* d) {
    const double P = Psat_TX(Tc, X);
    psat_slopes_at(Tc, X, P, d);
    return P;
}

// The solve itself (tsat_start's state: the same passes and bits), so that
// the slopes reuse what it holds fixed: the concentration's powers and
// brackets and the vapour saturated at P.
double Tsat_slopes_PX(double P, double X, double* d) {
    const XPowers c = x_powers(X);
    TsatSolve s{water_brackets(c), saturated_at(P), P};
    while (!s.pass()) {
    }
    tsat_slopes_over(c, s.b, s.v, P, s.result, d);
    return s.result;
}

double Xsat_slopes_TP(double Tc, double P, double* d) {
    const double X = Xsat_TP(Tc, P);
    xsat_slopes_at(Tc, P, X, d);
    return X;
}

// ---- Along the equilibrium: dz/dT = z_T + z_P dP/dT, dz/dx = z_x + z_P dP/dx.

namespace {

using Partials = void (*)(const XPowers& c, const TPowers& t, double L, double P, double* d);

void cp_partials_with_log(const XPowers& c, const TPowers& t, double, double P, double* d) {
    cp_partials(c, t, P, d);
}

template <Partials partials>
void sat_slopes_at(double Tc, double X, double P, double* d) {
    if (!settled(P)) return fill_nan(d, 2);
    double dP[2], dz[3];
    psat_slopes_at(Tc, X, P, dP);
    const TPowers t = t_powers(Tc);
    partials(x_powers(X), t, std::log(t.T), P, dz);
    d[0] = dz[0] + dz[2] * dP[0];
    d[1] = dz[1] + dz[2] * dP[1];
}

// The pressure solve, the property there (the bits of the saturated
// property: the same solve, the same powers) and its slopes.
template <double (*z)(double, double, double), Partials partials>
double sat_slopes(double Tc, double X, double* d) {
    const double P = Psat_TX(Tc, X);
    sat_slopes_at<partials>(Tc, X, P, d);
    return P == kNotSettled ? kNotSettled : z(Tc, X, P);
}

}  // namespace

void h_sat_slopes_at(double Tc, double X, double P, double* d) {
    sat_slopes_at<h_partials>(Tc, X, P, d);
}
void s_sat_slopes_at(double Tc, double X, double P, double* d) {
    sat_slopes_at<s_partials>(Tc, X, P, d);
}
void cp_sat_slopes_at(double Tc, double X, double P, double* d) {
    sat_slopes_at<cp_partials_with_log>(Tc, X, P, d);
}

double h_sat_slopes_TX(double Tc, double X, double* d) {
    return sat_slopes<h_TXP, h_partials>(Tc, X, d);
}
double s_sat_slopes_TX(double Tc, double X, double* d) {
    return sat_slopes<s_TXP, s_partials>(Tc, X, d);
}
double cp_sat_slopes_TX(double Tc, double X, double* d) {
    return sat_slopes<cp_TXP, cp_partials_with_log>(Tc, X, d);
}

// ---- The flash ---------------------------------------------------------------

void flash_slopes_at(double, double P, double x_in, const Flash& f, double* d) {
    if (!settled(f.q) || !settled(f.T) || std::isnan(f.x) || std::isnan(f.hl))
        return fill_nan(d, 15);
    if (f.q == 0 && f.hv == kNotSettled) {
        // Liquid only, or the bubble point's liquid side: h_TXP(T, x_in, P) = h.
        const TPowers t = t_powers(f.T);
        double dh[3];
        h_partials(x_powers(x_in), t, std::log(t.T), P, dh);
        const double out[15] = {0,
                                0,
                                0,  // q
                                1 / dh[0],
                                -dh[2] / dh[0],
                                -dh[1] / dh[0],  // T
                                0,
                                0,
                                0.01,  // x
                                1,
                                0,
                                0,  // hl
                                kNaN,
                                kNaN,
                                kNaN};  // hv: no vapour
        for (int k = 0; k < 15; ++k) d[k] = out[k];
        return;
    }
    // Two phases. Unknowns (q, T, X) with X the outlet's mass fraction:
    //   X (1 - q) - x_in = 0, F(T, X, P) = 0, q hv + (1 - q) hl - h = 0.
    const double q = f.q, X = f.x;
    const TPowers t = t_powers(f.T);
    double dl[3];
    h_partials(x_powers(X), t, std::log(t.T), P, dl);
    const ResidualSlopes F = residual_slopes(f.T, X, P);
    const VapourSlopes v = vapour_slopes(t.T, P);
    const double FX = 100 * F.x, hlX = 100 * dl[1];  // per unit mass fraction
    const double A[3][3] = {
        {-X, 0, 1 - q}, {0, F.T, FX}, {f.hv - f.hl, q * v.hv_T + (1 - q) * dl[0], (1 - q) * hlX}};
    // Right-hand sides, one column per input (h, P, x_in).
    const double B[3][3] = {{0, 0, 1}, {0, -F.P, 0}, {1, -(q * v.hv_P + (1 - q) * dl[2]), 0}};
    const auto det3 = [](const double(&m)[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double D = det3(A);
    double z[3][3];  // z[unknown][input]
    for (int k = 0; k < 3; ++k)
        for (int u = 0; u < 3; ++u) {
            double M[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) M[i][j] = j == u ? B[i][k] : A[i][j];
            z[u][k] = det3(M) / D;
        }
    const double dP[3] = {0, 1, 0};
    for (int k = 0; k < 3; ++k) {
        const double scale = k == 2 ? 0.01 : 1.0;  // x_in per mass percent
        const double dq = z[0][k], dT = z[1][k], dX = z[2][k];
        d[0 + k] = scale * dq;
        d[3 + k] = scale * dT;
        d[6 + k] = scale * dX;
        d[9 + k] = scale * (dl[0] * dT + hlX * dX + dl[2] * dP[k]);
        d[12 + k] = scale * (v.hv_T * dT + v.hv_P * dP[k]);
    }
}

Flash flash_slopes_hPX(double h, double P, double x_in, double* d) {
    const Flash f = flash_hPX(h, P, x_in);
    flash_slopes_at(h, P, x_in, f, d);
    return f;
}

// ---- Heat of absorption ------------------------------------------------------

double heat_of_absorption_TX(double Tc, double X) {
    const double P = Psat_TX(Tc, X);
    if (P == kNotSettled) return kNotSettled;
    const double h_w = h_TXP(Tc, X, P) - (100 * X) * dhdx_TXP(Tc, X, P);
    return hv_TP(Tc + kKelvin, P) - h_w;
}

double clapeyron_heat_TX(double Tc, double X) {
    constexpr double R_w = 8.314462618 / 18.015268;  // J/g-K, water vapour
    const double P = Psat_TX(Tc, X);
    if (P == kNotSettled) return kNotSettled;
    double dP[2];
    psat_slopes_at(Tc, X, P, dP);
    const double x = 100 * X, T = Tc + kKelvin;
    const double v_w = v_TX(Tc, x) - x * dvdx_TX(Tc, x);
    return T * (R_w * T / P - v_w) * dP[0];
}

}  // namespace kxv
