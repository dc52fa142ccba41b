// Exact slopes of the model's properties. The free energy is a sum of
// groups, each a function of T times a polynomial in x (with x^1.1),
//   g = sum_j tau_j(T) pi_j(x) + P (rho_0(x) + T rho_1(x) + T^2 rho_2(x)),
// the groups being those of 1, T, T^2, T^3, T^4, 1/(T - 220), ln T and
// T ln T. A partial derivative of g of any order is the same sum over the
// derivatives of the factors; each property's slopes are written out term
// by term with the orders it takes, over the powers and brackets its value
// computes, so that where they are computed beside the value they cost a
// few more multiplications.
#include "slopes.hpp"

#include <cmath>

#include "coefficients.hpp"
#include "model.hpp"
#include "terms.hpp"

namespace kxv {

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
    const double dp = T - kPole, xs = c.x == 0 ? 1.0 : c.x;
    const double q = 1 / (xs * (T * dp));
    return {(xs * dp) * q, (xs * T) * q, (c.x11 * (T * dp)) * q};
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
    // By powers of x, x^0.1 last: its factor is ready when the division is.
    const double TL = T * L;
    const double A2 = ((a[2] + T * a[7]) + (T2 * a[12] + T3 * a[17])) + (L * a[33] + TL * a[38]);
    const double A3 = ((a[3] + T * a[8]) + T2 * a[13]) + (L * a[34] + TL * a[39]);
    const double A11 = ((a[4] + T * a[9]) + (T2 * a[14] + T3 * a[18])) + (L * a[35] + TL * a[40]);
    const double base = x * (2 * A2 + (2 * P) * (a[25] + a[28] * T)) + (6 * b.x2) * A3;
    d[1] = -(base + (0.11 * A11) * x01);
    d[2] = a[23] + a[26] * T + a[29] * T2 - a[25] * b.x2 - (a[28] * b.x2) * T;
}

// h = g - T dg/dT: dh/dT = cp; dh/dx term by term as h_at's terms; dh/dP
// the pressure bracket less T times its temperature derivative.
inline void h_partials_inline(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    const Reciprocals q = reciprocals(c, t.T);
    const double x = c.x, x01 = q.x01;
    const double T = t.T, T2 = t.T2, T3 = t.T3, T4 = t.T4;
    d[0] = cp_over(c, t, q, P);
    // By powers of x, x^0.1 and the pole's reciprocal last.
    const double x2 = c.x2, Lm = L - 1;
    const double h0 = (a[1] - T2 * a[11]) + (Lm * a[32] - T * a[37]) -
                      ((2 * T3) * a[16] + (3 * T4) * a[20]) + P * (a[24] - a[30] * T2);
    const double h1 =
        ((a[2] - T2 * a[12]) + (Lm * a[33] - T * a[38])) - (2 * T3) * a[17] + P * a[25];
    const double h2 = (a[3] - T2 * a[13]) + (Lm * a[34] - T * a[39]);
    const double h11 = ((a[4] - T2 * a[14]) + (Lm * a[35] - T * a[40])) - (2 * T3) * a[18];
    d[1] =
        ((h0 + (2 * x) * h1) + (3 * x2) * h2) + ((1.1 * h11) * x01 + a[22] * ((T * q.r + 1) * q.r));
    d[2] = a[23] + a[24] * x + a[25] * c.x2 - a[29] * T2 - (a[30] * x) * T2;
}

// s = -dg/dT: ds/dT = cp/T; ds/dx and ds/dP term by term as s_at's terms.
inline void s_partials_inline(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    const Reciprocals q = reciprocals(c, t.T);
    const double x = c.x, x01 = q.x01;
    const double T = t.T, T2 = t.T2, T3 = t.T3;
    d[0] = cp_over(c, t, q, P) * q.u;
    // By powers of x, x^0.1 and the pole's reciprocal last.
    const double x2 = c.x2, Lp = L + 1, u = q.u;
    const double s0 = (a[6] + (2 * T) * a[11]) + ((3 * T2) * a[16] + (4 * T3) * a[20]) +
                      ((u * a[32] + Lp * a[37]) + P * (a[27] + (2 * a[30]) * T));
    const double s1 =
        (a[7] + (2 * T) * a[12]) + (3 * T2) * a[17] + (u * a[33] + Lp * a[38]) + P * a[28];
    const double s2 = (a[8] + (2 * T) * a[13]) + (u * a[34] + Lp * a[39]);
    const double s11 = (a[9] + (2 * T) * a[14]) + ((3 * T2) * a[18] + (u * a[35] + Lp * a[40]));
    d[1] = a[22] * (q.r * q.r) - (((s0 + (2 * x) * s1) + (3 * x2) * s2) + (1.1 * s11) * x01);
    d[2] = -(a[26] + a[27] * x + a[28] * c.x2 + (2 * a[29]) * T + ((2 * a[30]) * T) * x);
}

// cp = -T d2g/dT2, term by term as cp_at's terms: no order below 2 of the
// temperature factors enters, so no ln T.
// Returns cp with the bits of cp_at: its terms, written as it writes them,
// are each a power of T times a factor, so that T d/dT multiplies each by
// that power.
inline double cp_partials_inline(const XPowers& c, const TPowers& t, double P, double* d) {
    const double x = c.x, x2 = c.x2, x3 = c.x3, x11 = c.x11;
    const double T = t.T, T2 = t.T2, T3 = t.T3;
    const double dp = T - kPole, d3 = dp * (dp * dp);
    const double C2 = (-2 * T) * (a[10] + a[11] * x + a[12] * x2 + a[13] * x3 + a[14] * x11);
    const double C3 = (-6 * T2) * (a[15] + a[16] * x + a[17] * x2 + a[18] * x11);
    const double C4 = (-12 * T3) * (a[19] + a[20] * x);
    const double C5 = (-2 * T) * (a[21] + a[22] * x) / d3;
    const double C6 = (-2 * P * T) * (a[29] + a[30] * x);
    const double u = 1 / T;
    const double C7 = u * (a[31] + a[32] * x + a[33] * x2 + a[34] * x3 + a[35] * x11);
    const double C8 = -(a[36] + a[37] * x + a[38] * x2 + a[39] * x3 + a[40] * x11);
    // 1/(T - 220)^3 and x^0.1 from one division (x^1.1 is 0 at x = 0).
    const double xs = x == 0 ? 1.0 : x, q = 1 / (xs * d3);
    const double r3 = xs * q, x01 = (x11 * d3) * q;
    const double r = (dp * dp) * r3;
    d[0] = u * (C2 + 2 * C3 + 3 * C4 + C6 - C7) + C5 * (u - 3 * r);
    // By powers of x, x^0.1 and the pole's term last.
    const double T2x2 = 2 * T, T6 = 6 * T2;
    const double k0 = (u * a[32] - a[37]) - ((T2x2 * a[11] + T6 * a[16]) + (12 * T3) * a[20]) -
                      (T2x2 * P) * a[30];
    const double k1 = (u * a[33] - a[38]) - (T2x2 * a[12] + T6 * a[17]);
    const double k2 = (u * a[34] - a[39]) - T2x2 * a[13];
    const double k11 = (u * a[35] - a[40]) - (T2x2 * a[14] + T6 * a[18]);
    d[1] = ((k0 + (2 * x) * k1) + (3 * x2) * k2) + ((1.1 * k11) * x01 - (T2x2 * a[22]) * r3);
    d[2] = (-2 * T) * (a[29] + a[30] * x);
    return C2 + C3 + C4 + C5 + C6 + C7 + C8;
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

// mu_s = g + (100 - x) dg/dx = sum_j tau_j(T) M_j(x) + P M_6(x, T), with
// M_j = pi_j + (100 - x) pi_j' the brackets of mus_at: d/dT = sum tau_j' M_j,
// d/dx = (100 - x) d2g/dx2 and d/dP = M_6. The concentration slope takes the
// second derivative itself, x^-0.9 included: infinite at x = 0.
double mus_slopes_TXP(double Tc, double X, double P, double* d) {
    const double T = Tc + kKelvin, L = std::log(T), x = 100 * X;
    const double p01 = std::pow(x, 0.1), p11 = std::pow(x, 1.1);
    const double value = mus_at(T, L, x, p01, p11, P);
    const double x2 = x * x, x3 = x * x2, T2 = T * T, w = 100 - x;
    // The brackets as mus_at writes them (computed once where it is inlined).
    const double Q2 = 200 * x - x2, Q3 = 300 * x2 - 2 * x3, Q11 = 110 * p01 - 0.1 * p11;
    const double M1 = a[5] + 100 * a[6] + a[7] * Q2 + a[8] * Q3 + a[9] * Q11;
    const double M2 = a[10] + 100 * a[11] + a[12] * Q2 + a[13] * Q3 + a[14] * Q11;
    const double M3 = a[15] + 100 * a[16] + a[17] * Q2 + a[18] * Q11;
    const double M7 = a[31] + 100 * a[32] + a[33] * Q2 + a[34] * Q3 + a[35] * Q11;
    const double M8 = a[36] + 100 * a[37] + a[38] * Q2 + a[39] * Q3 + a[40] * Q11;
    const double u = 1 / T, r = 1 / (T - kPole);
    d[0] = M1 + (2 * T) * M2 + (3 * T2) * M3 + (4 * (T * T2)) * (a[19] + 100 * a[20]) -
           (a[21] + 100 * a[22]) * (r * r) +
           P * ((a[26] + 100 * a[27]) + a[28] * Q2 + (2 * T) * (a[29] + 100 * a[30])) + M7 * u +
           (L + 1) * M8;
    // (100 - x) times pi'' = 2 c2 + 6 c3 x + 0.11 c11 x^-0.9 of each group.
    const double xm09 = x == 0 ? HUGE_VAL : p01 / x;
    const double TL = T * L, T3 = T * T2;
    const double c2 = 2 * (a[2] + T * a[7] + T2 * a[12] + T3 * a[17] + L * a[33] + TL * a[38]);
    const double c3 = 6 * (a[3] + T * a[8] + T2 * a[13] + L * a[34] + TL * a[39]);
    const double c11 = 0.11 * (a[4] + T * a[9] + T2 * a[14] + T3 * a[18] + L * a[35] + TL * a[40]);
    d[1] = w * (c2 + c3 * x + c11 * xm09 + P * (2 * a[25] + (2 * a[28]) * T));
    d[2] = a[23] + 100 * a[24] + a[25] * Q2 + (a[26] + 100 * a[27]) * T + (a[28] * T) * Q2 +
           (a[29] + 100 * a[30]) * T2;
    return value;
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
    return cp_partials_inline(c, t, P, d);
}

// v = rho_0 + T rho_1 + T^2 rho_2.
double v_slopes_TX(double Tc, double X, double* d) {
    const double x = 100 * X, T = Tc + kKelvin;
    const double x2 = x * x, T2 = T * T;
    d[0] = (a[26] + a[27] * x + a[28] * x2) + (2 * T) * (a[29] + a[30] * x);
    d[1] = (a[24] + (2 * a[25]) * x) + T * (a[27] + (2 * a[28]) * x) + T2 * a[30];
    // v_TX, as it writes it.
    return a[23] + a[24] * x + a[25] * x2 + a[26] * T + (a[27] * x) * T + (a[28] * x2) * T +
           a[29] * T2 + (a[30] * x) * T2;
}

}  // namespace kxv
