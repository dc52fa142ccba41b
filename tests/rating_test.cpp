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
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kxv.h"
#include "library_properties.hpp"

namespace {

namespace mc = kxv::machines;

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

kxv_rating_result size(const double* design, const kxv_chiller_circuits& c,
                       int panels = mc::kPanels) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::size_single_effect(p, design, c, panels, &r);
    return r;
}

kxv_rating_result rate(const double* UA, double m_pump, const kxv_chiller_circuits& c) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::rate_single_effect(p, UA, m_pump, c, mc::kPanels, &r);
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
    EXPECT_NEAR(r.T_hot_out, 95.0 - m.Q_gen / (0.6 * 4.19), 1e-12);
    EXPECT_NEAR(r.T_cooling_abs, 27.0 + m.Q_abs / (0.8 * 4.19), 1e-12);
    EXPECT_NEAR(r.T_cooling_out, 27.0 + (m.Q_abs + m.Q_cond) / (0.8 * 4.19), 1e-12);
    EXPECT_EQ(r.T_cooling_out, r.T_cooling_cond);
    EXPECT_NEAR(r.T_chilled_out, 12.0 - m.Q_evap / (0.7 * 4.19), 1e-12);
    // Isothermal refrigerant sides: the logarithmic mean.
    const double lm_cond = (r.T_cooling_out - r.T_cooling_abs) /
                           std::log((40.0 - r.T_cooling_abs) / (40.0 - r.T_cooling_out));
    EXPECT_NEAR(r.UA[KXV_HX_CONDENSER], m.Q_cond / lm_cond, 1e-12);
    const double lm_evap =
        (12.0 - r.T_chilled_out) / std::log((12.0 - 5.0) / (r.T_chilled_out - 5.0));
    EXPECT_NEAR(r.UA[KXV_HX_EVAPORATOR], m.Q_evap / lm_evap, 1e-12);
    // The pinches: the generator's at its hot end, the absorber's at its
    // cold end, the condenser's and the evaporator's where the water leaves.
    EXPECT_NEAR(r.pinch[KXV_HX_GENERATOR], 95.0 - 85.0, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_ABSORBER], 35.0 - 27.0, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_CONDENSER], 40.0 - r.T_cooling_out, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_EVAPORATOR], r.T_chilled_out - 5.0, 1e-9);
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

// The integral over the duty converges as its panels double, to the
// flash's own round-off, and agrees with a plain Simpson sum of the same
// integrand (the test's own flashes, 4000 steps on each side of the
// bubble point).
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
    // The generator by Simpson's rule.
    mc::LibraryProperties p;
    const kxv_machine_result& m = fine.machine;
    const double m1 = m.state[0].m, X1 = m.state[0].X, h3 = m.state[2].h, P = m.P_high;
    const double C = 0.6 * 4.19;
    double h_b;
    ASSERT_EQ(kxv_enthalpy(p.t_sat(P, X1), X1, P, &h_b), KXV_OK);
    auto f = [&](double q) {
        double fq, T, x, hl, hv;
        kxv_flash(h3 + q / m1, P, X1, &fq, &T, &x, &hl, &hv);
        return 1.0 / (95.0 - (m.Q_gen - q) / C - T);
    };
    auto simpson = [&](double a, double b) {
        const int n = 4000;
        const double step = (b - a) / n;
        double sum = f(a) + f(b);
        for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * step);
        return sum * step / 3.0;
    };
    const double q_b = m1 * (h_b - h3);
    ASSERT_GT(q_b, 0.0);
    ASSERT_LT(q_b, m.Q_gen);
    const double plain = simpson(0.0, q_b) + simpson(q_b, m.Q_gen);
    EXPECT_NEAR(fine.UA[KXV_HX_GENERATOR] / plain, 1.0, 1e-9);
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
        EXPECT_NEAR(r.T_hot_out, s.T_hot_out, 1e-8);
        EXPECT_NEAR(r.T_cooling_out, s.T_cooling_out, 1e-8);
        EXPECT_NEAR(r.T_chilled_out, s.T_chilled_out, 1e-8);
    }
    EXPECT_GE(trips, 40 / kThin);
    std::printf(
        "%d round trips: %.2f Newton passes (%.2f machines computed) on average, at most %d "
        "passes; the largest error %.2e K, %.2e of a duty\n",
        trips, static_cast<double>(passes) / trips, static_cast<double>(evaluations) / trips, most,
        worst_T, worst_Q);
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
                EXPECT_NEAR(c.hot.T_in - r.T_hot_out, m.Q_gen / (c.hot.m * c.hot.cp), 1e-12);
                EXPECT_NEAR(r.T_cooling_out - c.cooling.T_in,
                            (m.Q_abs + m.Q_cond) / (c.cooling.m * c.cooling.cp), 1e-12);
                for (int k = 0; k < KXV_HX_COUNT; ++k) EXPECT_GT(r.pinch[k], 0.0) << where;
                EXPECT_LT(m.design[0], r.T_chilled_out);
                EXPECT_GT(m.design[2], r.T_cooling_out);
                EXPECT_LT(m.design[3], c.hot.T_in);
                // The exchangers the operating point needs are the given ones.
                const kxv_rating_result s = size(m.design, c);
                for (int k = 0; k < KXV_HX_COUNT; ++k)
                    EXPECT_NEAR(s.UA[k] / UA[k], 1.0, 1e-9) << where << " exchanger " << k;
            }
    EXPECT_GE(rated, 200 / (kThin * kThin * kThin));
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
    EXPECT_NEAR(d[0], r.T_chilled_out, 1e-3);
    EXPECT_NEAR(d[2], r.T_cooling_out, 1e-3);
    EXPECT_NEAR(d[3], c.hot.T_in, 1e-3);
    EXPECT_GT(d[4], 0.999);
}

// Every input that cannot be rated, with its reason and its message; the
// bounds exactly, and one ulp inside and outside.
TEST(Rating, InputsThatCannotBeRatedAreRefusedWithTheirReasons) {
    const double* ua = worked_UA();
    struct Case {
        const char* what;
        int exchanger;  // -1: none
        double UA;
        double m_pump;
        kxv_chiller_circuits c;
        int reason, where;
        const char* text;  // the start of the message
    };
    kxv_chiller_circuits no_flow = kCircuits, no_cp = kCircuits, nan_flow = kCircuits;
    no_flow.hot.m = 0.0;
    no_cp.chilled.cp = -4.19;
    nan_flow.cooling.m = kNaN;
    kxv_chiller_circuits share_0 = kCircuits, share_1 = kCircuits;
    share_0.parallel = share_1.parallel = 1;
    share_0.absorber_share = 0.0;
    share_1.absorber_share = 1.0;
    const Case cases[] = {
        {"UA 0", KXV_HX_ABSORBER, 0.0, 0.05, kCircuits, KXV_RATING_UA, KXV_HX_ABSORBER,
         "the absorber's conductance UA is 0 kW/K: it must lie above 0"},
        {"UA negative", KXV_HX_SOLUTION, -1.0, 0.05, kCircuits, KXV_RATING_UA, KXV_HX_SOLUTION,
         "the solution heat exchanger's conductance UA is -1 kW/K"},
        {"UA NaN", KXV_HX_GENERATOR, kNaN, 0.05, kCircuits, KXV_RATING_NOT_FINITE, 3,
         "the generator's conductance UA is nan"},
        {"UA infinite", KXV_HX_EVAPORATOR, kInf, 0.05, kCircuits, KXV_RATING_NOT_FINITE, 6,
         "the evaporator's conductance UA is inf"},
        {"hot water flow 0", -1, 0.0, 0.05, no_flow, KXV_RATING_CIRCUIT, 0,
         "the hot water's flow (0 kg/s) and heat capacity (4.19 J/(g K)) must lie above 0"},
        {"chilled water's heat capacity negative", -1, 0.0, 0.05, no_cp, KXV_RATING_CIRCUIT, 2,
         "the chilled water's flow"},
        {"cooling water flow NaN", -1, 0.0, 0.05, nan_flow, KXV_RATING_NOT_FINITE, 1,
         "the cooling water's inlet temperature"},
        {"share 0", -1, 0.0, 0.05, share_0, KXV_RATING_CIRCUIT, 1,
         "the cooling water's share through the absorber is 0"},
        {"share 1", -1, 0.0, 0.05, share_1, KXV_RATING_CIRCUIT, 1,
         "the cooling water's share through the absorber is 1"},
        {"pump 0", -1, 0.0, 0.0, kCircuits, KXV_RATING_MACHINE, 0,
         "the machine cannot run at its operating point: "},
        {"chilled water at 0 degC", -1, 0.0, 0.05, at(95.0, 15.0, 0.0), KXV_RATING_CHILLED_COLD, 2,
         "the chilled water at 0 \u00b0C would freeze in the evaporator"},
        {"chilled water colder than reachable", -1, 0.0, 0.05, at(150.0, 55.0, 1.0),
         KXV_RATING_CHILLED_COLD, 2,
         "the chilled water at 1 \u00b0C is colder than the cooling water at 55 \u00b0C lets the "
         "evaporator reach"},
        {"hot water too cold", -1, 0.0, 0.05, at(40.0, 27.0, 12.0), KXV_RATING_HOT_COLD, 0,
         "the hot water at 40 \u00b0C does not boil the weak solution: even through exchangers "
         "without limit it boils at "},
        {"no operating point", -1, 0.0, 0.05, at(70.0, 35.0, 5.0), KXV_RATING_NO_SOLUTION, 0,
         "the circuits do not drive this machine"},
    };
    for (const Case& k : cases) {
        double UA[KXV_HX_COUNT];
        for (int i = 0; i < KXV_HX_COUNT; ++i) UA[i] = ua[i];
        if (k.exchanger >= 0) UA[k.exchanger] = k.UA;
        const kxv_rating_result r = rate(UA, k.m_pump, k.c);
        EXPECT_EQ(r.reason, k.reason) << k.what;
        EXPECT_EQ(r.where, k.where) << k.what;
        const std::string text = mc::rating_reason_text(r);
        EXPECT_EQ(text.rfind(k.text, 0), 0u) << k.what << ": " << text;
        EXPECT_EQ(text.find("nan", std::string(k.text).size()), std::string::npos) << text;
        EXPECT_TRUE(std::isnan(r.machine.COP)) << k.what;
    }
    EXPECT_EQ(rate(worked_UA(), 0.0, kCircuits).machine.reason, KXV_REASON_PUMP);

    // The bounds. A UA of the least double above 0 passes the checks.
    double tiny[KXV_HX_COUNT];
    for (int i = 0; i < KXV_HX_COUNT; ++i) tiny[i] = ua[i];
    tiny[KXV_HX_CONDENSER] = std::nextafter(0.0, 1.0);
    EXPECT_EQ(rate(tiny, 0.05, kCircuits).reason, KXV_RATING_NO_SOLUTION);
    // Chilled water at 0 degC and an ulp above.
    const kxv_chiller_circuits above_0 = at(95.0, 15.0, std::nextafter(0.0, 1.0));
    EXPECT_NE(rate(ua, 0.05, above_0).reason, KXV_RATING_CHILLED_COLD);
    EXPECT_EQ(rate(ua, 0.05, at(95.0, 15.0, -1e-300)).reason, KXV_RATING_CHILLED_COLD);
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
