// The library against the plain forms, which write every result out again
// term by term on their own tables: the closed forms of the model, the
// procedures' four outputs, the vapour, the solvers, the flash, the
// saturated properties and the correlations must have the same bits and
// every iteration the same number of passes, over dense grids that take in
// the range boundaries, states outside the ranges, non-convergent and
// divergent cases, and NaN, infinite and negative-zero inputs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "correlations.hpp"
#include "equilibrium.hpp"
#include "model.hpp"
#include "plain.hpp"
#include "test_support.hpp"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The same double to the last bit, except that a NaN is a NaN: which operand's NaN an
// operation passes on when two meet (a NaN input and one a logarithm made)
// depends on the register the compiler picks for a commutative operation,
// not on the source, so sign and payload of a NaN are not compared.
bool same_result(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return kxvtest::same_bits(a, b);
}

#define EXPECT_SAME_BITS(actual, expected) \
    EXPECT_TRUE(same_result((actual), (expected))) << (actual) << " != " << (expected)

// n evenly spaced values from lo to hi, both included, then the extras.
std::vector<double> grid(double lo, double hi, int n, std::vector<double> extras = {}) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(lo + (hi - lo) * i / (n - 1));
    v.insert(v.end(), extras.begin(), extras.end());
    return v;
}

// n values from lo to hi spaced evenly on a log scale, then the extras.
std::vector<double> log_grid(double lo, double hi, int n, std::vector<double> extras = {}) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(lo * std::pow(hi / lo, double(i) / (n - 1)));
    v.insert(v.end(), extras.begin(), extras.end());
    return v;
}

// The inputs beyond any range: NaN, the infinities and negative zero.
const std::vector<double> kOdd = {kNaN, kInf, -kInf, -0.0};

// Celsius temperatures: the validated range 0..300 and beyond it, the
// model's pole (220 K) and absolute zero.
const std::vector<double> kTc = [] {
    std::vector<double> v = grid(-60, 340, 81, {-273.15, -53.15, -80, -5e-12, 1e-12, 300.5, 600});
    v.insert(v.end(), kOdd.begin(), kOdd.end());
    return v;
}();

// Mass fractions 0..0.8 and beyond: negative, above 0.8 and above 1.
const std::vector<double> kX = [] {
    std::vector<double> v = grid(0, 0.85, 35, {-0.1, -1e-9, 1e-12, 1e-6, 0.79, 0.8, 0.95, 1, 1.2});
    v.insert(v.end(), kOdd.begin(), kOdd.end());
    return v;
}();

// Pressures: the curve's row limits, the validated range 0..500 and beyond.
const std::vector<double> kP = [] {
    std::vector<double> v =
        log_grid(1e-4, 2000, 80, {-1, 0, 0.6108, 0.6109, 101.33, 101.331, 500, 500.5});
    v.insert(v.end(), kOdd.begin(), kOdd.end());
    return v;
}();

// ---- Closed forms --------------------------------------------------------------

using Property = double (*)(double, double, double);

TEST(BitIdentity, ClosedFormsOverTemperatureConcentrationAndPressure) {
    const struct {
        const char* name;
        Property fast, plain;
    } rows[] = {
        {"g_TXP", kxv::g_TXP, kxv::plain::g_TXP},
        {"dgdx_TXP", kxv::dgdx_TXP, kxv::plain::dgdx_TXP},
        {"muw_TXP", kxv::muw_TXP, kxv::plain::muw_TXP},
        {"mus_TXP", [](double Tc, double X, double P) { return kxv::mus_TXP(Tc, 100 * X, P); },
         [](double Tc, double X, double P) { return kxv::plain::mus_TXP(Tc, 100 * X, P); }},
        {"h_TXP", kxv::h_TXP, kxv::plain::h_TXP},
        {"dhdx_TXP", kxv::dhdx_TXP, kxv::plain::dhdx_TXP},
        {"s_TXP", kxv::s_TXP, kxv::plain::s_TXP},
        {"dsdx_TXP", kxv::dsdx_TXP, kxv::plain::dsdx_TXP},
        {"cp_TXP", kxv::cp_TXP, kxv::plain::cp_TXP},
    };
    // Far above the range the pressure terms weigh enough for their last bits
    // to show.
    const std::vector<double> P = {-1,  0,   0.01, 1,   5,    50,   101.33, 500,
                                   600, 1e4, 1e6,  1e9, kNaN, kInf, -kInf,  -0.0};
    for (const auto& r : rows) {
        int states = 0;
        for (double Tc : kTc)
            for (double X : kX)
                for (double p : P) {
                    SCOPED_TRACE(::testing::Message()
                                 << r.name << "(" << Tc << ", " << X << ", " << p << ")");
                    EXPECT_SAME_BITS(r.fast(Tc, X, p), r.plain(Tc, X, p));
                    ++states;
                }
        EXPECT_GT(states, 10000) << r.name;
    }
}

TEST(BitIdentity, VapourOverTemperatureAndPressure) {
    const struct {
        const char* name;
        double (*fast)(double, double), (*plain)(double, double);
    } rows[] = {
        {"hv_TP", kxv::hv_TP, kxv::plain::hv_TP},
        {"muv_TP", kxv::muv_TP, kxv::plain::muv_TP},
    };
    for (const auto& r : rows)
        for (double Tc : kTc)
            for (double P : kP) {
                SCOPED_TRACE(::testing::Message()
                             << r.name << "(" << Tc + 273.15 << ", " << P << ")");
                EXPECT_SAME_BITS(r.fast(Tc + 273.15, P), r.plain(Tc + 273.15, P));
            }
    for (double P : kP) EXPECT_SAME_BITS(kxv::Tsatw_P(P), kxv::plain::Tsatw_P(P)) << P;
}

// Volume and the correlations of temperature and concentration, on a denser
// grid: the volume and its derivative take the mass percentage, the
// correlations the fraction.
TEST(BitIdentity, ClosedFormsOverTemperatureAndConcentration) {
    const struct {
        const char* name;
        double (*fast)(double, double), (*plain)(double, double);
    } rows[] = {
        {"v_TX", [](double Tc, double X) { return kxv::v_TX(Tc, 100 * X); },
         [](double Tc, double X) { return kxv::plain::v_TX(Tc, 100 * X); }},
        {"dvdx_TX", [](double Tc, double X) { return kxv::dvdx_TX(Tc, 100 * X); },
         [](double Tc, double X) { return kxv::plain::dvdx_TX(Tc, 100 * X); }},
        {"k_TX", kxv::k_TX, kxv::plain::k_TX},
        {"visc_TX", kxv::visc_TX, kxv::plain::visc_TX},
        {"refindex_TX", kxv::refindex_TX, kxv::plain::refindex_TX},
    };
    std::vector<double> Tc = grid(-60, 340, 401, {-273.15, -53.15, 1e-12, 600, 1400});
    Tc.insert(Tc.end(), kOdd.begin(), kOdd.end());
    std::vector<double> X = kX;
    const std::vector<double> fine = grid(0, 1, 201);
    X.insert(X.end(), fine.begin(), fine.end());
    for (const auto& r : rows) {
        int states = 0;
        for (double t : Tc)
            for (double x : X) {
                SCOPED_TRACE(::testing::Message() << r.name << "(" << t << ", " << x << ")");
                EXPECT_SAME_BITS(r.fast(t, x), r.plain(t, x));
                ++states;
            }
        EXPECT_GT(states, 90000) << r.name;
    }
}

// The crystallisation line over its three ranges, their joints and bounds.
TEST(BitIdentity, CrystallisationTemperature) {
    std::vector<double> X = grid(0.48, 0.72, 4801, {0.4846908, 0.5708439, 0.6504612, 0.7190951});
    X.insert(X.end(), kX.begin(), kX.end());
    int on_the_line = 0;
    for (double x : X) {
        const double expected = kxv::plain::tcryst_X(x);
        EXPECT_SAME_BITS(kxv::tcryst_X(x), expected) << "tcryst_X(" << x << ")";
        if (expected != -9999.0) ++on_the_line;
    }
    EXPECT_GT(on_the_line, 4500);
}

// The activity coefficient, and the density iteration of its 1 mol/l
// solution pass by pass: settled at the usual temperatures, 12 passes just
// above 300 degC, the pass limit from about 1311 to 1464 degC, NaN and
// infinite temperatures.
TEST(BitIdentity, ActivityCoefficientAndItsDensityIteration) {
    std::vector<double> Tc = kTc;
    const std::vector<double> far = grid(1250, 1550, 61, {1311, 1400, 1464, 1e6});
    Tc.insert(Tc.end(), far.begin(), far.end());
    int at_limit = 0;
    for (double t : Tc) {
        SCOPED_TRACE(::testing::Message() << "reference_solution(" << t << ")");
        // One place more than the iteration may fill, to see that it stops.
        double trace_fast[102], trace_plain[102];
        std::fill(trace_fast, trace_fast + 102, -1.0);
        std::fill(trace_plain, trace_plain + 102, -2.0);
        const kxv::ReferenceSolution f = kxv::reference_solution(t, trace_fast);
        const kxv::plain::Reference g = kxv::plain::reference_solution(t, trace_plain);
        EXPECT_SAME_BITS(f.X, g.X);
        EXPECT_EQ(f.passes, g.passes);
        EXPECT_EQ(f.settled, g.settled);
        for (int i = 0; i < g.passes; ++i) EXPECT_SAME_BITS(trace_fast[i], trace_plain[i]) << i;
        EXPECT_EQ(trace_fast[g.passes], -1.0);  // nothing past the last pass
        if (g.passes == 101) ++at_limit;
    }
    EXPECT_GT(at_limit, 20);

    const std::vector<double> P = {-1, 0, 1, 10, 100, 500, 600, 1e6, kNaN, kInf, -0.0};
    int states = 0;
    for (double t : Tc)
        for (double X : kX)
            for (double p : P) {
                SCOPED_TRACE(::testing::Message()
                             << "gamma_TXP(" << t << ", " << X << ", " << p << ")");
                EXPECT_SAME_BITS(kxv::gamma_TXP(t, X, p), kxv::plain::gamma_TXP(t, X, p));
                ++states;
            }
    EXPECT_GT(states, 50000);
}

// ---- Procedures, as a host calls them ------------------------------------------

// The four outputs of each property procedure: the property, its derivative
// per mass percent and the partial values of water and LiBr, for every
// concentration (the procedures compute outside the ranges too).
TEST(BitIdentity, PropertyProceduresThroughTheModule) {
    const struct {
        const char* name;
        kxv::plain::Partials (*plain)(double, double, double);
        bool takes_P;
    } rows[] = {
        {"LibrKXVpart_g", kxv::plain::part_g, true},
        {"LibrKXVpart_h", kxv::plain::part_h, true},
        {"LibrKXVpart_s", kxv::plain::part_s, true},
        {"LibrKXVpart_v", [](double Tc, double X, double) { return kxv::plain::part_v(Tc, X); },
         false},
    };
    std::vector<double> Tc = grid(-60, 340, 41, {-53.15, -273.15, 600});
    Tc.insert(Tc.end(), kOdd.begin(), kOdd.end());
    const std::vector<double> P = {-1,  0,   0.01, 1,   5,    50,   101.33,
                                   500, 600, 1e4,  1e6, kNaN, kInf, -0.0};
    const std::vector<double> no_P = {kNaN};
    for (const auto& r : rows) {
        int states = 0;
        for (double t : Tc)
            for (double X : kX)
                for (double p : r.takes_P ? P : no_P) {
                    SCOPED_TRACE(::testing::Message()
                                 << r.name << "(" << t << ", " << X << ", " << p << ")");
                    const kxvcaller::Call c = r.takes_P ? kxvtest::proc(r.name, {t, X, p}, 4)
                                                        : kxvtest::proc(r.name, {t, X}, 4);
                    const kxv::plain::Partials e = r.plain(t, X, p);
                    ASSERT_EQ(c.outputs.size(), 4u);
                    EXPECT_EQ(c.mode, 0);
                    EXPECT_SAME_BITS(c.outputs[0], e.z);
                    EXPECT_SAME_BITS(c.outputs[1], e.dzdx);
                    EXPECT_SAME_BITS(c.outputs[2], e.water);
                    EXPECT_SAME_BITS(c.outputs[3], e.salt);
                    ++states;
                }
        EXPECT_GT(states, r.takes_P ? 20000 : 2000) << r.name;
    }
}

// ---- Solvers ------------------------------------------------------------------

using Solver = double (*)(double, double, int*);

TEST(BitIdentity, SolversAndTheirPassCounts) {
    const struct {
        const char* name;
        Solver fast, plain;
        const std::vector<double>& a;  // first argument
        const std::vector<double>& b;  // second argument
    } rows[] = {
        {"Psat_TX", kxv::Psat_TX, kxv::plain::Psat_TX, kTc, kX},
        {"Tsat_PX", kxv::Tsat_PX, kxv::plain::Tsat_PX, kP, kX},
        {"Xsat_TP", kxv::Xsat_TP, kxv::plain::Xsat_TP, kTc, kP},
    };
    for (const auto& r : rows) {
        int unsettled = 0;
        for (double a : r.a)
            for (double b : r.b) {
                SCOPED_TRACE(::testing::Message() << r.name << "(" << a << ", " << b << ")");
                int n_fast = -1, n_plain = -2;
                const double expected = r.plain(a, b, &n_plain);
                EXPECT_SAME_BITS(r.fast(a, b, &n_fast), expected);
                EXPECT_EQ(n_fast, n_plain);
                EXPECT_SAME_BITS(r.fast(a, b, nullptr), expected);
                if (expected == kxv::kNotSettled || std::isnan(expected)) ++unsettled;
            }
        // The grids reach states where the iterations fail, not only where they settle.
        EXPECT_GT(r.a.size() * r.b.size(), 4000u) << r.name;
        EXPECT_GT(unsettled, 50) << r.name;
    }
}

TEST(BitIdentity, PropertiesAtTheEquilibriumPressure) {
    const struct {
        const char* name;
        double (*fast)(double, double), (*plain)(double, double);
    } rows[] = {
        {"h_sat_TX", kxv::h_sat_TX, kxv::plain::h_sat_TX},
        {"s_sat_TX", kxv::s_sat_TX, kxv::plain::s_sat_TX},
        {"cp_sat_TX", kxv::cp_sat_TX, kxv::plain::cp_sat_TX},
    };
    for (const auto& r : rows)
        for (double Tc : kTc)
            for (double X : kX) {
                SCOPED_TRACE(::testing::Message() << r.name << "(" << Tc << ", " << X << ")");
                EXPECT_SAME_BITS(r.fast(Tc, X), r.plain(Tc, X));
            }
}

template <typename OtherFlash>
void expect_same_flash(const kxv::Flash& f, const OtherFlash& g) {
    EXPECT_SAME_BITS(f.q, g.q);
    EXPECT_SAME_BITS(f.T, g.T);
    EXPECT_SAME_BITS(f.x, g.x);
    EXPECT_SAME_BITS(f.hl, g.hl);
    EXPECT_SAME_BITS(f.hv, g.hv);
}

// Many solves side by side give each state the bits of its own solve,
// whatever its neighbours do: states that settle at once, late or never,
// and NaN, mixed in one call.
TEST(BitIdentity, SolvesSideBySideAsOneByOne) {
    const struct {
        const char* name;
        void (*many)(std::size_t, const double*, const double*, double*);
        double (*one)(double, double);
        const std::vector<double>& a;
        const std::vector<double>& b;
    } rows[] = {
        {"Psat_TX", kxv::Psat_TX, [](double a, double b) { return kxv::Psat_TX(a, b); }, kTc, kX},
        {"Tsat_PX", kxv::Tsat_PX, [](double a, double b) { return kxv::Tsat_PX(a, b); }, kP, kX},
        {"Xsat_TP", kxv::Xsat_TP, [](double a, double b) { return kxv::Xsat_TP(a, b); }, kTc, kP},
        {"h_sat_TX", kxv::h_sat_TX, kxv::h_sat_TX, kTc, kX},
        {"s_sat_TX", kxv::s_sat_TX, kxv::s_sat_TX, kTc, kX},
        {"cp_sat_TX", kxv::cp_sat_TX, kxv::cp_sat_TX, kTc, kX},
    };
    for (const auto& r : rows) {
        std::vector<double> a, b;
        for (double u : r.a)
            for (double v : r.b) a.push_back(u), b.push_back(v);
        std::vector<double> out(a.size());
        r.many(a.size(), a.data(), b.data(), out.data());
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << r.name << "(" << a[i] << ", " << b[i] << ")");
            EXPECT_SAME_BITS(out[i], r.one(a[i], b[i]));
        }
        // A short call, fewer states than lanes, and none.
        r.many(3, a.data() + 7, b.data() + 7, out.data());
        for (int i = 0; i < 3; ++i) EXPECT_SAME_BITS(out[i], r.one(a[7 + i], b[7 + i]));
        r.many(0, nullptr, nullptr, nullptr);
    }
    // Feeds that stay liquid, boil, settle late or never, side by side.
    std::vector<double> h, P, x;
    for (double hf : grid(-200, 2400, 27, {kNaN, kInf}))
        for (double p : {-1.0, 0.5, 5.0, 101.33, 600.0, kNaN})
            for (double xf : grid(0, 0.85, 9, {-0.1, 1.0, kNaN}))
                h.push_back(hf), P.push_back(p), x.push_back(xf);
    std::vector<kxv::Flash> many(h.size());
    kxv::flash_hPX(h.size(), h.data(), P.data(), x.data(), many.data());
    for (std::size_t i = 0; i < h.size(); ++i) {
        SCOPED_TRACE(::testing::Message()
                     << "flash(" << h[i] << ", " << P[i] << ", " << x[i] << ")");
        expect_same_flash(many[i], kxv::flash_hPX(h[i], P[i], x[i]));
    }
}

// ---- Flash --------------------------------------------------------------------

TEST(BitIdentity, FlashAndItsPassCounts) {
    // Feeds from subcooled to far above the point where the search diverges.
    const std::vector<double> h = grid(-200, 2400, 53, {kNaN, kInf, -kInf});
    const std::vector<double> P = {-1, 0,      0.01,    0.5, 1,   2,   5,    10,
                                   50, 101.33, 101.331, 200, 500, 600, kNaN, kInf};
    const std::vector<double> x = grid(0, 0.85, 18, {-0.1, 0.9, 1.0, kNaN});
    int branches[3] = {};  // liquid only, two-phase, saturated or not comparable
    int states = 0;
    for (double hf : h)
        for (double p : P)
            for (double xf : x) {
                SCOPED_TRACE(::testing::Message()
                             << "flash(" << hf << ", " << p << ", " << xf << ")");
                int n_fast = -1, n_plain = -2;
                const kxv::plain::Flash g = kxv::plain::flash_hPX(hf, p, xf, &n_plain);
                expect_same_flash(kxv::flash_hPX(hf, p, xf, &n_fast), g);
                EXPECT_EQ(n_fast, n_plain);
                ++branches[g.q == 0 && n_plain > 0 ? 0 : n_plain > 0 ? 1 : 2];
                ++states;
            }
    EXPECT_GT(states, 15000);
    for (int b : branches) EXPECT_GT(b, 500);
}

// ---- Exports, as a host calls them --------------------------------------------

// The export's inputs are (a, b); for the flash (h, P, x_in) with b fixed
// below.
TEST(BitIdentity, ExportsThroughTheModule) {
    const std::vector<double> Tc = grid(-20, 320, 35, {kNaN});
    const std::vector<double> X = grid(0, 0.8, 17, {kNaN});
    const std::vector<double> P = log_grid(0.001, 600, 21, {-1, kNaN});
    const struct {
        const char* name;
        double (*plain)(double, double);
        const std::vector<double>& a;
        const std::vector<double>& b;
    } rows[] = {
        {"LiBrKXVp", [](double a, double b) { return kxv::plain::Psat_TX(a, b); }, Tc, X},
        {"LiBrKXVT", [](double a, double b) { return kxv::plain::Tsat_PX(a, b); }, P, X},
        {"LiBrKXVX", [](double a, double b) { return kxv::plain::Xsat_TP(a, b); }, Tc, P},
        {"LiBrKXVh", kxv::plain::h_sat_TX, Tc, X},
        {"LiBrKXVs", kxv::plain::s_sat_TX, Tc, X},
        {"LiBrKXVCp", kxv::plain::cp_sat_TX, Tc, X},
    };
    for (const auto& r : rows)
        for (double a : r.a)
            for (double b : r.b) {
                SCOPED_TRACE(::testing::Message() << r.name << "(" << a << ", " << b << ")");
                const kxvcaller::Call c = kxvtest::fn(r.name, {a, b});
                EXPECT_SAME_BITS(c.result, r.plain(a, b));
            }
    for (double h : grid(0, 2200, 23))
        for (double p : {0.5, 1.0, 5.0, 20.0, 101.33, 600.0})
            for (double x : X) {
                SCOPED_TRACE(::testing::Message()
                             << "LiBrKXVflash(" << h << ", " << p << ", " << x << ")");
                const kxvcaller::Call c = kxvtest::proc("LiBrKXVflash", {h, p, x}, 5);
                const kxv::plain::Flash g = kxv::plain::flash_hPX(h, p, x);
                ASSERT_EQ(c.outputs.size(), 5u);
                EXPECT_SAME_BITS(c.outputs[0], g.q);
                EXPECT_SAME_BITS(c.outputs[1], g.T);
                EXPECT_SAME_BITS(c.outputs[2], g.x);
                EXPECT_SAME_BITS(c.outputs[3], g.hl);
                EXPECT_SAME_BITS(c.outputs[4], g.hv);
            }
}

// The single-result exports of the model and the correlations. Those that
// refuse a concentration outside 0..0.8 get none; the temperature and
// pressure only warn, so the grids go beyond them.
TEST(BitIdentity, SingleResultExportsThroughTheModule) {
    const std::vector<double> Tc = grid(-20, 320, 35, {kNaN, -0.0});
    const std::vector<double> X = grid(0, 0.8, 17, {kNaN, -0.0});
    const std::vector<double> any_X = grid(-0.1, 1.0, 23, {kNaN, -0.0});
    const std::vector<double> P = log_grid(0.001, 600, 11, {-1, 0, 1e6, kNaN});
    const std::vector<double> none = {kNaN};  // the unused third input
    const struct {
        const char* name;
        double (*plain)(double, double, double);
        const std::vector<double>& X;
        const std::vector<double>& P;  // `none` for an export of two inputs
    } rows[] = {
        {"LiBrKXVuw", kxv::plain::muw_TXP, X, P},
        {"LiBrKXVus",
         [](double Tc, double X, double P) { return kxv::plain::mus_TXP(Tc, 100 * X, P); }, X, P},
        {"LiBrKXVh", kxv::plain::h_TXP, X, P},
        {"LiBrKXVs", kxv::plain::s_TXP, X, P},
        {"LiBrKXVCp", kxv::plain::cp_TXP, X, P},
        {"LiBrKXVActCoef", kxv::plain::gamma_TXP, any_X, P},
        {"LiBrKXVv", [](double Tc, double X, double) { return kxv::plain::v_TX(Tc, 100 * X); }, X,
         none},
        {"LiBrKXVRefIndex",
         [](double Tc, double X, double) { return kxv::plain::refindex_TX(Tc, X); }, X, none},
        {"LiBrKXVCond", [](double Tc, double X, double) { return kxv::plain::k_TX(Tc, X); }, any_X,
         none},
        {"LiBrKXVVisc", [](double Tc, double X, double) { return kxv::plain::visc_TX(Tc, X); },
         any_X, none},
    };
    for (const auto& r : rows)
        for (double t : Tc)
            for (double x : r.X)
                for (double p : r.P) {
                    const bool two = &r.P == &none;
                    SCOPED_TRACE(::testing::Message()
                                 << r.name << "(" << t << ", " << x << ", " << p << ")");
                    const kxvcaller::Call c =
                        two ? kxvtest::fn(r.name, {t, x}) : kxvtest::fn(r.name, {t, x, p});
                    EXPECT_SAME_BITS(c.result, r.plain(t, x, p));
                }
    for (double x : grid(0.4, 0.8, 401, {kNaN, -0.0})) {
        const kxvcaller::Call c = kxvtest::fn("LiBrKXVTCryst", {x});
        EXPECT_SAME_BITS(c.result, kxv::plain::tcryst_X(x)) << "LiBrKXVTCryst(" << x << ")";
    }
}

}  // namespace
