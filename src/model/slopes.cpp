// Exact slopes of the model's properties. The free energy is a sum of
// groups, each a function of T times a polynomial in x (with x^1.1),
//   g = sum_j tau_j(T) pi_j(x) + P (rho_0(x) + T rho_1(x) + T^2 rho_2(x)),
// the groups being those of 1, T, T^2, T^3, T^4, 1/(T - 220), ln T and
// T ln T. A partial derivative of g of any order is the same sum over the
// derivatives of the factors, so each property's slopes are a few such sums
// over the factors' derivatives, computed once per state.
#include "slopes.hpp"

#include <cmath>

#include "coefficients.hpp"
#include "model.hpp"
#include "terms.hpp"

namespace kxv {
namespace {

constexpr int kGroups = 8;

// c0 + c1 x + c2 x^2 + c3 x^3 + c11 x^1.1
struct Poly {
    double c0, c1, c2, c3, c11;
};

constexpr Poly kPi[kGroups] = {
    {a[0], a[1], a[2], a[3], a[4]},
    {a[5], a[6], a[7], a[8], a[9]},
    {a[10], a[11], a[12], a[13], a[14]},
    {a[15], a[16], a[17], 0, a[18]},
    {a[19], a[20], 0, 0, 0},
    {a[21], a[22], 0, 0, 0},
    {a[31], a[32], a[33], a[34], a[35]},
    {a[36], a[37], a[38], a[39], a[40]},
};

// The brackets of the pressure group, of 1, T and T^2.
constexpr Poly kRho[3] = {
    {a[23], a[24], a[25], 0, 0}, {a[26], a[27], a[28], 0, 0}, {a[29], a[30], 0, 0, 0}};

// The concentration factors at x: each polynomial, its derivative and x
// times its second derivative (the forms in which x^1.1 stays finite at
// x = 0, where x^0.1 is 0).
struct XJet {
    double pi[kGroups], dpi[kGroups], xddpi[kGroups];
    double rho[3], drho[3], xddrho[3];
};

XJet x_jet(const XPowers& c) {
    const double x = c.x, x2 = c.x2, x3 = c.x3, x11 = c.x11;
    const double x01 = x == 0 ? 0.0 : x11 / x;
    XJet j;
    for (int k = 0; k < kGroups; ++k) {
        const Poly& p = kPi[k];
        j.pi[k] = p.c0 + p.c1 * x + p.c2 * x2 + p.c3 * x3 + p.c11 * x11;
        j.dpi[k] = p.c1 + (2 * p.c2) * x + (3 * p.c3) * x2 + (1.1 * p.c11) * x01;
        j.xddpi[k] = (2 * p.c2) * x + (6 * p.c3) * x2 + (0.11 * p.c11) * x01;
    }
    for (int m = 0; m < 3; ++m) {
        const Poly& p = kRho[m];
        j.rho[m] = p.c0 + p.c1 * x + p.c2 * x2;
        j.drho[m] = p.c1 + (2 * p.c2) * x;
        j.xddrho[m] = (2 * p.c2) * x;
    }
    return j;
}

// The temperature factors and their derivatives of order 0 to 3 at T:
// tau[n][j] of the groups, theta[n][m] of T^m in the pressure group.
// Orders 0 and 1 of the logarithmic groups take L = ln T; orders 2 and 3
// do not.
struct TJet {
    double tau[4][kGroups];
    double theta[4][3];
};

TJet t_jet(const TPowers& t, double L) {
    const double T = t.T, T2 = t.T2, T3 = t.T3, T4 = t.T4;
    const double r = 1 / (T - kPole), r2 = r * r;
    const double u = 1 / T, u2 = u * u;
    return {{{1, T, T2, T3, T4, r, L, T * L},
             {0, 1, 2 * T, 3 * T2, 4 * T3, -r2, u, L + 1},
             {0, 0, 2, 6 * T, 12 * T2, 2 * (r2 * r), -u2, u},
             {0, 0, 0, 6, 24 * T, -6 * (r2 * r2), 2 * (u2 * u), -u2}},
            {{1, T, T2}, {0, 1, 2 * T}, {0, 0, 2}, {0, 0, 0}}};
}

// d^n/dT^n of sum_j tau_j f_j (the groups) and of sum_m T^m f_m (the
// pressure brackets).
double sum_groups(const TJet& tj, int n, const double* f) {
    double s = 0;
    for (int k = 0; k < kGroups; ++k) s += tj.tau[n][k] * f[k];
    return s;
}

double sum_pressure(const TJet& tj, int n, const double* f) {
    return tj.theta[n][0] * f[0] + tj.theta[n][1] * f[1] + tj.theta[n][2] * f[2];
}

// d^n/dT^n of g with the concentration factors f (a derivative of pi) and
// fp (the same derivative of rho).
double g_part(const TJet& tj, int n, const double* f, const double* fp, double P) {
    return sum_groups(tj, n, f) + P * sum_pressure(tj, n, fp);
}

}  // namespace

// ---- The four properties of the equilibrium and the flash, each written
// out term by term with the orders it takes and no more, over the powers
// its value has computed. The reciprocals the slopes take (1/T, 1/(T - 220)
// and x^0.1 = x^1.1 / x) come from one division.

namespace {

struct Reciprocals {
    double u, r, x01;  // 1/T, 1/(T - 220), x^0.1
};

// x^0.1 is 0 at x = 0, where the terms in x^1.1 have vanishing first
// derivatives and second derivatives times x.
inline Reciprocals reciprocals(const XPowers& c, double T) {
    const double dp = T - kPole;
    if (c.x == 0) {
        const double q = 1 / (T * dp);
        return {dp * q, T * q, 0.0};
    }
    const double q = 1 / (c.x * (T * dp));
    return {(c.x * dp) * q, (c.x * T) * q, (c.x11 * (T * dp)) * q};
}

// d/dx of the group a[k] + a[k+1] x + a[k+2] x^2 + a[k+3] x^3 + a[k+4] x^1.1,
// and x times its second derivative.
inline double dgroup(int k, const XPowers& c, double x01) {
    return a[k + 1] + (2 * a[k + 2]) * c.x + (3 * a[k + 3]) * c.x2 + (1.1 * a[k + 4]) * x01;
}
inline double xddgroup(int k, const XPowers& c, double x01) {
    return (2 * a[k + 2]) * c.x + (6 * a[k + 3]) * c.x2 + (0.11 * a[k + 4]) * x01;
}

// cp = -T d2g/dT2 over the reciprocals (a slope: not the bits of cp_at).
inline double cp_over(const XPowers& c, const TPowers& t, const Reciprocals& q, double P) {
    const double x = c.x, x2 = c.x2, x3 = c.x3, x11 = c.x11;
    const double T = t.T, T2 = t.T2, T3 = t.T3;
    const double C2 = (-2 * T) * (a[10] + a[11] * x + a[12] * x2 + a[13] * x3 + a[14] * x11);
    const double C3 = (-6 * T2) * (a[15] + a[16] * x + a[17] * x2 + a[18] * x11);
    const double C4 = (-12 * T3) * (a[19] + a[20] * x);
    const double C5 = ((-2 * T) * (a[21] + a[22] * x)) * (q.r * (q.r * q.r));
    const double C6 = (-2 * P * T) * (a[29] + a[30] * x);
    const double C7 = q.u * (a[31] + a[32] * x + a[33] * x2 + a[34] * x3 + a[35] * x11);
    const double C8 = -(a[36] + a[37] * x + a[38] * x2 + a[39] * x3 + a[40] * x11);
    return C2 + C3 + C4 + C5 + C6 + C7 + C8;
}

// mu_w = g - x dg/dx: over the brackets B_j = pi_j - x pi_j' of its
// temperature factors, d/dT = sum tau_j' B_j, d/dx = -x d2g/dx2 and d/dP the
// partial volume of water.
inline void muw_partials_over(const XPowers& c, const WaterBrackets& b, const TPowers& t, double L,
                              double P, double* d) {
    const Reciprocals q = reciprocals(c, t.T);
    const double x = c.x, x01 = q.x01;
    const double T = t.T, T2 = t.T2, T3 = t.T3;
    d[0] = b.b1 + (2 * T) * b.b2 + (3 * T2) * b.b3 + (4 * a[19]) * T3 - a[21] * (q.r * q.r) +
           P * (a[26] + (2 * a[29]) * T - a[28] * b.x2) + b.b7 * q.u + (L + 1) * b.b8;
    const double xdd3 = (2 * a[17]) * x + (0.11 * a[18]) * x01;
    d[1] = -(xddgroup(0, c, x01) + T * xddgroup(5, c, x01) + T2 * xddgroup(10, c, x01) + T3 * xdd3 +
             L * xddgroup(31, c, x01) + (T * L) * xddgroup(36, c, x01) +
             P * (x * ((2 * a[25]) + (2 * a[28]) * T)));
    d[2] = a[23] + a[26] * T + a[29] * T2 - a[25] * b.x2 - (a[28] * b.x2) * T;
}

// h = g - T dg/dT: dh/dT = cp; dh/dx term by term as h_at's terms; dh/dP
// the pressure bracket less T times its temperature derivative.
inline void h_partials_inline(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    const Reciprocals q = reciprocals(c, t.T);
    const double x = c.x, x01 = q.x01;
    const double T = t.T, T2 = t.T2, T3 = t.T3, T4 = t.T4;
    d[0] = cp_over(c, t, q, P);
    const double dH3 = a[16] + (2 * a[17]) * x + (1.1 * a[18]) * x01;
    d[1] = dgroup(0, c, x01) - T2 * dgroup(10, c, x01) - (2 * T3) * dH3 - (3 * T4) * a[20] +
           a[22] * ((T * q.r + 1) * q.r) + P * (a[24] + (2 * a[25]) * x - a[30] * T2) +
           (L - 1) * dgroup(31, c, x01) - T * dgroup(36, c, x01);
    d[2] = a[23] + a[24] * x + a[25] * c.x2 - a[29] * T2 - (a[30] * x) * T2;
}

// s = -dg/dT: ds/dT = cp/T; ds/dx and ds/dP term by term as s_at's terms.
inline void s_partials_inline(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    const Reciprocals q = reciprocals(c, t.T);
    const double x = c.x, x01 = q.x01;
    const double T = t.T, T2 = t.T2, T3 = t.T3;
    d[0] = cp_over(c, t, q, P) * q.u;
    const double dS3 = a[16] + (2 * a[17]) * x + (1.1 * a[18]) * x01;
    d[1] = -dgroup(5, c, x01) - (2 * T) * dgroup(10, c, x01) - (3 * T2) * dS3 - (4 * T3) * a[20] +
           a[22] * (q.r * q.r) - P * (a[27] + (2 * a[28]) * x + (2 * a[30]) * T) -
           q.u * dgroup(31, c, x01) - (L + 1) * dgroup(36, c, x01);
    d[2] = -(a[26] + a[27] * x + a[28] * c.x2 + (2 * a[29]) * T + ((2 * a[30]) * T) * x);
}

// cp = -T d2g/dT2, term by term as cp_at's terms: no order below 2 of the
// temperature factors enters, so no ln T.
inline void cp_partials_inline(const XPowers& c, const TPowers& t, double P, double* d) {
    const Reciprocals q = reciprocals(c, t.T);
    const double x = c.x, x2 = c.x2, x3 = c.x3, x11 = c.x11, x01 = q.x01;
    const double T = t.T, T2 = t.T2, T3 = t.T3;
    const double r3 = q.r * (q.r * q.r);
    // cp_at's terms, written as it writes them (where it is inlined beside
    // this, they are computed once): each is a power of T times a factor,
    // so that T d/dT multiplies it by that power.
    const double dp = T - kPole, d3 = dp * (dp * dp);
    const double C2 = (-2 * T) * (a[10] + a[11] * x + a[12] * x2 + a[13] * x3 + a[14] * x11);
    const double C3 = (-6 * T2) * (a[15] + a[16] * x + a[17] * x2 + a[18] * x11);
    const double C4 = (-12 * T3) * (a[19] + a[20] * x);
    const double C5 = (-2 * T) * (a[21] + a[22] * x) / d3;
    const double C6 = (-2 * P * T) * (a[29] + a[30] * x);
    const double C7 = (1 / T) * (a[31] + a[32] * x + a[33] * x2 + a[34] * x3 + a[35] * x11);
    d[0] = q.u * (C2 + 2 * C3 + 3 * C4 + C6 - C7) + C5 * (q.u - 3 * q.r);
    const double dG3 = a[16] + (2 * a[17]) * x + (1.1 * a[18]) * x01;
    d[1] = (-2 * T) * dgroup(10, c, x01) - (6 * T2) * dG3 - (12 * T3) * a[20] -
           (2 * T) * a[22] * r3 - (2 * P * T) * a[30] + dgroup(31, c, x01) * q.u -
           dgroup(36, c, x01);
    d[2] = (-2 * T) * (a[29] + a[30] * x);
}

}  // namespace

void muw_partials(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    muw_partials_over(c, water_brackets(c), t, L, P, d);
}
void muw_partials(const XPowers& c, const WaterBrackets& b, const TPowers& t, double L, double P,
                  double* d) {
    muw_partials_over(c, b, t, L, P, d);
}
void h_partials(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    h_partials_inline(c, t, L, P, d);
}
void s_partials(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    s_partials_inline(c, t, L, P, d);
}
void cp_partials(const XPowers& c, const TPowers& t, double P, double* d) {
    cp_partials_inline(c, t, P, d);
}

double muw_slopes_TXP(double Tc, double X, double P, double* d) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    const double L = std::log(t.T);
    const WaterBrackets b = water_brackets(c);
    muw_partials_over(c, b, t, L, P, d);
    return muw_at(water_at_TX(b, water_at_T(t, L)), P);
}

// mu_s = g + (100 - x) dg/dx. Its concentration slope takes the second
// derivative itself, x^-0.9 included: infinite at x = 0.
double mus_slopes_TXP(double Tc, double X, double P, double* d) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    const double L = std::log(t.T);
    const XJet xj = x_jet(c);
    const TJet tj = t_jet(t, L);
    const double x = c.x, w = 100 - x;
    // The x^1.1 terms apart: their second derivative is x^-0.9 times the
    // sum of their coefficients, whatever its sign at x = 0.
    const double xm09 = x == 0 ? HUGE_VAL : c.x11 / (x * x);
    double ddpi[kGroups], c11[kGroups], ddrho[3];
    for (int k = 0; k < kGroups; ++k) {
        ddpi[k] = 2 * kPi[k].c2 + (6 * kPi[k].c3) * x;
        c11[k] = 0.11 * kPi[k].c11;
    }
    for (int m = 0; m < 3; ++m) ddrho[m] = 2 * kRho[m].c2;
    d[0] = g_part(tj, 1, xj.pi, xj.rho, P) + w * g_part(tj, 1, xj.dpi, xj.drho, P);
    d[1] = w * (g_part(tj, 0, ddpi, ddrho, P) + sum_groups(tj, 0, c11) * xm09);
    d[2] = sum_pressure(tj, 0, xj.rho) + w * sum_pressure(tj, 0, xj.drho);
    return mus_TXP(Tc, 100 * X, P);
}

double h_slopes_TXP(double Tc, double X, double P, double* d) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    const double L = std::log(t.T);
    h_partials_inline(c, t, L, P, d);
    return h_at(c, t, L, P);
}

double s_slopes_TXP(double Tc, double X, double P, double* d) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    const double L = std::log(t.T);
    s_partials_inline(c, t, L, P, d);
    return s_at(c, t, L, P);
}

double cp_slopes_TXP(double Tc, double X, double P, double* d) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    cp_partials_inline(c, t, P, d);
    return cp_at(c, t, P);
}

// v = rho_0 + T rho_1 + T^2 rho_2.
double v_slopes_TX(double Tc, double X, double* d) {
    const double x = 100 * X, T = Tc + kKelvin;
    d[0] =
        kRho[1].c0 + kRho[1].c1 * x + kRho[1].c2 * (x * x) + 2 * T * (kRho[2].c0 + kRho[2].c1 * x);
    d[1] = (kRho[0].c1 + (2 * kRho[0].c2) * x) + T * (kRho[1].c1 + (2 * kRho[1].c2) * x) +
           (T * T) * kRho[2].c1;
    return v_TX(Tc, x);
}

}  // namespace kxv
