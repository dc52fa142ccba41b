// The double effect from its water circuits, over the library's calls: the
// conductance integral converges and agrees with a plain Simpson sum; a
// rating at the conductances a sizing gave reproduces the design (hot water
// and steam, series and split cooling water); ratings from a cold start
// across the circuits' map obey the second law, keep every exchanger's
// streams apart, gain capacity with a hotter source and lose it with warmer
// cooling water, and approach the circuits' own temperatures as the
// exchangers grow; every input that cannot be rated is refused with its
// reason.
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

// The integral over the duty converges as its panels double, to the
// flash's own round-off, and the low generator's and the high-temperature
// heat exchanger's agree with plain Simpson sums of the same integrands
// (the test's own flashes).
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
    // from state 6 at P_mid (already boiling at its inlet).
    ASSERT_GT(s[6].q, 0.0);
    auto low = [&](double q) {
        return 1.0 / (m.T_c - T_flash(s[5].h + q / s[4].m, m.P_mid, s[4].X));
    };
    EXPECT_NEAR(fine.UA[mc::kDeLowGenerator] / simpson(low, 0.0, m.Q_low), 1.0, 1e-9);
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

}  // namespace
