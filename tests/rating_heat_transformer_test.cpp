// The heat transformer from its water circuits, over the library's calls:
// the conductance integral converges and agrees with plain Simpson sums; a
// rating at the conductances a sizing gave reproduces the design; the
// rating's exact Jacobian agrees with central differences, its residuals
// the plain ones to the bit; ratings from a cold start across the
// circuits' map obey the second law, keep every exchanger's streams apart,
// deliver more with hotter waste heat and less into a hotter process
// stream, and approach the circuits' own temperatures as the exchangers
// grow; every input that cannot be rated is refused with its reason.
#include "rating_heat_transformer.hpp"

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

// The worked design (the machine's defaults) and circuits that fit it: waste
// heat at 90 degC into the generator and the evaporator, cooling water at
// 20 degC, a process stream entering the absorber at 110 degC.
constexpr double kDesign[6] = {80.0, 80.0, 30.0, 120.0, 0.7, 0.05};
constexpr mc::TransformerCircuits kCircuits = {
    {90.0, 1.0, 4.19}, {90.0, 1.0, 4.19}, {20.0, 1.0, 4.19}, {110.0, 0.8, 4.19}, false};

// Sanitized builds run each sweep on fewer points.
#ifdef KXVLIBR_SANITIZED
constexpr int kThin = 3;
#else
constexpr int kThin = 1;
#endif
constexpr double kKelvin = 273.15;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The circuits as the thirteen columns of a row.
struct Columns {
    double v[mc::kTransformerCircuitColumns];
};
Columns columns(const mc::TransformerCircuits& c) {
    return {{c.waste_gen.T_in, c.waste_gen.m, c.waste_gen.cp, c.waste_evap.T_in, c.waste_evap.m,
             c.waste_evap.cp, c.cooling.T_in, c.cooling.m, c.cooling.cp, c.process.T_in,
             c.process.m, c.process.cp, c.series ? 1.0 : 0.0}};
}

kxv_rating_result size(const double* design, const mc::TransformerCircuits& c,
                       int panels = mc::kPanels) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::size_heat_transformer(p, design, columns(c).v, panels, &r);
    return r;
}

kxv_rating_result rate(const double* UA, double m_pump, const mc::TransformerCircuits& c) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::rate_heat_transformer(p, UA, m_pump, columns(c).v, mc::kPanels, &r);
    return r;
}

const double* worked_UA() {
    static const kxv_rating_result r = size(kDesign, kCircuits);
    return r.UA;
}

// The worked circuits with the waste heat (both circuits), the cooling
// water and the process stream entering at the given temperatures.
mc::TransformerCircuits at(double waste, double cooling, double process,
                           mc::TransformerCircuits c = kCircuits) {
    c.waste_gen.T_in = c.waste_evap.T_in = waste;
    c.cooling.T_in = cooling;
    c.process.T_in = process;
    return c;
}

// The reversible limit of the delivered heat over the waste heat taken in:
// heat taken in at the hotter waste heat's inlet, delivered at the process
// stream's inlet, rejected at the cooling water's (each the most favourable
// temperature its circuit offers).
double reversible_cop(const mc::TransformerCircuits& c) {
    const double waste = std::fmax(c.waste_gen.T_in, c.waste_evap.T_in) + kKelvin;
    const double cool = c.cooling.T_in + kKelvin, process = c.process.T_in + kKelvin;
    return (1.0 / cool - 1.0 / waste) / (1.0 / cool - 1.0 / process);
}

// Simpson's rule of f over [a, b] on 8000 steps.
template <class F>
double simpson(F&& f, double a, double b) {
    const int n = 8000;
    const double step = (b - a) / n;
    double sum = f(a) + f(b);
    for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * step);
    return sum * step / 3.0;
}

// A flash's temperature by the library's call.
double flash_T(double h, double P, double X) {
    double q, T, x, hl, hv;
    kxv_flash(h, P, X, &q, &T, &x, &hl, &hv);
    return T;
}

// ---- Sizing -----------------------------------------------------------------

TEST(TransformerSizing, TheWorkedDesignsExchangers) {
    const kxv_rating_result r = size(kDesign, kCircuits);
    ASSERT_EQ(r.reason, KXV_RATED) << mc::rating_reason_text(r);
    EXPECT_EQ(mc::rating_reason_text(r), "");
    EXPECT_EQ(r.evaluations, 1);
    const kxv_machine_result& m = r.machine;
    const double* T_out = r.T_out;
    // The circuits' outlets from their balances.
    EXPECT_NEAR(T_out[mc::kOutWasteGen], 90.0 - m.Q_gen / 4.19, 1e-12);
    EXPECT_NEAR(T_out[mc::kOutWasteEvap], 90.0 - m.Q_evap / 4.19, 1e-12);
    EXPECT_NEAR(T_out[mc::kOutCooling], 20.0 + m.Q_cond / 4.19, 1e-12);
    EXPECT_NEAR(T_out[mc::kOutProcess], 110.0 + m.Q_abs / (0.8 * 4.19), 1e-12);
    // Isothermal refrigerant sides: the logarithmic mean.
    const double T_c = T_out[mc::kOutCooling], T_e = T_out[mc::kOutWasteEvap];
    EXPECT_NEAR(r.UA[KXV_HX_CONDENSER],
                m.Q_cond * std::log((30.0 - 20.0) / (30.0 - T_c)) / (T_c - 20.0), 1e-12);
    EXPECT_NEAR(r.UA[KXV_HX_EVAPORATOR],
                m.Q_evap * std::log((90.0 - 80.0) / (T_e - 80.0)) / (90.0 - T_e), 1e-12);
    // The pinches: the generator's at its hot end, the absorber's at its
    // cold end, the condenser's and the evaporator's where the water leaves,
    // the heat exchanger's at its hot end.
    EXPECT_NEAR(r.pinch[KXV_HX_GENERATOR], 90.0 - 80.0, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_ABSORBER], 120.0 - 110.0, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_CONDENSER], 30.0 - T_c, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_EVAPORATOR], T_e - 80.0, 1e-9);
    EXPECT_NEAR(r.pinch[KXV_HX_SOLUTION], 120.0 - m.state[5].T, 1e-9);
    // A glide lies between the UAs of its end differences' extremes.
    for (int k : {KXV_HX_GENERATOR, KXV_HX_ABSORBER, KXV_HX_SOLUTION}) {
        const double Q = k == KXV_HX_GENERATOR ? m.Q_gen : k == KXV_HX_ABSORBER ? m.Q_abs : m.Q_shx;
        EXPECT_GT(r.UA[k], 0.0) << k;
        EXPECT_LT(r.UA[k], Q / r.pinch[k]) << k;
        EXPECT_GT(r.UA[k], Q / 60.0) << k;
    }
    // Only the machine's exchangers and outlets are used.
    for (int k = KXV_HX_COUNT; k < KXV_RATING_EXCHANGERS; ++k)
        EXPECT_TRUE(std::isnan(r.UA[k]) && std::isnan(r.pinch[k])) << k;
    for (int k = mc::kTransformerOutlets; k < KXV_RATING_OUTLETS; ++k)
        EXPECT_TRUE(std::isnan(T_out[k])) << k;
    std::printf(
        "worked heat transformer's UA [kW/K]: generator %.6f, absorber %.6f, condenser %.6f, "
        "evaporator %.6f, solution HX %.6f; pinch [K] %.3f %.3f %.3f %.3f %.3f; outlets [C] "
        "%.3f %.3f %.3f %.3f\n",
        r.UA[0], r.UA[1], r.UA[2], r.UA[3], r.UA[4], r.pinch[0], r.pinch[1], r.pinch[2], r.pinch[3],
        r.pinch[4], T_out[0], T_out[1], T_out[2], T_out[3]);
}

// One waste-heat stream through the evaporator and then the generator: the
// generator's inlet is the evaporator's outlet, its flow and heat capacity
// the evaporator's circuit's; the evaporator sized as with two circuits.
TEST(TransformerSizing, WasteHeatInSeries) {
    mc::TransformerCircuits c = kCircuits;
    c.waste_evap.T_in = 96.0;
    c.waste_evap.m = 2.0;
    c.series = true;
    c.waste_gen = {kNaN, kNaN, kNaN};
    const kxv_rating_result r = size(kDesign, c);
    ASSERT_EQ(r.reason, KXV_RATED) << mc::rating_reason_text(r);
    const kxv_machine_result& m = r.machine;
    const double C = 2.0 * 4.19;
    EXPECT_NEAR(r.T_out[mc::kOutWasteEvap], 96.0 - m.Q_evap / C, 1e-12);
    EXPECT_NEAR(r.T_out[mc::kOutWasteGen], 96.0 - (m.Q_evap + m.Q_gen) / C, 1e-12);
    EXPECT_NEAR(r.pinch[KXV_HX_GENERATOR], r.T_out[mc::kOutWasteEvap] - 80.0, 1e-9);
    // The same as two circuits whose generator's enters where the
    // evaporator's leaves, to the bit.
    mc::TransformerCircuits two = c;
    two.series = false;
    two.waste_gen = {r.T_out[mc::kOutWasteEvap], 2.0, 4.19};
    const kxv_rating_result t = size(kDesign, two);
    EXPECT_EQ(std::memcmp(t.UA, r.UA, sizeof r.UA), 0);
    EXPECT_EQ(std::memcmp(t.T_out, r.T_out, sizeof r.T_out), 0);
}

// The integral over the duty converges as its panels double, to the
// flash's own round-off, on the worked circuits and on circuits that come
// within 0.2 K (generator, absorber); and agrees with plain Simpson sums of
// the test's own flashes for the generator, the absorber and the heat
// exchanger.
TEST(TransformerSizing, TheConductanceIntegralConverges) {
    const mc::TransformerCircuits tight = {
        {80.2, 5.0, 4.19}, {85.0, 3.0, 4.19}, {25.0, 3.0, 4.19}, {119.8, 4.0, 4.19}, false};
    for (const mc::TransformerCircuits& c : {kCircuits, tight}) {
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
    const kxv_machine_result& m = fine.machine;
    const kxv_stream* s = m.state;
    const double m1 = s[0].m, X1 = s[0].X, m4 = s[3].m, X4 = s[3].X, m7 = s[6].m;
    // Generator: the waste heat over the weak solution's flash at P_low.
    const double C_gen = 1.0 * 4.19;
    const double generator = simpson(
        [&](double q) {
            return 1.0 / (90.0 - (m.Q_gen - q) / C_gen - flash_T(s[2].h + q / m1, m.P_low, X1));
        },
        0.0, m.Q_gen);
    EXPECT_NEAR(fine.UA[KXV_HX_GENERATOR] / generator, 1.0, 1e-9);
    // Absorber: the inflow's flash at P_high less the heat given up, over
    // the process stream.
    const double C_abs = 0.8 * 4.19, H_in = m4 * s[5].h + m7 * s[9].h;
    const double absorber = simpson(
        [&](double q) {
            return 1.0 / (flash_T((H_in - q) / m1, m.P_high, X1) - 110.0 - (m.Q_abs - q) / C_abs);
        },
        0.0, m.Q_abs);
    EXPECT_NEAR(fine.UA[KXV_HX_ABSORBER] / absorber, 1.0, 1e-9);
    // The heat exchanger: the weak solution over the strong, both at P_high.
    const double shx = simpson(
        [&](double q) {
            return 1.0 / (flash_T(s[1].h + q / m1, m.P_high, X1) -
                          flash_T(s[4].h + q / m4, m.P_high, X4));
        },
        0.0, m.Q_shx);
    EXPECT_NEAR(fine.UA[KXV_HX_SOLUTION] / shx, 1.0, 1e-9);
}

// Exchangers whose streams meet or cross are refused, at the bound: the
// waste heat entering the generator exactly at the temperature the strong
// solution leaves it, and one ulp below; a microkelvin above it runs, with a
// large UA. Then each circuit too small or too close for its duty.
TEST(TransformerSizing, ExchangersWhoseStreamsMeetOrCrossAreRefused) {
    mc::TransformerCircuits c = kCircuits;
    c.waste_gen.m = 50.0;
    const double T4 = size(kDesign, c).machine.state[3].T;
    EXPECT_NEAR(T4, 80.0, 1e-9);
    c.waste_gen.T_in = T4;
    kxv_rating_result r = size(kDesign, c);
    EXPECT_EQ(r.reason, KXV_RATING_CROSSES);
    EXPECT_EQ(r.where, KXV_HX_GENERATOR);
    EXPECT_EQ(r.value[0], 0.0);
    EXPECT_EQ(mc::rating_reason_text(r),
              "the generator's streams' temperatures meet or cross (the closest they come: 0 K): "
              "its circuit cannot carry that duty");
    c.waste_gen.T_in = std::nextafter(T4, 0.0);
    EXPECT_EQ(size(kDesign, c).reason, KXV_RATING_CROSSES);
    c.waste_gen.T_in = T4 + 1e-6;
    r = size(kDesign, c);
    EXPECT_EQ(r.reason, KXV_RATED) << mc::rating_reason_text(r);
    EXPECT_GT(r.pinch[KXV_HX_GENERATOR], 0.0);
    EXPECT_GT(r.UA[KXV_HX_GENERATOR], 10.0 * worked_UA()[KXV_HX_GENERATOR]);

    struct Case {
        double kxv_circuit::*member;
        kxv_circuit mc::TransformerCircuits::*circuit;
        double value;
        int exchanger;
    };
    using C = mc::TransformerCircuits;
    for (const Case& k : {Case{&kxv_circuit::m, &C::waste_evap, 0.3, KXV_HX_EVAPORATOR},
                          Case{&kxv_circuit::T_in, &C::waste_evap, 80.0, KXV_HX_EVAPORATOR},
                          Case{&kxv_circuit::T_in, &C::cooling, 27.0, KXV_HX_CONDENSER},
                          Case{&kxv_circuit::m, &C::cooling, 0.4, KXV_HX_CONDENSER},
                          Case{&kxv_circuit::T_in, &C::process, 120.0, KXV_HX_ABSORBER},
                          Case{&kxv_circuit::m, &C::process, 0.1, KXV_HX_ABSORBER},
                          Case{&kxv_circuit::m, &C::waste_gen, 0.15, KXV_HX_GENERATOR}}) {
        c = kCircuits;
        (c.*k.circuit).*k.member = k.value;
        r = size(kDesign, c);
        EXPECT_EQ(r.reason, KXV_RATING_CROSSES) << k.value;
        EXPECT_EQ(r.where, k.exchanger) << k.value;
        EXPECT_LE(r.value[0], 0.0);
    }
}

// ---- Rating -----------------------------------------------------------------

// Designs around the worked one with circuits that fit them (every third
// with its waste heat in series, through the evaporator and then the
// generator), sized; the rating at those conductances, from a cold start,
// gives the design back.
TEST(TransformerRating, AtTheConductancesASizingGaveReproducesTheDesign) {
    std::mt19937_64 rng(28);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    int trips = 0, passes = 0, most = 0, evaluations = 0, in_series = 0;
    double worst_T = 0.0, worst_Q = 0.0;
    for (int i = 0; i < 60 / kThin; ++i) {
        const double T_evap = u(65.0, 90.0), T_cond = u(20.0, 40.0);
        const double design[6] = {T_evap,      T_evap + u(-5.0, 5.0),
                                  T_cond,      T_evap + u(20.0, 40.0),
                                  u(0.5, 0.9), u(0.03, 0.1)};
        const double scale = design[5] / 0.05;
        mc::TransformerCircuits c = {{design[1] + u(4.0, 15.0), scale * u(0.6, 1.5), 4.19},
                                     {T_evap + u(4.0, 15.0), scale * u(1.0, 2.0), u(4.0, 4.2)},
                                     {T_cond - u(5.0, 12.0), scale * u(1.2, 2.5), 4.19},
                                     {design[3] - u(6.0, 15.0), scale * u(0.5, 1.2), 4.19},
                                     false};
        // In series the evaporator's stream heats the generator: a hotter
        // inlet than the generator's own, of its flow.
        if (i % 3 == 2) {
            c.waste_evap.T_in = std::fmax(design[0], design[1]) + u(12.0, 20.0);
            c.waste_evap.m = c.waste_gen.m = scale * u(1.5, 3.0);
            c.waste_gen.cp = c.waste_evap.cp;
            c.waste_gen.T_in = kNaN;
            c.series = true;
        }
        const kxv_rating_result s = size(design, c);
        if (s.reason != KXV_RATED) continue;
        const kxv_rating_result r = rate(s.UA, design[5], c);
        ASSERT_EQ(r.reason, KXV_RATED) << i << ": " << mc::rating_reason_text(r);
        ++trips;
        in_series += c.series;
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
        for (int k = 0; k < mc::kTransformerOutlets; ++k)
            EXPECT_NEAR(r.T_out[k], s.T_out[k], 1e-8) << i << " outlet " << k;
    }
    EXPECT_GE(trips, kThin == 1 ? 40 : 10);
    EXPECT_GE(in_series, kThin == 1 ? 10 : 2);
    std::printf(
        "%d round trips (%d in series): %.2f Newton passes (%.2f machines computed) on average, at "
        "most %d "
        "passes; the largest error %.2e K, %.2e of a duty\n",
        trips, in_series, static_cast<double>(passes) / trips,
        static_cast<double>(evaluations) / trips, most, worst_T, worst_Q);
}

// The circuits with the waste heat in series, through the evaporator (at
// `waste`) and then the generator.
mc::TransformerCircuits in_series(mc::TransformerCircuits c) {
    c.waste_gen = {kNaN, c.waste_evap.m, c.waste_evap.cp};
    c.series = true;
    return c;
}

// The rating's exact Jacobian (the library's slopes chained through the
// machine and the exchangers' integrals) against central differences of
// the residuals, at operating points across the map and at iterates off
// them, two circuits and in series: its residuals are the plain ones'
// bits, and each slope agrees with the differences to their own error.
TEST(TransformerRating, TheJacobianAgreesWithCentralDifferences) {
    mc::LibraryProperties p;
    mc::Uncrystallised<mc::LibraryProperties> q{p};  // the rating's residuals' source
    struct Case {
        double waste, cooling, process;
        bool series;
        double off[5];  // the iterate: the operating point plus this
    };
    const Case cases[] = {
        {90.0, 20.0, 110.0, false, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {90.0, 20.0, 110.0, false, {-0.8, 0.6, 0.5, -2.0, 0.05}},
        {80.0, 15.0, 100.0, false, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {100.0, 25.0, 120.0, false, {0.4, -0.7, -0.3, 3.0, -0.1}},
        {95.0, 20.0, 110.0, true, {0.0, 0.0, 0.0, 0.0, 0.0}},
        {95.0, 20.0, 110.0, true, {-0.3, 0.4, 0.5, 1.5, 0.08}},
    };
    const double* UA = worked_UA();
    const double target[5] = {UA[0], UA[1], UA[2], UA[3], UA[4]};
    double worst = 0.0;
    for (const Case& k : cases) {
        mc::TransformerCircuits c = at(k.waste, k.cooling, k.process);
        if (k.series) c = in_series(c);
        const kxv_rating_result r = rate(UA, 0.05, c);
        ASSERT_EQ(r.reason, KXV_RATED) << k.waste << " " << k.cooling << " " << k.process << " "
                                       << k.series << ": " << mc::rating_reason_text(r);
        double x[5];
        for (int j = 0; j < 5; ++j) x[j] = r.machine.design[j] + k.off[j];
        kxv_rating_result at_x;
        double F[5], F_exact[5], J[5][5];
        ASSERT_TRUE(mc::transformer_residual(q, x, 0.05, c, target, mc::kPanels, F, &at_x));
        ASSERT_TRUE(mc::heat_transformer_jacobian(q, x, 0.05, c, target, mc::kPanels, F_exact, J,
                                                  &at_x.machine));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(F_exact[i], F[i]) << "residual " << i;
        // Central differences at three steps (K; a tenth of them in the
        // effectiveness): the round-off of the residuals' searches (to 1e-9
        // K) spoils the differences at the small steps, the step's square
        // at the large; a wrong slope spoils all three.
        auto central = [&](int j, double h, double(&d)[5]) {
            double x_p[5], x_m[5], F_p[5], F_m[5];
            for (int i = 0; i < 5; ++i) x_p[i] = x_m[i] = x[i];
            x_p[j] += h;
            x_m[j] -= h;
            const bool ok =
                mc::transformer_residual(q, x_p, 0.05, c, target, mc::kPanels, F_p, &at_x) &&
                mc::transformer_residual(q, x_m, 0.05, c, target, mc::kPanels, F_m, &at_x);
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
                EXPECT_LT(e, 1e-6) << k.waste << " " << k.cooling << " " << k.process << " "
                                   << k.series << ": dF" << i << "/dx" << j << " " << J[i][j]
                                   << " against " << d_1[i] << " and " << d_2[i];
            }
        }
    }
    std::printf("the largest difference %.2e of a row's largest slope\n", worst);
}

// The Jacobian's residuals are the plain residuals, bit for bit, and it
// refuses exactly the iterates they refuse (a machine that cannot run,
// internal temperatures beyond the circuits' inlets, exchangers whose
// streams meet), at random iterates about the circuits, two circuits and in
// series.
TEST(TransformerRating, TheJacobiansResidualsAreThePlainOnesEverywhere) {
    mc::LibraryProperties p;
    mc::Uncrystallised<mc::LibraryProperties> q{p};
    std::mt19937_64 rng(6);
    auto u = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const double* UA = worked_UA();
    const double target[5] = {UA[0], UA[1], UA[2], UA[3], UA[4]};
    int both = 0, neither = 0, series = 0;
    for (int i = 0; i < 300 / kThin; ++i) {
        mc::TransformerCircuits c = at(u(70.0, 100.0), u(15.0, 35.0), u(90.0, 140.0));
        if (i % 2) c = in_series(c);
        const double waste = c.waste_evap.T_in;
        const double x[5] = {waste - u(-1.0, 10.0), waste - u(-1.0, 15.0),
                             c.cooling.T_in + u(-1.0, 15.0), c.process.T_in + u(-5.0, 30.0),
                             u(0.05, 0.95)};
        kxv_rating_result at_x;
        double F[5], F_exact[5], J[5][5];
        const bool plain = mc::transformer_residual(q, x, 0.05, c, target, mc::kPanels, F, &at_x);
        const bool exact = mc::heat_transformer_jacobian(q, x, 0.05, c, target, mc::kPanels,
                                                         F_exact, J, &at_x.machine);
        ASSERT_EQ(exact, plain) << i;
        (plain ? both : neither) += 1;
        series += plain && c.series;
        for (int k = 0; k < 5 && plain; ++k) ASSERT_EQ(F_exact[k], F[k]) << i << " residual " << k;
    }
    EXPECT_GE(both, 30 / kThin);
    EXPECT_GE(series, 10 / kThin);
    EXPECT_GE(neither, 30 / kThin);
    std::printf("%d iterates with residuals (%d in series), %d without\n", both, series, neither);
}

// From a cold start across the map: waste heat 70 to 100 degC (both
// circuits), cooling water 15 to 35 degC, the process stream entering at 90
// to 140 degC. Every rating has a result or a reason; the results lie below
// the reversible limit of the circuits' inlets, balance the circuits' heat,
// keep every exchanger's streams apart with the given conductances; the
// ratings without a result are refused for crystallisation, or a lift the
// circuits cannot give, or a machine they cannot drive, where its delivered
// heat fades out.
TEST(TransformerRating, FromAColdStartAcrossTheMap) {
    const double* UA = worked_UA();
    int rated = 0, passes = 0, evaluations = 0, ratings = 0, crystallised = 0, no_lift = 0;
    for (double waste = 70.0; waste <= 100.0; waste += 5.0 * kThin)
        for (double cool = 15.0; cool <= 35.0; cool += 5.0 * kThin)
            for (double process = 90.0; process <= 140.0; process += 10.0 * kThin) {
                const mc::TransformerCircuits c = at(waste, cool, process);
                const kxv_rating_result r = rate(UA, 0.05, c);
                ++ratings;
                const std::string where = std::to_string(waste) + " " + std::to_string(cool) + " " +
                                          std::to_string(process);
                if (r.reason != KXV_RATED) {
                    EXPECT_NE(mc::rating_reason_text(r), "") << where;
                    EXPECT_TRUE(std::isnan(r.machine.COP)) << where;
                    if (r.reason == KXV_RATING_MACHINE) {
                        ++crystallised;
                        EXPECT_TRUE(r.machine.reason == KXV_REASON_CRYSTALLISES ||
                                    r.machine.reason == KXV_REASON_BEYOND_LINE)
                            << where << ": " << mc::rating_reason_text(r);
                    } else if (r.reason == KXV_RATING_NO_LIFT) {
                        ++no_lift;
                        EXPECT_EQ(r.where, mc::kColumnProcess) << where;
                        EXPECT_GE(process, r.value[1]) << where;
                    } else {
                        // At the edge of the map where the machine fades out:
                        // a process stream 5 K cooler takes little heat.
                        EXPECT_EQ(r.reason, KXV_RATING_NO_SOLUTION) << where;
                        const kxv_rating_result e = rate(UA, 0.05, at(waste, cool, process - 5.0));
                        EXPECT_TRUE(e.reason != KXV_RATED || e.machine.Q_abs < 3.0)
                            << where << ": " << e.machine.Q_abs;
                    }
                    continue;
                }
                ++rated;
                passes += r.passes;
                evaluations += r.evaluations;
                const kxv_machine_result& m = r.machine;
                EXPECT_GT(m.COP, 0.0) << where;
                EXPECT_LT(m.COP, reversible_cop(c)) << where;
                EXPECT_NEAR(c.waste_gen.T_in - r.T_out[mc::kOutWasteGen], m.Q_gen / 4.19, 1e-12);
                EXPECT_NEAR(r.T_out[mc::kOutProcess] - c.process.T_in, m.Q_abs / (0.8 * 4.19),
                            1e-12);
                for (int k = 0; k < KXV_HX_COUNT; ++k) EXPECT_GT(r.pinch[k], 0.0) << where;
                // Every internal temperature between its circuits'.
                EXPECT_LT(m.design[0], r.T_out[mc::kOutWasteEvap]) << where;
                EXPECT_LT(m.design[1], c.waste_gen.T_in) << where;
                EXPECT_GT(m.design[2], r.T_out[mc::kOutCooling]) << where;
                EXPECT_GT(m.design[3], c.process.T_in) << where;
                // The exchangers the operating point needs are the given ones.
                const kxv_rating_result s = size(m.design, c);
                for (int k = 0; k < KXV_HX_COUNT; ++k)
                    EXPECT_NEAR(s.UA[k] / UA[k], 1.0, 1e-9) << where << " exchanger " << k;
            }
    EXPECT_GE(rated, 120 / (kThin * kThin * kThin));
    if (kThin == 1) {
        EXPECT_GT(crystallised, 0);
        EXPECT_GT(no_lift, 0);
    }
    std::printf(
        "%d of %d ratings across the map (%d crystallise, %d without the lift): %.2f Newton "
        "passes (%.2f machines computed) on average\n",
        rated, ratings, crystallised, no_lift, static_cast<double>(passes) / rated,
        static_cast<double>(evaluations) / rated);
}

// Along lines of the map where the machine runs: more delivered heat with
// hotter waste heat, less into a hotter process stream.
TEST(TransformerRating, DeliveryRisesWithTheWasteHeatAndFallsWithTheProcessStream) {
    const double* UA = worked_UA();
    for (double process : {100.0, 115.0, 130.0}) {
        double last = 0.0;
        int points = 0;
        for (double waste = 75.0; waste <= 100.0; waste += 2.5) {
            const kxv_rating_result r = rate(UA, 0.05, at(waste, 25.0, process));
            if (r.reason != KXV_RATED) continue;
            EXPECT_GT(r.machine.Q_abs, last) << waste << " " << process;
            last = r.machine.Q_abs;
            ++points;
        }
        EXPECT_GE(points, 6) << process;
    }
    for (double waste : {80.0, 90.0, 100.0}) {
        double last = kInf;
        int points = 0;
        for (double process = 90.0; process <= 140.0; process += 5.0) {
            const kxv_rating_result r = rate(UA, 0.05, at(waste, 25.0, process));
            if (r.reason != KXV_RATED) continue;
            EXPECT_LT(r.machine.Q_abs, last) << waste << " " << process;
            last = r.machine.Q_abs;
            ++points;
        }
        EXPECT_GE(points, 6) << waste;
    }
}

// As every exchanger grows (to 20 times the worked design's), its streams
// close in: the evaporator approaches the waste heat's outlet, the
// condenser the cooling water's, each gliding exchanger's closest
// difference goes to 0, and the heat exchanger's effectiveness to 1.
TEST(TransformerRating, LargerExchangersApproachTheCircuitsTemperatures) {
    double last = kInf;
    const mc::TransformerCircuits c = at(85.0, 25.0, 115.0);
    kxv_rating_result r{};
    for (double scale : {1.0, 3.0, 10.0, 20.0}) {
        double UA[KXV_HX_COUNT];
        for (int k = 0; k < KXV_HX_COUNT; ++k) UA[k] = scale * worked_UA()[k];
        r = rate(UA, 0.05, c);
        ASSERT_EQ(r.reason, KXV_RATED) << scale << ": " << mc::rating_reason_text(r);
        double largest = 0.0;
        for (int k = 0; k < KXV_HX_COUNT; ++k) largest = std::fmax(largest, r.pinch[k]);
        EXPECT_LT(largest, last / 2.5) << scale;
        last = largest;
    }
    EXPECT_LT(last, 0.003);
    const double* d = r.machine.design;
    EXPECT_NEAR(d[0], r.T_out[mc::kOutWasteEvap], 1e-3);
    EXPECT_NEAR(d[2], r.T_out[mc::kOutCooling], 1e-3);
    EXPECT_GT(d[4], 0.9999);
}

// A whole row (a sizing's, a rating's or a capacity target's eighteen
// columns), as the C API takes it.
kxv_rating_result row_result(int kind, const double* row) {
    mc::LibraryProperties p;
    kxv_rating_result r;
    const double* circuits = row + mc::kColumnWasteGen;
    if (kind == KXV_SIZING)
        mc::size_heat_transformer(p, row, circuits, mc::kPanels, &r);
    else if (kind == KXV_CAPACITY)
        mc::capacity_heat_transformer(p, row, row[5], circuits, mc::kPanels, &r);
    else
        mc::rate_heat_transformer(p, row, row[5], circuits, mc::kPanels, &r);
    return r;
}

// The row of a kind with every column at its default, as the C API
// describes them.
std::vector<double> default_row(int kind) {
    kxv_rating_info info;
    EXPECT_EQ(kxv_rating_describe(KXV_HEAT_TRANSFORMER, &info), KXV_OK);
    std::vector<double> row(info.inputs);
    kxv_machine_input in;
    for (int c = 0; c < info.inputs; ++c) {
        EXPECT_EQ(kxv_rating_input_describe(KXV_HEAT_TRANSFORMER, kind, c, &in), KXV_OK);
        row[c] = in.default_value;
    }
    return row;
}

// The most the circuits' inlets let the absorber's solution reach, by the
// library's calls: the strong solution boiled at the generator's waste heat
// over water condensing at the cooling water's, saturated at the pressure of
// water evaporating at the evaporator's waste heat.
double top(double waste_gen, double waste_evap, double cooling) {
    double P_cond, P_evap, X, T;
    kxv_p_sat(cooling, 0.0, &P_cond);
    kxv_p_sat(waste_evap, 0.0, &P_evap);
    kxv_x_sat(waste_gen, P_cond, &X);
    kxv_t_sat(P_evap, X, &T);
    return T;
}

// Every check a sizing or a rating makes on its row, at its bound, just
// inside and just outside: each refusal with its reason, the column it
// names, its message, and nothing computed (NaN for every result, a
// rating's internal temperatures and effectiveness too); each value just
// inside passes that check.
TEST(TransformerRating, EveryCheckAtItsBoundsJustInsideAndJustOutside) {
    constexpr double kTiny = std::numeric_limits<double>::denorm_min();
    const double above_300 = std::nextafter(300.0, 400.0);
    enum { kRefused, kPasses };
    struct Case {
        int kind;
        std::vector<std::pair<int, double>> set;  // column, value
        int outcome;
        int reason, where;  // the refusal, or the one just inside must not give
        std::string text;   // the refusal's whole message ("": not pinned)
    };
    constexpr int S = KXV_SIZING, R = KXV_RATING, Q = KXV_CAPACITY;
    constexpr int kNotFinite = KXV_RATING_NOT_FINITE, kCircuit = KXV_RATING_CIRCUIT;
    constexpr int kNoLift = KXV_RATING_NO_LIFT;
    constexpr int kPump = 5, kGen = mc::kColumnWasteGen, kEvap = mc::kColumnWasteEvap;
    constexpr int kCool = mc::kColumnTransformerCooling, kProc = mc::kColumnProcess;
    constexpr int kSeries = mc::kColumnWasteSeries;
    const double lift = top(90.0, 90.0, 20.0);
    std::vector<Case> cases = {
        // The pump flow: the machine's own check, its reason inside.
        {R, {{kPump, 0.0}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {R, {{kPump, -0.0}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {R, {{kPump, kNaN}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {R, {{kPump, kTiny}}, kPasses, KXV_RATING_MACHINE, 0, ""},
        // The capacity target's: finite and above 0.
        {Q,
         {{kPump, 0.0}},
         kRefused,
         KXV_RATING_CAPACITY,
         kPump,
         "the delivered heat asked for is 0 kW: it must lie above 0"},
        {Q, {{kPump, -kTiny}}, kRefused, KXV_RATING_CAPACITY, kPump, ""},
        {Q,
         {{kPump, kInf}},
         kRefused,
         kNotFinite,
         kPump,
         "the delivered heat asked for is inf: it must be a finite number"},
        // The circuits' inlets: within 0 to 300 degC, both in.
        {R,
         {{kGen, -kTiny}},
         kRefused,
         kCircuit,
         kGen,
         "the generator waste-heat inlet temperature is -4.94066e-324 \u00b0C: it must lie "
         "within the properties' range, 0 to 300 \u00b0C"},
        {R,
         {{kProc, above_300}},
         kRefused,
         kCircuit,
         kProc,
         "the process-stream inlet temperature is 300.00000000000006 \u00b0C: it must lie within "
         "the properties' range, 0 to 300 \u00b0C"},
        {R,
         {{kEvap, kNaN}},
         kRefused,
         kNotFinite,
         kEvap,
         "the evaporator waste-heat inlet temperature is nan: it must be a finite number"},
        {S, {{kCool, -kInf}}, kRefused, kNotFinite, kCool, ""},
        // The waste heat above the cooling water, each circuit: at it
        // refused, an ulp above it passes that check.
        {R,
         {{kGen, 20.0}},
         kRefused,
         kNoLift,
         kGen,
         "the generator waste-heat inlet temperature is 20 \u00b0C: it must lie above the "
         "cooling water's, 20 \u00b0C, to drive the machine"},
        {R, {{kGen, std::nextafter(20.0, 0.0)}}, kRefused, kNoLift, kGen, ""},
        {R, {{kGen, std::nextafter(20.0, 99.0)}}, kPasses, kNoLift, kGen, ""},
        {R,
         {{kEvap, 30.0}, {kCool, 30.0}},
         kRefused,
         kNoLift,
         kEvap,
         "the evaporator waste-heat inlet temperature is 30 \u00b0C: it must lie above the "
         "cooling water's, 30 \u00b0C, to drive the machine"},
        {R, {{kEvap, std::nextafter(20.0, 99.0)}}, kPasses, kNoLift, kEvap, ""},
        {R, {{kGen, 0.0}, {kCool, 0.0}}, kRefused, kNoLift, kGen, ""},
        // The lift: the process stream's inlet below the most the absorber
        // reaches through exchangers without limit.
        {R, {{kProc, lift}}, kRefused, kNoLift, kProc, ""},
        {R, {{kProc, std::nextafter(lift, 0.0)}}, kPasses, kNoLift, kProc, ""},
        {Q, {{kProc, lift}}, kRefused, kNoLift, kProc, ""},
        // The sizing's design: the machine's own checks; the sizing makes
        // no lift check of its own.
        {S, {{0, kNaN}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {S, {{4, std::nextafter(1.0, 2.0)}}, kRefused, KXV_RATING_MACHINE, 0, ""},
        {S, {{kProc, 115.0}, {kGen, 20.0}}, kPasses, kNoLift, kGen, ""},
        // The series option: finite; in series the generator's columns
        // are unused, the evaporator's checked.
        {R,
         {{kSeries, kNaN}},
         kRefused,
         kNotFinite,
         kSeries,
         "the waste heat in series is nan: it must be a finite number"},
        {S, {{kSeries, -kInf}}, kRefused, kNotFinite, kSeries, ""},
        {R, {{kSeries, 1.0}, {kGen, kNaN}}, kPasses, kNotFinite, kGen, ""},
        {R, {{kSeries, 1.0}, {kGen, -kTiny}}, kPasses, kCircuit, kGen, ""},
        {R, {{kSeries, 1.0}, {kGen, 10.0}}, kPasses, kNoLift, kGen, ""},
        {S, {{kSeries, kTiny}, {kGen + 1, 0.0}}, kPasses, kCircuit, kGen + 1, ""},
        {R, {{kSeries, 1.0}, {kEvap, kNaN}}, kRefused, kNotFinite, kEvap, ""},
        {R, {{kSeries, -1.0}, {kEvap + 2, 0.0}}, kRefused, kCircuit, kEvap + 2, ""},
        {R, {{kSeries, 1.0}, {kEvap, 20.0}}, kRefused, kNoLift, kEvap, ""},
        {R, {{kSeries, 1.0}, {kProc, top(90.0, 90.0, 20.0)}}, kRefused, kNoLift, kProc, ""},
    };
    // Each inlet's range, for every kind.
    for (int column : {kGen, kEvap, kCool, kProc})
        for (int kind : {S, R, Q}) {
            cases.push_back({kind, {{column, -kTiny}}, kRefused, kCircuit, column, ""});
            cases.push_back({kind, {{column, above_300}}, kRefused, kCircuit, column, ""});
            cases.push_back({kind, {{column, kInf}}, kRefused, kNotFinite, column, ""});
            if (kind == Q) continue;
            cases.push_back({kind, {{column, -0.0}}, kPasses, kCircuit, column, ""});
            cases.push_back({kind, {{column, 300.0}}, kPasses, kCircuit, column, ""});
        }
    // Each exchanger's conductance: above 0 and finite.
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        const std::string name = k == 0   ? "generator"
                                 : k == 1 ? "absorber"
                                 : k == 2 ? "condenser"
                                 : k == 3 ? "evaporator"
                                          : "solution heat exchanger";
        for (int kind : {R, Q}) {
            cases.push_back({kind,
                             {{k, 0.0}},
                             kRefused,
                             KXV_RATING_UA,
                             k,
                             "the " + name + "'s conductance UA is 0 kW/K: it must lie above 0"});
            cases.push_back({kind, {{k, -kTiny}}, kRefused, KXV_RATING_UA, k, ""});
            cases.push_back({kind, {{k, -kInf}}, kRefused, kNotFinite, k, ""});
        }
        cases.push_back({R, {{k, kTiny}}, kPasses, KXV_RATING_UA, k, ""});
        cases.push_back({R,
                         {{k, kNaN}},
                         kRefused,
                         kNotFinite,
                         k,
                         "the " + name + "'s conductance UA is nan: it must be a finite number"});
    }
    // Each circuit's flow and heat capacity: above 0 and finite.
    for (int column : {7, 8, 10, 11, 13, 14, 16, 17}) {
        for (int kind : {S, R}) {
            cases.push_back({kind, {{column, 0.0}}, kRefused, kCircuit, column, ""});
            cases.push_back({kind, {{column, -kTiny}}, kRefused, kCircuit, column, ""});
            cases.push_back({kind, {{column, kNaN}}, kRefused, kNotFinite, column, ""});
            cases.push_back({kind, {{column, -kInf}}, kRefused, kNotFinite, column, ""});
            cases.push_back({kind, {{column, kTiny}}, kPasses, kCircuit, column, ""});
        }
    }
    cases.push_back({R,
                     {{16, 0.0}},
                     kRefused,
                     kCircuit,
                     16,
                     "the process-stream flow is 0 kg/s: it must lie above 0"});
    cases.push_back({S,
                     {{11, -4.19}},
                     kRefused,
                     kCircuit,
                     11,
                     "the evaporator waste-heat heat capacity is -4.19 J/(g K): it must lie above "
                     "0"});

    int refused = 0, passed = 0;
    for (const Case& k : cases) {
        std::vector<double> row = default_row(k.kind);
        std::string what = k.kind == S ? "sizing" : k.kind == R ? "rating" : "capacity";
        for (const auto& [column, value] : k.set) {
            row[column] = value;
            what += " column " + std::to_string(column) + " = " + std::to_string(value);
        }
        const kxv_rating_result r = row_result(k.kind, row.data());
        const std::string text = mc::rating_reason_text(r);
        EXPECT_EQ(text.find("nan") != std::string::npos,
                  std::any_of(k.set.begin(), k.set.end(),
                              [](const auto& c) { return std::isnan(c.second); }) &&
                      k.outcome == kRefused)
            << what << ": " << text;
        if (k.outcome == kPasses) {
            ++passed;
            EXPECT_FALSE(r.reason == k.reason && r.where == k.where) << what << ": " << text;
            continue;
        }
        ++refused;
        EXPECT_EQ(r.reason, k.reason) << what << ": " << text;
        EXPECT_EQ(r.where, k.where) << what << ": " << text;
        if (!k.text.empty()) {
            EXPECT_EQ(text, k.text) << what;
        }
        EXPECT_NE(text, "") << what;
        // Nothing computed: the results NaN, the outlets and the duties too.
        EXPECT_TRUE(std::isnan(r.machine.COP) && std::isnan(r.machine.Q_abs)) << what;
        for (double t : r.T_out) EXPECT_TRUE(std::isnan(t)) << what;
        EXPECT_EQ(r.machine.machine, KXV_HEAT_TRANSFORMER) << what;
        if (k.kind != S) {
            for (int j = 0; j < 5; ++j) EXPECT_TRUE(std::isnan(r.machine.design[j])) << what;
            EXPECT_EQ(r.evaluations, 0) << what;
        }
        if (k.reason == KXV_RATING_MACHINE) {
            EXPECT_NE(r.machine.reason, KXV_RUNS) << what;
        }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(passed, 35);

    // The series option: 0 and -0 are two circuits, to the bit; any other
    // finite value one stream, the same as 1, its generator's columns
    // ignored, NaN too.
    std::vector<double> row = default_row(R);
    const kxv_rating_result two = row_result(R, row.data());
    ASSERT_EQ(two.reason, KXV_RATED);
    row[kSeries] = -0.0;
    const kxv_rating_result minus_zero = row_result(R, row.data());
    EXPECT_EQ(std::memcmp(&two, &minus_zero, sizeof two), 0);
    row[kSeries] = 1.0;
    const kxv_rating_result one = row_result(R, row.data());
    ASSERT_EQ(one.reason, KXV_RATED) << mc::rating_reason_text(one);
    EXPECT_LT(one.machine.Q_abs, two.machine.Q_abs);
    EXPECT_NEAR(one.T_out[mc::kOutWasteGen], 90.0 - (one.machine.Q_evap + one.machine.Q_gen) / 4.19,
                1e-12);
    for (double option : {kTiny, -1.0, 1e300}) {
        row[kSeries] = option;
        row[kGen] = row[kGen + 1] = row[kGen + 2] = kNaN;
        const kxv_rating_result again = row_result(R, row.data());
        EXPECT_EQ(std::memcmp(&again, &one, sizeof one), 0) << option;
    }
}

// Refusals found on the way, each with its reason: a process stream the
// machine can reach with exchangers without limit but not with these, and
// an operating point beyond the crystallisation line, which keeps its
// states to show where.
TEST(TransformerRating, CircuitsThatCannotDriveTheMachineAreRefusedWithTheirReasons) {
    const double* UA = worked_UA();
    kxv_rating_result r = rate(UA, 0.05, at(70.0, 25.0, 120.0));
    EXPECT_EQ(r.reason, KXV_RATING_NO_SOLUTION) << mc::rating_reason_text(r);
    EXPECT_GT(top(70.0, 70.0, 25.0), 120.0);
    EXPECT_EQ(mc::rating_reason_text(r),
              "the circuits do not drive this machine: no operating point keeps every "
              "exchanger's streams apart (the waste heat too cold, or the cooling water too warm, "
              "for these exchangers and this pump flow)");
    EXPECT_TRUE(std::isnan(r.machine.design[0]) && std::isnan(r.T_out[0]));
    EXPECT_GT(r.evaluations, 0);

    r = rate(UA, 0.05, at(95.0, 15.0, 140.0));
    ASSERT_EQ(r.reason, KXV_RATING_MACHINE) << mc::rating_reason_text(r);
    EXPECT_EQ(r.machine.reason, KXV_REASON_CRYSTALLISES);
    EXPECT_LT(r.machine.lowest_margin, 0.0);
    EXPECT_EQ(mc::rating_reason_text(r).rfind("the machine cannot run at its operating point: "
                                              "state ",
                                              0),
              0u)
        << mc::rating_reason_text(r);
    EXPECT_FALSE(std::isnan(r.machine.design[3]));

    r = rate(UA, 0.05, at(80.0, 20.0, 160.0));
    EXPECT_EQ(r.reason, KXV_RATING_NO_LIFT);
    EXPECT_EQ(r.where, mc::kColumnProcess);
    EXPECT_EQ(mc::rating_reason_text(r),
              "the process stream at 160 \u00b0C lies above what the waste heat lifts the "
              "absorber's solution to over this cooling water, even through exchangers without "
              "limit: " +
                  std::to_string(top(80.0, 80.0, 20.0)).substr(0, 7) + " \u00b0C");
}

// ---- Capacity target ----------------------------------------------------------

// The least pump flow that delivers a heat: the rating at that flow, to the
// bit, the heat met to 1e-11 of itself. The delivered heat rises with the
// flow from the crystallisation edge (10.68 kW at 0.01 kg/s) to a peak near
// 0.05 kg/s and falls beyond: 12 and 16 kW lie on the rising side, where
// less flow delivers less; 10 kW only beyond the peak, where more does.
TEST(TransformerCapacity, TheLeastPumpFlowThatDeliversAHeat) {
    const double* UA = worked_UA();
    double cols[mc::kTransformerCircuitColumns];
    std::memcpy(cols, columns(kCircuits).v, sizeof cols);
    for (double Q : {10.0, 12.0, 16.0}) {
        mc::LibraryProperties p;
        kxv_rating_result met, again;
        mc::capacity_heat_transformer(p, UA, Q, cols, mc::kPanels, &met);
        ASSERT_EQ(met.reason, KXV_RATED) << Q << ": " << mc::rating_reason_text(met);
        EXPECT_NEAR(met.machine.Q_abs / Q, 1.0, 1e-11) << Q;
        const double m = met.machine.design[5];
        mc::rate_heat_transformer(p, UA, m, cols, mc::kPanels, &again);
        EXPECT_EQ(std::memcmp(&again.machine, &met.machine, sizeof met.machine), 0) << Q;
        const kxv_rating_result less = rate(UA, 0.99 * m, kCircuits);
        const kxv_rating_result more = rate(UA, 1.01 * m, kCircuits);
        ASSERT_EQ(more.reason, KXV_RATED) << Q;
        if (Q > 11.0) {
            EXPECT_TRUE(less.reason != KXV_RATED || less.machine.Q_abs < Q) << Q;
            EXPECT_GT(more.machine.Q_abs, Q);
        } else {
            EXPECT_GT(m, 0.05);
            EXPECT_GT(less.machine.Q_abs, Q);
            EXPECT_LT(more.machine.Q_abs, Q);
        }
        std::printf("%.1f kW delivered at %.6f kg/s, COP %.5f\n", Q, m, met.machine.COP);
    }
    mc::LibraryProperties p;
    kxv_rating_result r;
    mc::capacity_heat_transformer(p, UA, 1e3, cols, mc::kPanels, &r);
    EXPECT_EQ(r.reason, KXV_RATING_CAPACITY);
    EXPECT_EQ(mc::rating_reason_text(r).rfind("the delivered heat asked for, 1000 kW, is out of "
                                              "reach: the most this machine gives on these "
                                              "circuits is ",
                                              0),
              0u)
        << mc::rating_reason_text(r);
}

// The delivered heat over the pump flow on the worked circuits: no
// operating point below about 0.0034 kg/s, crystallisation up to 0.009
// (10.4 kW at the edge), a peak of 16.89 kW near 0.051, then falling to
// 6.54 kW at about 0.526, beyond which the operating points fade out. A
// heat that only flows within the walk's last step before that end give is
// reached: the greater flow, every lesser one that runs giving more, a
// flow a little more giving less, a flow sqrt(2) more without an operating
// point. Out of reach, below the least or above the most: refused naming
// it, at a flow whose rating gives it; flows either side of the peak give
// less, and a target just inside what was named is reached.
TEST(TransformerCapacity, AHeatGivenOnlyNearWhereTheMachineFadesOutIsReached) {
    const double* UA = worked_UA();
    double cols[mc::kTransformerCircuitColumns];
    std::memcpy(cols, columns(kCircuits).v, sizeof cols);
    auto target = [&](double Q) {
        mc::LibraryProperties p;
        kxv_rating_result r;
        mc::capacity_heat_transformer(p, UA, Q, cols, mc::kPanels, &r);
        return r;
    };
    for (double Q : {8.2, 7.5, 6.8}) {
        const kxv_rating_result r = target(Q);
        ASSERT_EQ(r.reason, KXV_RATED) << Q << ": " << mc::rating_reason_text(r);
        const double m = r.machine.design[5];
        EXPECT_NEAR(r.machine.Q_abs / Q, 1.0, 1e-9) << Q;
        const kxv_rating_result at = rate(UA, m, kCircuits);
        EXPECT_EQ(std::memcmp(&at, &r, sizeof r), 0) << Q;
        EXPECT_EQ(rate(UA, m * std::sqrt(2.0), kCircuits).reason, KXV_RATING_NO_SOLUTION) << Q;
        const kxv_rating_result more = rate(UA, m * (1.0 + 1e-6), kCircuits);
        EXPECT_TRUE(more.reason != KXV_RATED || more.machine.Q_abs < Q) << Q;
        int below = 0;
        for (double f = m * (1.0 - 1e-6); f > 1e-3; f *= 0.7) {
            const kxv_rating_result x = rate(UA, f, kCircuits);
            if (x.reason != KXV_RATED) break;
            EXPECT_GT(x.machine.Q_abs, Q) << Q << " at " << f;
            ++below;
        }
        EXPECT_GT(below, 8) << Q;
    }
    struct Case {
        double Q;
        const char* text;
        double value, m;  // the least or the most named, at pump flow m
        double inside;    // a target just inside it, reached
    };
    const Case cases[] = {
        {6.0, "the least this machine gives on these circuits is 6.54", 6.55, 0.525, 1.0 + 1e-6},
        {17.0, "the most this machine gives on these circuits is 16.889", 16.89, 0.051, 1.0 - 1e-6},
    };
    for (const Case& k : cases) {
        const kxv_rating_result r = target(k.Q);
        ASSERT_EQ(r.reason, KXV_RATING_CAPACITY) << k.Q;
        EXPECT_EQ(r.where, 5);
        const std::string text = mc::rating_reason_text(r);
        EXPECT_NE(text.find(k.text), std::string::npos) << text;
        EXPECT_NEAR(r.value[1], k.value, 0.01) << k.Q;
        EXPECT_NEAR(r.value[2], k.m, 0.002) << k.Q;
        EXPECT_TRUE(std::isnan(r.machine.COP) && std::isnan(r.machine.design[5]));
        const kxv_rating_result there = rate(UA, r.value[2], kCircuits);
        ASSERT_EQ(there.reason, KXV_RATED) << k.Q;
        EXPECT_EQ(there.machine.Q_abs, r.value[1]) << k.Q;
        if (k.Q > 10.0) {
            for (double f : {0.99, 1.01})
                EXPECT_LT(rate(UA, r.value[2] * f, kCircuits).machine.Q_abs, r.value[1]);
        } else {
            // The least lies within a hundredth of its flow of the end.
            EXPECT_EQ(rate(UA, r.value[2] * 1.01, kCircuits).reason, KXV_RATING_NO_SOLUTION);
        }
        const kxv_rating_result inside = target(r.value[1] * k.inside);
        EXPECT_EQ(inside.reason, KXV_RATED) << k.Q << ": " << mc::rating_reason_text(inside);
    }
}

}  // namespace
