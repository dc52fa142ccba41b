// The absorption machines through the C API: every component balances over
// sweeps of designs; every design that runs obeys the second law and no
// heat exchanger crosses its streams' temperatures; the double effect beats
// the single effect; the heat transformer delivers above its waste heat; a
// design gives the same bits alone, inside an array and on any number of
// threads, and over the module's exports through the host protocol; every
// reason a design cannot run is given with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kxv.h"
#include "module_properties.hpp"
#include "solve.hpp"
#include "test_support.hpp"

namespace {

constexpr double kKelvin = 273.15;

kxv_machine_info info_of(kxv_machine m) {
    kxv_machine_info info;
    EXPECT_EQ(kxv_machine_describe(m, &info), KXV_OK);
    return info;
}

std::vector<double> defaults(kxv_machine m) {
    const kxv_machine_info info = info_of(m);
    return std::vector<double>(info.defaults, info.defaults + info.inputs);
}

kxv_machine_result run(kxv_machine m, const std::vector<double>& design) {
    std::vector<const double*> columns;
    for (const double& v : design) columns.push_back(&v);
    kxv_machine_result r;
    const kxv_status s = kxv_machine_array(m, 1, columns.data(), &r, 1);
    EXPECT_EQ(s, r.reason == KXV_RUNS ? KXV_OK : KXV_INFEASIBLE);
    return r;
}

std::string reason(const kxv_machine_result& r) {
    std::string s(kxv_machine_reason(&r, nullptr, 0), '\0');
    kxv_machine_reason(&r, s.data(), s.size() + 1);
    return s;
}

bool same_bits(const kxv_machine_result& a, const kxv_machine_result& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Designs around the worked one: temperatures moved by up to +-spread K,
// effectivenesses within 0.3 to 1, pump flows and approaches varied.
std::vector<std::vector<double>> sweep(kxv_machine m, int n, double spread, unsigned seed) {
    const kxv_machine_info info = info_of(m);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<std::vector<double>> designs;
    for (int i = 0; i < n; ++i) {
        std::vector<double> d = defaults(m);
        for (int k = 0; k < info.inputs; ++k) {
            const std::string unit = info.input_units[k];
            if (unit == "C") d[k] += spread * u(rng);
            if (unit == "-") d[k] = 0.65 + 0.35 * u(rng);
            if (unit == "kg/s") d[k] *= 1.5 + u(rng);
            if (unit == "K") d[k] = 5.0 + 5.0 * u(rng);
        }
        designs.push_back(d);
    }
    return designs;
}

// The reversible COP of the machine's temperatures: heat taken at the
// hottest source it is given, rejected at the coldest sink it is given.
double reversible_cop(kxv_machine m, const double* d) {
    if (m == KXV_HEAT_TRANSFORMER) {
        const double waste = std::max(d[0], d[1]) + kKelvin, sink = d[2] + kKelvin;
        const double delivery = d[3] + kKelvin;
        return (1.0 - sink / waste) / (1.0 - sink / delivery);
    }
    const double evap = d[0] + kKelvin, sink = std::min(d[1], d[2]) + kKelvin;
    const double gen = d[3] + kKelvin;
    return (1.0 - sink / gen) * evap / (sink - evap);
}

// The solution heat exchangers: (hot in, hot out, cold in, cold out) states.
std::vector<std::array<int, 4>> heat_exchangers(kxv_machine m) {
    if (m == KXV_SINGLE_EFFECT) return {{4, 5, 2, 3}};
    if (m == KXV_DOUBLE_EFFECT) return {{8, 9, 2, 3}, {5, 6, 3, 4}};
    return {{1, 2, 5, 6}};
}

// Each component's streams (into, out), by state number, and the duty it
// takes in (a result field; null: none) with its sign.
struct Component {
    const char* name;
    std::vector<int> into, out;
    double kxv_machine_result::*duty;
    double sign;
};

std::vector<Component> components(kxv_machine m) {
    using R = kxv_machine_result;
    if (m == KXV_SINGLE_EFFECT)
        return {{"pump", {1}, {2}, &R::W_pump, 1},
                {"heat exchanger", {2, 4}, {3, 5}, nullptr, 0},
                {"generator", {3}, {4, 7}, &R::Q_gen, 1},
                {"solution valve", {5}, {6}, nullptr, 0},
                {"condenser", {7}, {8}, &R::Q_cond, -1},
                {"refrigerant valve", {8}, {9}, nullptr, 0},
                {"evaporator", {9}, {10}, &R::Q_evap, 1},
                {"absorber", {6, 10}, {1}, &R::Q_abs, -1}};
    if (m == KXV_DOUBLE_EFFECT)
        return {{"pump", {1}, {2}, &R::W_pump, 1},
                {"low-temperature HX", {2, 8}, {3, 9}, nullptr, 0},
                {"high-temperature HX", {3, 5}, {4, 6}, nullptr, 0},
                {"high-pressure generator", {4}, {5, 11}, &R::Q_gen, 1},
                {"valve to the low generator", {6}, {7}, nullptr, 0},
                {"low-pressure generator", {7, 11}, {8, 14, 12}, nullptr, 0},
                {"condensate valve", {12}, {13}, nullptr, 0},
                {"condenser", {13, 14}, {15}, &R::Q_cond, -1},
                {"refrigerant valve", {15}, {16}, nullptr, 0},
                {"evaporator", {16}, {17}, &R::Q_evap, 1},
                {"valve to the absorber", {9}, {10}, nullptr, 0},
                {"absorber", {10, 17}, {1}, &R::Q_abs, -1}};
    return {
        {"heat exchanger", {1, 5}, {2, 6}, nullptr, 0}, {"valve", {2}, {3}, nullptr, 0},
        {"generator", {3}, {4, 7}, &R::Q_gen, 1},       {"solution pump", {4}, {5}, &R::W_pump, 1},
        {"condenser", {7}, {8}, &R::Q_cond, -1},        {"water pump", {8}, {9}, &R::W_water, 1},
        {"evaporator", {9}, {10}, &R::Q_evap, 1},       {"absorber", {6, 10}, {1}, &R::Q_abs, -1}};
}

constexpr kxv_machine kMachines[] = {KXV_SINGLE_EFFECT, KXV_DOUBLE_EFFECT, KXV_HEAT_TRANSFORMER};

class EachMachine : public ::testing::TestWithParam<kxv_machine> {};

TEST_P(EachMachine, RunsItsWorkedDesign) {
    const kxv_machine_result r = run(GetParam(), defaults(GetParam()));
    EXPECT_EQ(r.reason, KXV_RUNS) << reason(r);
    const double cop[] = {0.74168, 1.24563, 0.48467};
    EXPECT_NEAR(r.COP, cop[GetParam()], 5e-6);
    EXPECT_EQ(reason(r), "");
}

// Over a sweep: each design that runs balances mass, LiBr and energy in
// every component from the state table alone, and the balances the result
// reports are small; its COP lies below the reversible one of its
// temperatures; no heat exchanger's outlet passes its other stream's inlet.
TEST_P(EachMachine, DesignsThatRunBalanceAndObeyTheSecondLaw) {
    const kxv_machine m = GetParam();
    int runs = 0, refused = 0;
    for (const std::vector<double>& d : sweep(m, m == KXV_DOUBLE_EFFECT ? 120 : 300, 12.0, 7)) {
        const kxv_machine_result r = run(m, d);
        if (r.reason != KXV_RUNS) {
            ++refused;
            EXPECT_TRUE(std::isnan(r.COP) && std::isnan(r.capacity));
            EXPECT_FALSE(reason(r).empty());
            continue;
        }
        ++runs;
        const kxv_stream* s = r.state - 1;  // s[n]: state n
        for (const Component& c : components(m)) {
            double mass = 0, libr = 0, energy = c.duty ? c.sign * (r.*c.duty) : 0.0;
            for (int n : c.into) mass += s[n].m, libr += s[n].m * s[n].X, energy += s[n].m * s[n].h;
            for (int n : c.out) mass -= s[n].m, libr -= s[n].m * s[n].X, energy -= s[n].m * s[n].h;
            EXPECT_NEAR(mass, 0.0, 1e-10) << c.name;
            EXPECT_NEAR(libr, 0.0, 1e-10) << c.name;
            EXPECT_NEAR(energy, 0.0, 1e-9) << c.name;
        }
        for (int k = 0; k < r.balances; ++k) {
            EXPECT_NEAR(r.balance[k].mass, 0.0, 1e-10) << k;
            EXPECT_NEAR(r.balance[k].libr, 0.0, 1e-10) << k;
            EXPECT_NEAR(r.balance[k].energy, 0.0, 1e-9) << k;
        }
        EXPECT_NEAR(r.water_balance, 0.0, 1e-10);
        EXPECT_GT(r.COP, 0.0);
        EXPECT_LT(r.COP, reversible_cop(m, r.design));
        for (const auto& [hot_in, hot_out, cold_in, cold_out] : heat_exchangers(m)) {
            EXPECT_GE(s[hot_out].T, s[cold_in].T);
            EXPECT_LE(s[cold_out].T, s[hot_in].T);
            EXPECT_LE(s[hot_out].T, s[hot_in].T);
        }
        EXPECT_GE(r.lowest_margin, 0.0);
        if (m == KXV_HEAT_TRANSFORMER) {
            EXPECT_GT(r.Q_abs, 0.0);
            EXPECT_GT(s[1].T, std::max(r.design[0], r.design[1]));
        }
    }
    EXPECT_GE(runs, 20);
    EXPECT_GE(refused, 1);
}

// One design alone, and inside an array of designs on one and on two
// threads: the same bits.
TEST_P(EachMachine, ADesignAloneAndInAnArrayOnAnyThreadsAreTheSameBits) {
    const kxv_machine m = GetParam();
    const kxv_machine_info info = info_of(m);
#ifdef KXVLIBR_SANITIZED
    const std::size_t n = 1000;  // sanitized arithmetic is many times slower
#else
    const std::size_t n = m == KXV_DOUBLE_EFFECT ? 10000 : 3000;
#endif
    const std::vector<std::vector<double>> designs = sweep(m, 64, 30.0, 11);
    std::vector<std::vector<double>> columns(info.inputs, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < info.inputs; ++k) columns[k][i] = designs[i % designs.size()][k];
    std::vector<const double*> in;
    for (const std::vector<double>& c : columns) in.push_back(c.data());
    std::vector<kxv_machine_result> one(n), two(n);
    const kxv_status s1 = kxv_machine_array(m, n, in.data(), one.data(), 1);
    const kxv_status s2 = kxv_machine_array(m, n, in.data(), two.data(), 2);
    EXPECT_EQ(s1, s2);
    for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(same_bits(one[i], two[i])) << i;
    for (std::size_t i = n - designs.size(); i < n; ++i)
        EXPECT_TRUE(same_bits(run(m, designs[i % designs.size()]), one[i])) << i;
}

// The machines over a module's exports, called through the host protocol,
// give the bits they give over the library's calls.
TEST_P(EachMachine, OverTheModulesExportsTheSameBits) {
    const kxv_machine m = GetParam();
    kxvcaller::ModuleProperties exports(kxvtest::module());
    ASSERT_EQ(exports.missing(), "");
    for (const std::vector<double>& d : sweep(m, 24, 12.0, 3)) {
        kxv_machine_result over_exports;
        kxv::machines::solve(exports, m, d.data(), &over_exports);
        EXPECT_TRUE(same_bits(over_exports, run(m, d)));
    }
}

// The description of the result record tiles it: each field starts where the
// one before it ends, the last ends at the record's end; in the worked
// design every double a machine fills is a number and every double it
// leaves unfilled is NaN.
TEST_P(EachMachine, TheFieldsDescribeTheRecordAndWhatTheMachineFills) {
    const kxv_machine m = GetParam();
    const kxv_machine_result r = run(m, defaults(m));
    ASSERT_EQ(r.reason, KXV_RUNS);
    std::size_t end = 0;
    const int count = kxv_machine_field_count();
    for (int k = 0; k < count; ++k) {
        kxv_machine_field f;
        ASSERT_EQ(kxv_machine_field_describe(m, k, &f), KXV_OK);
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.offset, end);
        const std::size_t size = f.type == KXV_FIELD_INT ? sizeof(int) : sizeof(double);
        end = f.offset + static_cast<std::size_t>(f.rows * f.columns) * size;
        EXPECT_LE(f.used, f.rows);
        if (f.type != KXV_FIELD_DOUBLE || std::strcmp(f.name, "value") == 0 ||
            std::strcmp(f.name, "margin") == 0)
            continue;  // the reason's values are 0 for a design that runs; water has no margin
        const auto* base = reinterpret_cast<const unsigned char*>(&r) + f.offset;
        for (int i = 0; i < f.rows * f.columns; ++i) {
            double v;
            std::memcpy(&v, base + static_cast<std::size_t>(i) * sizeof v, sizeof v);
            EXPECT_EQ(std::isnan(v), i / f.columns >= f.used) << "element " << i;
        }
    }
    EXPECT_EQ(end, sizeof(kxv_machine_result));
    kxv_machine_field f;
    EXPECT_EQ(kxv_machine_field_describe(m, count, &f), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_machine_field_describe(m, -1, &f), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_machine_field_describe(m, 0, nullptr), KXV_BAD_POINTER);
}

// Each input's description is the machine's own rule: its default runs, a
// value at an included bound passes the bound and one just past any bound
// is refused with the input's reason, naming it.
TEST_P(EachMachine, EachInputsBoundsAreTheOnesTheDesignIsCheckedAgainst) {
    const kxv_machine m = GetParam();
    const kxv_machine_info info = info_of(m);
    for (int k = 0; k < info.inputs; ++k) {
        kxv_machine_input in;
        ASSERT_EQ(kxv_machine_input_describe(m, k, &in), KXV_OK);
        SCOPED_TRACE(in.name);
        EXPECT_STREQ(in.name, info.input_names[k]);
        EXPECT_EQ(in.default_value, info.defaults[k]);
        for (const auto& [bound, included, outward] :
             {std::tuple{in.low, in.low_included, -INFINITY},
              std::tuple{in.high, in.high_included, INFINITY}}) {
            if (std::isinf(bound)) continue;
            std::vector<double> d = defaults(m);
            d[k] = bound;
            kxv_machine_result r = run(m, d);
            if (included)
                EXPECT_FALSE(r.reason == in.bound_reason && r.where[0] == k);
            else
                EXPECT_TRUE(r.reason == in.bound_reason && r.where[0] == k);
            d[k] = std::nextafter(bound, outward);
            r = run(m, d);
            EXPECT_EQ(r.reason, in.bound_reason);
            EXPECT_EQ(r.where[0], k);
        }
    }
    kxv_machine_input in;
    EXPECT_EQ(kxv_machine_input_describe(m, info.inputs, &in), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_machine_input_describe(m, 0, nullptr), KXV_BAD_POINTER);
}

INSTANTIATE_TEST_SUITE_P(Machines, EachMachine, ::testing::ValuesIn(kMachines),
                         [](const auto& p) { return std::string(info_of(p.param).name); });

TEST(Machines, TheDoubleEffectBeatsTheBestSingleEffect) {
    for (const auto& [T_abs, T_cond] : {std::pair{32.0, 38.0}, std::pair{35.0, 40.0}}) {
        double best_single = 0.0;
        for (double T_gen = 70.0; T_gen <= 100.0; T_gen += 2.5) {
            const kxv_machine_result r =
                run(KXV_SINGLE_EFFECT, {5, T_abs, T_cond, T_gen, 0.7, 0.05});
            if (r.reason == KXV_RUNS) best_single = std::max(best_single, r.COP);
        }
        const kxv_machine_result d =
            run(KXV_DOUBLE_EFFECT, {5, T_abs, T_cond, 150, 0.7, 0.7, 0.05, 5});
        ASSERT_EQ(d.reason, KXV_RUNS);
        EXPECT_GT(best_single, 0.6);
        EXPECT_GT(d.COP, 1.5 * best_single);
    }
}

// Every reason, with its message; the values in it are the design's.
struct Refusal {
    kxv_machine machine;
    std::vector<std::pair<int, double>> changes;  // input, value
    kxv_reason reason;
    const char* message;
};

const double kNaN = std::nan("");

const Refusal kRefusals[] = {
    {KXV_SINGLE_EFFECT,
     {{3, kNaN}},
     KXV_REASON_NOT_FINITE,
     "the generator temperature is not a finite number: nan"},
    {KXV_DOUBLE_EFFECT,
     {{7, INFINITY}},
     KXV_REASON_NOT_FINITE,
     "the approach is not a finite number: inf"},
    {KXV_SINGLE_EFFECT,
     {{4, 1.5}},
     KXV_REASON_EFFECTIVENESS,
     "the heat-exchanger effectiveness 1.5 lies outside 0 to 1: the heat exchanger would cross "
     "its streams' temperatures"},
    {KXV_DOUBLE_EFFECT,
     {{0, 12.735}, {1, 44.695}, {2, 49.875}, {3, 137.789}, {4, 1.311}, {5, 0.946}},
     KXV_REASON_EFFECTIVENESS,
     "the low-temperature heat-exchanger effectiveness 1.311 lies outside 0 to 1: the heat "
     "exchanger would cross its streams' temperatures"},
    {KXV_DOUBLE_EFFECT,
     {{5, -0.5}},
     KXV_REASON_EFFECTIVENESS,
     "the high-temperature heat-exchanger effectiveness -0.5 lies outside 0 to 1: the heat "
     "exchanger would cross its streams' temperatures"},
    {KXV_HEAT_TRANSFORMER,
     {{3, 130.0}, {4, 1.5}},
     KXV_REASON_EFFECTIVENESS,
     "the heat-exchanger effectiveness 1.5 lies outside 0 to 1: the heat exchanger would cross "
     "its streams' temperatures"},
    {KXV_SINGLE_EFFECT,
     {{5, 0.0}},
     KXV_REASON_PUMP,
     "the pump flow 0 kg/s is not above 0: no solution circulates"},
    {KXV_HEAT_TRANSFORMER,
     {{5, -0.05}},
     KXV_REASON_PUMP,
     "the pump flow -0.05 kg/s is not above 0: no solution circulates"},
    {KXV_DOUBLE_EFFECT,
     {{7, -1.0}},
     KXV_REASON_APPROACH,
     "the approach -1 K is negative: the low-pressure generator's solution would leave above "
     "the vapour that heats it"},
    {KXV_HEAT_TRANSFORMER,
     {{1, 90.0}, {3, 85.0}},
     KXV_REASON_ORDER,
     "the absorber temperature (85 \u00b0C) must lie above the generator temperature (90 \u00b0C)"},
    {KXV_SINGLE_EFFECT,
     {{2, 90.0}},
     KXV_REASON_ORDER,
     "the generator temperature (85 \u00b0C) must lie above the condenser temperature (90 "
     "\u00b0C)"},
    {KXV_SINGLE_EFFECT,
     {{3, 60.0}},
     KXV_REASON_NO_BOIL,
     "the weak solution does not boil in the generator: at 7.3967 kPa it boils from 74.958 "
     "\u00b0C, above the generator's 60 \u00b0C"},
    {KXV_DOUBLE_EFFECT,
     {{3, 115.0}},
     KXV_REASON_NO_BOIL,
     "the high-pressure generator does not boil: at 47.5858 kPa no vapour forms at 115 \u00b0C"},
    {KXV_HEAT_TRANSFORMER,
     {{3, 145.0}},
     KXV_REASON_NO_BOIL,
     "the generator does not boil: at 4.2589 kPa no vapour forms at 80 \u00b0C from the weak "
     "solution of the absorber (X = 0.65468)"},
    {KXV_DOUBLE_EFFECT,
     {{0, 3.4}, {1, 52.7}, {2, 15.7}, {3, 128.7}, {4, 0.14}, {5, 0.98}, {7, 0.02}},
     KXV_REASON_LOW_NO_BOIL,
     "the low-pressure generator does not boil: at 1.7834 kPa no vapour forms at 66.344 \u00b0C"},
    {KXV_HEAT_TRANSFORMER,
     {{0, 70.0}, {1, 70.0}, {3, 115.5}},
     KXV_REASON_NO_DELIVERY,
     "the absorber delivers no heat at 115.5 \u00b0C: Q_abs = -0.6556 kW"},
    {KXV_HEAT_TRANSFORMER,
     {{0, 102.7}, {1, 53.8}, {2, 24.7}, {3, 135.8}, {4, 0.18}},
     KXV_REASON_NO_HEAT_IN,
     "the generator takes no heat: Q_gen = -0.0503 kW"},
    {KXV_SINGLE_EFFECT,
     {{0, 12.6}, {1, 13.8}, {2, 44.2}, {3, 120.0}, {4, 0.35}},
     KXV_REASON_NOT_SETTLED,
     "state 3 (weak solution, generator inlet) does not settle: a flash or a search in it found "
     "no result"},
    {KXV_DOUBLE_EFFECT,
     {{3, 190.0}},
     KXV_REASON_BEYOND_LINE,
     "state 8 (strong solution, low generator outlet) is beyond the crystallisation line: X = "
     "0.72281 lies above 0.7190951"},
    {KXV_DOUBLE_EFFECT,
     {{3, 170.0}},
     KXV_REASON_CRYSTALLISES,
     "state 9 (strong solution, valve inlet) crosses the crystallisation line: 55.903 \u00b0C is "
     "24.44 K below it at X = 0.68071"},
    {KXV_HEAT_TRANSFORMER,
     {{2, 15.0}, {3, 105.0}},
     KXV_REASON_CRYSTALLISES,
     "state 4 (strong solution, generator outlet) crosses the crystallisation line: 80.000 "
     "\u00b0C is 21.71 K below it at X = 0.70044"},
    {KXV_SINGLE_EFFECT,
     {{3, 100.0}},
     KXV_REASON_CRYSTALLISES,
     "state 5 (strong solution, valve inlet) crosses the crystallisation line: 54.500 \u00b0C is "
     "4.99 K below it at X = 0.66359"},
    {KXV_SINGLE_EFFECT,
     {{3, 120.0}},
     KXV_REASON_BEYOND_LINE,
     "state 4 (strong solution, generator outlet) is beyond the crystallisation line: X = "
     "0.73318 lies above 0.7190951"},
    {KXV_SINGLE_EFFECT,
     {{0, -2.0}},
     KXV_REASON_FREEZES,
     "the evaporator temperature -2 \u00b0C is not above 0 \u00b0C: the water there would "
     "freeze"},
    {KXV_SINGLE_EFFECT,
     {{5, 1e306}},
     KXV_REASON_OVERFLOW,
     "the pump flow 1e+306 kg/s is too large: a flow or a duty of the design lies beyond the "
     "largest number a double holds"},
};

TEST(Machines, EveryReasonWithItsMessage) {
    bool given[KXV_REASON_COUNT] = {};
    for (const Refusal& c : kRefusals) {
        std::vector<double> d = defaults(c.machine);
        for (const auto& [k, v] : c.changes) d[k] = v;
        const kxv_machine_result r = run(c.machine, d);
        EXPECT_EQ(r.reason, c.reason) << reason(r);
        if (c.message) {
            EXPECT_EQ(reason(r), c.message);
        }
        given[r.reason] = true;
        // the report of a design that cannot run is its reason
        char report[1000];
        kxv_machine_report(&r, report, sizeof report);
        EXPECT_EQ(report, reason(r));
        EXPECT_TRUE(std::isnan(r.COP) && std::isnan(r.Q_gen) && std::isnan(r.capacity));
    }
    // The double effect's high pressure has settled in every design tried.
    for (int k = KXV_REASON_NOT_FINITE; k < KXV_REASON_COUNT; ++k)
        if (k != KXV_REASON_PRESSURE) {
            EXPECT_TRUE(given[k]) << "reason " << k;
        }
}

TEST(Machines, ARoundOffQualityAtThePhaseBoundaryIsTheBoundary) {
    // A heat exchanger of effectiveness 0 leaves the saturated liquid as it
    // is: its flash gives q = -7e-12, which is q = 0.
    kxv_machine_result r = run(KXV_HEAT_TRANSFORMER, {80, 80, 30, 120, 0.0, 0.05});
    ASSERT_EQ(r.reason, KXV_RUNS) << reason(r);
    EXPECT_EQ(r.state[5].q, 0.0);
    r = run(KXV_HEAT_TRANSFORMER, {80, 80, 30, 120, 1e-9, 0.05});
    EXPECT_EQ(r.reason, KXV_RUNS);
}

TEST(Machines, TheReportIsWrittenLikeEveryText) {
    const kxv_machine_result r = run(KXV_SINGLE_EFFECT, defaults(KXV_SINGLE_EFFECT));
    const std::size_t length = kxv_machine_report(&r, nullptr, 0);
    std::string full(length, '\0');
    EXPECT_EQ(kxv_machine_report(&r, full.data(), length + 1), length);
    EXPECT_EQ(full.rfind("Single-effect LiBr-water absorption chiller", 0), 0u);
    EXPECT_NE(full.find("COP = Q_evap / Q_gen = 0.74168\n"), std::string::npos);
    char cut[11];
    std::memset(cut, 'x', sizeof cut);
    EXPECT_EQ(kxv_machine_report(&r, cut, 10), length);
    EXPECT_EQ(std::string(cut), full.substr(0, 9));
    EXPECT_EQ(cut[10], 'x');
}

// Another name a machine goes by is no other machine's name or other name,
// in the C API's spelling or with '-' for '_'.
TEST(Machines, AnAliasNamesOneMachineOnly) {
    std::set<std::string> names;
    const auto spellings = [](std::string s) {
        std::string dashed = s;
        for (char& c : dashed)
            if (c == '_') c = '-';
        return std::set<std::string>{s, dashed};
    };
    int aliases = 0;
    for (int m = 0; m < KXV_MACHINE_COUNT; ++m) {
        kxv_machine_info info;
        ASSERT_EQ(kxv_machine_describe(static_cast<kxv_machine>(m), &info), KXV_OK);
        for (const std::string& s : spellings(info.name)) EXPECT_TRUE(names.insert(s).second) << s;
        if (const char* alias = kxv_machine_alias(static_cast<kxv_machine>(m))) {
            ++aliases;
            for (const std::string& s : spellings(alias)) EXPECT_TRUE(names.insert(s).second) << s;
        }
    }
    EXPECT_EQ(aliases, 1);
    EXPECT_STREQ(kxv_machine_alias(KXV_SINGLE_EFFECT), "chiller");
    EXPECT_EQ(kxv_machine_alias(KXV_MACHINE_COUNT), nullptr);
    EXPECT_EQ(kxv_machine_alias(static_cast<kxv_machine>(-1)), nullptr);
}

TEST(Machines, BadCallsAreRefusedAndTouchNothing) {
    kxv_machine_info info;
    EXPECT_EQ(kxv_machine_describe(KXV_MACHINE_COUNT, &info), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_machine_describe(KXV_SINGLE_EFFECT, nullptr), KXV_BAD_POINTER);
    kxv_machine_result r;
    std::memset(&r, 0x5A, sizeof r);
    const kxv_machine_result before = r;
    EXPECT_EQ(kxv_machine_array(KXV_MACHINE_COUNT, 1, nullptr, &r, 1), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, 1, nullptr, &r, 0), KXV_BAD_THREADS);
    EXPECT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, 1, nullptr, nullptr, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, 0, nullptr, nullptr, 1), KXV_OK);
    const double t = 50.0;
    EXPECT_EQ(kxv_single_effect_array(1, &t, &t, &t, &t, nullptr, &t, &r, 1), KXV_BAD_POINTER);
    double overlapping[KXV_MACHINE_INPUTS * 200];
    const double* columns[6] = {overlapping, nullptr, nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, 1, columns,
                                reinterpret_cast<kxv_machine_result*>(overlapping), 1),
              KXV_BAD_OVERLAP);
    EXPECT_TRUE(same_bits(r, before));
    // The worked design from default inputs, and from the named call.
    ASSERT_EQ(kxv_machine_array(KXV_DOUBLE_EFFECT, 1, nullptr, &r, 1), KXV_OK);
    const std::vector<double> d = defaults(KXV_HEAT_TRANSFORMER);
    kxv_machine_result named;
    ASSERT_EQ(kxv_heat_transformer_array(1, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &named, 1),
              KXV_OK);
    EXPECT_TRUE(same_bits(named, run(KXV_HEAT_TRANSFORMER, d)));
}

}  // namespace
