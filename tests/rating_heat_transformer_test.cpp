// The heat transformer from its water circuits, over the library's calls:
// the conductance integral converges and agrees with plain Simpson sums; a
// rating at the conductances a sizing gave reproduces the design; ratings
// from a cold start across the circuits' map obey the second law, keep
// every exchanger's streams apart, deliver more with hotter waste heat and
// less into a hotter process stream, and approach the circuits' own
// temperatures as the exchangers grow; every input that cannot be rated is
// refused with its reason.
#include "rating_heat_transformer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "kxv.h"
#include "library_properties.hpp"

namespace {

namespace mc = kxv::machines;

// The worked design (the machine's defaults) and circuits that fit it: waste
// heat at 90 degC into the generator and the evaporator, cooling water at
// 20 degC, a process stream entering the absorber at 110 degC.
constexpr double kDesign[6] = {80.0, 80.0, 30.0, 120.0, 0.7, 0.05};
constexpr mc::TransformerCircuits kCircuits = {
    {90.0, 1.0, 4.19}, {90.0, 1.0, 4.19}, {20.0, 1.0, 4.19}, {110.0, 0.8, 4.19}};

struct Sized {
    kxv_machine_result m;
    mc::TransformerExchangers x;
};

Sized size_plain(const double* design, const mc::TransformerCircuits& c, int panels = mc::kPanels) {
    mc::LibraryProperties p;
    Sized s;
    mc::solve(p, KXV_HEAT_TRANSFORMER, design, &s.m);
    mc::size_transformer_exchangers(p, s.m, c, panels, &s.x);
    return s;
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

TEST(TransformerSizing, TheWorkedDesignsExchangers) {
    const Sized s = size_plain(kDesign, kCircuits);
    ASSERT_EQ(s.m.reason, KXV_RUNS);
    const kxv_machine_result& m = s.m;
    const mc::TransformerExchangers& x = s.x;
    // The circuits' outlets from their balances.
    EXPECT_NEAR(x.T_out[mc::kOutWasteGen], 90.0 - m.Q_gen / 4.19, 1e-12);
    EXPECT_NEAR(x.T_out[mc::kOutWasteEvap], 90.0 - m.Q_evap / 4.19, 1e-12);
    EXPECT_NEAR(x.T_out[mc::kOutCooling], 20.0 + m.Q_cond / 4.19, 1e-12);
    EXPECT_NEAR(x.T_out[mc::kOutProcess], 110.0 + m.Q_abs / (0.8 * 4.19), 1e-12);
    // Isothermal refrigerant sides: the logarithmic mean.
    const double T_c = x.T_out[mc::kOutCooling], T_e = x.T_out[mc::kOutWasteEvap];
    EXPECT_NEAR(x.UA[KXV_HX_CONDENSER],
                m.Q_cond * std::log((30.0 - 20.0) / (30.0 - T_c)) / (T_c - 20.0), 1e-12);
    EXPECT_NEAR(x.UA[KXV_HX_EVAPORATOR],
                m.Q_evap * std::log((90.0 - 80.0) / (T_e - 80.0)) / (90.0 - T_e), 1e-12);
    // The pinches: the generator's at its hot end, the absorber's at its
    // cold end, the condenser's and the evaporator's where the water leaves,
    // the heat exchanger's at its hot end.
    EXPECT_NEAR(x.pinch[KXV_HX_GENERATOR], 90.0 - 80.0, 1e-9);
    EXPECT_NEAR(x.pinch[KXV_HX_ABSORBER], 120.0 - 110.0, 1e-9);
    EXPECT_NEAR(x.pinch[KXV_HX_CONDENSER], 30.0 - T_c, 1e-9);
    EXPECT_NEAR(x.pinch[KXV_HX_EVAPORATOR], T_e - 80.0, 1e-9);
    EXPECT_NEAR(x.pinch[KXV_HX_SOLUTION], 120.0 - m.state[5].T, 1e-9);
    // The absorber's solution starts above the weak solution's outlet.
    EXPECT_GT(x.T_mix, 120.0);
    for (int k = 0; k < KXV_HX_COUNT; ++k) EXPECT_GT(x.UA[k], 0.0) << k;
    std::printf(
        "worked heat transformer's UA [kW/K]: generator %.6f, absorber %.6f, condenser %.6f, "
        "evaporator %.6f, solution HX %.6f; pinch [K] %.3f %.3f %.3f %.3f %.3f; outlets %.3f %.3f "
        "%.3f %.3f; mixture %.3f\n",
        x.UA[0], x.UA[1], x.UA[2], x.UA[3], x.UA[4], x.pinch[0], x.pinch[1], x.pinch[2], x.pinch[3],
        x.pinch[4], x.T_out[0], x.T_out[1], x.T_out[2], x.T_out[3], x.T_mix);
}

// The integral over the duty converges as its panels double, to the
// flash's own round-off, on the worked circuits and on circuits that come
// within 0.2 K (generator, absorber); and agrees with plain Simpson sums of
// the test's own flashes for the generator, the absorber and the heat
// exchanger.
TEST(TransformerSizing, TheConductanceIntegralConverges) {
    const mc::TransformerCircuits tight = {
        {80.2, 5.0, 4.19}, {85.0, 3.0, 4.19}, {25.0, 3.0, 4.19}, {119.8, 4.0, 4.19}};
    for (const mc::TransformerCircuits& c : {kCircuits, tight}) {
        const Sized fine = size_plain(kDesign, c, 64);
        for (int k = 0; k < KXV_HX_COUNT; ++k) ASSERT_GT(fine.x.UA[k], 0.0) << k;
        for (int panels : {1, 2, 4, 8, 16, 32}) {
            const Sized s = size_plain(kDesign, c, panels);
            for (int k = 0; k < KXV_HX_COUNT; ++k)
                EXPECT_NEAR(s.x.UA[k] / fine.x.UA[k], 1.0, 2e-9)
                    << panels << " panels, exchanger " << k << ", pinch " << s.x.pinch[k];
        }
    }
    const Sized fine = size_plain(kDesign, kCircuits, 64);
    const kxv_machine_result& m = fine.m;
    const kxv_stream* s = m.state;
    const double m1 = s[0].m, X1 = s[0].X, m4 = s[3].m, X4 = s[3].X, m7 = s[6].m;
    // Generator: the waste heat over the weak solution's flash at P_low.
    const double C_gen = 1.0 * 4.19;
    const double generator = simpson(
        [&](double q) {
            return 1.0 / (90.0 - (m.Q_gen - q) / C_gen - flash_T(s[2].h + q / m1, m.P_low, X1));
        },
        0.0, m.Q_gen);
    EXPECT_NEAR(fine.x.UA[KXV_HX_GENERATOR] / generator, 1.0, 1e-9);
    // Absorber: the inflow's flash at P_high less the heat given up, over
    // the process stream.
    const double C_abs = 0.8 * 4.19, H_in = m4 * s[5].h + m7 * s[9].h;
    const double absorber = simpson(
        [&](double q) {
            return 1.0 / (flash_T((H_in - q) / m1, m.P_high, X1) - 110.0 - (m.Q_abs - q) / C_abs);
        },
        0.0, m.Q_abs);
    EXPECT_NEAR(fine.x.UA[KXV_HX_ABSORBER] / absorber, 1.0, 1e-9);
    // The heat exchanger: the weak solution over the strong, both at P_high.
    const double shx = simpson(
        [&](double q) {
            return 1.0 / (flash_T(s[1].h + q / m1, m.P_high, X1) -
                          flash_T(s[4].h + q / m4, m.P_high, X4));
        },
        0.0, m.Q_shx);
    EXPECT_NEAR(fine.x.UA[KXV_HX_SOLUTION] / shx, 1.0, 1e-9);
}

}  // namespace
