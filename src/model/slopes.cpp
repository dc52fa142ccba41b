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

// mu_w = g - x dg/dx.
void muw_partials(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    const XJet xj = x_jet(c);
    const TJet tj = t_jet(t, L);
    const double x = c.x;
    d[0] = g_part(tj, 1, xj.pi, xj.rho, P) - x * g_part(tj, 1, xj.dpi, xj.drho, P);
    d[1] = -g_part(tj, 0, xj.xddpi, xj.xddrho, P);
    d[2] = sum_pressure(tj, 0, xj.rho) - x * sum_pressure(tj, 0, xj.drho);
}

// h = g - T dg/dT.
void h_partials(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    const XJet xj = x_jet(c);
    const TJet tj = t_jet(t, L);
    const double T = t.T;
    d[0] = -T * g_part(tj, 2, xj.pi, xj.rho, P);
    d[1] = g_part(tj, 0, xj.dpi, xj.drho, P) - T * g_part(tj, 1, xj.dpi, xj.drho, P);
    d[2] = sum_pressure(tj, 0, xj.rho) - T * sum_pressure(tj, 1, xj.rho);
}

// s = -dg/dT.
void s_partials(const XPowers& c, const TPowers& t, double L, double P, double* d) {
    const XJet xj = x_jet(c);
    const TJet tj = t_jet(t, L);
    d[0] = -g_part(tj, 2, xj.pi, xj.rho, P);
    d[1] = -g_part(tj, 1, xj.dpi, xj.drho, P);
    d[2] = -sum_pressure(tj, 1, xj.rho);
}

// cp = -T d2g/dT2: no order below 2 enters, so no ln T.
void cp_partials(const XPowers& c, const TPowers& t, double P, double* d) {
    const XJet xj = x_jet(c);
    const TJet tj = t_jet(t, 0.0);
    const double T = t.T;
    d[0] = -g_part(tj, 2, xj.pi, xj.rho, P) - T * g_part(tj, 3, xj.pi, xj.rho, P);
    d[1] = -T * g_part(tj, 2, xj.dpi, xj.drho, P);
    d[2] = -T * sum_pressure(tj, 2, xj.rho);
}

double muw_slopes_TXP(double Tc, double X, double P, double* d) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    const double L = std::log(t.T);
    muw_partials(c, t, L, P, d);
    return muw_at(water_at_TX(water_brackets(c), water_at_T(t, L)), P);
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
    h_partials(c, t, L, P, d);
    return h_at(c, t, L, P);
}

double s_slopes_TXP(double Tc, double X, double P, double* d) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    const double L = std::log(t.T);
    s_partials(c, t, L, P, d);
    return s_at(c, t, L, P);
}

double cp_slopes_TXP(double Tc, double X, double P, double* d) {
    const XPowers c = x_powers(X);
    const TPowers t = t_powers(Tc);
    cp_partials(c, t, P, d);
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
