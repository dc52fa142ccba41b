// The double effect from its water circuits, over the library's calls: the
// conductance integral converges and agrees with plain sums; a rating at
// the conductances a sizing gave reproduces the design (hot water and
// steam, series and split cooling water); the rating's exact Jacobian
// agrees with central differences and its residuals are the plain ones'
// bits; ratings from a cold start across the circuits' map obey the second
// law, keep every exchanger's streams apart, gain capacity with a hotter
// source and lose it with warmer cooling water, and approach the circuits'
// own temperatures as the exchangers grow; every input that cannot be rated
// is refused with its reason.
#include "rating_double_effect.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

constexpr double kKelvin = 273.15;
#ifdef KXVLIBR_SANITIZED
constexpr int kThin = 3;
#else
constexpr int kThin = 1;
#endif
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kHX = mc::kDoubleExchangers;

// The worked design and circuits that fit it: hot water at 160 degC,
// cooling water at 27 degC through the absorber and the condenser, chilled
// water at 12 degC.
constexpr double kDesign[8] = {5.0, 35.0, 40.0, 150.0, 0.7, 0.7, 0.05, 5.0};
constexpr mc::DoubleCircuits kCircuits = {
    {{160.0, 0.5, 4.19}, {27.0, 1.2, 4.19}, {12.0, 1.0, 4.19}, 0, 0.5}, false};

// The circuits as the twelve columns of a row.
struct Columns {
    double v[mc::kDeCircuitColumns];
};
Columns columns(const mc::DoubleCircuits& d) {
    const kxv_chiller_circuits& c = d.c;
    return {{c.hot.T_in, c.hot.m, c.hot.cp, c.cooling.T_in, c.cooling.m, c.cooling.cp,
             c.chilled.T_in, c.chilled.m, c.chilled.cp, c.parallel ? 1.0 : 0.0, c.absorber_share,
             d.steam ? 1.0 : 0.0}};
}

kxv_rating_result size(const double* design, const mc::DoubleCircuits& c,
                       int panels = mc::kPanels) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::size_double_effect(p, design, columns(c).v, panels, &r);
    return r;
}

kxv_rating_result rate(const double* UA, double m_pump, const mc::DoubleCircuits& c) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::rate_double_effect(p, UA, m_pump, columns(c).v, mc::kPanels, &r);
    return r;
}

const double* worked_UA() {
    static const kxv_rating_result r = size(kDesign, kCircuits);
    return r.UA;
}

mc::DoubleCircuits at(double hot, double cooling, double chilled,
                      mc::DoubleCircuits c = kCircuits) {
    c.c.hot.T_in = hot;
    c.c.cooling.T_in = cooling;
    c.c.chilled.T_in = chilled;
    return c;
}

mc::DoubleCircuits steam(double T, mc::DoubleCircuits c = kCircuits) {
    c.c.hot.T_in = T;
    c.steam = true;
    return c;
}

// The reversible COP of the circuits' inlets: heat taken in at the source's
// inlet and at the chilled water's, rejected at the cooling water's.
double reversible_cop(const mc::DoubleCircuits& d) {
    const kxv_chiller_circuits& c = d.c;
    const double hot = c.hot.T_in + kKelvin, cool = c.cooling.T_in + kKelvin;
    const double chill = c.chilled.T_in + kKelvin;
    return (1.0 - cool / hot) * chill / (cool - chill);
}

std::string text(const kxv_rating_result& r) { return mc::rating_reason_text(r); }

// ---- Sizing -----------------------------------------------------------------

TEST(DoubleSizing, TheWorkedDesignsExchangers) {
    for (const mc::DoubleCircuits& c : {kCircuits, steam(160.0)}) {
        const kxv_rating_result r = size(kDesign, c);
        ASSERT_EQ(r.reason, KXV_RATED) << text(r);
        EXPECT_EQ(text(r), "");
        const kxv_machine_result& m = r.machine;
        const double* T = r.T_out;
        // The circuits' outlets from their balances; steam leaves as its
        // condensate, at its own temperature.
        EXPECT_NEAR(T[mc::kDeHotOut], c.steam ? 160.0 : 160.0 - m.Q_gen / (0.5 * 4.19), 1e-12);
        EXPECT_NEAR(T[mc::kDeCoolingAbs], 27.0 + m.Q_abs / (1.2 * 4.19), 1e-12);
        EXPECT_NEAR(T[mc::kDeCoolingOut], 27.0 + (m.Q_abs + m.Q_cond) / (1.2 * 4.19), 1e-12);
        EXPECT_EQ(T[mc::kDeCoolingOut], T[mc::kDeCoolingCond]);
        EXPECT_NEAR(T[mc::kDeChilledOut], 12.0 - m.Q_evap / (1.0 * 4.19), 1e-12);
        for (int k = kHX; k < KXV_RATING_EXCHANGERS; ++k) EXPECT_TRUE(std::isnan(r.UA[k]));
        for (int k = mc::kDoubleOutlets; k < KXV_RATING_OUTLETS; ++k)
            EXPECT_TRUE(std::isnan(r.T_out[k]));
        // Isothermal water sides: the logarithmic mean.
        const double lm_cond =
            (T[mc::kDeCoolingOut] - T[mc::kDeCoolingAbs]) /
            std::log((40.0 - T[mc::kDeCoolingAbs]) / (40.0 - T[mc::kDeCoolingOut]));
        EXPECT_NEAR(r.UA[mc::kDeCondenser] / (m.Q_cond / lm_cond), 1.0, 1e-12);
        const double lm_evap =
            (12.0 - T[mc::kDeChilledOut]) / std::log((12.0 - 5.0) / (T[mc::kDeChilledOut] - 5.0));
        EXPECT_NEAR(r.UA[mc::kDeEvaporator] / (m.Q_evap / lm_evap), 1.0, 1e-12);
        // The pinches: the high generator's at its hot end, the absorber's at
        // its cold end, the low generator's the approach at the solution's
        // outlet, the condenser's and the evaporator's where the water
        // leaves, the heat exchangers' at an end.
        EXPECT_NEAR(r.pinch[mc::kDeHighGenerator], 160.0 - 150.0, 1e-9);
        EXPECT_NEAR(r.pinch[mc::kDeAbsorber], 35.0 - 27.0, 1e-9);
        EXPECT_NEAR(r.pinch[mc::kDeLowGenerator], 5.0, 1e-9);
        EXPECT_NEAR(r.pinch[mc::kDeCondenser], 40.0 - T[mc::kDeCoolingOut], 1e-9);
        EXPECT_NEAR(r.pinch[mc::kDeEvaporator], T[mc::kDeChilledOut] - 5.0, 1e-9);
        const kxv_stream* s = m.state;
        EXPECT_NEAR(r.pinch[mc::kDeLowHx], std::fmin(s[8].T - s[1].T, s[7].T - s[2].T), 1e-9);
        EXPECT_NEAR(r.pinch[mc::kDeHighHx], std::fmin(s[5].T - s[2].T, s[4].T - s[3].T), 1e-9);
        // A glide lies between the UAs of its end differences' extremes.
        const double duty[kHX] = {m.Q_gen, m.Q_abs, m.Q_cond, m.Q_evap, m.Q_shx, m.Q_htx, m.Q_low};
        for (int k = 0; k < kHX; ++k) {
            EXPECT_LT(r.UA[k], duty[k] / r.pinch[k]) << k;
            EXPECT_GT(r.UA[k], duty[k] / 150.0) << k;
        }
        std::printf("worked design's UA [kW/K]%s:", c.steam ? " (steam)" : "");
        for (int k = 0; k < kHX; ++k) std::printf(" %.6f", r.UA[k]);
        std::printf("\n");
    }
    // Steam is hotter than the hot water all along: less conductance, the
    // other exchangers the same.
    const kxv_rating_result w = size(kDesign, kCircuits), s = size(kDesign, steam(160.0));
    EXPECT_LT(s.UA[0], w.UA[0]);
    for (int k = 1; k < kHX; ++k) EXPECT_EQ(s.UA[k], w.UA[k]);
}

// The integral converges as its panels double, to its round-off; the low
// generator's agrees with a plain sum along its solution's temperature and
// with a Simpson sum over its duty, the high-temperature heat exchanger's
// with a Simpson sum (the test's own equilibrium states and flashes).
TEST(DoubleSizing, TheConductanceIntegralConverges) {
    // The worked circuits, and circuits whose streams come within 0.2 K
    // (the high generator) and 1 K (the absorber).
    mc::DoubleCircuits tight = kCircuits;
    tight.c = {{150.2, 4.0, 4.19}, {34.0, 3.0, 4.19}, {6.0, 4.0, 4.19}, 0, 0.5};
    for (const mc::DoubleCircuits& c : {kCircuits, tight, steam(150.2)}) {
        const kxv_rating_result fine = size(kDesign, c, 64);
        ASSERT_EQ(fine.reason, KXV_RATED) << text(fine);
        for (int panels : {1, 2, 4, 8, 16, 32}) {
            const kxv_rating_result r = size(kDesign, c, panels);
            for (int k = 0; k < kHX; ++k)
                EXPECT_NEAR(r.UA[k] / fine.UA[k], 1.0, 2e-9)
                    << panels << " panels, exchanger " << k << ", pinch " << r.pinch[k];
        }
    }
    const kxv_rating_result fine = size(kDesign, kCircuits, 64);
    const kxv_machine_result& m = fine.machine;
    const kxv_stream* s = m.state;
    auto T_flash = [](double h, double P, double X) {
        double q, T, x, hl, hv;
        kxv_flash(h, P, X, &q, &T, &x, &hl, &hv);
        return T;
    };
    auto simpson = [](auto&& f, double a, double b) {
        const int n = 4000;
        const double step = (b - a) / n;
        double sum = f(a) + f(b);
        for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * step);
        return sum * step / 3.0;
    };
    // The low generator: the tubes at T_c, the medium solution flashing
    // from state 6 at P_mid (already boiling at its inlet). By a plain sum
    // along its temperature t from state 7 to state 8: the liquid at the
    // mass fraction in equilibrium with the vapour at t, the vapour's
    // enthalpy from two of the flash's vapours at P_mid (linear in t: the
    // flash's vapour at a third temperature lies on the line).
    ASSERT_GT(s[6].q, 0.0);
    double vapour[3][2];
    for (int k = 0; k < 3; ++k) {
        double q, x, hl;
        ASSERT_EQ(kxv_flash(300.0 + 200.0 * k, m.P_mid, 0.2 * k, &q, &vapour[k][0], &x, &hl,
                            &vapour[k][1]),
                  KXV_OK);
    }
    auto hv = [&](double t) {
        return vapour[0][1] +
               (vapour[1][1] - vapour[0][1]) * (t - vapour[0][0]) / (vapour[1][0] - vapour[0][0]);
    };
    EXPECT_NEAR(hv(vapour[2][0]) / vapour[2][1], 1.0, 1e-14);
    auto duty = [&](double t) {
        double X_l, h;
        EXPECT_EQ(kxv_x_sat(t, m.P_mid, &X_l), KXV_OK);
        EXPECT_EQ(kxv_enthalpy(t, X_l, m.P_mid, &h), KXV_OK);
        return s[4].m * (s[4].X / X_l * h + (1.0 - s[4].X / X_l) * hv(t));
    };
    // Steps of dq / dT at their middle, n of them, extrapolated from 4000
    // and 8000.
    auto sum = [&](double a, double b, int n) {
        double total = 0.0, q_a = duty(a);
        for (int i = 0; i < n; ++i) {
            const double q_b = duty(a + (b - a) * (i + 1) / n);
            total += (q_b - q_a) / (m.T_c - (a + (b - a) * (i + 0.5) / n));
            q_a = q_b;
        }
        return total;
    };
    const double along = (4.0 * sum(s[6].T, s[7].T, 8000) - sum(s[6].T, s[7].T, 4000)) / 3.0;
    EXPECT_NEAR(fine.UA[mc::kDeLowGenerator] / along, 1.0, 1e-9);
    // And by Simpson's rule over the duty, a flash at each point: the sum
    // runs to the machine's duty, whose low generator's flash settles its
    // energy to 1e-6 J/g (some 1e-8 of this integral, against the tubes'
    // 5 K at the outlet), the sizing to state 8's temperature.
    auto low = [&](double q) {
        return 1.0 / (m.T_c - T_flash(s[5].h + q / s[4].m, m.P_mid, s[4].X));
    };
    const double flashes = simpson(low, 0.0, m.Q_low);
    EXPECT_NEAR(fine.UA[mc::kDeLowGenerator] / flashes, 1.0, 3e-8);
    std::printf("the low generator's UA %.15g against the sums' %.15g along t, %.15g over Q\n",
                fine.UA[mc::kDeLowGenerator], along, flashes);
    // The high-temperature heat exchanger: both sides liquid.
    auto high = [&](double q) {
        return 1.0 / (T_flash(s[5].h + q / s[4].m, m.P_high, s[4].X) -
                      T_flash(s[2].h + q / s[0].m, m.P_high, s[0].X));
    };
    EXPECT_NEAR(fine.UA[mc::kDeHighHx] / simpson(high, 0.0, m.Q_htx), 1.0, 1e-9);
}

// Exchangers whose streams meet or cross are refused, at the bound: the
// source entering exactly at the temperature the medium solution leaves the
// high generator at, and one ulp below; a microkelvin above it runs.
TEST(DoubleSizing, ExchangersWhoseStreamsMeetOrCrossAreRefused) {
    for (bool is_steam : {false, true}) {
        mc::DoubleCircuits c = kCircuits;
        c.steam = is_steam;
        c.c.hot.m = 50.0;
        const double T5 = size(kDesign, c).machine.state[4].T;
        EXPECT_NEAR(T5, 150.0, 1e-9);
        c.c.hot.T_in = T5;
        kxv_rating_result r = size(kDesign, c);
        EXPECT_EQ(r.reason, KXV_RATING_CROSSES);
        EXPECT_EQ(r.where, mc::kDeHighGenerator);
        EXPECT_EQ(r.value[0], 0.0);
        c.c.hot.T_in = std::nextafter(T5, 0.0);
        EXPECT_EQ(size(kDesign, c).reason, KXV_RATING_CROSSES);
        c.c.hot.T_in = T5 + 1e-6;
        r = size(kDesign, c);
        EXPECT_EQ(r.reason, KXV_RATED) << text(r);
        EXPECT_GT(r.pinch[mc::kDeHighGenerator], 0.0);
    }
    // Each circuit too small for its duty.
    struct Case {
        double kxv_circuit::*member;
        kxv_circuit kxv_chiller_circuits::*circuit;
        double value;
        int exchanger;
    };
    using C = kxv_chiller_circuits;
    for (const Case& k : {Case{&kxv_circuit::m, &C::chilled, 0.4, mc::kDeEvaporator},
                          Case{&kxv_circuit::T_in, &C::chilled, 6.0, mc::kDeEvaporator},
                          Case{&kxv_circuit::T_in, &C::cooling, 36.0, mc::kDeAbsorber},
                          Case{&kxv_circuit::m, &C::cooling, 0.45, mc::kDeCondenser},
                          Case{&kxv_circuit::m, &C::hot, 0.05, mc::kDeHighGenerator}}) {
        mc::DoubleCircuits c = kCircuits;
        (c.c.*k.circuit).*k.member = k.value;
        const kxv_rating_result r = size(kDesign, c);
        EXPECT_EQ(r.reason, KXV_RATING_CROSSES) << k.value;
        EXPECT_EQ(r.where, k.exchanger) << k.value;
        EXPECT_LE(r.value[0], 0.0);
    }
}

// ---- Rating -----------------------------------------------------------------

// Designs around the worked one with circuits that fit them (hot water and
// steam, series and split cooling water), sized; the rating at those
// conductances, from a cold start, gives the design back.
TEST(DoubleRating, AtTheConductancesASizingGaveReproducesTheDesign) {
    std::mt19937_64 rng(28);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    int trips = 0, passes = 0, most = 0, evaluations = 0;
    double worst_T = 0.0, worst_Q = 0.0;
    for (int i = 0; i < 60 / kThin; ++i) {
        const double T_evap = u(3.0, 10.0), T_abs = u(30.0, 40.0);
        const double design[8] = {T_evap,      T_abs,       T_abs + u(0.0, 8.0), u(135.0, 165.0),
                                  u(0.5, 0.9), u(0.5, 0.9), u(0.03, 0.1),        u(2.0, 8.0)};
        const double scale = design[6] / 0.05;
        mc::DoubleCircuits c = {{{design[3] + u(4.0, 15.0), scale * u(0.3, 1.0), 4.19},
                                 {T_abs - u(6.0, 12.0), scale * u(1.0, 2.0), u(4.0, 4.2)},
                                 {T_evap + u(3.0, 8.0), scale * u(0.8, 1.6), 4.19},
                                 i % 3 == 2,
                                 u(0.3, 0.7)},
                                i % 4 == 1};
        const kxv_rating_result s = size(design, c);
        if (s.reason != KXV_RATED) continue;
        const kxv_rating_result r = rate(s.UA, design[6], c);
        ASSERT_EQ(r.reason, KXV_RATED) << i << ": " << text(r);
        ++trips;
        passes += r.passes;
        evaluations += r.evaluations;
        most = std::max(most, r.passes);
        for (int k : {0, 1, 2, 3, 7}) {
            EXPECT_NEAR(r.machine.design[k], design[k], 1e-8) << i << " input " << k;
            worst_T = std::max(worst_T, std::fabs(r.machine.design[k] - design[k]));
        }
        EXPECT_NEAR(r.machine.design[4], design[4], 1e-9) << i;
        EXPECT_NEAR(r.machine.design[5], design[5], 1e-9) << i;
        EXPECT_EQ(r.machine.design[6], design[6]);
        const double kxv_machine_result::*duties[] = {
            &kxv_machine_result::Q_gen,  &kxv_machine_result::Q_low,  &kxv_machine_result::Q_abs,
            &kxv_machine_result::Q_cond, &kxv_machine_result::Q_evap, &kxv_machine_result::Q_shx,
            &kxv_machine_result::Q_htx};
        for (auto q : duties) {
            EXPECT_NEAR(r.machine.*q / (s.machine.*q), 1.0, 1e-9) << i;
            worst_Q = std::max(worst_Q, std::fabs(r.machine.*q / (s.machine.*q) - 1.0));
        }
        for (int k = 0; k < mc::kDoubleOutlets; ++k) EXPECT_NEAR(r.T_out[k], s.T_out[k], 1e-8);
    }
    EXPECT_GE(trips, 30 / kThin);
    std::printf(
        "%d round trips: %.2f Newton passes (%.2f machines computed) on average, at most %d "
        "passes; the largest error %.2e K, %.2e of a duty\n",
        trips, static_cast<double>(passes) / trips, static_cast<double>(evaluations) / trips, most,
        worst_T, worst_Q);
}

// The rating's exact Jacobian (the library's slopes chained through the
// machine, its condensing temperature's search by the implicit function
// theorem, and the exchangers' integrals) against central differences of
// the residuals, at operating points across the map and at iterates off
// them, hot water and steam, series and split cooling water, with one and
// two panels in each graded one: its residuals are the plain ones' bits, and each
// slope agrees with the differences to their own error.
TEST(DoubleRating, TheJacobianAgreesWithCentralDifferences) {
    constexpr int kN = mc::kDoubleUnknowns;
    mc::LibraryProperties p;
    mc::Uncrystallised<mc::LibraryProperties> q{p};  // the rating's residuals' source
    struct Case {
        double hot, cooling, chilled;
        bool steam, parallel;
        int panels;
        double off[kN];  // the iterate: the operating point plus this
    };
    const Case cases[] = {
        {160.0, 27.0, 12.0, false, false, mc::kPanels, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        {160.0, 27.0, 12.0, false, false, mc::kPanels, {0.6, -0.5, 0.4, -2.0, 0.05, -0.04, 0.5}},
        {145.0, 24.0, 9.0, false, true, mc::kPanels, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        {170.0, 30.0, 14.0, true, false, mc::kPanels, {-0.3, 0.6, -0.4, 2.5, -0.08, 0.06, -0.7}},
        {155.0, 27.0, 12.0, true, true, 2, {0.4, 0.3, -0.2, 1.5, 0.03, 0.05, 0.3}},
    };
    const double* UA = worked_UA();
    double target[kHX];
    for (int k = 0; k < kHX; ++k) target[k] = UA[k];
    double worst = 0.0;
    for (const Case& k : cases) {
        mc::DoubleCircuits c = at(k.hot, k.cooling, k.chilled);
        c.steam = k.steam;
        c.c.parallel = k.parallel;
        const std::string where = std::to_string(k.hot) + " " + std::to_string(k.cooling) + " " +
                                  std::to_string(k.chilled) + (k.steam ? " steam" : "");
        const kxv_rating_result r = rate(UA, 0.05, c);
        ASSERT_EQ(r.reason, KXV_RATED) << where;
        double x[kN];
        for (int j = 0; j < 6; ++j) x[j] = r.machine.design[j] + k.off[j];
        x[6] = r.machine.design[7] + k.off[6];
        kxv_machine_result m;
        mc::DoubleExchangers ex;
        double F[kHX], F_exact[kHX], J[kHX][kN];
        ASSERT_TRUE(mc::double_effect_residual(q, x, 0.05, c, target, k.panels, F, &m, &ex));
        ASSERT_TRUE(mc::double_effect_jacobian(q, x, 0.05, c, target, k.panels, F_exact, J, &m));
        for (int i = 0; i < kHX; ++i) EXPECT_EQ(F_exact[i], F[i]) << where << " residual " << i;
        // Central differences at three steps (K; a tenth of them in the
        // effectivenesses): the residuals are smooth but for steps of some
        // 1e-10 where the rule's graded panels change in number, and the
        // round-off of their searches (the flashes' to 1e-9 K, the
        // condensing temperature's balance to 1e-10 kW per kg/s), which
        // spoil the differences at the small steps, and the step's square,
        // which spoils them at the large; a wrong slope spoils all three.
        auto central = [&](int j, double h, double(&d)[kHX]) {
            double x_p[kN], x_m[kN], F_p[kHX], F_m[kHX];
            for (int i = 0; i < kN; ++i) x_p[i] = x_m[i] = x[i];
            x_p[j] += h;
            x_m[j] -= h;
            const bool ok =
                mc::double_effect_residual(q, x_p, 0.05, c, target, k.panels, F_p, &m, &ex) &&
                mc::double_effect_residual(q, x_m, 0.05, c, target, k.panels, F_m, &m, &ex);
            for (int i = 0; i < kHX; ++i) d[i] = (F_p[i] - F_m[i]) / (2.0 * h);
            return ok;
        };
        for (int j = 0; j < kN; ++j) {
            const double scale = j == 4 || j == 5 ? 0.1 : 1.0;
            double d_1[kHX], d_2[kHX], d_3[kHX];
            ASSERT_TRUE(central(j, 1e-4 * scale, d_1) && central(j, 1e-3 * scale, d_2) &&
                        central(j, 1e-2 * scale, d_3));
            for (int i = 0; i < kHX; ++i) {
                double row = 0.0;
                for (int l = 0; l < kN; ++l) row = std::max(row, std::fabs(J[i][l]));
                const double e =
                    std::fmin(std::fmin(std::fabs(J[i][j] - d_1[i]), std::fabs(J[i][j] - d_2[i])),
                              std::fabs(J[i][j] - d_3[i])) /
                    row;
                worst = std::max(worst, e);
                EXPECT_LT(e, 1e-6) << where << ": dF" << i << "/dx" << j << " " << J[i][j]
                                   << " against " << d_1[i] << ", " << d_2[i] << " and " << d_3[i];
            }
        }
    }
    std::printf("the largest difference %.2e of a row's largest slope\n", worst);
}

// The Jacobian's residuals are the plain residuals, bit for bit, and it
// refuses exactly the iterates they refuse (a machine that cannot run,
// exchangers whose streams meet), at random iterates about the circuits:
// hot water and steam, series and split.
TEST(DoubleRating, TheJacobiansResidualsAreThePlainOnesEverywhere) {
    constexpr int kN = mc::kDoubleUnknowns;
    mc::LibraryProperties p;
    mc::Uncrystallised<mc::LibraryProperties> q{p};
    std::mt19937_64 rng(7);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const double* UA = worked_UA();
    double target[kHX];
    for (int k = 0; k < kHX; ++k) target[k] = UA[k];
    int both = 0, neither = 0;
    for (int i = 0; i < 200 / kThin; ++i) {
        mc::DoubleCircuits c = at(u(140.0, 180.0), u(20.0, 35.0), u(5.0, 15.0));
        c.c.parallel = i % 2;
        c.steam = i % 3 == 1;
        const double x[kN] = {c.c.chilled.T_in - u(0.0, 8.0),
                              c.c.cooling.T_in + u(0.0, 12.0),
                              c.c.cooling.T_in + u(0.0, 16.0),
                              u(110.0, c.c.hot.T_in),
                              u(0.05, 0.95),
                              u(0.05, 0.95),
                              u(0.5, 10.0)};
        kxv_machine_result m;
        mc::DoubleExchangers ex;
        double F[kHX], F_exact[kHX], J[kHX][kN];
        const int panels = i % 5 == 4 ? 2 : mc::kPanels;
        const bool plain = mc::double_effect_residual(q, x, 0.05, c, target, panels, F, &m, &ex);
        const bool exact =
            mc::double_effect_jacobian(q, x, 0.05, c, target, panels, F_exact, J, &m);
        ASSERT_EQ(exact, plain) << i;
        (plain ? both : neither) += 1;
        for (int k = 0; k < kHX && plain; ++k)
            ASSERT_EQ(F_exact[k], F[k]) << i << " residual " << k;
    }
    EXPECT_GE(both, 30 / kThin);
    EXPECT_GE(neither, 30 / kThin);
    std::printf("%d iterates with residuals, %d without\n", both, neither);
}

// From a cold start across the map: hot water and steam 140 to 180 degC,
// cooling water 20 to 35 degC, chilled water 5 to 15 degC, at the worked
// conductances and pump flow. Every rating has a result or a reason; the
// results lie below the reversible COP of the circuits' inlets, balance the
// circuits' heat, keep every exchanger's streams apart, and need exactly
// the conductances given; the ratings without a result are refused for
// crystallisation or freezing.
TEST(DoubleRating, FromAColdStartAcrossTheMap) {
    const double* UA = worked_UA();
    int rated = 0, passes = 0, evaluations = 0, ratings = 0, most = 0;
    int reasons[KXV_RATING_REASON_COUNT] = {0};
    for (bool is_steam : {false, true})
        for (double hot = 140.0; hot <= 180.0; hot += 10.0 * kThin)
            for (double cool = 20.0; cool <= 35.0; cool += 2.5 * kThin)
                for (double chill = 5.0; chill <= 15.0; chill += 2.5 * kThin) {
                    mc::DoubleCircuits c = at(hot, cool, chill);
                    c.steam = is_steam;
                    const kxv_rating_result r = rate(UA, 0.05, c);
                    ++ratings;
                    ++reasons[r.reason];
                    const std::string where = std::to_string(hot) + " " + std::to_string(cool) +
                                              " " + std::to_string(chill) +
                                              (is_steam ? " steam" : "");
                    if (r.reason != KXV_RATED) {
                        EXPECT_NE(text(r), "") << where;
                        if (r.reason == KXV_RATING_MACHINE) {
                            EXPECT_TRUE(r.machine.reason == KXV_REASON_CRYSTALLISES ||
                                        r.machine.reason == KXV_REASON_BEYOND_LINE)
                                << where << ": " << text(r);
                        } else {
                            EXPECT_EQ(r.reason, KXV_RATING_FREEZES) << where << ": " << text(r);
                            EXPECT_LE(r.machine.design[0], 0.0);
                            EXPECT_EQ(r.where, mc::kDeEvaporator);
                        }
                        continue;
                    }
                    ++rated;
                    passes += r.passes;
                    evaluations += r.evaluations;
                    most = std::max(most, r.evaluations);
                    const kxv_machine_result& m = r.machine;
                    const double* T = r.T_out;
                    EXPECT_GT(m.COP, 0.0) << where;
                    EXPECT_LT(m.COP, reversible_cop(c)) << where;
                    const double hot_drop = is_steam ? 0.0 : m.Q_gen / (0.5 * 4.19);
                    EXPECT_NEAR(hot - T[mc::kDeHotOut], hot_drop, 1e-12);
                    EXPECT_NEAR(T[mc::kDeCoolingOut] - cool, (m.Q_abs + m.Q_cond) / (1.2 * 4.19),
                                1e-12);
                    EXPECT_NEAR(chill - T[mc::kDeChilledOut], m.Q_evap / (1.0 * 4.19), 1e-12);
                    for (int k = 0; k < kHX; ++k) EXPECT_GT(r.pinch[k], 0.0) << where;
                    EXPECT_LT(m.design[0], T[mc::kDeChilledOut]);
                    EXPECT_GT(m.design[2], T[mc::kDeCoolingOut]);
                    EXPECT_LT(m.design[3], hot);
                    // The exchangers the operating point needs are the given ones.
                    const kxv_rating_result s = size(m.design, c);
                    for (int k = 0; k < kHX; ++k)
                        EXPECT_NEAR(s.UA[k] / UA[k], 1.0, 1e-9) << where << " exchanger " << k;
                }
    EXPECT_GE(rated, ratings / 2);
    // Newton on the exact Jacobian from the cold start: a few passes, each
    // one machine with its slopes (the trial it accepts), beside the
    // start's and the operating point's own.
    EXPECT_LE(passes, 8 * rated);
    EXPECT_LE(evaluations, passes + 3 * rated);
    std::printf(
        "%d ratings, %d rated: %.2f Newton passes (%.2f machines computed) on average, at most "
        "%d machines; refused: %d crystallise, %d freeze, %d no solution\n",
        ratings, rated, static_cast<double>(passes) / rated,
        static_cast<double>(evaluations) / rated, most, reasons[KXV_RATING_MACHINE],
        reasons[KXV_RATING_FREEZES], reasons[KXV_RATING_NO_SOLUTION]);
}

TEST(DoubleRating, CapacityRisesWithTheSourceAndFallsWithCoolingWater) {
    const double* UA = worked_UA();
    for (bool is_steam : {false, true})
        for (double cool : {22.0, 27.0, 32.0}) {
            double last = 0.0;
            int points = 0;
            for (double hot = 140.0; hot <= 170.0; hot += 2.5) {
                mc::DoubleCircuits c = at(hot, cool, 12.0);
                c.steam = is_steam;
                const kxv_rating_result r = rate(UA, 0.05, c);
                if (r.reason != KXV_RATED) continue;
                EXPECT_GT(r.machine.Q_evap, last) << hot << " " << cool;
                last = r.machine.Q_evap;
                ++points;
            }
            EXPECT_GE(points, 6) << cool;
        }
    for (double hot : {145.0, 155.0, 165.0}) {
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

// As every exchanger grows (to 30 times the worked design's), its streams
// close in, and the internal temperatures approach the circuits' own: the
// evaporator the chilled water's outlet, the condenser the cooling
// water's, the high generator near the source's inlet, the heat exchangers'
// effectivenesses 1 and the low generator's approach 0. At the worked pump
// flow the strong solution then crystallises (larger exchangers
// concentrate it): twice the flow, and hot water at 125 degC, keep it clear.
TEST(DoubleRating, LargerExchangersApproachTheCircuitsTemperatures) {
    double last = kInf;
    const mc::DoubleCircuits c = at(125.0, 32.0, 12.0);
    kxv_rating_result r{};
    for (double scale : {1.0, 3.0, 10.0, 30.0}) {
        double UA[kHX];
        for (int k = 0; k < kHX; ++k) UA[k] = scale * worked_UA()[k];
        r = rate(UA, 0.1, c);
        ASSERT_EQ(r.reason, KXV_RATED) << scale << ": " << text(r);
        double largest = 0.0;
        for (int k = 0; k < kHX; ++k) largest = std::fmax(largest, r.pinch[k]);
        EXPECT_LT(largest, last / 2.0) << scale;
        last = largest;
    }
    EXPECT_LT(last, 0.5);
    const double* d = r.machine.design;
    EXPECT_NEAR(d[0], r.T_out[mc::kDeChilledOut], 0.05);
    EXPECT_NEAR(d[2], r.T_out[mc::kDeCoolingOut], 0.05);
    // The high generator's streams come closest at its cold end (the
    // boiling solution's capacity rate exceeds the hot water's).
    EXPECT_LT(d[3], c.c.hot.T_in);
    EXPECT_GT(d[3], c.c.hot.T_in - 1.5);
    EXPECT_NEAR(r.T_out[mc::kDeHotOut] - r.machine.state[3].T, r.pinch[mc::kDeHighGenerator], 1e-9);
    EXPECT_GT(d[4], 0.98);
    EXPECT_GT(d[5], 0.98);
    EXPECT_LT(d[7], 0.05);
    std::printf("at 30 times the conductances: pinches");
    for (int k = 0; k < kHX; ++k) std::printf(" %.3g", r.pinch[k]);
    std::printf(" K; effectivenesses %.5f %.5f\n", d[4], d[5]);
}

// ---- The capacity target -------------------------------------------------------

kxv_rating_result target(double Q, const mc::DoubleCircuits& c) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::capacity_double_effect(p, worked_UA(), Q, columns(c).v, mc::kPanels, &r);
    return r;
}

// Below the peak the capacity has two flows; the lesser is the answer where
// the machine runs down to it (a flow 1e-6 less gives less), the greater
// (past the peak's flow: a flow 1e-6 less gives more) where the lesser flows
// crystallise first (13 kW here; on steam 14 kW too). Each answer is the
// rating at its flow to the bit, the capacity met to 1e-11 of itself.
TEST(DoubleCapacity, TheLeastPumpFlowThatGivesACapacity) {
    for (bool is_steam : {false, true}) {
        mc::DoubleCircuits c = kCircuits;
        c.steam = is_steam;
        // The peak's flow, from the refusal of a capacity out of reach.
        const double peak = target(20.0, c).value[2];
        ASSERT_GT(peak, 0.05);
        ASSERT_LT(peak, 0.07);
        for (double Q : {13.0, 14.0, 14.4}) {
            const kxv_rating_result r = target(Q, c);
            ASSERT_EQ(r.reason, KXV_RATED) << Q << ": " << text(r);
            const double m = r.machine.design[6];
            EXPECT_NEAR(r.machine.Q_evap / Q, 1.0, 1e-11) << Q;
            const kxv_rating_result at = rate(worked_UA(), m, c);
            kxv_rating_result same = r;
            same.passes = at.passes;
            same.evaluations = at.evaluations;
            EXPECT_EQ(std::memcmp(&same, &at, sizeof at), 0) << Q;
            const kxv_rating_result less = rate(worked_UA(), m * (1.0 - 1e-6), c);
            ASSERT_EQ(less.reason, KXV_RATED) << Q;
            if (m < peak)
                EXPECT_LT(less.machine.Q_evap, Q) << Q;
            else
                EXPECT_GT(less.machine.Q_evap, Q) << Q;
            std::printf("%s: %g kW at %.6f kg/s (the peak's at %.6f), COP %.5f (%d machines)\n",
                        is_steam ? "steam" : "hot water", Q, m, peak, r.machine.COP, r.evaluations);
        }
        EXPECT_LT(target(14.4, c).machine.design[6], peak);
        EXPECT_GT(target(13.0, c).machine.design[6], peak);
    }
}

// The capacity over the pump flow on the worked hot water: no operating
// point below about 0.0087 kg/s, crystallisation up to 0.035 (13.96 kW at
// the edge), a peak of 14.61 kW near 0.059, then falling to 10.36 kW at
// about 0.229, beyond which the operating points fade out (on steam much
// the same, to 10.7 kW at 0.231). A capacity that only flows within the
// walk's last step before that end give is reached: the greater flow,
// every lesser one that runs giving more, a flow a little more giving
// less, a flow sqrt(2) more without an operating point. Below the least
// found: refused naming it, at a flow whose rating gives it.
TEST(DoubleCapacity, ACapacityGivenOnlyNearWhereTheMachineFadesOutIsReached) {
    struct Case {
        bool steam;
        double Q;
    };
    for (const Case& k : {Case{false, 10.5}, Case{true, 10.8}}) {
        mc::DoubleCircuits c = kCircuits;
        c.steam = k.steam;
        const kxv_rating_result r = target(k.Q, c);
        ASSERT_EQ(r.reason, KXV_RATED) << k.Q << ": " << text(r);
        const double m = r.machine.design[6];
        EXPECT_NEAR(r.machine.Q_evap / k.Q, 1.0, 1e-9) << k.Q;
        const kxv_rating_result at = rate(worked_UA(), m, c);
        kxv_rating_result same = r;
        same.passes = at.passes;
        same.evaluations = at.evaluations;
        EXPECT_EQ(std::memcmp(&same, &at, sizeof at), 0) << k.Q;
        EXPECT_EQ(rate(worked_UA(), m * std::sqrt(2.0), c).reason, KXV_RATING_NO_SOLUTION) << k.Q;
        const kxv_rating_result more = rate(worked_UA(), m * (1.0 + 1e-6), c);
        EXPECT_TRUE(more.reason != KXV_RATED || more.machine.Q_evap < k.Q) << k.Q;
        int below = 0;
        for (double f = m * (1.0 - 1e-6); f > 1e-3; f *= 0.7) {
            const kxv_rating_result x = rate(worked_UA(), f, c);
            if (x.reason != KXV_RATED) break;
            EXPECT_GT(x.machine.Q_evap, k.Q) << k.Q << " at " << f;
            ++below;
        }
        EXPECT_GT(below, 3) << k.Q;
    }
    const kxv_rating_result least = target(10.0, kCircuits);
    ASSERT_EQ(least.reason, KXV_RATING_CAPACITY);
    EXPECT_EQ(least.where, mc::kDePump);
    EXPECT_EQ(text(least).rfind("the cooling capacity asked for, 10 kW, is out of reach: the least "
                                "this machine gives on these circuits is 10.3",
                                0),
              0u)
        << text(least);
    EXPECT_GT(least.value[2], 0.22);
    const kxv_rating_result there = rate(worked_UA(), least.value[2], kCircuits);
    ASSERT_EQ(there.reason, KXV_RATED);
    EXPECT_EQ(there.machine.Q_evap, least.value[1]);
}

// Hot water at 194.3 degC, near where the machine stops running at all:
// its strong solution crystallises below 0.162 kg/s and again from 0.199
// up to where the operating points fade out, so that the flows that run
// lie between two of the walk's steps (0.142 and 0.201 kg/s). A capacity
// they give is reached, every lesser flow that runs giving more, a flow a
// little more giving less.
TEST(DoubleCapacity, ACapacityWhereFlowsRunOnlyBetweenTwoStepsIsReached) {
    const mc::DoubleCircuits c = at(194.3, 27.0, 12.0);
    for (double f : {0.15, 0.21}) {
        const kxv_rating_result x = rate(worked_UA(), f, c);
        EXPECT_EQ(x.reason, KXV_RATING_MACHINE) << f;
        EXPECT_EQ(x.machine.reason, KXV_REASON_CRYSTALLISES) << f;
    }
    const kxv_rating_result r = target(16.0, c);
    ASSERT_EQ(r.reason, KXV_RATED) << text(r);
    const double m = r.machine.design[6];
    EXPECT_NEAR(r.machine.Q_evap / 16.0, 1.0, 1e-9);
    const kxv_rating_result there = rate(worked_UA(), m, c);
    kxv_rating_result same = r;
    same.passes = there.passes;
    same.evaluations = there.evaluations;
    EXPECT_EQ(std::memcmp(&same, &there, sizeof there), 0);
    int below = 0;
    for (double f = m * (1.0 - 1e-6); f > 0.1; f *= 0.99) {
        const kxv_rating_result x = rate(worked_UA(), f, c);
        if (x.reason != KXV_RATED) break;
        EXPECT_GT(x.machine.Q_evap, 16.0) << f;
        ++below;
    }
    EXPECT_GT(below, 5);
    const kxv_rating_result more = rate(worked_UA(), m * (1.0 + 1e-6), c);
    ASSERT_EQ(more.reason, KXV_RATED);
    EXPECT_LT(more.machine.Q_evap, 16.0);
}

// On steam the rating's solve once found no operating point from about
// 0.1865 to 0.1873 kg/s (12.014 and 11.986 kW on either side), where 12 kW
// would lie (its cold start now passes over starts with residuals beyond
// 1, and finds them). Where the search, closing on 12 kW, meets such
// flows, it tries a few others and then gives up (the target refused as
// without an operating point) in a few dozen ratings, not by bisecting
// down to the edge of those flows.
TEST(DoubleCapacity, FlowsWithoutAnOperatingPointAmidFlowsThatRunEndTheSearchSoon) {
    mc::DoubleCircuits c = kCircuits;
    c.steam = true;
    const Columns cols = columns(c);
    mc::LibraryProperties p;
    int ratings = 0;
    kxv_rating_result r;
    mc::rating_begin(&r);
    mc::capacity_search(
        [&](double m, kxv_rating_result* at) {
            ++ratings;
            mc::rate_double_effect(p, worked_UA(), m, cols.v, mc::kPanels, at);
        },
        [] {}, 12.0, 0.05, mc::kDePump, &r);
    EXPECT_LE(ratings, 40);
    if (r.reason == KXV_RATED) {
        EXPECT_NEAR(r.machine.Q_evap / 12.0, 1.0, 1e-9);
    } else {
        EXPECT_EQ(r.reason, KXV_RATING_NO_SOLUTION) << text(r);
    }
}

// A capacity out of reach, not above 0 or not finite: refused with its
// reason, naming the capacity's column (the rating's pump flow's), the
// record NaN, its pump flow too.
TEST(DoubleCapacity, ACapacityOutOfReachIsRefused) {
    struct Case {
        double Q;
        int reason;
        const char* text;
    };
    const Case cases[] = {
        {15.0, KXV_RATING_CAPACITY,
         "the cooling capacity asked for, 15 kW, is out of reach: the most this machine gives on "
         "these circuits is 14.612 kW, at a pump flow of 0.0590"},
        {0.0, KXV_RATING_CAPACITY, "the cooling capacity asked for is 0 kW: it must lie above 0"},
        {-kInf, KXV_RATING_NOT_FINITE,
         "the cooling capacity asked for is -inf: it must be a finite number"},
        {kNaN, KXV_RATING_NOT_FINITE,
         "the cooling capacity asked for is nan: it must be a finite number"},
    };
    for (const Case& k : cases) {
        const kxv_rating_result r = target(k.Q, kCircuits);
        EXPECT_EQ(r.reason, k.reason) << k.Q;
        EXPECT_EQ(r.where, mc::kDePump) << k.Q;
        EXPECT_EQ(text(r).rfind(k.text, 0), 0u) << text(r);
        EXPECT_TRUE(std::isnan(r.machine.design[6]) && std::isnan(r.machine.COP)) << k.Q;
        for (int j = 0; j < KXV_RATING_OUTLETS; ++j) EXPECT_TRUE(std::isnan(r.T_out[j]));
    }
}

// ---- The rows' checks --------------------------------------------------------

// A whole row (a sizing's or a rating's twenty columns), as the C API takes
// it, every column at its described default but those set.
std::vector<double> default_row(int kind) {
    kxv_rating_info info;
    EXPECT_EQ(kxv_rating_describe(KXV_DOUBLE_EFFECT, &info), KXV_OK);
    EXPECT_EQ(info.inputs, mc::kDeColumns);
    std::vector<double> row(info.inputs);
    kxv_machine_input in;
    for (int c = 0; c < info.inputs; ++c) {
        EXPECT_EQ(kxv_rating_input_describe(KXV_DOUBLE_EFFECT, kind, c, &in), KXV_OK);
        row[c] = in.default_value;
    }
    return row;
}

kxv_rating_result row_result(int kind, const double* row) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    if (kind == KXV_SIZING)
        mc::size_double_effect(p, row, row + mc::kDeColumnHot, mc::kPanels, &r);
    else
        mc::rate_double_effect(p, row, row[mc::kDePump], row + mc::kDeColumnHot, mc::kPanels, &r);
    return r;
}

bool same_bits(const kxv_rating_result& a, const kxv_rating_result& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The described defaults: a sizing's row is the worked design on the worked
// circuits; a rating's conductances are its own, rounded, and rate close to
// it.
TEST(DoubleRows, TheDefaultsAreTheWorkedDesign) {
    const kxv_rating_result s = row_result(KXV_SIZING, default_row(KXV_SIZING).data());
    EXPECT_TRUE(same_bits(s, size(kDesign, kCircuits)));
    const kxv_rating_result r = row_result(KXV_RATING, default_row(KXV_RATING).data());
    ASSERT_EQ(r.reason, KXV_RATED) << text(r);
    for (int k = 0; k < kHX; ++k) EXPECT_NEAR(r.UA[k] / s.UA[k], 1.0, 1e-5) << k;
    for (int k : {0, 1, 2, 3, 7}) EXPECT_NEAR(r.machine.design[k], kDesign[k], 1e-4) << k;
}

// Every check of a row's columns, at its bound, just inside and just
// outside: each refusal with its reason, the column it names, its message,
// and nothing computed (NaN for every result, a rating's unknowns too);
// each value just inside passes that check. The source's kind: 0 and -0 hot
// water, any other finite value steam, whose flow and heat capacity go
// unchecked and unused.
TEST(DoubleRows, EveryCheckAtItsBoundsJustInsideAndJustOutside) {
    constexpr double kTiny = std::numeric_limits<double>::denorm_min();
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
    constexpr int kPump = mc::kDePump, kHot = mc::kDeColumnHot, kCool = mc::kDeColumnCooling;
    constexpr int kChill = mc::kDeColumnChilled, kSteam = mc::kDeColumnSteam;
    constexpr int kSplit = kHot + 9, kShare = kHot + 10;
    std::vector<Case> cases = {
        // The pump flow: the machine's own check.
        {R, {{kPump, 0.0}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {R, {{kPump, kNaN}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {R, {{kPump, kTiny}}, kPasses, KXV_RATING_MACHINE, 0, ""},
        // The source's inlet: within 0 to 300 degC, both in; for steam too.
        {R,
         {{kHot, -kTiny}},
         kRefused,
         kCircuit,
         kHot,
         "the heat-source inlet temperature is -4.94066e-324 \u00b0C: it must lie within the "
         "properties' range, 0 to 300 \u00b0C"},
        {R,
         {{kHot, 0.0}},
         kRefused,
         KXV_RATING_HOT_COLD,
         kHot,
         "the heat source at 0 \u00b0C does not boil the weak solution: even through exchangers "
         "without limit it boils at "},
        {R, {{kHot, 300.0}}, kPasses, kCircuit, 0, ""},
        {R, {{kHot, above_300}}, kRefused, kCircuit, kHot, ""},
        {R, {{kSteam, 1.0}, {kHot, above_300}}, kRefused, kCircuit, kHot, ""},
        {R, {{kSteam, 1.0}, {kHot, 300.0}}, kPasses, kCircuit, 0, ""},
        {R, {{kSteam, 1.0}, {kHot, 0.0}}, kRefused, KXV_RATING_HOT_COLD, kHot, ""},
        {S, {{kHot, -kTiny}}, kRefused, kCircuit, kHot, ""},
        {R,
         {{kHot, kInf}},
         kRefused,
         kNotFinite,
         kHot,
         "the heat-source inlet temperature is inf: it must be a finite number"},
        // The hot water's flow and heat capacity, unused for steam.
        {R,
         {{kHot + 1, 0.0}},
         kRefused,
         kCircuit,
         kHot + 1,
         "the hot-water flow is 0 kg/s: it must lie above 0"},
        {R, {{kSteam, -0.0}, {kHot + 1, 0.0}}, kRefused, kCircuit, kHot + 1, ""},
        {R, {{kHot + 2, -kTiny}}, kRefused, kCircuit, kHot + 2, ""},
        {S, {{kHot + 2, kNaN}}, kRefused, kNotFinite, kHot + 2, ""},
        {R, {{kHot + 1, kTiny}}, kPasses, kCircuit, 0, ""},
        {R, {{kSteam, 1.0}, {kHot + 1, 0.0}}, kPasses, kCircuit, 0, ""},
        {R, {{kSteam, kTiny}, {kHot + 1, kNaN}, {kHot + 2, -1.0}}, kPasses, kNotFinite, 0, ""},
        {S, {{kSteam, -2.0}, {kHot + 1, -kInf}}, kPasses, kNotFinite, 0, ""},
        // The source's kind: finite.
        {R,
         {{kSteam, kNaN}},
         kRefused,
         kNotFinite,
         kSteam,
         "the heat source's kind is nan: it must be a finite number"},
        {S, {{kSteam, kInf}}, kRefused, kNotFinite, kSteam, ""},
        {R, {{kSteam, -kInf}}, kRefused, kNotFinite, kSteam, ""},
        // The cooling water's inlet and the chilled water's, named in the
        // double effect's row.
        {R,
         {{kCool, above_300}},
         kRefused,
         kCircuit,
         kCool,
         "the cooling-water inlet temperature is 300.00000000000006 \u00b0C: it must lie within "
         "the properties' range, 0 to 300 \u00b0C"},
        {R, {{kCool, 0.0}}, kPasses, kCircuit, 0, ""},
        {S, {{kCool, -kTiny}}, kRefused, kCircuit, kCool, ""},
        {R,
         {{kCool, 15.0}, {kChill, 0.0}},
         kRefused,
         KXV_RATING_CHILLED_COLD,
         kChill,
         "the chilled water at 0 \u00b0C would freeze in the evaporator: it must enter above "
         "0 \u00b0C"},
        {R, {{kCool, 15.0}, {kChill, kTiny}}, kPasses, KXV_RATING_CHILLED_COLD, 0, ""},
        {R,
         {{kChill + 1, 0.0}},
         kRefused,
         kCircuit,
         kChill + 1,
         "the chilled-water flow is 0 kg/s: it must lie above 0"},
        {R,
         {{kSplit, 1.0}, {kShare, 1.0}},
         kRefused,
         kCircuit,
         kShare,
         "the absorber's share of the cooling water is 1: it must lie between 0 and 1, both "
         "excluded"},
        {R, {{kSplit, 1.0}, {kShare, kTiny}}, kPasses, kCircuit, 0, ""},
        {R, {{kShare, kNaN}}, kPasses, kNotFinite, 0, ""},
        {R, {{kSplit, kNaN}}, kRefused, kNotFinite, kSplit, ""},
        // The sizing's design: the machine's own checks, the approach above 0.
        {S, {{7, -kTiny}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {S, {{7, 0.0}}, kPasses, KXV_RATING_MACHINE, 0, ""},
        {S, {{5, std::nextafter(1.0, 2.0)}}, kRefused, KXV_RATING_MACHINE, 0, ""},
    };
    // Each exchanger's conductance: above 0 and finite.
    const char* const names[kHX] = {"high-pressure generator",
                                    "absorber",
                                    "condenser",
                                    "evaporator",
                                    "low-temperature heat exchanger",
                                    "high-temperature heat exchanger",
                                    "low-pressure generator"};
    for (int k = 0; k < kHX; ++k) {
        const std::string name = names[k];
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
        cases.push_back({R, {{k, -kInf}}, kRefused, kNotFinite, k, ""});
    }

    int refused = 0, passed = 0;
    for (const Case& k : cases) {
        std::vector<double> row = default_row(k.kind);
        std::string what = k.kind == S ? "sizing" : "rating";
        for (const auto& [column, value] : k.set) {
            row[column] = value;
            what += " column " + std::to_string(column) + " = " + std::to_string(value);
        }
        const kxv_rating_result r = row_result(k.kind, row.data());
        const std::string message = text(r);
        if (k.outcome == kPasses) {
            ++passed;
            EXPECT_NE(r.reason, k.reason) << what << ": " << message;
            EXPECT_EQ(message.find("nan"), std::string::npos) << what << ": " << message;
            continue;
        }
        ++refused;
        EXPECT_EQ(r.reason, k.reason) << what << ": " << message;
        EXPECT_EQ(r.where, k.where) << what << ": " << message;
        if (!k.text.empty()) {
            EXPECT_EQ(message.rfind(k.text, 0), 0u) << what << ": " << message;
        }
        bool nan_given = false;
        for (const auto& set : k.set) nan_given = nan_given || std::isnan(set.second);
        if (!nan_given) {
            EXPECT_EQ(message.find("nan"), std::string::npos) << message;
        }
        // Nothing computed: the results NaN, the outlets and the duties too.
        EXPECT_TRUE(std::isnan(r.machine.COP) && std::isnan(r.machine.Q_evap)) << what;
        for (int j = 0; j < KXV_RATING_OUTLETS; ++j) EXPECT_TRUE(std::isnan(r.T_out[j])) << what;
        for (int j = 0; j < KXV_RATING_EXCHANGERS; ++j)
            EXPECT_TRUE(std::isnan(r.pinch[j]) && std::isnan(r.UA[j])) << what;
        if (k.kind == R) {
            for (int j : {0, 1, 2, 3, 4, 5, 7})
                EXPECT_TRUE(std::isnan(r.machine.design[j])) << what;
            EXPECT_EQ(r.evaluations, 0) << what;
        }
        if (k.reason == KXV_RATING_MACHINE) {
            EXPECT_NE(r.machine.reason, KXV_RUNS) << what;
        }
    }
    EXPECT_GT(refused, 50);
    EXPECT_GT(passed, 15);

    // The source's kind: 0 and -0 hot water, to the bit; any other finite
    // value steam, the same as 1, whatever the hot water's flow.
    std::vector<double> row = default_row(KXV_RATING);
    const kxv_rating_result water = row_result(KXV_RATING, row.data());
    ASSERT_EQ(water.reason, KXV_RATED);
    row[kSteam] = -0.0;
    EXPECT_TRUE(same_bits(row_result(KXV_RATING, row.data()), water));
    row[kSteam] = 1.0;
    const kxv_rating_result steamed = row_result(KXV_RATING, row.data());
    ASSERT_EQ(steamed.reason, KXV_RATED);
    EXPECT_GT(steamed.machine.Q_evap, water.machine.Q_evap);
    EXPECT_EQ(steamed.T_out[mc::kDeHotOut], row[kHot]);
    for (double option : {kTiny, -1.0, 1e300}) {
        row[kSteam] = option;
        row[kHot + 1] = option;
        EXPECT_TRUE(same_bits(row_result(KXV_RATING, row.data()), steamed)) << option;
    }
}

// Refusals found on the way, each with its reason and message: circuits
// that cannot drive the machine, and the source's bound (the ideal
// machine's boiling point: the weak solution boiling in the low generator
// at the cooling water's condensing pressure, and in the high one at that
// vapour's pressure) exactly and an ulp either side.
TEST(DoubleRows, CircuitsThatCannotDriveTheMachineAreRefusedWithTheirReasons) {
    const double* ua = worked_UA();
    struct Case {
        const char* what;
        mc::DoubleCircuits c;
        int reason, where;
        const char* text;  // the start of the message
    };
    const Case cases[] = {
        {"chilled water colder than reachable", at(160.0, 55.0, 1.0), KXV_RATING_CHILLED_COLD,
         mc::kDeColumnChilled,
         "the chilled water at 1 \u00b0C is colder than the cooling water at 55 \u00b0C lets the "
         "evaporator reach"},
        {"hot water too cold", at(60.0, 27.0, 12.0), KXV_RATING_HOT_COLD, mc::kDeColumnHot,
         "the heat source at 60 \u00b0C does not boil the weak solution: even through "
         "exchangers without limit it boils at "},
        {"steam too cold", steam(60.0), KXV_RATING_HOT_COLD, mc::kDeColumnHot,
         "the heat source at 60 \u00b0C does not boil the weak solution"},
        {"no operating point", at(112.0, 35.0, 5.0), KXV_RATING_NO_SOLUTION, 0,
         "the circuits do not drive this machine"},
    };
    for (const Case& k : cases) {
        const kxv_rating_result r = rate(ua, 0.05, k.c);
        EXPECT_EQ(r.reason, k.reason) << k.what << ": " << text(r);
        EXPECT_EQ(r.where, k.where) << k.what;
        const std::string message = text(r);
        EXPECT_EQ(message.rfind(k.text, 0), 0u) << k.what << ": " << message;
        EXPECT_EQ(message.find("nan"), std::string::npos) << message;
        EXPECT_TRUE(std::isnan(r.machine.COP)) << k.what;
        for (int j : {0, 1, 2, 3, 4, 5, 7}) EXPECT_TRUE(std::isnan(r.machine.design[j])) << k.what;
    }

    // The source at the ideal machine's boiling point, an ulp either side.
    mc::LibraryProperties p;
    const double X = p.x_sat(27.0, p.p_sat(12.0, 0.0));
    const double T_low = p.t_sat(p.p_sat(27.0, 0.0), X);
    const double T_boil = p.t_sat(p.p_sat(T_low, 0.0), X);
    EXPECT_GT(T_boil, T_low + 10.0);
    // Where the machine fades out: the capacity 3 K above the source that
    // has no operating point.
    const kxv_rating_result faint = rate(ua, 0.05, at(115.0, 35.0, 5.0));
    ASSERT_EQ(faint.reason, KXV_RATED) << text(faint);
    EXPECT_LT(faint.machine.Q_evap, 1.0);
    const kxv_rating_result below = rate(ua, 0.05, at(60.0, 27.0, 12.0));
    EXPECT_EQ(below.value[1], T_boil);
    for (bool is_steam : {false, true}) {
        mc::DoubleCircuits c = at(T_boil, 27.0, 12.0);
        c.steam = is_steam;
        EXPECT_EQ(rate(ua, 0.05, c).reason, KXV_RATING_HOT_COLD);
        c.c.hot.T_in = std::nextafter(T_boil, 0.0);
        EXPECT_EQ(rate(ua, 0.05, c).reason, KXV_RATING_HOT_COLD);
        c.c.hot.T_in = std::nextafter(T_boil, 400.0);
        const kxv_rating_result r = rate(ua, 0.05, c);
        EXPECT_NE(r.reason, KXV_RATING_HOT_COLD);
        EXPECT_EQ(r.reason, KXV_RATING_NO_SOLUTION) << text(r);
    }
}

}  // namespace
