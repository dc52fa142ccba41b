// The slopes against central differences of the functions they belong to,
// over grids inside the ranges, and against the identities that tie them
// together. Where the function is a solve, the differences are taken of
// the same equation solved here to round-off, so that the solver's own
// tolerance does not show as noise. Each test reports the worst relative
// disagreement it met.
#include "slopes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "correlations.hpp"
#include "equilibrium.hpp"
#include "equilibrium_slopes.hpp"
#include "model.hpp"

namespace {

using namespace kxv;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kAgreement = 1e-6;  // relative

// Fourth-order central difference of f at x with step h.
double central(const std::function<double(double)>& f, double x, double h) {
    return (f(x - 2 * h) - 8 * f(x - h) + 8 * f(x + h) - f(x + 2 * h)) / (12 * h);
}

// Relative disagreement of a slope with its difference quotient. A slope
// that vanishes is measured against the scale given (the size of the
// slopes of its kind), as no relative measure holds at zero.
double disagreement(double slope, double fd, double scale) {
    return std::fabs(slope - fd) / std::max({std::fabs(slope), std::fabs(fd), scale});
}

// The worst disagreement of a suite, reported at the end of the test.
struct Worst {
    explicit Worst(std::string n) : name(std::move(n)) {}
    std::string name;
    double value = 0;
    std::string where;
    void add(double e, const std::string& at) {
        if (e > value) value = e, where = at;
    }
    ~Worst() { std::printf("[ worst    ] %s: %.3g at %s\n", name.c_str(), value, where.c_str()); }
};

std::string at(const std::vector<double>& in, int k) {
    std::string s = "(";
    for (std::size_t i = 0; i < in.size(); ++i) s += (i ? ", " : "") + std::to_string(in[i]);
    return s + ") d/d input " + std::to_string(k);
}

// ---- Solves to round-off ------------------------------------------------------

// Secant iteration from x0 until the residual is zero or stops shrinking;
// the best iterate.
double root(const std::function<double(double)>& f, double x0, double dx) {
    double a = x0, fa = f(a), b = x0 + dx, fb = f(b);
    double best = std::fabs(fa) < std::fabs(fb) ? a : b,
           best_f = std::min(std::fabs(fa), std::fabs(fb));
    for (int n = 0; n < 60 && fb != 0 && fb != fa; ++n) {
        const double c = b - fb * (b - a) / (fb - fa);
        a = b, fa = fb, b = c, fb = f(c);
        if (std::fabs(fb) < best_f)
            best = b, best_f = std::fabs(fb);
        else if (n > 4)
            break;
    }
    return best;
}

double residual(double Tc, double X, double P) {
    return muw_TXP(Tc, X, P) - muv_TP(Tc + kKelvin, P);
}

double tight_psat(double Tc, double X) {
    const double P0 = Psat_TX(Tc, X);
    return root([&](double P) { return residual(Tc, X, P); }, P0, 1e-7 * P0);
}
double tight_tsat(double P, double X) {
    return root([&](double Tc) { return residual(Tc, X, P); }, Tsat_PX(P, X), 1e-6);
}
double tight_xsat(double Tc, double P) {
    return root([&](double X) { return residual(Tc, X, P); }, Xsat_TP(Tc, P), 1e-8);
}

// The flash's equations solved to round-off: the liquid's temperature, or
// the quality with its liquid at equilibrium; hv NaN when no vapour forms.
Flash tight_flash(double h, double P, double x_in) {
    const double T_eq = tight_tsat(P, x_in);
    if (!(h_TXP(T_eq, x_in, P) < h)) {
        const double T = root([&](double Tc) { return h_TXP(Tc, x_in, P) - h; }, T_eq, 1e-3);
        return {0, T, x_in, h, kNaN};
    }
    const auto state = [&](double q) {
        const double X = x_in / (1 - q), T = tight_tsat(P, X);
        return Flash{q, T, X, h_TXP(T, X, P), hv_TP(T + kKelvin, P)};
    };
    const double q = root(
        [&](double q) {
            const Flash f = state(q);
            return f.q * f.hv + (1 - f.q) * f.hl - h;
        },
        flash_hPX(h, P, x_in).q, 1e-7);
    return state(q);
}

// ---- The functions with slopes, as tables ---------------------------------------

using Value = double (*)(const double* in);
using Sloped = double (*)(const double* in, double* d);

struct Function {
    const char* name;
    int inputs;
    Value value;    // the function as the library computes it
    Value precise;  // the same, a solve done to round-off (or the value itself)
    Sloped slopes;
    double scale[3];  // the size of each slope, for slopes that vanish
};

const Function kClosedForms[] = {
    {"mu_w",
     3,
     [](const double* in) { return muw_TXP(in[0], in[1], in[2]); },
     nullptr,
     [](const double* in, double* d) { return muw_slopes_TXP(in[0], in[1], in[2], d); },
     {1, 1, 1e-3}},
    {"mu_s",
     3,
     [](const double* in) { return mus_TXP(in[0], 100 * in[1], in[2]); },
     nullptr,
     [](const double* in, double* d) { return mus_slopes_TXP(in[0], in[1], in[2], d); },
     {1, 1, 1e-3}},
    {"h",
     3,
     [](const double* in) { return h_TXP(in[0], in[1], in[2]); },
     nullptr,
     [](const double* in, double* d) { return h_slopes_TXP(in[0], in[1], in[2], d); },
     {1, 1, 1e-3}},
    {"s",
     3,
     [](const double* in) { return s_TXP(in[0], in[1], in[2]); },
     nullptr,
     [](const double* in, double* d) { return s_slopes_TXP(in[0], in[1], in[2], d); },
     {1e-3, 1e-3, 1e-6}},
    {"cp",
     3,
     [](const double* in) { return cp_TXP(in[0], in[1], in[2]); },
     nullptr,
     [](const double* in, double* d) { return cp_slopes_TXP(in[0], in[1], in[2], d); },
     {1e-3, 1e-3, 1e-6}},
    {"v",
     2,
     [](const double* in) { return v_TX(in[0], 100 * in[1]); },
     nullptr,
     [](const double* in, double* d) { return v_slopes_TX(in[0], in[1], d); },
     {1e-7, 1e-6}},
    {"k",
     2,
     [](const double* in) { return k_TX(in[0], in[1]); },
     nullptr,
     [](const double* in, double* d) { return k_slopes_TX(in[0], in[1], d); },
     {1e-4, 1e-4}},
    {"visc",
     2,
     [](const double* in) { return visc_TX(in[0], in[1]); },
     nullptr,
     [](const double* in, double* d) { return visc_slopes_TX(in[0], in[1], d); },
     {1e-3, 1e-3}},
    {"n",
     2,
     [](const double* in) { return refindex_TX(in[0], in[1]); },
     nullptr,
     [](const double* in, double* d) { return refindex_slopes_TX(in[0], in[1], d); },
     {1e-4, 1e-4}},
};

// The equilibrium functions: inputs (Tc, X) for p_sat and the saturated
// properties, (P, X) for t_sat, (Tc, P) for x_sat.
const Function kSolves[] = {
    {"p_sat",
     2,
     [](const double* in) { return Psat_TX(in[0], in[1]); },
     [](const double* in) { return tight_psat(in[0], in[1]); },
     [](const double* in, double* d) { return Psat_slopes_TX(in[0], in[1], d); },
     {1e-3, 1e-3}},
    {"h_sat",
     2,
     [](const double* in) { return h_sat_TX(in[0], in[1]); },
     [](const double* in) { return h_TXP(in[0], in[1], tight_psat(in[0], in[1])); },
     [](const double* in, double* d) { return h_sat_slopes_TX(in[0], in[1], d); },
     {1, 1}},
    {"s_sat",
     2,
     [](const double* in) { return s_sat_TX(in[0], in[1]); },
     [](const double* in) { return s_TXP(in[0], in[1], tight_psat(in[0], in[1])); },
     [](const double* in, double* d) { return s_sat_slopes_TX(in[0], in[1], d); },
     {1e-3, 1e-3}},
    {"cp_sat",
     2,
     [](const double* in) { return cp_sat_TX(in[0], in[1]); },
     [](const double* in) { return cp_TXP(in[0], in[1], tight_psat(in[0], in[1])); },
     [](const double* in, double* d) { return cp_sat_slopes_TX(in[0], in[1], d); },
     {1e-3, 1e-3}},
};

const Function kTsat{"t_sat",
                     2,
                     [](const double* in) { return Tsat_PX(in[0], in[1]); },
                     [](const double* in) { return tight_tsat(in[0], in[1]); },
                     [](const double* in, double* d) { return Tsat_slopes_PX(in[0], in[1], d); },
                     {1e-3, 1e-3}};
const Function kXsat{"x_sat",
                     2,
                     [](const double* in) { return Xsat_TP(in[0], in[1]); },
                     [](const double* in) { return tight_xsat(in[0], in[1]); },
                     [](const double* in, double* d) { return Xsat_slopes_TP(in[0], in[1], d); },
                     {1e-6, 1e-6}};

// Steps per input kind: a temperature, a mass fraction, a pressure (relative)
// and a pressure the function is linear in (a step as large as rounding
// asks: the difference has no truncation error).
enum Kind { kT, kX, kP, kLinearP };

double step(Kind k, double v) {
    switch (k) {
        case kT:
            return 1e-2;
        case kX:
            return 1e-4;
        case kP:
            return 3e-4 * v;
        case kLinearP:
            return 0.1;
    }
    return 0;
}

// Compares each slope with the central difference of f (precise, if given,
// else the value itself); X slopes are per mass percent.
void compare(const Function& f, const std::vector<double>& in, const Kind* kinds, Worst& worst) {
    double d[3];
    const double v = f.slopes(in.data(), d);
    const double plain = f.value(in.data());
    // The value a slopes call returns is the function's, to the bit.
    EXPECT_EQ(std::memcmp(&v, &plain, sizeof v), 0) << f.name << " value bits " << at(in, 0);
    const Value of = f.precise ? f.precise : f.value;
    for (int k = 0; k < f.inputs; ++k) {
        const double h = step(kinds[k], in[k]);
        double fd = central(
            [&](double u) {
                std::vector<double> p = in;
                p[k] = u;
                return of(p.data());
            },
            in[k], h);
        if (kinds[k] == kX) fd /= 100;
        const double e = disagreement(d[k], fd, f.scale[k]);
        worst.add(e, at(in, k));
        EXPECT_LT(e, kAgreement) << f.name << " " << at(in, k) << ": slope " << d[k]
                                 << ", difference " << fd;
    }
}

// Equilibrium states inside the ranges, away from the kinks of the vapour
// correlations (the rows of the vapour-pressure curve at 0.6108 and
// 101.33 kPa, the saturated-vapour forms at 0 degC).
struct Equilibrium {
    double Tc, X, P;
};

std::vector<Equilibrium> equilibria() {
    std::vector<Equilibrium> states;
    for (double Tc : {5.0, 25.0, 45.0, 70.0, 95.0, 125.0, 160.0, 200.0})
        for (double X : {0.0, 0.1, 0.25, 0.4, 0.5, 0.58, 0.64, 0.7}) {
            const double P = Psat_TX(Tc, X);
            if (P == kNotSettled || !(P > 0.05 && P < 450)) continue;
            if (std::fabs(P - 0.6108) < 0.05 || std::fabs(P - 101.33) < 2) continue;
            states.push_back({Tc, X, P});
        }
    return states;
}

}  // namespace

TEST(Slopes, ClosedFormsAgreeWithCentralDifferences) {
    for (const Function& f : kClosedForms) {
        Worst worst{f.name};
        const Kind kinds[3] = {kT, kX, kLinearP};
        for (double Tc : {2.0, 25.0, 60.0, 110.0, 170.0, 230.0, 295.0})
            for (double X : {0.05, 0.2, 0.35, 0.5, 0.6, 0.7, 0.78})
                for (double P : {0.5, 5.0, 60.0, 400.0}) {
                    std::vector<double> in{Tc, X, P};
                    in.resize(f.inputs);
                    compare(f, in, kinds, worst);
                }
    }
}

TEST(Slopes, CrystallisationLineAgreesWithCentralDifferences) {
    Worst worst{"t_cryst"};
    const Kind kinds[1] = {kX};
    const Function f{"t_cryst",
                     1,
                     [](const double* in) { return tcryst_X(in[0]); },
                     nullptr,
                     [](const double* in, double* d) { return tcryst_slopes_X(in[0], d); },
                     {1e-3}};
    // Inside each of the three branches, the stencil within the branch.
    for (double X : {0.49, 0.52, 0.56, 0.58, 0.61, 0.64, 0.66, 0.69, 0.715})
        compare(f, {X}, kinds, worst);
}

TEST(Slopes, EquilibriumAgreesWithCentralDifferencesOfTightSolves) {
    const std::vector<Equilibrium> states = equilibria();
    ASSERT_GT(states.size(), 40u);
    for (const Function& f : kSolves) {
        Worst worst{f.name};
        const Kind kinds[2] = {kT, kX};
        for (const Equilibrium& e : states)
            if (e.X > 0) compare(f, {e.Tc, e.X}, kinds, worst);
    }
    {
        Worst worst{"t_sat"};
        const Kind kinds[2] = {kP, kX};
        for (const Equilibrium& e : states)
            if (e.X > 0) compare(kTsat, {e.P, e.X}, kinds, worst);
    }
    {
        Worst worst{"x_sat"};
        const Kind kinds[2] = {kT, kP};
        for (const Equilibrium& e : states)
            if (e.X > 0.05) compare(kXsat, {e.Tc, e.P}, kinds, worst);
    }
}

// dP/dT dT/dP = 1, (dP/dT)(dT/dx)(dx/dP) = -1, dP/dx = -(dP/dT)(dT/dx): the
// three solvers' slopes at their own returned states.
TEST(Slopes, EquilibriumSlopesAreReciprocal) {
    Worst worst{"reciprocity"};
    for (const Equilibrium& e : equilibria()) {
        if (e.X < 0.05) continue;
        double dp[2], dt[2], dx[2];
        const double P = Psat_slopes_TX(e.Tc, e.X, dp);
        const double Tc = Tsat_slopes_PX(P, e.X, dt);
        const double X = Xsat_slopes_TP(e.Tc, P, dx);
        ASSERT_NEAR(Tc, e.Tc, 1e-6);
        ASSERT_NEAR(X, e.X, 1e-8);
        const double dxdP = 100 * dx[1], dxdT = 100 * dx[0];  // per mass percent
        const double checks[] = {dp[0] * dt[0] - 1, dp[0] * dt[1] * dxdP + 1,
                                 dp[1] / (-dp[0] * dt[1]) - 1, dxdT / (-dp[0] / dp[1]) - 1};
        for (double c : checks) {
            worst.add(std::fabs(c), at({e.Tc, e.X}, 0));
            EXPECT_LT(std::fabs(c), 1e-9) << e.Tc << " degC, X " << e.X;
        }
    }
}

// dh/dT = cp and ds/dT = cp/T at constant X and P, against the library's
// own cp (written term by term apart); and along the equilibrium the
// saturated property's total slope is its partial slopes with dP/dT.
TEST(Slopes, ThermodynamicIdentities) {
    for (double Tc : {0.0, 30.0, 90.0, 150.0, 220.0, 300.0})
        for (double X : {0.0, 0.2, 0.45, 0.62, 0.8})
            for (double P : {0.0, 1.0, 20.0, 500.0}) {
                double dh[3], ds[3];
                h_slopes_TXP(Tc, X, P, dh);
                s_slopes_TXP(Tc, X, P, ds);
                const double cp = cp_TXP(Tc, X, P), T = Tc + kKelvin;
                EXPECT_NEAR(dh[0], cp, 1e-12 * std::fabs(cp) + 1e-12) << Tc << " " << X << " " << P;
                EXPECT_NEAR(ds[0], cp / T, 1e-12 * std::fabs(cp / T) + 1e-14);
                // dh = T ds + v dP: dh/dx = T ds/dx + ... at constant T, P.
                EXPECT_NEAR(dh[1], T * ds[1] + dgdx_TXP(Tc, X, P), 1e-10 * (std::fabs(dh[1]) + 1));
                EXPECT_NEAR(dh[2], v_TX(Tc, 100 * X) + T * ds[2], 1e-15);
                // The Maxwell relation ds/dP = -dv/dT.
                double dv[2];
                v_slopes_TX(Tc, X, dv);
                EXPECT_NEAR(ds[2], -dv[0], 1e-18);
                double dmu[3];
                muw_slopes_TXP(Tc, X, P, dmu);
                double part[4];
                write_partials(v_TX(Tc, 100 * X), dvdx_TX(Tc, 100 * X), 100 * X, part);
                EXPECT_NEAR(dmu[2], part[2], 1e-15);  // d mu_w/dP = partial volume of water
            }
}

// At equilibrium mu_v = mu_w, so h_v - h_w = T (s_v - s_w) = T dF/dT: the
// heat of absorption from enthalpies against the residual's temperature
// slope, and its Clapeyron form with the volume the vapour model implies.
TEST(Slopes, HeatOfAbsorptionIsTheGibbsHelmholtzSlope) {
    for (const Equilibrium& e : equilibria()) {
        const double dh_abs = heat_of_absorption_TX(e.Tc, e.X);
        const ResidualSlopes F = residual_slopes(e.Tc, e.X, e.P);
        const double T = e.Tc + kKelvin;
        EXPECT_NEAR(dh_abs, T * F.T, 1e-7 * dh_abs) << e.Tc << " degC, X " << e.X;
        double dP[2];
        psat_slopes_at(e.Tc, e.X, e.P, dP);
        EXPECT_NEAR(dh_abs, T * (-F.P) * dP[0], 1e-7 * dh_abs);
        // Pure water: the heat of absorption is the heat of evaporation.
        if (e.X == 0) {
            EXPECT_NEAR(dh_abs, hv_TP(T, e.P) - h_TXP(e.Tc, 0, e.P), 1e-9);
        }
        // Against the ideal-gas Clapeyron form, a few percent at most.
        EXPECT_NEAR(clapeyron_heat_TX(e.Tc, e.X) / dh_abs, 1.0, 0.1);
    }
    EXPECT_EQ(heat_of_absorption_TX(20, 0.8), heat_of_absorption_TX(20, 0.8) + 0) << "NaN";
}

// The activity coefficient with its reference solution's density iteration
// run to its fixed point (the library stops at 1e-5 in the density): the
// constants and the formula of the library's activity coefficient.
double tight_gamma(double Tc, double X, double P) {
    constexpr double R = 8.314, M_s = 86.848, M_w = 18.013, c_ref = 1.0;
    double rho = 1051.0, X_ref = 0;
    for (int n = 0; n < 200; ++n) {
        const double y = c_ref * M_w / (rho - (M_s - M_w) * c_ref);
        X_ref = y * M_s / ((1 - y) * M_w + y * M_s);
        rho = 1 / v_TX(Tc, 100 * X_ref);
    }
    const double y = X * M_w / (X * M_w + (1 - X) * M_s);
    const double c = y * (1 / v_TX(Tc, 100 * X)) / ((1 - y) * M_w + y * M_s);
    const double d_mu = mus_TXP(Tc, 100 * X, P) - mus_TXP(Tc, 100 * X_ref, P);
    return std::exp(M_s * d_mu / (2 * R * (Tc + kKelvin))) / c;
}

// The slopes in X and P are the library's value's; the slope in Tc is the
// fixed point's, as the reference iteration's passes change with Tc: its
// relative slope against that of the iteration run to its end.
TEST(Slopes, ActivityCoefficientAgreesWithCentralDifferences) {
    Worst worst{"gamma"};
    const Kind kinds[2] = {kT, kX};
    for (double Tc : {5.0, 40.0, 90.0, 150.0, 220.0})
        for (double X : {0.05, 0.3, 0.5, 0.65, 0.75})
            for (double P : {25.0, 100.0}) {
                double d[3];
                const double g = gamma_slopes_TXP(Tc, X, P, d);
                EXPECT_EQ(g, gamma_TXP(Tc, X, P));
                for (int k = 0; k < 3; ++k) {
                    double fd = central(
                        [&](double u) {
                            double in[3] = {Tc, X, P};
                            in[k] = u;
                            return k == 0 ? std::log(tight_gamma(in[0], in[1], in[2]))
                                          : gamma_TXP(in[0], in[1], in[2]);
                        },
                        k == 0   ? Tc
                        : k == 1 ? X
                                 : P,
                        k == 2 ? 10.0 : step(kinds[k], X));
                    if (k == 1) fd /= 100;
                    const double slope = k == 0 ? d[0] / g : d[k];
                    const double e = disagreement(slope, fd, k == 2 ? 1e-7 : 1e-6);
                    worst.add(e, at({Tc, X, P}, k));
                    EXPECT_LT(e, kAgreement) << at({Tc, X, P}, k) << ": " << slope << " vs " << fd;
                }
                // The library's value stops short of the fixed point by little.
                EXPECT_NEAR(g, tight_gamma(Tc, X, P), 1e-4 * g);
            }
}

// ---- The flash ---------------------------------------------------------------

namespace {

// The flash's slopes against central differences of the flash solved to
// round-off; rows q, T, x, hl, hv, columns h, P, x_in (per mass percent).
void compare_flash(double h, double P, double x_in, Worst& worst, bool two_phase) {
    double d[15];
    const Flash f = flash_slopes_hPX(h, P, x_in, d);
    ASSERT_NE(f.q, kNotSettled);
    ASSERT_EQ(f.q > 0, two_phase) << h << " " << P << " " << x_in;
    const double in[3] = {h, P, x_in};
    const double steps[3] = {1e-2, 1e-3 * P, 1e-5};
    const double scale[5] = {1e-4, 1e-3, 1e-5, 1e-2, 1e-2};
    for (int k = 0; k < 3; ++k) {
        Flash fp[4];
        const double o[4] = {-2, -1, 1, 2};
        for (int j = 0; j < 4; ++j) {
            double v[3] = {in[0], in[1], in[2]};
            v[k] += o[j] * steps[k];
            fp[j] = tight_flash(v[0], v[1], v[2]);
        }
        const auto of = [&](int j, int i) {
            const double r[5] = {fp[j].q, fp[j].T, fp[j].x, fp[j].hl, fp[j].hv};
            return r[i];
        };
        for (int i = 0; i < 5; ++i) {
            double fd = (of(0, i) - 8 * of(1, i) + 8 * of(2, i) - of(3, i)) / (12 * steps[k]);
            if (k == 2) fd /= 100;
            const double slope = d[3 * i + k];
            if (!two_phase && i == 4) {
                EXPECT_TRUE(std::isnan(slope));  // no vapour
                continue;
            }
            const double e = disagreement(slope, fd, scale[i]);
            worst.add(e, at({h, P, x_in}, k) + " output " + std::to_string(i));
            EXPECT_LT(e, kAgreement)
                << "output " << i << " " << at({h, P, x_in}, k) << ": " << slope << " vs " << fd;
        }
    }
}

double bubble_enthalpy(double P, double x_in) { return h_TXP(Tsat_PX(P, x_in), x_in, P); }

}  // namespace

TEST(Slopes, FlashJacobianAgreesWithCentralDifferencesOnBothSidesOfTheBubblePoint) {
    Worst worst{"flash"};
    for (double P : {2.0, 5.0, 12.0, 40.0})
        for (double x_in : {0.05, 0.4, 0.5, 0.58}) {
            const double hb = bubble_enthalpy(P, x_in);
            for (double dh : {-60.0, -3.0, 3.0, 40.0, 150.0})
                compare_flash(hb + dh, P, x_in, worst, dh > 0);
        }
}

// At the bubble point the quality has a kink: the flash returns the
// saturated liquid, and its slopes are those of the liquid side (dq/dh = 0,
// dT/dh = 1/cp), which the backward difference confirms and the forward
// one does not.
TEST(Slopes, FlashAtTheBubblePointGivesTheLiquidSide) {
    for (double P : {2.0, 5.0, 40.0})
        for (double x_in : {0.4, 0.55}) {
            const double h = bubble_enthalpy(P, x_in);
            double d[15];
            const Flash f = flash_slopes_hPX(h, P, x_in, d);
            ASSERT_EQ(f.q, 0.0);
            ASSERT_EQ(f.hv, kNotSettled);
            ASSERT_EQ(f.T, Tsat_PX(P, x_in));  // the saturated-liquid branch
            EXPECT_EQ(d[0], 0.0);
            EXPECT_NEAR(d[3], 1 / cp_TXP(f.T, x_in, P), 1e-12);
            EXPECT_EQ(d[9], 1.0);
            const double step = 1e-3;
            const double back =
                (tight_flash(h, P, x_in).T - tight_flash(h - step, P, x_in).T) / step;
            const double fwd_q =
                (tight_flash(h + step, P, x_in).q - tight_flash(h, P, x_in).q) / step;
            EXPECT_NEAR(d[3], back, 1e-4 * d[3]);
            EXPECT_GT(fwd_q, 1e-4);  // the two-phase side's quality rises at once
        }
}

// ---- Bad input ---------------------------------------------------------------

TEST(Slopes, FlaggedAndNotANumberStatesHaveNaNSlopes) {
    double d[15];
    const auto all_nan = [&](int n) {
        for (int k = 0; k < n; ++k)
            if (!std::isnan(d[k])) return false;
        return true;
    };
    // Solves that do not settle.
    EXPECT_EQ(Xsat_slopes_TP(40, 20, d), kNotSettled);
    EXPECT_TRUE(all_nan(2));
    EXPECT_EQ(Tsat_slopes_PX(-1, 0.5, d), kNotSettled);
    EXPECT_TRUE(all_nan(2));
    EXPECT_EQ(tcryst_slopes_X(0.3, d), kNoCrystallisationLine);
    EXPECT_TRUE(all_nan(1));
    // The flash: not settled, diverged, a feed below x_in = 0.
    EXPECT_EQ(flash_slopes_hPX(1500, 5, 0.5, d).q, kNotSettled);
    EXPECT_TRUE(all_nan(15));
    EXPECT_EQ(flash_slopes_hPX(2000, 5, 0.5, d).q, kNotSettled);
    EXPECT_TRUE(all_nan(15));
    EXPECT_EQ(flash_slopes_hPX(200, 5, -0.1, d).T, kNotSettled);
    EXPECT_TRUE(all_nan(15));
    // NaN inputs, one at a time: NaN values, and NaN slopes from every solve
    // (a closed form's slope that does not depend on the input stays a
    // number here; the calls over the catalogue make every slope NaN).
    for (int k = 0; k < 3; ++k) {
        double in[3] = {40, 0.5, 5};
        in[k] = kNaN;
        for (const Function& f : kClosedForms) {
            if (k >= f.inputs) continue;
            EXPECT_TRUE(std::isnan(f.slopes(in, d))) << f.name << " input " << k;
        }
        gamma_slopes_TXP(in[0], in[1], in[2], d);
        EXPECT_TRUE(all_nan(3)) << "gamma input " << k;
        flash_slopes_hPX(in[0] * 5, in[2], in[1], d);
        EXPECT_TRUE(all_nan(15)) << "flash input " << k;
        if (k < 2) {
            for (const Function& f : kSolves) {
                f.slopes(in, d);
                EXPECT_TRUE(all_nan(2)) << f.name << " input " << k;
            }
            kTsat.slopes(in, d);
            EXPECT_TRUE(all_nan(2));
            kXsat.slopes(in, d);
            EXPECT_TRUE(all_nan(2));
        }
    }
}
