// The single effect from its water circuits, over the library's calls: the
// conductance integral converges and agrees with a plain Simpson sum; a
// rating at the conductances a sizing gave reproduces the design; ratings
// from a cold start across the circuits' map obey the second law, keep
// every exchanger's streams apart, gain capacity with hotter hot water and
// lose it with warmer cooling water, and approach the circuits' own
// temperatures as the exchangers grow; every input that cannot be rated is
// refused with its reason.
#include "rating.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kxv.h"
#include "library_properties.hpp"

namespace {

namespace mc = kxv::machines;

// The single effect's row: its own six columns, then its circuits'.
constexpr int kRowColumns = 6 + mc::kRatingCircuitColumns;

constexpr double kKelvin = 273.15;
// Sanitized builds run each sweep on fewer points.
#ifdef KXVLIBR_SANITIZED
constexpr int kThin = 3;
#else
constexpr int kThin = 1;
#endif
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The worked design and circuits that fit it: hot water at 95 degC, cooling
// water at 27 degC through the absorber and the condenser, chilled water
// at 12 degC.
constexpr double kDesign[6] = {5.0, 35.0, 40.0, 85.0, 0.7, 0.05};
constexpr kxv_chiller_circuits kCircuits = {
    {95.0, 0.6, 4.19}, {27.0, 0.8, 4.19}, {12.0, 0.7, 4.19}, 0, 0.5};

// The circuits as the eleven columns of a row.
struct Columns {
    double v[mc::kRatingCircuitColumns];
};
Columns columns(const kxv_chiller_circuits& c) {
    return {{c.hot.T_in, c.hot.m, c.hot.cp, c.cooling.T_in, c.cooling.m, c.cooling.cp,
             c.chilled.T_in, c.chilled.m, c.chilled.cp, c.parallel ? 1.0 : 0.0, c.absorber_share}};
}

kxv_rating_result size(const double* design, const kxv_chiller_circuits& c,
                       int panels = mc::kPanels) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::size_single_effect(p, design, columns(c).v, panels, &r);
    return r;
}

kxv_rating_result rate(const double* UA, double m_pump, const kxv_chiller_circuits& c) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::rate_single_effect(p, UA, m_pump, columns(c).v, mc::kPanels, &r);
    return r;
}

const double* worked_UA() {
    static const kxv_rating_result r = size(kDesign, kCircuits);
    return r.UA;
}

kxv_chiller_circuits at(double hot, double cooling, double chilled,
                        kxv_chiller_circuits c = kCircuits) {
    c.hot.T_in = hot;
    c.cooling.T_in = cooling;
    c.chilled.T_in = chilled;
    return c;
}

// The reversible COP of the circuits' inlets: heat taken in at the hot
// water's inlet and at the chilled water's, rejected at the cooling water's.
double reversible_cop(const kxv_chiller_circuits& c) {
    const double hot = c.hot.T_in + kKelvin, cool = c.cooling.T_in + kKelvin;
    const double chill = c.chilled.T_in + kKelvin;
    return (1.0 - cool / hot) * chill / (cool - chill);
}

// ---- Sizing -----------------------------------------------------------------

TEST(Sizing, TheWorkedDesignsExchangers) {
    const kxv_rating_result r = size(kDesign, kCircuits);
    ASSERT_EQ(r.reason, KXV_RATED) << mc::rating_reason_text(r);
    EXPECT_EQ(mc::rating_reason_text(r), "");
    const kxv_machine_result& m = r.machine;
    // The circuits' outlets from their balances.
    EXPECT_NEAR(r.T_out[mc::kOutHot], 95.0 - m.Q_gen / (0.6 * 4.19), 1e-12);
    EXPECT_NEAR(r.T_out[mc::kOutCoolingAbs], 27.0 + m.Q_abs / (0.8 * 4.19), 1e-12);
    EXPECT_NEAR(r.T_out[mc::kOutCoolingOut], 27.0 + (m.Q_abs + m.Q_cond) / (0.8 * 4.19), 1e-12);
    EXPECT_EQ(r.T_out[mc::kOutCoolingOut], r.T_out[mc::kOutCoolingCond]);
    EXPECT_NEAR(r.T_out[mc::kOutChilled], 12.0 - m.Q_evap / (0.7 * 4.19), 1e-12);
    // Isothermal refrigerant sides: the logarithmic mean.
    const double lm_cond =
        (r.T_out[mc::kOutCoolingOut] - r.T_out[mc::kOutCoolingAbs]) /
        std::log((40.0 - r.T_out[mc::kOutCoolingAbs]) / (40.0 - r.T_out[mc::kOutCoolingOut]));
    EXPECT_NEAR(r.UA[KXV_HX_CONDENSER], m.Q_cond / lm_cond, 1e-12);
    const double lm_evap = (12.0 - r.T_out[mc::kOutChilled]) /
                           std::log((12.0 - 5.0) / (r.T_out[mc::kOutChilled] - 5.0));
    EXPECT_NEAR(r.UA[KXV_HX_EVAPORATOR], m.Q_evap / lm_evap, 1e-12);
    // The pinches: the generator's at its hot end, the absorber's at its
    // cold end, the condenser's and the evaporator's where the water leaves.
    EXPECT_NEAR(r.pinch[KXV_HX_GENERATOR], 95.0 - 85.0, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_ABSORBER], 35.0 - 27.0, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_CONDENSER], 40.0 - r.T_out[mc::kOutCoolingOut], 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_EVAPORATOR], r.T_out[mc::kOutChilled] - 5.0, 1e-9);
    // A glide lies between the UAs of its end differences' extremes.
    for (int k : {KXV_HX_GENERATOR, KXV_HX_ABSORBER}) {
        const double Q = k == KXV_HX_GENERATOR ? m.Q_gen : m.Q_abs;
        EXPECT_LT(r.UA[k], Q / r.pinch[k]) << k;
        EXPECT_GT(r.UA[k], Q / 60.0) << k;
    }
    std::printf(
        "worked design's UA [kW/K]: generator %.6f, absorber %.6f, condenser %.6f, "
        "evaporator %.6f, solution HX %.6f\n",
        r.UA[0], r.UA[1], r.UA[2], r.UA[3], r.UA[4]);
}

// The integral over the duty converges as its panels double, to its
// round-off, and agrees with a plain sum of the same integral along
// the weak solution's temperature (the test's own equilibrium states,
// 4000 and 8000 steps on each side of the bubble point, extrapolated).
TEST(Sizing, TheConductanceIntegralConverges) {
    // The worked circuits, and circuits whose streams come within 0.2 K
    // (generator) and 1 K (absorber) of the solution's.
    const kxv_chiller_circuits tight = {
        {85.2, 3.0, 4.19}, {34.0, 2.0, 4.19}, {6.0, 3.0, 4.19}, 0, 0.5};
    for (const kxv_chiller_circuits& c : {kCircuits, tight}) {
        const kxv_rating_result fine = size(kDesign, c, 64);
        ASSERT_EQ(fine.reason, KXV_RATED) << mc::rating_reason_text(fine);
        for (int panels : {1, 2, 4, 8, 16, 32}) {
            const kxv_rating_result r = size(kDesign, c, panels);
            for (int k = 0; k < KXV_HX_COUNT; ++k)
                EXPECT_NEAR(r.UA[k] / fine.UA[k], 1.0, 2e-9)
                    << panels << " panels, exchanger " << k << ", pinch " << r.pinch[k];
        }
    }
    const kxv_rating_result fine = size(kDesign, kCircuits, 64);
    // The generator by a plain sum along the temperature t of its weak
    // solution: liquid below the bubble point; above it the liquid at the
    // mass fraction in equilibrium with the vapour, the vapour's enthalpy
    // from two of the flash's vapours at the pressure (linear in t: the
    // flash's vapours at a third temperature lie on the line).
    const kxv_machine_result& m = fine.machine;
    const double m1 = m.state[0].m, X1 = m.state[0].X, h3 = m.state[2].h, P = m.P_high;
    const double C = 0.6 * 4.19;
    double vapour[3][2];
    for (int k = 0; k < 3; ++k) {
        double q, x, hl;
        ASSERT_EQ(
            kxv_flash(300.0 + 200.0 * k, P, 0.2 * k, &q, &vapour[k][0], &x, &hl, &vapour[k][1]),
            KXV_OK);
    }
    auto hv = [&](double t) {
        return vapour[0][1] +
               (vapour[1][1] - vapour[0][1]) * (t - vapour[0][0]) / (vapour[1][0] - vapour[0][0]);
    };
    EXPECT_NEAR(hv(vapour[2][0]) / vapour[2][1], 1.0, 1e-14);
    double T_b;
    ASSERT_EQ(kxv_t_sat(P, X1, &T_b), KXV_OK);
    auto duty = [&](double t) {
        double X_l = X1, h;
        if (t > T_b) {
            EXPECT_EQ(kxv_x_sat(t, P, &X_l), KXV_OK);
        }
        EXPECT_EQ(kxv_enthalpy(t, X_l, P, &h), KXV_OK);
        return m1 * (X1 / X_l * h + (1.0 - X1 / X_l) * hv(t) - h3);
    };
    // Steps of dq / dT at their middle, n of them from a to b.
    auto sum = [&](double a, double b, int n) {
        double total = 0.0, q_a = duty(a);
        for (int i = 0; i < n; ++i) {
            const double t = a + (b - a) * (i + 1) / n, q_b = duty(t);
            const double q = 0.5 * (q_a + q_b), t_mid = a + (b - a) * (i + 0.5) / n;
            total += (q_b - q_a) / (95.0 - (m.Q_gen - q) / C - t_mid);
            q_a = q_b;
        }
        return total;
    };
    auto extrapolated = [&](double a, double b) {
        return (4.0 * sum(a, b, 8000) - sum(a, b, 4000)) / 3.0;
    };
    ASSERT_GT(T_b, m.state[2].T);
    ASSERT_LT(T_b, m.state[3].T);
    const double plain = extrapolated(m.state[2].T, T_b) + extrapolated(T_b, m.state[3].T);
    // The sum runs to the duty of the equilibrium state at state 4's
    // temperature, the sizing to the machine's duty, whose generator flash
    // settles its energy to 1e-6 J/g: they differ by some 1e-9.
    EXPECT_NEAR(fine.UA[KXV_HX_GENERATOR] / plain, 1.0, 3e-9);
    std::printf("the generator's UA %.15g against the plain sum's %.15g\n",
                fine.UA[KXV_HX_GENERATOR], plain);
}

// Exchangers whose streams meet or cross are refused, at the bound: the hot
// water entering exactly at the temperature the strong solution leaves the
// generator at, and one ulp below; a microkelvin above it runs (closer
// than the flash's round-off, some 1e-12 K, the streams cannot be told
// apart), with a large UA.
TEST(Sizing, ExchangersWhoseStreamsMeetOrCrossAreRefused) {
    kxv_chiller_circuits c = kCircuits;
    c.hot.m = 50.0;
    const double T4 = size(kDesign, c).machine.state[3].T;
    EXPECT_NEAR(T4, 85.0, 1e-9);
    c.hot.T_in = T4;
    kxv_rating_result r = size(kDesign, c);
    EXPECT_EQ(r.reason, KXV_RATING_CROSSES);
    EXPECT_EQ(r.where, KXV_HX_GENERATOR);
    EXPECT_EQ(r.value[0], 0.0);
    EXPECT_EQ(mc::rating_reason_text(r),
              "the generator's streams' temperatures meet or cross (the closest they come: 0 K): "
              "its circuit cannot carry that duty");
    c.hot.T_in = std::nextafter(T4, 0.0);
    EXPECT_EQ(size(kDesign, c).reason, KXV_RATING_CROSSES);
    c.hot.T_in = T4 + 1e-6;
    r = size(kDesign, c);
    EXPECT_EQ(r.reason, KXV_RATED) << mc::rating_reason_text(r);
    EXPECT_GT(r.pinch[KXV_HX_GENERATOR], 0.0);
    EXPECT_GT(r.UA[KXV_HX_GENERATOR], size(kDesign, at(86.0, 27.0, 12.0, c)).UA[0]);

    // Each circuit too small for its duty.
    struct Case {
        double kxv_circuit::*member;
        kxv_circuit kxv_chiller_circuits::*circuit;
        double value;
        int exchanger;
    };
    using C = kxv_chiller_circuits;
    for (const Case& k : {Case{&kxv_circuit::m, &C::chilled, 0.3, KXV_HX_EVAPORATOR},
                          Case{&kxv_circuit::T_in, &C::chilled, 6.0, KXV_HX_EVAPORATOR},
                          Case{&kxv_circuit::T_in, &C::cooling, 36.0, KXV_HX_ABSORBER},
                          Case{&kxv_circuit::T_in, &C::cooling, 34.0, KXV_HX_CONDENSER},
                          Case{&kxv_circuit::m, &C::hot, 0.1, KXV_HX_GENERATOR}}) {
        c = kCircuits;
        (c.*k.circuit).*k.member = k.value;
        r = size(kDesign, c);
        EXPECT_EQ(r.reason, KXV_RATING_CROSSES) << k.value;
        EXPECT_EQ(r.where, k.exchanger) << k.value;
        EXPECT_LE(r.value[0], 0.0);
    }
}

// The integral along the solution's temperature against the closed form:
// a solution of constant heat capacity rate against a water circuit,
// heated (sense +1) and cooled (-1), the streams 20 K apart and within
// 1e-3 K at one end. Both of its forms, the water circuit's (the
// logarithm and dt / dT) and the polynomial's slopes of the duty, give
// Q / (the logarithmic mean difference), to the rule's 1e-12 (the pole of
// 1 / dT three half panels from the middle of the widest panel).
TEST(Sizing, TheIntegralAlongTheTemperatureIsTheLogarithmicMeanForStraightStreams) {
    struct Case {
        double a, b, sense, T_in;
    };
    const double C_solution = 2.0, C = 4.0;
    for (const Case& k :
         {Case{40.0, 80.0, 1.0, 100.0}, Case{40.0, 80.0, 1.0, 80.001}, Case{60.0, 40.0, -1.0, 30.0},
          Case{60.0, 40.0, -1.0, 39.999}, Case{80.0, 79.9, -1.0, 20.0}}) {
        const double Q = C_solution * std::fabs(k.b - k.a);
        auto duty = [&](double t) { return C_solution * std::fabs(t - k.a); };
        // The water enters where the duty is Q: heating, at the hot end.
        auto dT = [&](double t, double q) {
            return k.sense > 0.0 ? k.T_in - (Q - q) / C - t : t - (k.T_in + (Q - q) / C);
        };
        const double d_a = dT(k.a, 0.0), d_b = dT(k.b, Q);
        const double exact = Q * std::log(d_a / d_b) / (d_a - d_b);
        for (double circuit : {C, 0.0}) {
            double lowest = std::fmin(d_a, d_b);
            const double UA = mc::conductance_along(duty, dT, k.a, k.b, d_a, d_b, circuit, k.sense,
                                                    mc::kPanels, &lowest);
            EXPECT_NEAR(UA / exact, 1.0, 5e-12) << k.a << " " << k.T_in << " circuit " << circuit;
            EXPECT_NEAR(lowest, std::fmin(d_a, d_b), 1e-12);
        }
    }
}

// A boiling solution's state at a temperature, as the integrals take it
// (its liquid at x_sat, the rest vapour on the line through two vapours at
// the pressure), is the flash's: at the flash's temperature the mixture's
// enthalpy is the flash's feed, within what the flash settles its energy
// to (1e-6 J/g), and the vapour line gives the flash's vapour.
TEST(Sizing, TheBoilingSolutionAtATemperatureIsTheFlashs) {
    mc::LibraryProperties p;
    for (double P : {0.8, 7.4, 40.0})
        for (double X : {0.5, 0.6})
            for (double above : {5.0, 40.0, 120.0}) {
                const double T_b = p.t_sat(P, X);
                const double h = p.enthalpy(T_b, X, P) + above;
                const mc::Flash f = mc::flash(p, h, P, X);
                ASSERT_GT(f.q, 0.0) << P << " " << X << " " << above;
                const mc::Flash w1 = mc::flash(p, 400.0, P, 0.0),
                                w2 = mc::flash(p, h + 200.0, P, X);
                const mc::VapourLine<double> line = mc::vapour_line(w1.T, w1.hv, w2.T, w2.hv);
                EXPECT_NEAR(line.at(f.T) / f.hv, 1.0, 1e-14) << P << " " << X << " " << above;
                EXPECT_NEAR(mc::boiling_enthalpy(p, f.T, P, X, line), h, 2e-6)
                    << P << " " << X << " " << above;
            }
}

// ---- Rating -----------------------------------------------------------------

// Designs around the worked one with circuits that fit them (series and
// parallel cooling water), sized; the rating at those conductances, from a
// cold start, gives the design back.
TEST(Rating, AtTheConductancesASizingGaveReproducesTheDesign) {
    std::mt19937_64 rng(28);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    int trips = 0, passes = 0, most = 0, evaluations = 0;
    double worst_T = 0.0, worst_Q = 0.0;
    for (int i = 0; i < 80 / kThin; ++i) {
        const double T_evap = u(3.0, 10.0), T_abs = u(30.0, 40.0);
        const double design[6] = {T_evap,        T_abs,       T_abs + u(0.0, 8.0),
                                  u(75.0, 95.0), u(0.5, 0.9), u(0.03, 0.1)};
        const double scale = design[5] / 0.05;
        kxv_chiller_circuits c = {{design[3] + u(4.0, 15.0), scale * u(0.4, 1.2), 4.19},
                                  {T_abs - u(6.0, 12.0), scale * u(0.7, 1.6), u(4.0, 4.2)},
                                  {T_evap + u(3.0, 8.0), scale * u(0.5, 1.2), 4.19},
                                  i % 3 == 2,
                                  u(0.3, 0.7)};
        const kxv_rating_result s = size(design, c);
        if (s.reason != KXV_RATED) continue;
        const kxv_rating_result r = rate(s.UA, design[5], c);
        ASSERT_EQ(r.reason, KXV_RATED) << i << ": " << mc::rating_reason_text(r);
        ++trips;
        passes += r.passes;
        evaluations += r.evaluations;
        most = std::max(most, r.passes);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(r.machine.design[k], design[k], 1e-8) << i << " input " << k;
            worst_T = std::max(worst_T, std::fabs(r.machine.design[k] - design[k]));
        }
        EXPECT_NEAR(r.machine.design[4], design[4], 1e-9) << i;
        const double kxv_machine_result::*duties[] = {
            &kxv_machine_result::Q_gen, &kxv_machine_result::Q_abs, &kxv_machine_result::Q_cond,
            &kxv_machine_result::Q_evap, &kxv_machine_result::Q_shx};
        for (auto q : duties) {
            EXPECT_NEAR(r.machine.*q / (s.machine.*q), 1.0, 1e-9) << i;
            worst_Q = std::max(worst_Q, std::fabs(r.machine.*q / (s.machine.*q) - 1.0));
        }
        EXPECT_NEAR(r.T_out[mc::kOutHot], s.T_out[mc::kOutHot], 1e-8);
        EXPECT_NEAR(r.T_out[mc::kOutCoolingOut], s.T_out[mc::kOutCoolingOut], 1e-8);
        EXPECT_NEAR(r.T_out[mc::kOutChilled], s.T_out[mc::kOutChilled], 1e-8);
    }
    EXPECT_GE(trips, 40 / kThin);
    EXPECT_LE(most, 12);
    EXPECT_LE(passes, 7 * trips);
    std::printf(
        "%d round trips: %.2f Newton passes (%.2f machines computed) on average, at most %d "
        "passes; the largest error %.2e K, %.2e of a duty\n",
        trips, static_cast<double>(passes) / trips, static_cast<double>(evaluations) / trips, most,
        worst_T, worst_Q);
}

// The rating's exact Jacobian (the library's slopes chained through the
// machine and the exchangers' integrals) against central differences of
// the residuals, at operating points across the map and at iterates off
// them, series and split cooling water: its residuals are the plain ones'
// bits, and each slope agrees with the differences to their own error.
TEST(Rating, TheJacobianAgreesWithCentralDifferences) {
    mc::LibraryProperties p;
    mc::Uncrystallised<mc::LibraryProperties> q{p};  // the rating's residuals' source
    struct Case {
        double hot, cooling, chilled;
        int parallel;
        double off[5];  // the iterate: the operating point plus this
    };
    const Case cases[] = {
        {95.0, 27.0, 12.0, 0, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {95.0, 27.0, 12.0, 0, {0.8, -0.6, 0.5, -2.0, 0.05}},
        {80.0, 25.0, 10.0, 0, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {110.0, 30.0, 7.0, 0, {-0.4, 0.7, -0.3, 3.0, -0.1}},
        {120.0, 32.5, 15.0, 0, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {90.0, 24.0, 8.0, 1, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {90.0, 24.0, 8.0, 1, {0.3, 0.4, -0.5, 1.5, 0.08}},
    };
    const double* UA = worked_UA();
    const double target[5] = {UA[0], UA[1], UA[2], UA[3], UA[4]};
    double worst = 0.0;
    for (const Case& k : cases) {
        kxv_chiller_circuits c = at(k.hot, k.cooling, k.chilled);
        c.parallel = k.parallel;
        const kxv_rating_result r = rate(UA, 0.05, c);
        ASSERT_EQ(r.reason, KXV_RATED) << k.hot << " " << k.cooling << " " << k.chilled;
        double x[5];
        for (int j = 0; j < 5; ++j) x[j] = r.machine.design[j] + k.off[j];
        kxv_rating_result at_x;
        double F[5], F_exact[5], J[5][5];
        ASSERT_TRUE(mc::single_effect_residual(q, x, 0.05, c, target, mc::kPanels, F, &at_x));
        ASSERT_TRUE(mc::single_effect_jacobian(q, x, 0.05, c, target, mc::kPanels, F_exact, J,
                                               &at_x.machine));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(F_exact[i], F[i]) << "residual " << i;
        // Central differences at three steps (K; a tenth of them in the
        // effectiveness): the residuals are smooth but for steps of some
        // 1e-10 where the rule's graded panels change in number, and the
        // round-off of their searches (to 1e-9 K), which spoil the
        // differences at the small steps, and the step's square, which
        // spoils them at the large; a wrong slope spoils all three.
        auto central = [&](int j, double h, double(&d)[5]) {
            double x_p[5], x_m[5], F_p[5], F_m[5];
            for (int i = 0; i < 5; ++i) x_p[i] = x_m[i] = x[i];
            x_p[j] += h;
            x_m[j] -= h;
            const bool ok =
                mc::single_effect_residual(q, x_p, 0.05, c, target, mc::kPanels, F_p, &at_x) &&
                mc::single_effect_residual(q, x_m, 0.05, c, target, mc::kPanels, F_m, &at_x);
            for (int i = 0; i < 5; ++i) d[i] = (F_p[i] - F_m[i]) / (2.0 * h);
            return ok;
        };
        for (int j = 0; j < 5; ++j) {
            const double scale = j == 4 ? 0.1 : 1.0;
            double d_1[5], d_2[5], d_3[5];
            ASSERT_TRUE(central(j, 1e-4 * scale, d_1) && central(j, 1e-3 * scale, d_2) &&
                        central(j, 1e-2 * scale, d_3));
            for (int i = 0; i < 5; ++i) {
                double row = 0.0;
                for (int l = 0; l < 5; ++l) row = std::max(row, std::fabs(J[i][l]));
                const double e =
                    std::fmin(std::fmin(std::fabs(J[i][j] - d_1[i]), std::fabs(J[i][j] - d_2[i])),
                              std::fabs(J[i][j] - d_3[i])) /
                    row;
                worst = std::max(worst, e);
                EXPECT_LT(e, 1e-6)
                    << k.hot << " " << k.cooling << " " << k.chilled << ": dF" << i << "/dx" << j
                    << " " << J[i][j] << " against " << d_1[i] << " and " << d_2[i];
            }
        }
    }
    std::printf("the largest difference %.2e of a row's largest slope\n", worst);
}

// The Jacobian's residuals are the plain residuals, bit for bit, and it
// refuses exactly the iterates they refuse (a machine that cannot run,
// exchangers whose streams meet), at random iterates about the circuits,
// series and split.
TEST(Rating, TheJacobiansResidualsAreThePlainOnesEverywhere) {
    mc::LibraryProperties p;
    mc::Uncrystallised<mc::LibraryProperties> q{p};
    std::mt19937_64 rng(5);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const double* UA = worked_UA();
    const double target[5] = {UA[0], UA[1], UA[2], UA[3], UA[4]};
    int both = 0, neither = 0;
    for (int i = 0; i < 300 / kThin; ++i) {
        kxv_chiller_circuits c = at(u(70.0, 130.0), u(20.0, 35.0), u(5.0, 15.0));
        c.parallel = i % 2;
        const double x[5] = {c.chilled.T_in - u(0.0, 8.0), c.cooling.T_in + u(0.0, 15.0),
                             c.cooling.T_in + u(0.0, 20.0), u(60.0, c.hot.T_in), u(0.05, 0.95)};
        kxv_rating_result at_x;
        double F[5], F_exact[5], J[5][5];
        const bool plain = mc::single_effect_residual(q, x, 0.05, c, target, mc::kPanels, F, &at_x);
        const bool exact = mc::single_effect_jacobian(q, x, 0.05, c, target, mc::kPanels, F_exact,
                                                      J, &at_x.machine);
        ASSERT_EQ(exact, plain) << i;
        (plain ? both : neither) += 1;
        for (int k = 0; k < 5 && plain; ++k) ASSERT_EQ(F_exact[k], F[k]) << i << " residual " << k;
    }
    EXPECT_GE(both, 30 / kThin);
    EXPECT_GE(neither, 30 / kThin);
}

// From a cold start across the map: hot water 70 to 130 degC, cooling
// water 20 to 35 degC, chilled water 5 to 15 degC. Every rating has a
// result or a reason; the results lie below the reversible COP of the
// circuits' inlets, balance the circuits' heat, keep every exchanger's
// streams apart with the given conductances, and the ratings without
// a result are refused for crystallisation, freezing or a machine the
// circuits cannot drive, where its capacity fades out.
TEST(Rating, FromAColdStartAcrossTheMap) {
    const double* UA = worked_UA();
    int rated = 0, passes = 0, evaluations = 0, ratings = 0;
    for (double hot = 70.0; hot <= 130.0; hot += 5.0 * kThin)
        for (double cool = 20.0; cool <= 35.0; cool += 2.5 * kThin)
            for (double chill = 5.0; chill <= 15.0; chill += 2.5 * kThin) {
                const kxv_chiller_circuits c = at(hot, cool, chill);
                const kxv_rating_result r = rate(UA, 0.05, c);
                ++ratings;
                const std::string where =
                    std::to_string(hot) + " " + std::to_string(cool) + " " + std::to_string(chill);
                if (r.reason != KXV_RATED) {
                    EXPECT_NE(mc::rating_reason_text(r), "") << where;
                    EXPECT_TRUE(std::isnan(r.machine.COP) || r.reason == KXV_RATING_FREEZES);
                    if (r.reason == KXV_RATING_MACHINE) {
                        EXPECT_TRUE(r.machine.reason == KXV_REASON_CRYSTALLISES ||
                                    r.machine.reason == KXV_REASON_BEYOND_LINE)
                            << where << ": " << mc::rating_reason_text(r);
                    } else if (r.reason == KXV_RATING_NO_SOLUTION) {
                        // At the edge of the map where the machine fades out:
                        // one K warmer chilled water gives little cooling.
                        const kxv_rating_result e = rate(UA, 0.05, at(hot, cool, chill + 1.0));
                        EXPECT_TRUE(e.reason != KXV_RATED || e.machine.Q_evap < 1.0)
                            << where << ": " << e.machine.Q_evap;
                    } else {
                        EXPECT_EQ(r.reason, KXV_RATING_FREEZES) << where;
                        EXPECT_LE(r.machine.design[0], 0.0);
                        EXPECT_EQ(r.where, KXV_HX_EVAPORATOR);
                    }
                    continue;
                }
                ++rated;
                passes += r.passes;
                evaluations += r.evaluations;
                const kxv_machine_result& m = r.machine;
                EXPECT_GT(m.COP, 0.0) << where;
                EXPECT_LT(m.COP, reversible_cop(c)) << where;
                EXPECT_NEAR(c.hot.T_in - r.T_out[mc::kOutHot], m.Q_gen / (c.hot.m * c.hot.cp),
                            1e-12);
                EXPECT_NEAR(r.T_out[mc::kOutCoolingOut] - c.cooling.T_in,
                            (m.Q_abs + m.Q_cond) / (c.cooling.m * c.cooling.cp), 1e-12);
                for (int k = 0; k < KXV_HX_COUNT; ++k) EXPECT_GT(r.pinch[k], 0.0) << where;
                EXPECT_LT(m.design[0], r.T_out[mc::kOutChilled]);
                EXPECT_GT(m.design[2], r.T_out[mc::kOutCoolingOut]);
                EXPECT_LT(m.design[3], c.hot.T_in);
                // The exchangers the operating point needs are the given ones.
                const kxv_rating_result s = size(m.design, c);
                for (int k = 0; k < KXV_HX_COUNT; ++k)
                    EXPECT_NEAR(s.UA[k] / UA[k], 1.0, 1e-9) << where << " exchanger " << k;
            }
    EXPECT_GE(rated, 200 / (kThin * kThin * kThin));
    // Newton on the exact Jacobian from the cold start: a few passes, each
    // one machine with its slopes (the trial it accepts), beside the
    // starts on the two rules and the operating point's own.
    EXPECT_LE(passes, 7 * rated);
    EXPECT_LE(evaluations, passes + 4 * rated);
    std::printf(
        "%d of %d ratings across the map: %.2f Newton passes (%.2f machines computed) "
        "on average\n",
        rated, ratings, static_cast<double>(passes) / rated,
        static_cast<double>(evaluations) / rated);
}

// Along lines of the map where the machine runs: more capacity with hotter
// hot water, less with warmer cooling water.
TEST(Rating, CapacityRisesWithHotWaterAndFallsWithCoolingWater) {
    const double* UA = worked_UA();
    for (double cool : {22.0, 27.0, 32.0}) {
        double last = 0.0;
        int points = 0;
        for (double hot = 75.0; hot <= 100.0; hot += 2.5) {
            const kxv_rating_result r = rate(UA, 0.05, at(hot, cool, 12.0));
            if (r.reason != KXV_RATED) continue;
            EXPECT_GT(r.machine.Q_evap, last) << hot << " " << cool;
            last = r.machine.Q_evap;
            ++points;
        }
        EXPECT_GE(points, 6) << cool;
    }
    for (double hot : {80.0, 90.0, 100.0}) {
        double last = kInf;
        int points = 0;
        for (double cool = 20.0; cool <= 35.0; cool += 1.5) {
            const kxv_rating_result r = rate(UA, 0.05, at(hot, cool, 12.0));
            if (r.reason != KXV_RATED) continue;
            EXPECT_LT(r.machine.Q_evap, last) << hot << " " << cool;
            last = r.machine.Q_evap;
            ++points;
        }
        EXPECT_GE(points, 6) << hot;
    }
}

// As every exchanger grows (to 30 times the worked design's, where the
// streams come within microkelvins), its streams close in, and the internal
// temperatures approach the circuits' own: the evaporator the chilled
// water's outlet, the condenser the cooling water's, the generator the hot
// water's inlet, the heat exchanger's effectiveness 1.
TEST(Rating, LargerExchangersApproachTheCircuitsTemperatures) {
    double last = kInf;
    const kxv_chiller_circuits c = at(80.0, 32.0, 12.0);
    kxv_rating_result r{};
    for (double scale : {1.0, 3.0, 10.0, 30.0}) {
        double UA[KXV_HX_COUNT];
        for (int k = 0; k < KXV_HX_COUNT; ++k) UA[k] = scale * worked_UA()[k];
        r = rate(UA, 0.05, c);
        ASSERT_EQ(r.reason, KXV_RATED) << scale << ": " << mc::rating_reason_text(r);
        double largest = 0.0;
        for (double pinch : r.pinch) largest = std::fmax(largest, pinch);
        EXPECT_LT(largest, last / 2.5) << scale;
        last = largest;
    }
    EXPECT_LT(last, 0.003);
    const double* d = r.machine.design;
    EXPECT_NEAR(d[0], r.T_out[mc::kOutChilled], 1e-3);
    EXPECT_NEAR(d[2], r.T_out[mc::kOutCoolingOut], 1e-3);
    EXPECT_NEAR(d[3], c.hot.T_in, 1e-3);
    EXPECT_GT(d[4], 0.999);
}

// A whole row (a sizing's or a rating's seventeen columns), as the C API
// takes it.
kxv_rating_result row_result(int kind, const double* row) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    if (kind == KXV_SIZING)
        mc::size_single_effect(p, row, row + mc::kColumnHot, mc::kPanels, &r);
    else
        mc::rate_single_effect(p, row, row[5], row + mc::kColumnHot, mc::kPanels, &r);
    return r;
}

bool same_bits(const kxv_rating_result& a, const kxv_rating_result& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every check a sizing or a rating makes on its row, at its bound, just
// inside and just outside: each refusal with its reason, the column it names,
// its message, and nothing computed (NaN for every result, a rating's
// internal temperatures and effectiveness too); each value just inside
// passes that check. The cooling water's split option: 0 and -0 are series,
// any other finite value a split, whose share the series ignores.
TEST(Rating, EveryCheckAtItsBoundsJustInsideAndJustOutside) {
    constexpr double kTiny = std::numeric_limits<double>::denorm_min();
    const double above_1 = std::nextafter(1.0, 2.0), below_1 = std::nextafter(1.0, 0.0);
    const double above_300 = std::nextafter(300.0, 400.0);
    enum { kRefused, kPasses };
    struct Case {
        int kind;
        std::vector<std::pair<int, double>> set;  // column, value
        int outcome;
        int reason, where;  // the refusal, or the reason just inside must not give
        std::string text;   // the refusal's whole message ("": not pinned)
    };
    constexpr int S = KXV_SIZING, R = KXV_RATING;
    constexpr int kNotFinite = KXV_RATING_NOT_FINITE, kCircuit = KXV_RATING_CIRCUIT;
    constexpr int kPump = 5, kHot = mc::kColumnHot, kCool = mc::kColumnCooling;
    constexpr int kChill = mc::kColumnChilled, kSplit = mc::kColumnParallel;
    constexpr int kShare = mc::kColumnShare;
    std::vector<Case> cases = {
        // The pump flow: the machine's own check, its reason inside.
        {R, {{kPump, 0.0}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {R, {{kPump, -0.0}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {R, {{kPump, kNaN}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {R, {{kPump, kTiny}}, kPasses, KXV_RATING_MACHINE, 0, ""},
        // The hot and the cooling water's inlets: within 0 to 300 degC, both in.
        {R,
         {{kHot, -kTiny}},
         kRefused,
         kCircuit,
         kHot,
         "the hot-water inlet temperature is -4.94066e-324 \u00b0C: it must lie within the "
         "properties' range, 0 to 300 \u00b0C"},
        {R, {{kHot, 0.0}}, kRefused, KXV_RATING_HOT_COLD, kHot, ""},
        {R, {{kHot, 300.0}}, kPasses, kCircuit, 0, ""},
        {R,
         {{kHot, above_300}},
         kRefused,
         kCircuit,
         kHot,
         "the hot-water inlet temperature is 300.00000000000006 \u00b0C: it must lie within "
         "the properties' range, 0 to 300 \u00b0C"},
        {R,
         {{kHot, kInf}},
         kRefused,
         kNotFinite,
         kHot,
         "the hot-water inlet temperature is inf: it must be a finite number"},
        {R,
         {{kCool, -kTiny}},
         kRefused,
         kCircuit,
         kCool,
         "the cooling-water inlet temperature is -4.94066e-324 \u00b0C: it must lie within the "
         "properties' range, 0 to 300 \u00b0C"},
        {R, {{kCool, 0.0}}, kPasses, kCircuit, 0, ""},
        {R, {{kCool, 300.0}}, kRefused, KXV_RATING_CHILLED_COLD, kChill, ""},
        {R, {{kCool, above_300}}, kRefused, kCircuit, kCool, ""},
        {R,
         {{kCool, -kInf}},
         kRefused,
         kNotFinite,
         kCool,
         "the cooling-water inlet temperature is -inf: it must be a finite number"},
        {S, {{kCool, above_300}}, kRefused, kCircuit, kCool, ""},
        {S, {{kHot, -kTiny}}, kRefused, kCircuit, kHot, ""},
        // The chilled water above 0 degC.
        {R,
         {{kCool, 15.0}, {kChill, 0.0}},
         kRefused,
         KXV_RATING_CHILLED_COLD,
         kChill,
         "the chilled water at 0 \u00b0C would freeze in the evaporator: it must enter above "
         "0 \u00b0C"},
        {R, {{kCool, 15.0}, {kChill, -0.0}}, kRefused, KXV_RATING_CHILLED_COLD, kChill, ""},
        {R, {{kCool, 15.0}, {kChill, kTiny}}, kPasses, KXV_RATING_CHILLED_COLD, 0, ""},
        {R,
         {{kChill, kNaN}},
         kRefused,
         kNotFinite,
         kChill,
         "the chilled-water inlet temperature is nan: it must be a finite number"},
        // The split option: finite; 0 and -0 series.
        {R,
         {{kSplit, kNaN}},
         kRefused,
         kNotFinite,
         kSplit,
         "the cooling water split is nan: it must be a finite number"},
        {R, {{kSplit, -kInf}}, kRefused, kNotFinite, kSplit, ""},
        {S, {{kSplit, kInf}}, kRefused, kNotFinite, kSplit, ""},
        // A split's share strictly between 0 and 1; unused in series.
        {R,
         {{kSplit, 1.0}, {kShare, 0.0}},
         kRefused,
         kCircuit,
         kShare,
         "the absorber's share of the cooling water is 0: it must lie between 0 and 1, both "
         "excluded"},
        {R, {{kSplit, 1.0}, {kShare, -kTiny}}, kRefused, kCircuit, kShare, ""},
        {R, {{kSplit, 1.0}, {kShare, kTiny}}, kPasses, kCircuit, 0, ""},
        {R, {{kSplit, 1.0}, {kShare, below_1}}, kPasses, kCircuit, 0, ""},
        {R,
         {{kSplit, 1.0}, {kShare, 1.0}},
         kRefused,
         kCircuit,
         kShare,
         "the absorber's share of the cooling water is 1: it must lie between 0 and 1, both "
         "excluded"},
        {R,
         {{kSplit, -2.0}, {kShare, above_1}},
         kRefused,
         kCircuit,
         kShare,
         "the absorber's share of the cooling water is 1.0000000000000002: it must lie between "
         "0 and 1, both excluded"},
        {S, {{kSplit, kTiny}, {kShare, 1.0}}, kRefused, kCircuit, kShare, ""},
        {R,
         {{kSplit, 1.0}, {kShare, kNaN}},
         kRefused,
         kNotFinite,
         kShare,
         "the absorber's share of the cooling water is nan: it must be a finite number"},
        {R, {{kShare, kNaN}}, kPasses, kNotFinite, 0, ""},
        {S, {{kShare, 7.0}}, kPasses, kCircuit, 0, ""},
        // The sizing's design: the machine's own checks.
        {S, {{0, kNaN}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {S, {{4, above_1}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {S, {{4, 1.0}}, kPasses, KXV_RATING_MACHINE, 0, ""},
    };
    // Each exchanger's conductance: above 0 and finite.
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        const std::string name = k == 0   ? "generator"
                                 : k == 1 ? "absorber"
                                 : k == 2 ? "condenser"
                                 : k == 3 ? "evaporator"
                                          : "solution heat exchanger";
        cases.push_back({R,
                         {{k, 0.0}},
                         kRefused,
                         KXV_RATING_UA,
                         k,
                         "the " + name + "'s conductance UA is 0 kW/K: it must lie above 0"});
        cases.push_back({R, {{k, -0.0}}, kRefused, KXV_RATING_UA, k, ""});
        cases.push_back({R, {{k, -kTiny}}, kRefused, KXV_RATING_UA, k, ""});
        cases.push_back({R, {{k, kTiny}}, kPasses, KXV_RATING_UA, 0, ""});
        cases.push_back({R,
                         {{k, kNaN}},
                         kRefused,
                         kNotFinite,
                         k,
                         "the " + name + "'s conductance UA is nan: it must be a finite number"});
        cases.push_back({R, {{k, kInf}}, kRefused, kNotFinite, k, ""});
        cases.push_back({R, {{k, -kInf}}, kRefused, kNotFinite, k, ""});
    }
    // Each circuit's flow and heat capacity: above 0 and finite.
    for (int column : {7, 8, 10, 11, 13, 14}) {
        for (int kind : {S, R}) {
            cases.push_back({kind, {{column, 0.0}}, kRefused, kCircuit, column, ""});
            cases.push_back({kind, {{column, -kTiny}}, kRefused, kCircuit, column, ""});
            cases.push_back({kind, {{column, kNaN}}, kRefused, kNotFinite, column, ""});
            cases.push_back({kind, {{column, -kInf}}, kRefused, kNotFinite, column, ""});
        }
        cases.push_back({S, {{column, kTiny}}, kPasses, kCircuit, 0, ""});
        cases.push_back({R, {{column, kTiny}}, kPasses, kCircuit, 0, ""});
    }
    cases.push_back({R,
                     {{7, 0.0}},
                     kRefused,
                     kCircuit,
                     7,
                     "the hot-water flow is 0 kg/s: it must lie above 0"});
    cases.push_back({R,
                     {{14, -4.19}},
                     kRefused,
                     kCircuit,
                     14,
                     "the chilled-water heat capacity is -4.19 J/(g K): it must lie above 0"});

    int refused = 0, passed = 0;
    for (const Case& k : cases) {
        double row[KXV_RATING_COLUMNS];
        kxv_machine_input in;
        for (int c = 0; c < kRowColumns; ++c) {
            ASSERT_EQ(kxv_rating_input_describe(KXV_SINGLE_EFFECT, k.kind, c, &in), KXV_OK);
            row[c] = in.default_value;
        }
        std::string what = k.kind == S ? "sizing" : "rating";
        for (const auto& [column, value] : k.set) {
            row[column] = value;
            what += " column " + std::to_string(column) + " = " + std::to_string(value);
        }
        const kxv_rating_result r = row_result(k.kind, row);
        const std::string text = mc::rating_reason_text(r);
        if (k.outcome == kPasses) {
            ++passed;
            EXPECT_NE(r.reason, k.reason) << what << ": " << text;
            EXPECT_EQ(text.find("nan"), std::string::npos) << what << ": " << text;
            continue;
        }
        ++refused;
        EXPECT_EQ(r.reason, k.reason) << what << ": " << text;
        EXPECT_EQ(r.where, k.where) << what << ": " << text;
        if (!k.text.empty()) {
            EXPECT_EQ(text, k.text) << what;
        }
        bool nan_given = false;
        for (const auto& set : k.set) nan_given = nan_given || std::isnan(set.second);
        if (!nan_given) {
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        }
        EXPECT_NE(text, "") << what;
        // Nothing computed: the results NaN, the outlets and the duties too.
        EXPECT_TRUE(std::isnan(r.machine.COP) && std::isnan(r.machine.Q_evap)) << what;
        EXPECT_TRUE(std::isnan(r.T_out[mc::kOutChilled]) && std::isnan(r.T_out[mc::kOutHot]))
            << what;
        if (k.kind == R) {
            for (int j = 0; j < 5; ++j) EXPECT_TRUE(std::isnan(r.machine.design[j])) << what;
            EXPECT_EQ(r.evaluations, 0) << what;
        }
        if (k.reason == KXV_RATING_MACHINE) {
            EXPECT_NE(r.machine.reason, KXV_RUNS) << what;
        }
    }
    EXPECT_GT(refused, 80);
    EXPECT_GT(passed, 20);

    // The split option: 0 and -0 are series, to the bit; any other finite
    // value (the least above 0, a negative one) a split, the same as 1; a
    // series row ignores its share, NaN too.
    double row[KXV_RATING_COLUMNS];
    kxv_machine_input in;
    for (int c = 0; c < kRowColumns; ++c) {
        kxv_rating_input_describe(KXV_SINGLE_EFFECT, KXV_RATING, c, &in);
        row[c] = in.default_value;
    }
    const kxv_rating_result series = row_result(KXV_RATING, row);
    ASSERT_EQ(series.reason, KXV_RATED);
    row[kShare] = kNaN;
    EXPECT_TRUE(same_bits(row_result(KXV_RATING, row), series));
    row[kSplit] = -0.0;
    EXPECT_TRUE(same_bits(row_result(KXV_RATING, row), series));
    row[kShare] = 0.5;
    row[kSplit] = 1.0;
    const kxv_rating_result split = row_result(KXV_RATING, row);
    ASSERT_EQ(split.reason, KXV_RATED);
    EXPECT_NE(split.machine.Q_evap, series.machine.Q_evap);
    for (double option : {kTiny, -1.0, 1e300}) {
        row[kSplit] = option;
        EXPECT_TRUE(same_bits(row_result(KXV_RATING, row), split)) << option;
    }
}

// Refusals found on the way, each with its reason and message: circuits
// that cannot drive the machine, and the hot water's bound, the ideal
// machine's boiling point, exactly and an ulp either side.
TEST(Rating, CircuitsThatCannotDriveTheMachineAreRefusedWithTheirReasons) {
    const double* ua = worked_UA();
    struct Case {
        const char* what;
        kxv_chiller_circuits c;
        int reason, where;
        const char* text;  // the start of the message
    };
    const Case cases[] = {
        {"chilled water colder than reachable", at(150.0, 55.0, 1.0), KXV_RATING_CHILLED_COLD,
         mc::kColumnChilled,
         "the chilled water at 1 \u00b0C is colder than the cooling water at 55 \u00b0C lets the "
         "evaporator reach"},
        {"hot water too cold", at(40.0, 27.0, 12.0), KXV_RATING_HOT_COLD, mc::kColumnHot,
         "the hot water at 40 \u00b0C does not boil the weak solution: even through exchangers "
         "without limit it boils at "},
        {"no operating point", at(70.0, 35.0, 5.0), KXV_RATING_NO_SOLUTION, 0,
         "the circuits do not drive this machine"},
    };
    for (const Case& k : cases) {
        const kxv_rating_result r = rate(ua, 0.05, k.c);
        EXPECT_EQ(r.reason, k.reason) << k.what;
        EXPECT_EQ(r.where, k.where) << k.what;
        const std::string text = mc::rating_reason_text(r);
        EXPECT_EQ(text.rfind(k.text, 0), 0u) << k.what << ": " << text;
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_TRUE(std::isnan(r.machine.COP)) << k.what;
        for (int j = 0; j < 5; ++j) EXPECT_TRUE(std::isnan(r.machine.design[j])) << k.what;
    }

    // The hot water at the ideal machine's boiling point, an ulp either side.
    mc::LibraryProperties p;
    const double T_boil = p.t_sat(p.p_sat(27.0, 0.0), p.x_sat(27.0, p.p_sat(12.0, 0.0)));
    EXPECT_EQ(rate(ua, 0.05, at(T_boil, 27.0, 12.0)).reason, KXV_RATING_HOT_COLD);
    EXPECT_EQ(rate(ua, 0.05, at(std::nextafter(T_boil, 0.0), 27.0, 12.0)).reason,
              KXV_RATING_HOT_COLD);
    const kxv_rating_result above = rate(ua, 0.05, at(std::nextafter(T_boil, 200.0), 27.0, 12.0));
    EXPECT_EQ(above.reason, KXV_RATING_NO_SOLUTION) << mc::rating_reason_text(above);
    // The message tells the two apart.
    const kxv_rating_result at_boil = rate(ua, 0.05, at(T_boil, 27.0, 12.0));
    const std::string text = mc::rating_reason_text(at_boil);
    EXPECT_NE(text.find("boils at " + std::to_string(T_boil).substr(0, 5)), std::string::npos)
        << text;
    // The chilled water's bound against crystallisation, found by bisection
    // to adjacent doubles: below, the weak solution saturated at the cooling
    // water's inlet and the chilled water's pressure lies on or beyond the
    // crystallisation line; above, it does not (each by the library's own
    // calls).
    double lo = 1.0, hi = 30.0;  // cooling water at 55 degC
    ASSERT_EQ(rate(ua, 0.05, at(140.0, 55.0, lo)).reason, KXV_RATING_CHILLED_COLD);
    ASSERT_NE(rate(ua, 0.05, at(140.0, 55.0, hi)).reason, KXV_RATING_CHILLED_COLD);
    while (std::nextafter(lo, hi) < hi) {
        const double mid = 0.5 * (lo + hi);
        (rate(ua, 0.05, at(140.0, 55.0, mid)).reason == KXV_RATING_CHILLED_COLD ? lo : hi) = mid;
    }
    auto margin = [&](double T_chill) {
        double P, X, T_cryst;
        kxv_p_sat(T_chill, 0.0, &P);
        kxv_x_sat(55.0, P, &X);
        kxv_t_cryst(X, &T_cryst);
        return 55.0 - T_cryst;
    };
    EXPECT_LE(margin(lo), 0.0) << lo;
    EXPECT_GT(margin(hi), 0.0) << hi;
    std::printf("the chilled water's least inlet with cooling water at 55 degC: %.17g degC\n", hi);
}

// Exchangers far beyond what the circuits need, one at a time: the rating
// either keeps every exchanger's streams apart or has no operating point
// (below what doubles resolve they meet); never a result whose streams meet.
// The first case is one the fuzzer found: a condenser of 7.1e20 kW/K on
// cooling water at 24.52 degC gave a pinch of -7.6e-13 K.
TEST(Rating, HugeExchangersNeverGiveStreamsThatMeet) {
    struct Case {
        int exchanger;
        double UA, cooling;
    };
    std::vector<Case> cases = {{KXV_HX_CONDENSER, 7.1052447326412839e+20, 24.522188143739985}};
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        for (double UA : {1e6, 1e20}) cases.push_back({k, UA, 27.0});
    int rated = 0;
    for (const Case& k : cases) {
        double UA[KXV_HX_COUNT];
        for (int i = 0; i < KXV_HX_COUNT; ++i) UA[i] = worked_UA()[i];
        UA[k.exchanger] = k.UA;
        const kxv_rating_result r = rate(UA, 0.05, at(95.0, k.cooling, 12.0));
        if (r.reason == KXV_RATED) {
            ++rated;
            for (int e = 0; e < KXV_HX_COUNT; ++e)
                EXPECT_GT(r.pinch[e], 0.0) << k.exchanger << " " << k.UA;
        } else {
            EXPECT_TRUE(std::isnan(r.machine.COP) && std::isnan(r.machine.design[0]));
        }
    }
    std::printf("%d of %zu ratings with one huge exchanger have a result\n", rated, cases.size());
}

// ---- The capacity target ------------------------------------------------------

kxv_rating_result capacity(const double* UA, double Q, const kxv_chiller_circuits& c) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::capacity_single_effect(p, UA, Q, columns(c).v, mc::kPanels, &r);
    return r;
}

// The least pump flow that gives a capacity: reached to 1e-9 of itself
// (the search stops at 1e-11), the result the rating at that flow bit for
// bit, a flow a little less giving less (the capacity rises with the flow
// there) or, where the flows below crystallise before they give so little,
// more all the way down to where they crystallise. Rating a flow on the
// rising side and asking for its capacity gives the flow back.
TEST(Capacity, TheLeastPumpFlowThatGivesACapacity) {
    const double* UA = worked_UA();
    int targets = 0;
    for (const kxv_chiller_circuits& c : {kCircuits, at(80.0, 27.0, 12.0), at(95.0, 32.0, 10.0)}) {
        // Shares of the way from the least the machine gives where it runs
        // to the most.
        const kxv_rating_result most = capacity(UA, 1000.0, c);
        const kxv_rating_result least = capacity(UA, 1e-3, c);
        ASSERT_EQ(most.reason, KXV_RATING_CAPACITY) << mc::rating_reason_text(most);
        ASSERT_EQ(least.reason, KXV_RATING_CAPACITY) << mc::rating_reason_text(least);
        for (double share : {0.02, 0.3, 0.6, 0.9, 0.97, 0.995}) {
            if (kThin > 1 && share != 0.3 && share != 0.97) continue;
            const double Q = least.value[1] + share * (most.value[1] - least.value[1]);
            const kxv_rating_result r = capacity(UA, Q, c);
            ASSERT_EQ(r.reason, KXV_RATED) << Q << ": " << mc::rating_reason_text(r);
            ++targets;
            const double m = r.machine.design[5];
            EXPECT_NEAR(r.machine.Q_evap / Q, 1.0, 1e-9) << Q;
            EXPECT_TRUE(same_bits(r, rate(UA, m, c))) << Q;
            const kxv_rating_result less = rate(UA, m * (1.0 - 1e-4), c);
            if (less.reason == KXV_RATED && less.machine.Q_evap < Q) continue;
            // The greater flow: every lesser one that runs gives more.
            int below = 0;
            for (double f = m * 0.95; f > 1e-4; f *= 0.7) {
                const kxv_rating_result x = rate(UA, f, c);
                if (x.reason != KXV_RATED) break;
                EXPECT_GT(x.machine.Q_evap, Q) << Q << " at " << f;
                ++below;
            }
            EXPECT_GT(below, 0) << Q;
        }
    }
    EXPECT_EQ(targets, kThin > 1 ? 6 : 18);
    // Round trips on the rising side.
    for (double m : {0.025, 0.03, 0.035, 0.04}) {
        const kxv_rating_result r = rate(UA, m, kCircuits);
        ASSERT_EQ(r.reason, KXV_RATED);
        const kxv_rating_result back = capacity(UA, r.machine.Q_evap, kCircuits);
        ASSERT_EQ(back.reason, KXV_RATED) << m;
        EXPECT_NEAR(back.machine.design[5] / m, 1.0, 1e-8) << m;
        EXPECT_NEAR(back.machine.Q_evap / r.machine.Q_evap, 1.0, 1e-9) << m;
    }
}

// A capacity out of reach, above the peak or below the least the machine
// gives where it runs, is refused naming the capacity asked for and the most
// (or least) found, at a flow whose rating gives it; the peak lies there:
// flows a little either side give less.
TEST(Capacity, ACapacityOutOfReachIsRefusedWithTheMostTheMachineGives) {
    const double* UA = worked_UA();
    const kxv_rating_result r = capacity(UA, 9.3, kCircuits);
    ASSERT_EQ(r.reason, KXV_RATING_CAPACITY);
    EXPECT_EQ(r.where, 5);
    const std::string text = mc::rating_reason_text(r);
    EXPECT_EQ(text.rfind("the cooling capacity asked for, 9.3 kW, is out of reach: the most this "
                         "machine gives on these circuits is 9.21",
                         0),
              0u)
        << text;
    const double m = r.value[2];
    const kxv_rating_result peak = rate(UA, m, kCircuits);
    ASSERT_EQ(peak.reason, KXV_RATED);
    EXPECT_NEAR(peak.machine.Q_evap, r.value[1], 1e-12);
    for (double f : {0.99, 1.01}) EXPECT_LT(rate(UA, m * f, kCircuits).machine.Q_evap, r.value[1]);
    EXPECT_TRUE(std::isnan(r.machine.COP) && std::isnan(r.machine.design[5]));
    // Just above the peak refused, just below it reached.
    EXPECT_EQ(capacity(UA, r.value[1] * (1.0 + 1e-6), kCircuits).reason, KXV_RATING_CAPACITY);
    const kxv_rating_result under = capacity(UA, r.value[1] * (1.0 - 1e-6), kCircuits);
    EXPECT_EQ(under.reason, KXV_RATED) << mc::rating_reason_text(under);

    const kxv_rating_result small = capacity(UA, 0.05, kCircuits);
    ASSERT_EQ(small.reason, KXV_RATING_CAPACITY);
    const std::string small_text = mc::rating_reason_text(small);
    EXPECT_NE(small_text.find("is out of reach: the least this machine gives"), std::string::npos)
        << small_text;
    EXPECT_GT(small.value[1], 0.05);
    const kxv_rating_result least = rate(UA, small.value[2], kCircuits);
    ASSERT_EQ(least.reason, KXV_RATED);
    EXPECT_NEAR(least.machine.Q_evap, small.value[1], 1e-12);

    // The capacity's own checks, and the rating's on the rest of the row.
    struct Case {
        double Q;
        int reason, where;
        const char* text;
    };
    for (const Case& k :
         {Case{0.0, KXV_RATING_CAPACITY, 5,
               "the cooling capacity asked for is 0 kW: it must lie "
               "above 0"},
          Case{-0.0, KXV_RATING_CAPACITY, 5, nullptr}, Case{-1.0, KXV_RATING_CAPACITY, 5, nullptr},
          Case{kNaN, KXV_RATING_NOT_FINITE, 5,
               "the cooling capacity asked for is nan: it must be a finite number"},
          Case{kInf, KXV_RATING_NOT_FINITE, 5, nullptr}}) {
        const kxv_rating_result x = capacity(UA, k.Q, kCircuits);
        EXPECT_EQ(x.reason, k.reason) << k.Q;
        EXPECT_EQ(x.where, k.where) << k.Q;
        if (k.text) {
            EXPECT_EQ(mc::rating_reason_text(x), k.text);
        }
        EXPECT_EQ(x.evaluations, 0);
        EXPECT_TRUE(std::isnan(x.machine.design[5]));
    }
    kxv_chiller_circuits no_flow = kCircuits;
    no_flow.cooling.m = 0.0;
    const kxv_rating_result x = capacity(UA, 9.0, no_flow);
    EXPECT_EQ(x.reason, KXV_RATING_CIRCUIT);
    EXPECT_EQ(x.where, 10);
    // The least capacity above 0 passes the capacity's check.
    EXPECT_EQ(capacity(UA, std::numeric_limits<double>::denorm_min(), kCircuits).value[0],
              std::numeric_limits<double>::denorm_min());
}

// Where the operating points fade out (on the worked circuits near 0.54
// kg/s, the capacity there about a tenth of a kW), a capacity that only
// flows within the walk's last step before that end give is reached: the
// greater flow, every lesser one that runs giving more, a flow a little
// more giving less, a flow sqrt(2) more without an operating point. Below
// the least found the target is refused naming it, at a flow whose rating
// gives it. A target just above that least is reached, though the rating's
// solve misses the operating point at scattered flows there (some a
// hundred-millionth of a kg/s from flows that run) and its search meets
// them.
TEST(Capacity, ACapacityGivenOnlyNearWhereTheMachineFadesOutIsReached) {
    const double* UA = worked_UA();
    for (double Q : {2.0, 1.0, 0.5}) {
        const kxv_rating_result r = capacity(UA, Q, kCircuits);
        ASSERT_EQ(r.reason, KXV_RATED) << Q << ": " << mc::rating_reason_text(r);
        const double m = r.machine.design[5];
        EXPECT_NEAR(r.machine.Q_evap / Q, 1.0, 1e-9) << Q;
        EXPECT_TRUE(same_bits(r, rate(UA, m, kCircuits))) << Q;
        EXPECT_EQ(rate(UA, m * std::sqrt(2.0), kCircuits).reason, KXV_RATING_NO_SOLUTION) << Q;
        const kxv_rating_result more = rate(UA, m * (1.0 + 1e-6), kCircuits);
        EXPECT_TRUE(more.reason != KXV_RATED || more.machine.Q_evap < Q) << Q;
        int below = 0;
        for (double f = m * (1.0 - 1e-6); f > 1e-3; f *= 0.7) {
            const kxv_rating_result x = rate(UA, f, kCircuits);
            if (x.reason != KXV_RATED) break;
            EXPECT_GT(x.machine.Q_evap, Q) << Q << " at " << f;
            ++below;
        }
        EXPECT_GT(below, 8) << Q;
    }
    const kxv_rating_result least = capacity(UA, 0.05, kCircuits);
    ASSERT_EQ(least.reason, KXV_RATING_CAPACITY);
    EXPECT_GT(least.value[2], 0.5);
    const kxv_rating_result there = rate(UA, least.value[2], kCircuits);
    ASSERT_EQ(there.reason, KXV_RATED);
    EXPECT_EQ(there.machine.Q_evap, least.value[1]);
    const double Q = least.value[1] * (1.0 + 1e-6);
    const kxv_rating_result above = capacity(UA, Q, kCircuits);
    ASSERT_EQ(above.reason, KXV_RATED) << mc::rating_reason_text(above);
    EXPECT_NEAR(above.machine.Q_evap / Q, 1.0, 1e-9);
    EXPECT_TRUE(same_bits(above, rate(UA, above.machine.design[5], kCircuits)));
}

// The circuits' crystallisation: hot water hot enough drives the machine's
// strong solution across its crystallisation line, and the reason names the
// state.
TEST(Rating, AnOperatingPointThatCrystallisesIsRefusedNamingIt) {
    const kxv_rating_result r = rate(worked_UA(), 0.05, at(130.0, 27.0, 12.0));
    ASSERT_EQ(r.reason, KXV_RATING_MACHINE);
    EXPECT_EQ(r.machine.reason, KXV_REASON_CRYSTALLISES);
    const std::string text = mc::rating_reason_text(r);
    EXPECT_NE(text.find("crystallisation"), std::string::npos) << text;
    EXPECT_GT(r.passes, 0);
}

}  // namespace
