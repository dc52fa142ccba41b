// The free-energy model written out plainly: g, its concentration
// derivative, the chemical potentials, h, s, cp and v with their
// derivatives, and the partial values. Every function forms T, x, ln T and
// the powers itself and sums its terms from left to right.
#include <cmath>

#include "plain.hpp"

namespace kxv::plain {
namespace {

// The 41 coefficients of g, in J/g, a row per group of terms. Inside a row
// they follow the group's concentration polynomial: 1, x, x^2, x^3, x^1.1
// (the T^3 row has no x^3 term, the T^4 and pole rows stop at x, and the
// pressure row runs 1, x, x^2, T, x T, x^2 T, T^2, x T^2).
constexpr double a[41] = {
    // [0]  1
    5506.219979, 521.3228937, 7.774930356, -0.04575233382, -579.2935726,
    // [5]  T
    145.2749674, -0.4984840771, 0.0883691918, -0.0004870995781, -2.905161205,
    // [10] T^2
    0.02648364473, -0.002311041091, 7.55973662e-06, -3.763934193e-08, 0.001176240649,
    // [15] T^3
    -8.52651695e-06, 1.320154794e-06, 2.791995438e-11, -8.511514931e-07,
    // [19] T^4
    -3.840447174e-11, 2.625469387e-11,
    // [21] 1/(T - 220)
    -51.59906276, 1.114573398,
    // [23] P
    0.001176741611, -1.002511661e-05, -1.695735875e-08, -1.497186905e-06, 2.538176345e-08,
    5.815811591e-11, 3.057997846e-09, -5.129589007e-11,
    // [31] ln T
    -2183.429482, -126.6985094, -2.364551372, 0.01389414858, 158.3405426,
    // [36] T ln T
    -22.67095847, 0.2983764494, -0.01259393234, 6.849632068e-05, 0.2767986853};

// Where each row of the table starts.
constexpr const double* kFree = a;       // 1
constexpr const double* kT1 = a + 5;     // T
constexpr const double* kT2 = a + 10;    // T^2
constexpr const double* kT3 = a + 15;    // T^3, no x^3
constexpr const double* kT4 = a + 19;    // T^4, linear in x
constexpr const double* kPole = a + 21;  // 1/(T - 220), linear in x
constexpr const double* kLog = a + 31;   // ln T
constexpr const double* kTLog = a + 36;  // T ln T

// One state: the mass percentage and its powers, the temperature in K, its
// powers and its logarithm. Integer powers are products (T^4 the square of
// T^2), the fractional ones come from pow.
struct State {
    double x, x2, x3, x11, x01;
    double T, T2, T3, T4, L;
};

State state(double Tc, double x) {
    State s;
    s.x = x;
    s.x2 = x * x;
    s.x3 = s.x2 * x;
    s.x11 = std::pow(x, 1.1);
    s.x01 = std::pow(x, 0.1);
    s.T = Tc + 273.15;
    s.T2 = s.T * s.T;
    s.T3 = s.T2 * s.T;
    s.T4 = s.T2 * s.T2;
    s.L = std::log(s.T);
    return s;
}

// The concentration polynomials of g, from the constant term up.
double poly(const double* c, const State& s) {
    double sum = c[0];
    sum += c[1] * s.x;
    sum += c[2] * s.x2;
    sum += c[3] * s.x3;
    return sum + c[4] * s.x11;
}
double poly_no_cube(const double* c, const State& s) {
    double sum = c[0];
    sum += c[1] * s.x;
    sum += c[2] * s.x2;
    return sum + c[3] * s.x11;
}
double linear(const double* c, const State& s) { return c[0] + c[1] * s.x; }

// Their derivatives per mass percent; each factor goes into its
// coefficient before the power of x does.
double dpoly(const double* c, const State& s) {
    double sum = c[1];
    sum += (2 * c[2]) * s.x;
    sum += (3 * c[3]) * s.x2;
    return sum + (1.1 * c[4]) * s.x01;
}
double dpoly_no_cube(const double* c, const State& s) {
    double sum = c[1];
    sum += (2 * c[2]) * s.x;
    return sum + (1.1 * c[3]) * s.x01;
}

// The same polynomials in mu_w = g - x dg/dx: x^n takes the factor (1 - n).
double water(const double* c, const State& s) {
    double sum = c[0];
    sum -= c[2] * s.x2;
    sum -= (2 * c[3]) * s.x3;
    return sum - (0.1 * c[4]) * s.x11;
}
double water_no_cube(const double* c, const State& s) {
    double sum = c[0];
    sum -= c[2] * s.x2;
    return sum - (0.1 * c[3]) * s.x11;
}

// And in mu_s = g + (100 - x) dg/dx: x^n becomes x^n + (100 - x) n x^(n-1).
struct SaltFactors {
    double q2, q3, q11;  // 200 x - x^2, 300 x^2 - 2 x^3, 110 x^0.1 - 0.1 x^1.1
};

SaltFactors salt_factors(const State& s) {
    return {200 * s.x - s.x2, 300 * s.x2 - 2 * s.x3, 110 * s.x01 - 0.1 * s.x11};
}
double salt(const double* c, const SaltFactors& f) {
    double sum = c[0] + 100 * c[1];
    sum += c[2] * f.q2;
    sum += c[3] * f.q3;
    return sum + c[4] * f.q11;
}
double salt_no_cube(const double* c, const SaltFactors& f) {
    double sum = c[0] + 100 * c[1];
    sum += c[2] * f.q2;
    return sum + c[3] * f.q11;
}

// The bracket of the pressure group, a[23] to a[30] in order: v itself.
double pressure_bracket(const State& s) {
    double sum = a[23];
    sum += a[24] * s.x;
    sum += a[25] * s.x2;
    sum += a[26] * s.T;
    sum += (a[27] * s.x) * s.T;
    sum += (a[28] * s.x2) * s.T;
    sum += a[29] * s.T2;
    return sum + (a[30] * s.x) * s.T2;
}

// g and the forms that keep its nine factors (the chemical potentials and
// the derivative in x): the brackets b times 1, T, T^2, T^3, T^4, over
// T - 220, times P, ln T and T ln T, added in that order.
double nine_groups(const State& s, double P, const double (&b)[9]) {
    double sum = b[0];
    sum += s.T * b[1];
    sum += s.T2 * b[2];
    sum += s.T3 * b[3];
    sum += s.T4 * b[4];
    sum += b[5] / (s.T - 220);
    sum += P * b[6];
    sum += s.L * b[7];
    return sum + (s.T * s.L) * b[8];
}

// h and dh/dx: the brackets b of the groups 1, T^2, T^3, T^4, the pole,
// P, ln T and T ln T times 1, -T^2, -2 T^3, -3 T^4, T/(T - 220)^2 +
// 1/(T - 220), P, ln T - 1 and -T.
double enthalpy_groups(const State& s, double P, const double (&b)[8], bool pressure_first) {
    const double d = s.T - 220;
    const double pole = b[4] * (s.T / (d * d) + 1 / d);
    const double pressure = P * b[5];
    double sum = b[0];
    sum += -s.T2 * b[1];
    sum += (-2 * s.T3) * b[2];
    sum += (-3 * s.T4) * b[3];
    sum += pressure_first ? pressure : pole;
    sum += pressure_first ? pole : pressure;
    sum += (s.L - 1) * b[6];
    return sum + -s.T * b[7];
}

// s and ds/dx: the brackets b of the groups T, T^2, T^3, T^4, the pole, P,
// ln T and T ln T times -1, -2 T, -3 T^2, -4 T^3, over (T - 220)^2, times
// -P, -1/T and -(ln T + 1).
double entropy_groups(const State& s, double P, const double (&b)[8]) {
    const double d = s.T - 220;
    double sum = -b[0];
    sum += (-2 * s.T) * b[1];
    sum += (-3 * s.T2) * b[2];
    sum += (-4 * s.T3) * b[3];
    sum += b[4] / (d * d);
    sum += -P * b[5];
    sum += -(1 / s.T) * b[6];
    return sum + -(s.L + 1) * b[7];
}

Partials with_partials(double z, double dzdx, double x) {
    return {z, dzdx, z - x * dzdx, z + (100 - x) * dzdx};
}

}  // namespace

double g_TXP(double Tc, double X, double P) {
    const State s = state(Tc, 100.0 * X);
    return nine_groups(
        s, P,
        {poly(kFree, s), poly(kT1, s), poly(kT2, s), poly_no_cube(kT3, s), linear(kT4, s),
         linear(kPole, s), pressure_bracket(s), poly(kLog, s), poly(kTLog, s)});
}

double dgdx_TXP(double Tc, double X, double P) {
    const State s = state(Tc, 100.0 * X);
    double p = a[24];
    p += (2 * a[25]) * s.x;
    p += a[27] * s.T;
    p += ((2 * a[28]) * s.x) * s.T;
    p += a[30] * s.T2;
    return nine_groups(s, P,
                       {dpoly(kFree, s), dpoly(kT1, s), dpoly(kT2, s), dpoly_no_cube(kT3, s), a[20],
                        a[22], p, dpoly(kLog, s), dpoly(kTLog, s)});
}

// Of the pressure group only the terms free of x and those in x^2 remain.
double muw_TXP(double Tc, double X, double P) {
    const State s = state(Tc, 100.0 * X);
    double p = a[23];
    p += a[26] * s.T;
    p += a[29] * s.T2;
    p -= a[25] * s.x2;
    p -= (a[28] * s.x2) * s.T;
    return nine_groups(s, P,
                       {water(kFree, s), water(kT1, s), water(kT2, s), water_no_cube(kT3, s), a[19],
                        a[21], p, water(kLog, s), water(kTLog, s)});
}

double mus_TXP(double Tc, double x, double P) {
    const State s = state(Tc, x);
    const SaltFactors f = salt_factors(s);
    double p = a[23] + 100 * a[24];
    p += a[25] * f.q2;
    p += (a[26] + 100 * a[27]) * s.T;
    p += (a[28] * s.T) * f.q2;
    p += (a[29] + 100 * a[30]) * s.T2;
    return nine_groups(
        s, P,
        {salt(kFree, f), salt(kT1, f), salt(kT2, f), salt_no_cube(kT3, f), a[19] + 100 * a[20],
         a[21] + 100 * a[22], p, salt(kLog, f), salt(kTLog, f)});
}

// h = g - T dg/dT; the group linear in T drops out. h adds its pressure
// term before its pole term, dh/dx after it.
double h_TXP(double Tc, double X, double P) {
    const State s = state(Tc, 100.0 * X);
    double p = a[23];
    p += a[24] * s.x;
    p += a[25] * s.x2;
    p -= a[29] * s.T2;
    p -= (a[30] * s.x) * s.T2;
    return enthalpy_groups(s, P,
                           {poly(kFree, s), poly(kT2, s), poly_no_cube(kT3, s), linear(kT4, s),
                            linear(kPole, s), p, poly(kLog, s), poly(kTLog, s)},
                           true);
}

double dhdx_TXP(double Tc, double X, double P) {
    const State s = state(Tc, 100.0 * X);
    double p = a[24];
    p += (2 * a[25]) * s.x;
    p -= a[30] * s.T2;
    return enthalpy_groups(s, P,
                           {dpoly(kFree, s), dpoly(kT2, s), dpoly_no_cube(kT3, s), a[20], a[22], p,
                            dpoly(kLog, s), dpoly(kTLog, s)},
                           false);
}

// s = -dg/dT; the temperature-free group drops out.
double s_TXP(double Tc, double X, double P) {
    const State s = state(Tc, 100.0 * X);
    double p = a[26];
    p += a[27] * s.x;
    p += a[28] * s.x2;
    p += (2 * a[29]) * s.T;
    p += ((2 * a[30]) * s.T) * s.x;
    return entropy_groups(s, P,
                          {poly(kT1, s), poly(kT2, s), poly_no_cube(kT3, s), linear(kT4, s),
                           linear(kPole, s), p, poly(kLog, s), poly(kTLog, s)});
}

double dsdx_TXP(double Tc, double X, double P) {
    const State s = state(Tc, 100.0 * X);
    double p = a[27];
    p += (2 * a[28]) * s.x;
    p += (2 * a[30]) * s.T;
    return entropy_groups(s, P,
                          {dpoly(kT1, s), dpoly(kT2, s), dpoly_no_cube(kT3, s), a[20], a[22], p,
                           dpoly(kLog, s), dpoly(kTLog, s)});
}

// cp = -T d2g/dT2; the groups at most linear in T drop out, and of the
// pressure group only its T^2 part stays.
double cp_TXP(double Tc, double X, double P) {
    const State s = state(Tc, 100.0 * X);
    const double d = s.T - 220;
    double c = (-2 * s.T) * poly(kT2, s);
    c += (-6 * s.T2) * poly_no_cube(kT3, s);
    c += (-12 * s.T3) * linear(kT4, s);
    c += ((-2 * s.T) * linear(kPole, s)) / ((d * d) * d);
    c += ((-2 * P) * s.T) * (a[29] + a[30] * s.x);
    c += (1 / s.T) * poly(kLog, s);
    return c + -poly(kTLog, s);
}

// v = dg/dP, independent of P.
double v_TX(double Tc, double x) { return pressure_bracket(state(Tc, x)); }

double dvdx_TX(double Tc, double x) {
    const State s = state(Tc, x);
    double dv = a[24];
    dv += (2 * a[25]) * s.x;
    dv += a[27] * s.T;
    dv += ((2 * a[28]) * s.x) * s.T;
    return dv + (a[30] * s.T) * s.T;
}

Partials part_g(double Tc, double X, double P) {
    return with_partials(g_TXP(Tc, X, P), dgdx_TXP(Tc, X, P), 100.0 * X);
}
Partials part_h(double Tc, double X, double P) {
    return with_partials(h_TXP(Tc, X, P), dhdx_TXP(Tc, X, P), 100.0 * X);
}
Partials part_s(double Tc, double X, double P) {
    return with_partials(s_TXP(Tc, X, P), dsdx_TXP(Tc, X, P), 100.0 * X);
}
Partials part_v(double Tc, double X) {
    const double x = 100.0 * X;
    return with_partials(v_TX(Tc, x), dvdx_TX(Tc, x), x);
}

}  // namespace kxv::plain
