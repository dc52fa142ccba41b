// Water vapour, the three equilibrium solvers and their exports.
#include "equilibrium.hpp"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "equilibrium_slopes.hpp"
#include "model.hpp"
#include "plain.hpp"
#include "test_support.hpp"

using kxvtest::fn;

namespace {

// The pressure iteration without the guard on its Newton step, for
// comparison: wherever this returns a number the guard must not change it.
double psat_unguarded(double Tc, double X) {
    const auto f = [&](double P) { return kxv::muw_TXP(Tc, X, P) - kxv::muv_TP(Tc + 273.15, P); };
    double P = 0.02;
    for (int n = 1;; ++n) {
        const double f0 = f(P), f1 = f(P + 1e-05);
        const double Pn = P - f0 * 1e-05 / (f1 - f0);
        if (n > 200) return 9999.0;
        P = Pn;
        if (!(std::fabs(f0) > 1e-05)) return Pn;
    }
}

}  // namespace

TEST(Vapour, SaturationTemperatureOfPureWater) {
    const struct {
        double P;
        const char* T;
    } rows[] = {
        {5, "306.022112"},      {10, "318.969240"},      {500, "425.085458"},
        {0.6108, "273.149251"}, {0.6109, "273.161172"},   // ice-point row limit
        {101.33, "373.123759"}, {101.331, "373.059624"},  // the curve jumps down at 101.33
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.P);
        EXPECT_QUOTED(kxv::Tsatw_P(r.P), r.T);
    }
    EXPECT_EQ(kxv::Tsatw_P(0), 0.0);
    EXPECT_TRUE(std::isnan(kxv::Tsatw_P(-1)));
}

TEST(Vapour, EnthalpyAndChemicalPotential) {
    EXPECT_QUOTED(kxv::hv_TP(kxv::Tsatw_P(5), 5), "2560.71771");
    EXPECT_QUOTED(kxv::hv_TP(323.15, 5), "2593.38677");
    EXPECT_QUOTED(kxv::muv_TP(323.15, 5), "-153.480942");
    EXPECT_QUOTED(kxv::muv_TP(293.15, 0.5), "-209.600284");  // ts below 0: the ice-side forms
    EXPECT_QUOTED(kxv::muv_TP(373.15, 101.325), "-68.0204104");
    EXPECT_QUOTED(kxv::hv_TP(373.15, 101.325), "2675.58256");
    EXPECT_QUOTED(kxv::muv_TP(423.15, 300), "-233.602006");
    // The saturated vapour's specific heat carries it from ts to T.
    const double Ts = kxv::Tsatw_P(5);
    EXPECT_QUOTED(Ts - 273.15, "32.872112");
    EXPECT_QUOTED((kxv::hv_TP(Ts + 1, 5) - kxv::hv_TP(Ts, 5)), "1.90736051");
}

TEST(Vapour, OutsideTheDomainQuietly) {
    EXPECT_TRUE(std::isnan(kxv::hv_TP(300, -1)));
    EXPECT_TRUE(std::isnan(kxv::muv_TP(300, -1)));
    EXPECT_EQ(kxv::muv_TP(300, 0), -INFINITY);
    EXPECT_TRUE(std::isnan(kxv::muv_TP(0, 5)) || std::isinf(kxv::muv_TP(0, 5)));
    EXPECT_TRUE(std::isnan(kxv::muv_TP(-10, 5)));
}

TEST(Solvers, ReferenceValuesAndPasses) {
    const struct {
        const char* what;
        double (*solve)(double, double, int*);
        double a, b;
        const char* expected;
        int passes;  // 0: not stated
    } rows[] = {
        {"Psat", kxv::Psat_TX, 40, 0.5, "2.00539037", 8},
        {"Psat", kxv::Psat_TX, 25, 0.5, "0.807102788", 0},
        {"Psat", kxv::Psat_TX, 100, 0.6, "14.6580811", 0},
        {"Psat", kxv::Psat_TX, 0, 0, "0.600934438", 0},
        {"Psat", kxv::Psat_TX, 40, 0, "7.39665971", 0},
        {"Psat", kxv::Psat_TX, 100, 0, "100.721464", 0},
        {"Psat", kxv::Psat_TX, 300, 0, "8679.1998", 13},
        {"Psat", kxv::Psat_TX, 50, 0.5, "3.47594", 0},
        {"Psat", kxv::Psat_TX, 350, 0.5, "7930.1985", 0},
        {"Tsat", kxv::Tsat_PX, 101.33, 0, "100.168335", 0},
        {"Tsat", kxv::Tsat_PX, 2, 0.5, "39.9528890", 4},
        {"Tsat", kxv::Tsat_PX, 0.001, 0.5, "-49.3462777", 0},
        {"Xsat", kxv::Xsat_TP, 40, 2, "0.500318993", 3},
        {"Xsat", kxv::Xsat_TP, 100, 100, "0.0222105243", 0},
        {"Xsat", kxv::Xsat_TP, 350, 600, "0.991138309", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.what << "(" << r.a << ", " << r.b << ")");
        int n = -1;
        EXPECT_QUOTED(r.solve(r.a, r.b, &n), r.expected);
        if (r.passes) {
            EXPECT_EQ(n, r.passes);
        }
        EXPECT_EQ(r.solve(r.a, r.b, nullptr), r.solve(r.a, r.b, &n));
    }
}

TEST(Solvers, TemperatureSettlesInThreeToFivePasses) {
    for (double P : {0.1, 0.5, 1.0, 2.0, 5.0, 10.0, 50.0, 100.0, 200.0, 500.0})
        for (double X = 0; X <= 0.8001; X += 0.1) {
            int n = 0;
            const double T = kxv::Tsat_PX(P, X, &n);
            EXPECT_NE(T, 9999.0) << P << ", " << X;
            EXPECT_GE(n, 3) << P << ", " << X;
            EXPECT_LE(n, 5) << P << ", " << X;
            // The result is an equilibrium: it gives back the pressure it came from.
            EXPECT_NEAR(kxv::Psat_TX(T, X), P, 1e-6 * P) << P << ", " << X;
        }
}

// At low temperature and high concentration the first full Newton step of
// the pressure iteration lands below zero; a tenth of the pressure is taken
// instead and the iteration settles.
TEST(Solvers, PressureStepBelowZeroIsReplaced) {
    const struct {
        double Tc, X;
        const char* P;
        int passes;
    } rows[] = {
        {20, 0.8, "0.00312528698", 6},   {25, 0.8, "0.00500468255", 7},
        {10, 0.75, "0.00463499088", 7},  {0, 0.7, "0.00602651075", 7},
        {-10, 0.65, "0.00677714149", 7},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.Tc << ", " << r.X);
        EXPECT_TRUE(std::isnan(psat_unguarded(r.Tc, r.X)));
        int n = 0;
        const double P = kxv::Psat_TX(r.Tc, r.X, &n);
        EXPECT_QUOTED(P, r.P);
        EXPECT_EQ(n, r.passes);
        const double residual = kxv::muw_TXP(r.Tc, r.X, P) - kxv::muv_TP(r.Tc + 273.15, P);
        EXPECT_LT(std::fabs(residual), 1e-7);
        const kxvcaller::Call c = fn("LiBrKXVp", {r.Tc, r.X}, 0, "kept");
        EXPECT_EQ(c.result, P);
        EXPECT_EQ(c.text, r.Tc < 0 ? kxvtest::tc_message("LiBrKXVp") : "kept");
        EXPECT_EQ(c.mode, r.Tc < 0 ? -5 : 0);
    }
}

TEST(Solvers, GuardNeverChangesANumberTheIterationReachesUnaided) {
    int compared = 0;
    for (double Tc = -20; Tc <= 320; Tc += 2.5)
        for (double X = 0; X <= 0.8001; X += 0.0125) {
            const double plain = psat_unguarded(Tc, X);
            if (std::isnan(plain)) continue;
            ++compared;
            ASSERT_TRUE(kxvtest::same_bits(plain, kxv::Psat_TX(Tc, X))) << Tc << ", " << X;
        }
    EXPECT_GT(compared, 8000);
}

TEST(Solvers, NotANumberAtTheFirstPassEndsThePressureIteration) {
    int n = 0;
    EXPECT_TRUE(std::isnan(kxv::Psat_TX(std::nan(""), 0.5, &n)));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(std::isnan(kxv::Psat_TX(50, std::nan(""))));
    // The other two run to their limit on a NaN residual and flag it.
    EXPECT_EQ(kxv::Tsat_PX(-1, 0.5, &n), 9999.0);
    EXPECT_EQ(n, 200);
    EXPECT_EQ(kxv::Tsat_PX(5, -0.1), 9999.0);
    EXPECT_EQ(kxv::Xsat_TP(40, 20, &n), 9999.0);
    EXPECT_EQ(n, 200);
}

TEST(Solvers, NoMassFractionAboveOne) {
    // The iteration settles at about 1.02245893 here: no physical state.
    EXPECT_EQ(kxv::Xsat_TP(140, 0.1), 9999.0);
    int above_one = 0;
    for (double Tc = 0; Tc <= 300; Tc += 5)
        for (double P = 0.05; P <= 500; P *= 1.25) {
            const double X = kxv::Xsat_TP(Tc, P);
            EXPECT_TRUE(X <= 1.0 || X == 9999.0) << Tc << ", " << P;
            if (X > 0.8 && X <= 1.0) ++above_one;
        }
    EXPECT_GT(above_one, 0);  // between 0.8 and 1 the extrapolation is kept
}

TEST(SaturationExports, RefusalsWarningsAndFlags) {
    const struct {
        const char* name;
        std::vector<double> in;
        const char* result;  // quoted digits, "nan", or exact 0 / 9999
        int mode;
        const char* text;  // nullptr: the host's text stays
    } rows[] = {
        {"LiBrKXVp", {40, 0.5}, "2.00539037", 0, nullptr},
        {"LiBrKXVp", {40, 0.9}, "0", -5, "Warning: LiBrKXVp: Input out of bounds: X <= 80 % LiBr"},
        {"LiBrKXVp", {40, -0.1}, "0", -5, "Error: LiBrKXVp: Input out of bounds: 0 <= X"},
        {"LiBrKXVT", {2, 0.5}, "39.9528890", 0, nullptr},
        {"LiBrKXVT",
         {-1, 0.5},
         "9999",
         -5,
         "Warning: LiBrKXVT: Input out of bounds: 0 < P < 500 kPa"},
        {"LiBrKXVT", {0.001, 0.5}, "-49.3462777", 0, nullptr},
        {"LiBrKXVT", {5, 0.81}, "0", -5, "Warning: LiBrKXVT: Input out of bounds: X <= 80 % LiBr"},
        {"LiBrKXVT", {5, -1}, "0", -5, "Error: LiBrKXVT: Input out of bounds: 0 <= X"},
        {"LiBrKXVX", {40, 2}, "0.500318993", 0, nullptr},
        {"LiBrKXVX", {40, 20}, "9999", 0, nullptr},
        {"LiBrKXVX", {140, 0.1}, "9999", 0, nullptr},
        {"LiBrKXVX",
         {350, 600},
         "0.991138309",
         -5,
         "Warning: LiBrKXVX: Input out of bounds: 0 < P < 500 kPa"},
        {"LiBrKXVX", {-5, 0.3}, nullptr, -5, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.name << ::testing::PrintToString(r.in));
        const kxvcaller::Call c = fn(r.name, r.in, 0, "kept");
        if (r.result) {
            EXPECT_QUOTED(c.result, r.result);
        }
        EXPECT_EQ(c.mode, r.mode);
        if (r.text) {
            EXPECT_EQ(c.text, r.text);
        } else if (r.mode == 0) {
            EXPECT_EQ(c.text, "kept");
        }
        EXPECT_HOST_SAFE(c);
    }
    EXPECT_EQ(fn("LiBrKXVX", {-5, 0.3}).text, kxvtest::tc_message("LiBrKXVX"));
    // A mass fraction between 0.8 and 1 is handed over as computed, silently.
    const kxvcaller::Call rich = fn("LiBrKXVX", {80, 0.1}, 0, "kept");
    EXPECT_GT(rich.result, 0.8);
    EXPECT_LT(rich.result, 1.0);
    EXPECT_EQ(rich.result, kxv::Xsat_TP(80, 0.1));
    EXPECT_EQ(rich.text, "kept");
    EXPECT_EQ(rich.mode, 0);
    // Far above 500 kPa the pressure is returned without a message.
    const kxvcaller::Call hot = fn("LiBrKXVp", {300, 0}, 0, "kept");
    EXPECT_QUOTED(hot.result, "8679.1998");
    EXPECT_EQ(hot.text, "kept");
}

// ---- The vapour curve's joint ------------------------------------------------
// The curve changes rows at 0.6108 kPa and the rows do not meet: the row
// over ice puts water's saturation about 0.01 K lower than the next row
// does. Over a band of that width in T the residual of the pressure solve
// has no root but steps across zero at the joint, and the equilibrium
// pressure is the joint's.

namespace {

#define EXPECT_SAME_BITS(actual, expected) \
    EXPECT_TRUE(kxvtest::same_bits((actual), (expected))) << (actual) << " != " << (expected)

constexpr double kJoint = 0.6108;
const double kAboveJoint = std::nextafter(kJoint, 1.0);

double residual(double Tc, double X, double P) {
    return kxv::muw_TXP(Tc, X, P) - kxv::muv_TP(Tc + 273.15, P);
}

// The pressure iteration as written before the joint was given: its flag
// wherever 200 passes do not settle.
double psat_literal(double Tc, double X) {
    double P = 0.02;
    for (int n = 1;; ++n) {
        const double f0 = residual(Tc, X, P), f1 = residual(Tc, X, P + 1e-05);
        const double Pn = P - f0 * 1e-05 / (f1 - f0);
        if (n > 200) return 9999.0;
        if (!(std::fabs(f0) > 1e-05)) return Pn;
        P = Pn > 0 ? Pn : P / 10;
    }
}

}  // namespace

TEST(Joint, TheBandAtSeveralConcentrations) {
    const struct {
        double X, low, high;  // the band's ends in degC, as scanned state by state
    } rows[] = {
        {0, 0.2229, 0.2323},    {0.3, 4.083, 4.093},   {0.5, 20.745, 20.756},
        {0.55, 28.513, 28.524}, {0.6, 37.967, 37.978}, {0.65, 49.120, 49.131},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "X = " << r.X);
        // The band's ends are where each row has its root at the joint: the
        // temperature solve at the joint (the row below) and just above it.
        const double low = kxv::Tsat_PX(kJoint, r.X), high = kxv::Tsat_PX(kAboveJoint, r.X);
        EXPECT_NEAR(low, r.low, 1.5e-3);
        EXPECT_NEAR(high, r.high, 1.5e-3);
        const double width = high - low;
        EXPECT_GT(width, 0.008);
        EXPECT_LT(width, 0.012);
        for (const double Tc : {low + 0.05 * width, low + 0.5 * width, high - 0.05 * width}) {
            SCOPED_TRACE(::testing::Message() << "Tc = " << Tc);
            EXPECT_EQ(psat_literal(Tc, r.X), 9999.0);
            EXPECT_GT(residual(Tc, r.X, kJoint), 0);
            EXPECT_LT(residual(Tc, r.X, kAboveJoint), 0);
            int n = 0;
            EXPECT_EQ(kxv::Psat_TX(Tc, r.X, &n), kJoint);
            EXPECT_EQ(n, 201);
            EXPECT_EQ(kxv::plain::Psat_TX(Tc, r.X), kJoint);
            // Flat in both directions: the band spans T and X about the state.
            double d[2] = {-1, -1};
            EXPECT_EQ(kxv::Psat_slopes_TX(Tc, r.X, d), kJoint);
            EXPECT_EQ(d[0], 0.0);
            EXPECT_EQ(d[1], 0.0);
            // The saturated properties and the heat of absorption are those
            // at the joint's pressure; along the joint their slopes are the
            // partial derivatives at fixed P.
            const double h = kxv::h_TXP(Tc, r.X, kJoint);
            EXPECT_SAME_BITS(kxv::h_sat_TX(Tc, r.X), h);
            EXPECT_SAME_BITS(kxv::s_sat_TX(Tc, r.X), kxv::s_TXP(Tc, r.X, kJoint));
            EXPECT_SAME_BITS(kxv::cp_sat_TX(Tc, r.X), kxv::cp_TXP(Tc, r.X, kJoint));
            double dh[2];
            EXPECT_SAME_BITS(kxv::h_sat_slopes_TX(Tc, r.X, dh), h);
            EXPECT_NEAR(dh[0], kxv::cp_TXP(Tc, r.X, kJoint), 1e-9);
            const double h_w = h - (100 * r.X) * kxv::dhdx_TXP(Tc, r.X, kJoint);
            EXPECT_SAME_BITS(kxv::heat_of_absorption_TX(Tc, r.X),
                             kxv::hv_TP(Tc + 273.15, kJoint) - h_w);
            EXPECT_EQ(kxv::clapeyron_heat_TX(Tc, r.X), 0.0);
            // The solves that take the pressure agree with it: at the joint
            // the temperature is the band's lower end and the mass fraction
            // lies on the band's far side, just above the joint on the near.
            if (r.X > 0) {
                EXPECT_GT(kxv::Xsat_TP(Tc, kJoint), r.X);
                EXPECT_LT(kxv::Xsat_TP(Tc, kAboveJoint), r.X);
                EXPECT_NEAR(kxv::Xsat_TP(Tc, kJoint), r.X, 5e-4);
            }
            // The liquid at Tc and the joint's pressure lies above its
            // boiling point there (the band's lower end): the flash boils
            // off a trace and ends between that end and Tc.
            const kxv::Flash f = kxv::flash_hPX(h, kJoint, r.X);
            EXPECT_GT(f.q, 0);
            EXPECT_LT(f.q, 1e-4);
            EXPECT_GE(f.T, low - 1e-9);
            EXPECT_LE(f.T, Tc);
            // The module's export gives the same, silently.
            const kxvcaller::Call p = fn("LiBrKXVp", {Tc, r.X}, 0, "kept");
            EXPECT_EQ(p.result, kJoint);
            EXPECT_EQ(p.mode, 0);
            EXPECT_EQ(p.text, "kept");
            EXPECT_SAME_BITS(fn("LiBrKXVh", {Tc, r.X}).result, h);
        }
        // Just outside the band each row has its own root again, settled
        // within the usual passes, and the pressure meets the joint at both
        // ends.
        for (const double Tc : {low - 2e-3, high + 2e-3}) {
            int n = 0;
            const double P = kxv::Psat_TX(Tc, r.X, &n);
            EXPECT_LT(n, 50) << Tc;
            EXPECT_EQ(P, psat_literal(Tc, r.X)) << Tc;
            EXPECT_EQ(P < kJoint, Tc < low) << Tc;
            EXPECT_NEAR(P, kJoint, 1e-3 * kJoint) << Tc;
        }
    }
}

// Wherever the literal iteration settles, the pressure keeps its bits;
// where it does not, the result is the joint exactly where the residual
// changes sign across it, and the flag elsewhere. The grid is fine near
// the joint (every 0.001 K over the water band) and coarse elsewhere.
TEST(Joint, NothingElseMoved) {
    std::vector<std::pair<double, double>> states;
    for (double Tc = -20; Tc <= 200; Tc += 0.37)
        for (double X = 0; X <= 0.8001; X += 0.01) states.push_back({Tc, X});
    for (double Tc = 0.2; Tc <= 0.26; Tc += 0.001) states.push_back({Tc, 0.0});
    for (double Tc = 20.70; Tc <= 20.80; Tc += 0.001) states.push_back({Tc, 0.5});
    int joints = 0, flags = 0;
    for (const auto& [Tc, X] : states) {
        const double literal = psat_literal(Tc, X), P = kxv::Psat_TX(Tc, X);
        if (literal != 9999.0) {
            ASSERT_TRUE(kxvtest::same_bits(P, literal)) << Tc << ", " << X;
            continue;
        }
        const bool across = residual(Tc, X, kJoint) * residual(Tc, X, kAboveJoint) < 0;
        ASSERT_EQ(P, across ? kJoint : 9999.0) << Tc << ", " << X;
        (across ? joints : flags) += 1;
    }
    EXPECT_GT(joints, 15);  // both fine scans cross a band
    EXPECT_EQ(flags, 0);    // no other state of the grid fails to settle
}
