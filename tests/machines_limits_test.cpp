// The machines at the edges of what they accept, and their texts against
// figures known on their own: every check of a design's inputs exactly at
// its bound, just inside and just outside it; the secant search's awkward
// cases; the array calls' edges (no designs, a refused design inside a
// block, buffers that touch without overlapping, named calls whose inputs
// all differ); and the reports against the worked examples' published
// numbers and pump powers computed from the volume alone.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle.hpp"
#include "kxv.h"
#include "test_support.hpp"

namespace {

std::vector<double> defaults(kxv_machine m) {
    kxv_machine_info info;
    EXPECT_EQ(kxv_machine_describe(m, &info), KXV_OK);
    return std::vector<double>(info.defaults, info.defaults + info.inputs);
}

kxv_machine_result run(kxv_machine m, const std::vector<double>& design) {
    std::vector<const double*> columns;
    for (const double& v : design) columns.push_back(&v);
    kxv_machine_result r;
    kxv_machine_array(m, 1, columns.data(), &r, 1);
    return r;
}

std::string reason(const kxv_machine_result& r) {
    std::string s(kxv_machine_reason(&r, nullptr, 0), '\0');
    kxv_machine_reason(&r, s.data(), s.size() + 1);
    return s;
}

std::string report(const kxv_machine_result& r) {
    std::string s(kxv_machine_report(&r, nullptr, 0), '\0');
    kxv_machine_report(&r, s.data(), s.size() + 1);
    return s;
}

bool same_bits(const kxv_machine_result& a, const kxv_machine_result& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

double up(double v) { return std::nextafter(v, INFINITY); }
double down(double v) { return std::nextafter(v, -INFINITY); }

constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// ---- The checks of a design's inputs ------------------------------------------

// A design moved from the machine's worked one. Refused: the check refuses
// it, naming input where[0] (and where[1] for the order of temperatures).
// Passed: that check lets it through; the design runs, or is refused later
// for another reason.
struct Edge {
    const char* what;
    kxv_machine m;
    std::vector<std::pair<int, double>> changes;
    kxv_reason check;
    bool refused;
    int where[2];
};

const Edge kEdges[] = {
    // Effectivenesses: 0 to 1, both included.
    {"effectiveness 1", KXV_SINGLE_EFFECT, {{4, 1.0}}, KXV_REASON_EFFECTIVENESS, false, {}},
    {"effectiveness above 1",
     KXV_SINGLE_EFFECT,
     {{4, up(1.0)}},
     KXV_REASON_EFFECTIVENESS,
     true,
     {4, 0}},
    {"effectiveness 0", KXV_SINGLE_EFFECT, {{4, 0.0}}, KXV_REASON_EFFECTIVENESS, false, {}},
    {"effectiveness -0", KXV_SINGLE_EFFECT, {{4, -0.0}}, KXV_REASON_EFFECTIVENESS, false, {}},
    {"effectiveness below 0",
     KXV_SINGLE_EFFECT,
     {{4, -kTiny}},
     KXV_REASON_EFFECTIVENESS,
     true,
     {4, 0}},
    {"low effectiveness 1", KXV_DOUBLE_EFFECT, {{4, 1.0}}, KXV_REASON_EFFECTIVENESS, false, {}},
    {"low effectiveness above 1",
     KXV_DOUBLE_EFFECT,
     {{4, up(1.0)}},
     KXV_REASON_EFFECTIVENESS,
     true,
     {4, 0}},
    {"high effectiveness 1", KXV_DOUBLE_EFFECT, {{5, 1.0}}, KXV_REASON_EFFECTIVENESS, false, {}},
    {"high effectiveness above 1",
     KXV_DOUBLE_EFFECT,
     {{5, up(1.0)}},
     KXV_REASON_EFFECTIVENESS,
     true,
     {5, 0}},
    {"high effectiveness 0", KXV_DOUBLE_EFFECT, {{5, 0.0}}, KXV_REASON_EFFECTIVENESS, false, {}},
    {"high effectiveness below 0",
     KXV_DOUBLE_EFFECT,
     {{5, -kTiny}},
     KXV_REASON_EFFECTIVENESS,
     true,
     {5, 0}},
    {"transformer effectiveness 1",
     KXV_HEAT_TRANSFORMER,
     {{4, 1.0}},
     KXV_REASON_EFFECTIVENESS,
     false,
     {}},
    {"transformer effectiveness above 1",
     KXV_HEAT_TRANSFORMER,
     {{4, up(1.0)}},
     KXV_REASON_EFFECTIVENESS,
     true,
     {4, 0}},
    // The pump flow: above 0.
    {"pump 0", KXV_SINGLE_EFFECT, {{5, 0.0}}, KXV_REASON_PUMP, true, {5, 0}},
    {"pump -0", KXV_DOUBLE_EFFECT, {{6, -0.0}}, KXV_REASON_PUMP, true, {6, 0}},
    {"pump just above 0", KXV_SINGLE_EFFECT, {{5, kTiny}}, KXV_REASON_PUMP, false, {}},
    {"transformer pump 0", KXV_HEAT_TRANSFORMER, {{5, 0.0}}, KXV_REASON_PUMP, true, {5, 0}},
    {"transformer pump just above 0",
     KXV_HEAT_TRANSFORMER,
     {{5, kTiny}},
     KXV_REASON_PUMP,
     false,
     {}},
    // The refrigerant's coldest water (the chillers' evaporator, the heat
    // transformer's condenser): above 0 degC.
    {"evaporator at 0", KXV_SINGLE_EFFECT, {{0, 0.0}}, KXV_REASON_FREEZES, true, {0, 0}},
    {"evaporator at -0", KXV_SINGLE_EFFECT, {{0, -0.0}}, KXV_REASON_FREEZES, true, {0, 0}},
    {"evaporator just above 0", KXV_SINGLE_EFFECT, {{0, kTiny}}, KXV_REASON_FREEZES, false, {}},
    {"evaporator below 0", KXV_SINGLE_EFFECT, {{0, -kTiny}}, KXV_REASON_FREEZES, true, {0, 0}},
    {"evaporator -60", KXV_SINGLE_EFFECT, {{0, -60.0}}, KXV_REASON_FREEZES, true, {0, 0}},
    {"double: evaporator at 0", KXV_DOUBLE_EFFECT, {{0, 0.0}}, KXV_REASON_FREEZES, true, {0, 0}},
    {"double: evaporator just above 0",
     KXV_DOUBLE_EFFECT,
     {{0, kTiny}},
     KXV_REASON_FREEZES,
     false,
     {}},
    {"double: evaporator below 0",
     KXV_DOUBLE_EFFECT,
     {{0, -kTiny}},
     KXV_REASON_FREEZES,
     true,
     {0, 0}},
    {"transformer condenser at 0",
     KXV_HEAT_TRANSFORMER,
     {{2, 0.0}},
     KXV_REASON_FREEZES,
     true,
     {2, 0}},
    {"transformer condenser just above 0",
     KXV_HEAT_TRANSFORMER,
     {{2, kTiny}},
     KXV_REASON_FREEZES,
     false,
     {}},
    {"transformer condenser below 0",
     KXV_HEAT_TRANSFORMER,
     {{2, -kTiny}},
     KXV_REASON_FREEZES,
     true,
     {2, 0}},
    // The approach: not below 0.
    {"approach 0", KXV_DOUBLE_EFFECT, {{7, 0.0}}, KXV_REASON_APPROACH, false, {}},
    {"approach -0", KXV_DOUBLE_EFFECT, {{7, -0.0}}, KXV_REASON_APPROACH, false, {}},
    {"approach below 0", KXV_DOUBLE_EFFECT, {{7, -kTiny}}, KXV_REASON_APPROACH, true, {7, 0}},
    // The chillers' order: evaporator below absorber and condenser, those
    // below the generator, each strictly; the first pair that fails is named.
    {"absorber at the evaporator", KXV_SINGLE_EFFECT, {{1, 5.0}}, KXV_REASON_ORDER, true, {1, 0}},
    {"absorber just above the evaporator",
     KXV_SINGLE_EFFECT,
     {{1, up(5.0)}},
     KXV_REASON_ORDER,
     false,
     {}},
    {"condenser at the evaporator", KXV_SINGLE_EFFECT, {{2, 5.0}}, KXV_REASON_ORDER, true, {2, 0}},
    {"condenser below the evaporator",
     KXV_SINGLE_EFFECT,
     {{2, 4.0}},
     KXV_REASON_ORDER,
     true,
     {2, 0}},
    {"condenser just above the evaporator",
     KXV_SINGLE_EFFECT,
     {{2, up(5.0)}},
     KXV_REASON_ORDER,
     false,
     {}},
    {"generator at the absorber",
     KXV_SINGLE_EFFECT,
     {{2, 30.0}, {3, 35.0}},
     KXV_REASON_ORDER,
     true,
     {3, 1}},
    {"generator at the condenser", KXV_SINGLE_EFFECT, {{3, 40.0}}, KXV_REASON_ORDER, true, {3, 2}},
    {"generator just above the condenser",
     KXV_SINGLE_EFFECT,
     {{3, up(40.0)}},
     KXV_REASON_ORDER,
     false,
     {}},
    {"double: condenser at the evaporator",
     KXV_DOUBLE_EFFECT,
     {{2, 5.0}},
     KXV_REASON_ORDER,
     true,
     {2, 0}},
    {"double: absorber at the evaporator",
     KXV_DOUBLE_EFFECT,
     {{1, 5.0}},
     KXV_REASON_ORDER,
     true,
     {1, 0}},
    {"double: generator at the condenser",
     KXV_DOUBLE_EFFECT,
     {{3, 40.0}},
     KXV_REASON_ORDER,
     true,
     {3, 2}},
    // The heat transformer's: condenser below the waste heat (evaporator
    // and generator), that below the absorber, each strictly.
    {"condenser at the waste heat",
     KXV_HEAT_TRANSFORMER,
     {{2, 80.0}},
     KXV_REASON_ORDER,
     true,
     {0, 2}},
    {"condenser just below the waste heat",
     KXV_HEAT_TRANSFORMER,
     {{2, down(80.0)}},
     KXV_REASON_ORDER,
     false,
     {}},
    {"condenser at the generator alone",
     KXV_HEAT_TRANSFORMER,
     {{0, 90.0}, {2, 80.0}},
     KXV_REASON_ORDER,
     true,
     {1, 2}},
    {"absorber at the evaporator",
     KXV_HEAT_TRANSFORMER,
     {{0, 90.0}, {3, 90.0}},
     KXV_REASON_ORDER,
     true,
     {3, 0}},
    {"absorber just above the evaporator",
     KXV_HEAT_TRANSFORMER,
     {{0, 90.0}, {3, up(90.0)}},
     KXV_REASON_ORDER,
     false,
     {}},
    {"absorber at the generator",
     KXV_HEAT_TRANSFORMER,
     {{1, 120.0}, {0, 70.0}},
     KXV_REASON_ORDER,
     true,
     {3, 1}},
};

TEST(MachineChecks, EachBoundExactlyJustInsideAndJustOutside) {
    for (const Edge& e : kEdges) {
        SCOPED_TRACE(e.what);
        std::vector<double> d = defaults(e.m);
        for (const auto& [k, v] : e.changes) d[k] = v;
        const kxv_machine_result r = run(e.m, d);
        if (e.refused) {
            EXPECT_EQ(r.reason, e.check) << reason(r);
            EXPECT_EQ(r.where[0], e.where[0]);
            if (e.check == KXV_REASON_ORDER) {
                EXPECT_EQ(r.where[1], e.where[1]);
                EXPECT_EQ(r.value[0], d[e.where[0]]);
                EXPECT_EQ(r.value[1], d[e.where[1]]);
            } else {
                EXPECT_TRUE(kxvtest::same_bits(r.value[0], d[e.where[0]]));
            }
            EXPECT_TRUE(std::isnan(r.COP));
        } else {
            EXPECT_NE(r.reason, e.check) << reason(r);
            // Past every check of the inputs: refused, if at all, by a state.
            kxv_reason_info info;
            ASSERT_EQ(kxv_reason_describe(static_cast<kxv_reason>(r.reason), &info), KXV_OK);
            EXPECT_TRUE(r.reason == KXV_RUNS || !info.input) << reason(r);
        }
        EXPECT_EQ(reason(r).find("nan"), std::string::npos) << reason(r);
    }
}

// Designs on the edge of the line and of the searches, whose reasons a slip
// in the rule or the search would change. The last solution state of the
// single effect (6, the absorber inlet) is checked against the line's range
// like every other.
TEST(MachineChecks, ReasonsAtTheLastSolutionStateAndWhereASearchStops) {
    const struct {
        kxv_machine m;
        std::vector<double> design;
        kxv_reason reason;
        int where;
        const char* message;
    } rows[] = {
        {KXV_SINGLE_EFFECT,
         {19.4, 69.7, 54.0, 131.2, 0.24, 0.05},
         KXV_REASON_BEYOND_LINE,
         6,
         "state 6 (strong solution, absorber inlet) is beyond the crystallisation line: X = "
         "0.72350 lies above 0.7190951"},
        // Found where the search stopped on two equal values; its evaporator
        // freezes, and it is refused for that before any state is computed.
        {KXV_DOUBLE_EFFECT,
         {-29.926, -1.7847, 17.0596, 170.3325, 0.2204, 0.92256, 0.011337, 0.081192},
         KXV_REASON_FREEZES,
         0,
         "the evaporator temperature -29.926 \u00b0C is not above 0 \u00b0C: the water there "
         "would freeze"},
    };
    for (const auto& row : rows) {
        const kxv_machine_result r = run(row.m, row.design);
        EXPECT_EQ(r.reason, row.reason);
        EXPECT_EQ(r.where[0], row.where);
        EXPECT_EQ(reason(r), row.message);
    }
}

// ---- The secant search ----------------------------------------------------------

// f with a record of the points it was asked for.
struct Traced {
    double (*f)(double);
    std::vector<double> at;
    double operator()(double x) {
        at.push_back(x);
        return f(x);
    }
};

TEST(Secant, AwkwardCases) {
    using kxv::machines::secant;
    double y = 0;
    {  // Two equal values: no step can be taken; the second start is returned.
        Traced t{[](double) { return 3.0; }, {}};
        EXPECT_EQ(secant(t, 1.0, 2.0, 0.0, 1e-9, &y), 2.0);
        EXPECT_EQ(y, 3.0);
        EXPECT_EQ(t.at, (std::vector<double>{1.0, 2.0}));
    }
    {  // The root at the second start: no step.
        Traced t{[](double x) { return x - 2.0; }, {}};
        EXPECT_EQ(secant(t, 1.0, 2.0, 0.0, 1e-9, &y), 2.0);
        EXPECT_EQ(y, 0.0);
        EXPECT_EQ(t.at.size(), 2u);
    }
    {  // The root at the first start: one step lands on it (a straight line).
        Traced t{[](double x) { return 4.0 * x - 4.0; }, {}};
        EXPECT_EQ(secant(t, 1.0, 3.0, 0.0, 1e-9, &y), 1.0);
        EXPECT_EQ(t.at, (std::vector<double>{1.0, 3.0, 1.0}));
    }
    {  // A target other than 0.
        Traced t{[](double x) { return x * x; }, {}};
        const double x = secant(t, 1.0, 2.0, 9.0, 1e-12, &y);
        EXPECT_NEAR(x, 3.0, 1e-12);
        EXPECT_LT(std::fabs(y - 9.0), 1e-12);
    }
    {  // A step into NaN is halved back toward the newer point: from 1 the
       // step to 4 lands beyond 2.5, where f has no value, and 2.5 is next.
        Traced t{[](double x) { return x <= 2.5 ? x * x - 4.0 : std::nan(""); }, {}};
        const double x = secant(t, 0.0, 1.0, 0.0, 1e-12, &y);
        ASSERT_GE(t.at.size(), 4u);
        EXPECT_EQ(t.at[2], 4.0);
        EXPECT_EQ(t.at[3], 2.5);
        EXPECT_NEAR(x, 2.0, 1e-12);
    }
    {  // A NaN value stops the search where it is.
        Traced t{[](double x) { return x > 1.5 ? std::nan("") : x; }, {}};
        secant(t, 1.0, 2.0, 0.0, 1e-9, &y);
        EXPECT_TRUE(std::isnan(y));
        EXPECT_EQ(t.at.size(), 2u);
    }
}

// ---- The array calls' edges -------------------------------------------------------

TEST(MachineArrays, NoDesignsIsAnEmptyCallWhateverThePointers) {
    kxv_machine_result r;
    std::memset(&r, 0x5A, sizeof r);
    const kxv_machine_result before = r;
    EXPECT_EQ(kxv_single_effect_array(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, 1),
              KXV_OK);
    EXPECT_EQ(kxv_double_effect_array(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, &r, 2),
              KXV_OK);
    EXPECT_EQ(
        kxv_heat_transformer_array(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &r, 1),
        KXV_OK);
    EXPECT_EQ(kxv_machine_array(KXV_DOUBLE_EFFECT, 0, nullptr, nullptr, 3), KXV_OK);
    EXPECT_TRUE(same_bits(r, before));
    // One column missing with designs to compute: refused, nothing written.
    const double t[1] = {5.0};
    EXPECT_EQ(kxv_heat_transformer_array(1, t, t, t, t, t, nullptr, &r, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_double_effect_array(1, t, t, t, t, t, t, t, nullptr, &r, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_single_effect_array(1, nullptr, t, t, t, t, t, &r, 1), KXV_BAD_POINTER);
    EXPECT_TRUE(same_bits(r, before));
}

// The designs go out in blocks of 16: a design that cannot run anywhere in
// a block, first, inside or last, makes the call's status KXV_INFEASIBLE.
TEST(MachineArrays, ARefusedDesignAnywhereTellsTheStatus) {
    const std::size_t n = 40;
    for (const std::size_t bad : {std::size_t{0}, std::size_t{5}, std::size_t{15}, std::size_t{16},
                                  std::size_t{17}, std::size_t{39}})
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(::testing::Message()
                         << "refused design " << bad << ", threads " << threads);
            std::vector<double> T_gen(n, 85.0);
            T_gen[bad] = 60.0;  // does not boil
            const double* design[KXV_MACHINE_INPUTS] = {nullptr, nullptr, nullptr, T_gen.data()};
            std::vector<kxv_machine_result> r(n);
            EXPECT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, n, design, r.data(), threads),
                      KXV_INFEASIBLE);
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_EQ(r[i].reason, i == bad ? KXV_REASON_NO_BOIL : KXV_RUNS) << i;
        }
    std::vector<kxv_machine_result> r(n);
    EXPECT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, n, nullptr, r.data(), 2), KXV_OK);
}

// A design column may end where the results begin or begin where they end;
// one double inside them is an overlap.
TEST(MachineArrays, ColumnsThatTouchTheResultsDoNotOverlapThem) {
    const std::size_t n = 3;
    const std::size_t record = sizeof(kxv_machine_result) / sizeof(double);
    // [column before][results][column after], one block of doubles.
    std::vector<double> block(n + n * record + n);
    double* before = block.data();
    auto* results = reinterpret_cast<kxv_machine_result*>(block.data() + n);
    double* after = block.data() + n + n * record;
    const double T_gen[n] = {80.0, 85.0, 90.0};
    for (std::size_t i = 0; i < n; ++i) before[i] = after[i] = T_gen[i];
    std::vector<kxv_machine_result> expected(n);
    const double* plain[KXV_MACHINE_INPUTS] = {nullptr, nullptr, nullptr, T_gen};
    ASSERT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, n, plain, expected.data(), 1), KXV_OK);
    for (double* column : {before, after}) {
        const double* design[KXV_MACHINE_INPUTS] = {nullptr, nullptr, nullptr, column};
        ASSERT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, n, design, results, 2), KXV_OK);
        for (std::size_t i = 0; i < n; ++i) EXPECT_TRUE(same_bits(results[i], expected[i])) << i;
    }
    // One double into the results, from either side: refused, nothing written.
    std::memset(static_cast<void*>(results), 0x5A, n * sizeof(kxv_machine_result));
    const std::vector<double> untouched(block.begin() + n, block.begin() + n + n * record);
    for (const double* column : {before + 1, after - 1}) {
        const double* design[KXV_MACHINE_INPUTS] = {nullptr, nullptr, nullptr, column};
        EXPECT_EQ(kxv_machine_array(KXV_SINGLE_EFFECT, n, design, results, 1), KXV_BAD_OVERLAP);
        EXPECT_EQ(
            std::memcmp(block.data() + n, untouched.data(), untouched.size() * sizeof(double)), 0);
    }
}

// Each named call with every input a different value: each argument lands
// in its own place of the design, and the results are the generic call's.
TEST(MachineArrays, NamedCallsPassEachArgumentToItsOwnInput) {
    const struct {
        kxv_machine m;
        std::vector<double> design;
    } rows[] = {
        {KXV_SINGLE_EFFECT, {6.0, 34.0, 41.0, 88.0, 0.65, 0.04}},
        {KXV_DOUBLE_EFFECT, {6.0, 34.0, 41.0, 148.0, 0.6, 0.8, 0.045, 4.0}},
        {KXV_HEAT_TRANSFORMER, {82.0, 78.0, 28.0, 118.0, 0.75, 0.06}},
    };
    for (const auto& row : rows) {
        const std::vector<double>& d = row.design;
        std::vector<const double*> columns;
        for (const double& v : d) columns.push_back(&v);
        kxv_machine_result generic, named;
        ASSERT_EQ(kxv_machine_array(row.m, 1, columns.data(), &generic, 1), KXV_OK)
            << reason(generic);
        const double* c[KXV_MACHINE_INPUTS] = {};
        for (std::size_t k = 0; k < d.size(); ++k) c[k] = &d[k];
        const kxv_status s =
            row.m == KXV_SINGLE_EFFECT
                ? kxv_single_effect_array(1, c[0], c[1], c[2], c[3], c[4], c[5], &named, 1)
            : row.m == KXV_DOUBLE_EFFECT
                ? kxv_double_effect_array(1, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], &named,
                                          1)
                : kxv_heat_transformer_array(1, c[0], c[1], c[2], c[3], c[4], c[5], &named, 1);
        EXPECT_EQ(s, KXV_OK);
        for (std::size_t k = 0; k < d.size(); ++k) EXPECT_EQ(named.design[k], d[k]) << k;
        EXPECT_TRUE(same_bits(named, generic));
    }
}

// ---- The reports against the worked examples ----------------------------------

// The line of the report that starts with `start` (after leading blanks).
std::string line_of(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
            return line;
    }
    return "";
}

// The words of a line.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

std::string fixed(double v, int digits) {
    char s[64];
    std::snprintf(s, sizeof s, "%.*f", digits, v);
    return s;
}

// The published states: number, then T, P, X, h, q, m as printed.
struct StateRow {
    int number;
    std::vector<std::string> values;
};

struct Published {
    kxv_machine m;
    std::vector<StateRow> states;
    std::vector<std::string> lines;  // lines the report holds, each whole (blanks squeezed)
};

const Published kPublished[] = {
    {KXV_SINGLE_EFFECT,
     {{1, {"35.000", "0.8638", "0.55594", "88.954", "0.000000", "0.050000"}},
      {2, {"35.000", "7.3967", "0.55594", "88.958", "0.000000", "0.050000"}},
      {3, {"65.572", "7.3967", "0.55594", "151.250", "0.000000", "0.050000"}},
      {4, {"85.000", "7.3967", "0.60318", "206.477", "0.000000", "0.046084"}},
      {5, {"50.000", "7.3967", "0.60318", "138.892", "0.000000", "0.046084"}},
      {6, {"44.672", "0.8638", "0.60318", "138.892", "0.003665", "0.046084"}},
      {7, {"85.000", "7.3967", "0.00000", "2659.768", "1.000000", "0.003916"}},
      {8, {"40.000", "7.3967", "0.00000", "166.891", "0.000000", "0.003916"}},
      {9, {"5.000", "0.8638", "0.00000", "166.891", "0.058835", "0.003916"}},
      {10, {"5.000", "0.8638", "0.00000", "2509.463", "1.000000", "0.003916"}}},
     {"generator Q_gen = 12.3681 kW", "condenser Q_cond = 9.7617 kW",
      "evaporator Q_evap = 9.1731 kW", "absorber Q_abs = 11.7797 kW",
      "COP = Q_evap / Q_gen = 0.74168", "crystallisation margin at state 5: 25.44 K"}},
    {KXV_DOUBLE_EFFECT,
     {{5, {"150.000", "92.2355", "0.59569", "332.279", "0.000000", "0.046664"}},
      {8, {"92.559", "7.3967", "0.63481", "236.264", "0.000000", "0.043789"}},
      {10, {"51.303", "0.8638", "0.63481", "161.684", "0.000622", "0.043789"}},
      {12, {"97.559", "92.2355", "0.00000", "408.386", "0.000000", "0.003336"}}},
     {"pressures: low 0.8638 kPa, middle 7.3967 kPa, high 92.2355 kPa (the vapour condenses at "
      "97.559 \u00b0C)",
      "high-pressure generator Q_gen = 11.6815 kW",
      "low-pressure generator Q_low = 7.9038 kW (from the condensing vapour)",
      "evaporator Q_evap = 14.5508 kW", "COP = Q_evap / Q_gen = 1.24563",
      "crystallisation margin, lowest at state 10: 14.62 K"}},
    {KXV_HEAT_TRANSFORMER,
     {{1, {"120.000", "47.0792", "0.55303", "264.063", "0.000000", "0.057111"}},
      {4, {"80.000", "4.2589", "0.63167", "211.091", "0.000000", "0.050000"}}},
     {"generator Q_gen = 16.9418 kW (waste heat)", "evaporator Q_evap = 17.9044 kW (waste heat)",
      "absorber Q_abs = 16.8890 kW (delivered at 120 \u00b0C)", "condenser Q_cond = 17.9587 kW",
      "COP = Q_abs / (Q_gen + Q_evap) = 0.48467",
      "crystallisation margin, lowest at state 4: 44.49 K"}},
};

std::string squeezed(const std::string& line) {
    std::string out;
    for (const std::string& w : words(line)) out += (out.empty() ? "" : " ") + w;
    return out;
}

TEST(MachineReports, TheWorkedExamplesPublishedNumbers) {
    for (const Published& p : kPublished) {
        const kxv_machine_result r = run(p.m, defaults(p.m));
        ASSERT_EQ(r.reason, KXV_RUNS) << reason(r);
        const std::string text = report(r);
        SCOPED_TRACE(text);
        for (const StateRow& s : p.states) {
            const std::vector<std::string> w = words(line_of(text, std::to_string(s.number) + " "));
            ASSERT_GE(w.size(), 7u) << "state " << s.number;
            EXPECT_EQ(std::vector<std::string>(w.end() - 6, w.end()), s.values)
                << "state " << s.number;
        }
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) all.push_back(squeezed(line));
        for (const std::string& want : p.lines) {
            bool found = false;
            for (const std::string& line : all) found = found || line == want;
            EXPECT_TRUE(found) << want;
        }
    }
}

// A pump's power is m v dP: the liquid's volume from the library's own call,
// times the pressure it is lifted through, in W as the report prints it.
double pump_watts(const kxv_stream& in, const kxv_stream& out) {
    double v = 0;
    EXPECT_EQ(kxv_volume(in.T, in.X, &v), KXV_OK);
    return in.m * v * (out.P - in.P) * 1000;  // kg/s m^3/kg kPa = kW
}

TEST(MachineReports, PumpPowersFromTheVolumeAndTheBalanceRows) {
    for (const kxv_machine m : {KXV_SINGLE_EFFECT, KXV_DOUBLE_EFFECT, KXV_HEAT_TRANSFORMER}) {
        const kxv_machine_result r = run(m, defaults(m));
        ASSERT_EQ(r.reason, KXV_RUNS) << reason(r);
        const std::string text = report(r);
        SCOPED_TRACE(text);
        // The solution pump lifts state 1 into state 2 (the chillers) or
        // state 4 into state 5 (the heat transformer).
        const int in = m == KXV_HEAT_TRANSFORMER ? 3 : 0;
        const double W = pump_watts(r.state[in], r.state[in + 1]);
        EXPECT_NEAR(r.W_pump * 1000, W, 1e-6 * W);
        const std::string pumps = squeezed(line_of(text, "solution heat exchanger"));
        if (m == KXV_HEAT_TRANSFORMER) {
            const double W_water = pump_watts(r.state[7], r.state[8]);
            EXPECT_NEAR(r.W_water * 1000, W_water, 1e-6 * W_water);
            EXPECT_NE(pumps.find("pumps " + fixed(W, 4) + " W (solution) and " + fixed(W_water, 4) +
                                 " W (water)"),
                      std::string::npos)
                << pumps;
        } else {
            EXPECT_NE(pumps.find("pump " + fixed(W, 4) + " W"), std::string::npos) << pumps;
        }
        if (m == KXV_SINGLE_EFFECT) {
            EXPECT_EQ(fixed(W, 4), "0.2010");  // 0.0002 kW in the published duties
            // The whole machine's balance, as three rows of its own.
            EXPECT_NE(line_of(text, "energy  Q_gen + Q_evap + W_pump - Q_abs - Q_cond"), "");
            EXPECT_NE(line_of(text, "LiBr    m1 X1 - m4 X4"), "");
        } else {
            // Every component's row and the whole machine's last.
            const std::string whole = line_of(text, "whole machine");
            ASSERT_NE(whole, "");
            const std::vector<std::string> w = words(whole);
            ASSERT_EQ(w.size(), 5u);
            const kxv_balance& b = r.balance[r.balances - 1];
            char expected[64];
            std::snprintf(expected, sizeof expected, "%.2e %.2e %.2e", b.mass, b.libr, b.energy);
            EXPECT_EQ(w[2] + " " + w[3] + " " + w[4], expected);
            EXPECT_EQ(text.rfind(whole), text.size() - whole.size() - (text.back() == '\n'));
        }
    }
}

// ---- What a new user meets first ------------------------------------------------

// Designs as a new user types them, each with its outcome: the reason (or
// KXV_RUNS) and the state it names, and a text the reason (or the report)
// holds whole.
struct FirstTry {
    const char* what;
    kxv_machine m;
    std::vector<std::pair<int, double>> changes;
    kxv_reason reason;
    int where;
    const char* text;
};

const FirstTry kFirstTries[] = {
    // The evaporator in the band where water's rows of the vapour curve meet.
    {"evaporator 0.23",
     KXV_SINGLE_EFFECT,
     {{0, 0.23}},
     KXV_RUNS,
     0,
     "COP = Q_evap / Q_gen = 0.61563"},
    // The refrigerant is water: no evaporator at or below 0 degC.
    {"evaporator -60",
     KXV_SINGLE_EFFECT,
     {{0, -60.0}},
     KXV_REASON_FREEZES,
     0,
     "the evaporator temperature -60 \u00b0C is not above 0 \u00b0C: the water there would freeze"},
    {"double: evaporator -60",
     KXV_DOUBLE_EFFECT,
     {{0, -60.0}},
     KXV_REASON_FREEZES,
     0,
     "the evaporator temperature -60 \u00b0C is not above 0 \u00b0C: the water there would freeze"},
    {"evaporator -2",
     KXV_SINGLE_EFFECT,
     {{0, -2.0}},
     KXV_REASON_FREEZES,
     0,
     "the evaporator temperature -2 \u00b0C is not above 0 \u00b0C: the water there would freeze"},
    {"evaporator -1e-300",
     KXV_SINGLE_EFFECT,
     {{0, -1e-300}},
     KXV_REASON_FREEZES,
     0,
     "the evaporator temperature -1e-300 \u00b0C is not above 0 \u00b0C"},
    {"transformer condenser 0",
     KXV_HEAT_TRANSFORMER,
     {{2, 0.0}},
     KXV_REASON_FREEZES,
     2,
     "the condenser temperature 0 \u00b0C is not above 0 \u00b0C: the water there would freeze"},
    // High generators: refused for the solution that would crystallise.
    {"generator 141",
     KXV_SINGLE_EFFECT,
     {{3, 141.0}},
     KXV_REASON_BEYOND_LINE,
     4,
     "state 4 (strong solution, generator outlet) is beyond the crystallisation line: X = 0.79863 "
     "lies above 0.7190951"},
    {"generator 143",
     KXV_SINGLE_EFFECT,
     {{3, 143.0}},
     KXV_REASON_BEYOND_LINE,
     4,
     "state 4 (strong solution, generator outlet) is beyond the crystallisation line: X = 0.80459 "
     "lies above 0.7190951"},
    {"generator 300",
     KXV_SINGLE_EFFECT,
     {{3, 300.0}},
     KXV_REASON_BEYOND_LINE,
     4,
     "state 4 (strong solution, generator outlet) is beyond the crystallisation line: its X would "
     "lie above 0.7190951"},
    {"double: generator 225",
     KXV_DOUBLE_EFFECT,
     {{3, 225.0}},
     KXV_REASON_BEYOND_LINE,
     8,
     "state 8 (strong solution, low generator outlet) is beyond the crystallisation line: X = "
     "0.79033 lies above 0.7190951"},
    {"double: generator 231",
     KXV_DOUBLE_EFFECT,
     {{3, 231.0}},
     KXV_REASON_BEYOND_LINE,
     8,
     "state 8 (strong solution, low generator outlet) is beyond the crystallisation line: its X "
     "would lie above 0.7190951"},
    {"double: generator 300",
     KXV_DOUBLE_EFFECT,
     {{3, 300.0}},
     KXV_REASON_BEYOND_LINE,
     5,
     "state 5 (medium solution, high generator outlet) is beyond the crystallisation line: its X "
     "would lie above 0.7190951"},
    {"transformer generator 150",
     KXV_HEAT_TRANSFORMER,
     {{0, 150.0}, {1, 150.0}, {3, 160.0}},
     KXV_REASON_BEYOND_LINE,
     4,
     "state 4 (strong solution, generator outlet) is beyond the "
     "crystallisation line: X = "},
    // Values in the digits that make the message true.
    {"effectiveness 1.0000001",
     KXV_SINGLE_EFFECT,
     {{4, 1.0000001}},
     KXV_REASON_EFFECTIVENESS,
     4,
     "the heat-exchanger effectiveness 1.0000001 lies outside 0 to 1"},
    {"effectiveness up(1)",
     KXV_SINGLE_EFFECT,
     {{4, up(1.0)}},
     KXV_REASON_EFFECTIVENESS,
     4,
     "the heat-exchanger effectiveness 1.0000000000000002 lies outside 0 to 1"},
    {"effectiveness 1.5",
     KXV_SINGLE_EFFECT,
     {{4, 1.5}},
     KXV_REASON_EFFECTIVENESS,
     4,
     "the heat-exchanger effectiveness 1.5 lies outside 0 to 1"},
    {"approach just below 0",
     KXV_DOUBLE_EFFECT,
     {{7, -kTiny}},
     KXV_REASON_APPROACH,
     7,
     "the approach -4.94066e-324 K is negative"},
    {"absorber below the evaporator by 1e-7",
     KXV_SINGLE_EFFECT,
     {{0, 35.0000002}, {1, 35.0000001}},
     KXV_REASON_ORDER,
     1,
     "the absorber temperature (35.0000001 \u00b0C) must lie above the evaporator temperature "
     "(35.0000002 \u00b0C)"},
    {"absorber at the evaporator",
     KXV_SINGLE_EFFECT,
     {{0, 35.0}, {1, 35.0}},
     KXV_REASON_ORDER,
     1,
     "the absorber temperature (35 \u00b0C) must lie above the evaporator temperature (35 "
     "\u00b0C)"},
    {"absorber one ulp below the evaporator",
     KXV_SINGLE_EFFECT,
     {{0, up(35.0)}, {1, 35.0}},
     KXV_REASON_ORDER,
     1,
     "the absorber temperature (35 \u00b0C) must lie above the evaporator temperature "
     "(35.00000000000001 \u00b0C)"},
    // Flows: the smallest runs as the worked one; one whose duties overflow
    // is refused.
    {"pump 5e-324",
     KXV_SINGLE_EFFECT,
     {{5, 5e-324}},
     KXV_RUNS,
     0,
     "COP = Q_evap / Q_gen = 0.74168"},
    {"pump 1e300",
     KXV_SINGLE_EFFECT,
     {{5, 1e300}},
     KXV_RUNS,
     0,
     "\nCOP = Q_evap / Q_gen = 0.74168\n"},
    {"pump 1e306",
     KXV_SINGLE_EFFECT,
     {{5, 1e306}},
     KXV_REASON_OVERFLOW,
     5,
     "the pump flow 1e+306 kg/s is too large: a flow or a duty of the design lies beyond the "
     "largest number a double holds"},
    {"transformer pump 1e307",
     KXV_HEAT_TRANSFORMER,
     {{5, 1e307}},
     KXV_REASON_OVERFLOW,
     5,
     "the pump flow 1e+307 kg/s is too large"},
    {"double: pump 1e306",
     KXV_DOUBLE_EFFECT,
     {{6, 1e306}},
     KXV_REASON_OVERFLOW,
     6,
     "the pump flow 1e+306 kg/s is too large"},
    // Pressures above the correlations' range: the design runs, its
    // columns apart, and says so.
    {"transformer at 1000 kPa",
     KXV_HEAT_TRANSFORMER,
     {{0, 180.0}, {1, 180.0}, {2, 100.0}, {3, 200.0}},
     KXV_RUNS,
     0,
     "\nWarning: states 1, 2, 5, 6, 9, 10 lie outside the properties' ranges: 0 < P < 500 kPa\n"},
    {"transformer at 6382 kPa",
     KXV_HEAT_TRANSFORMER,
     {{0, 280.0}, {1, 280.0}, {2, 200.0}, {3, 330.0}},
     KXV_RUNS,
     0,
     "\nWarning: states 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 lie outside the properties' ranges: "
     "0 < Tc < 300\u00b0C; 0 < P < 500 kPa\n"},
};

TEST(MachineFirstTries, EachWithItsOutcomeAndText) {
    for (const FirstTry& t : kFirstTries) {
        SCOPED_TRACE(t.what);
        std::vector<double> d = defaults(t.m);
        for (const auto& [k, v] : t.changes) d[k] = v;
        const kxv_machine_result r = run(t.m, d);
        EXPECT_EQ(r.reason, t.reason) << reason(r);
        EXPECT_EQ(r.where[0], t.where);
        const std::string text = report(r);
        EXPECT_NE(text.find(t.text), std::string::npos) << text;
        // No value of a reason is NaN or infinite, and none prints so.
        for (const char* bad : {"nan", "inf"}) EXPECT_EQ(text.find(bad), std::string::npos) << text;
        kxv_reason_info info;
        ASSERT_EQ(kxv_reason_describe(static_cast<kxv_reason>(r.reason), &info), KXV_OK);
        for (int k = 0; k < info.values; ++k) EXPECT_TRUE(std::isfinite(r.value[k])) << k;
        if (r.reason == KXV_RUNS) {
            EXPECT_TRUE(std::isfinite(r.COP));
        } else {
            EXPECT_TRUE(std::isnan(r.COP) && std::isnan(r.capacity));
        }
    }
}

// Every state of the table printed: its number, its name, then six numbers
// each apart from the last, whatever their width.
TEST(MachineReports, ColumnsAsWideAsTheirNumbers) {
    const struct {
        kxv_machine m;
        std::vector<std::pair<int, double>> changes;
        const char* state_1;
    } rows[] = {
        {KXV_HEAT_TRANSFORMER,
         {{0, 180.0}, {1, 180.0}, {2, 100.0}, {3, 200.0}},
         " 1  weak solution, absorber outlet      200.000 1003.7624  0.37840   504.453  0.000000  "
         "0.091630"},
        {KXV_SINGLE_EFFECT,
         {{5, 1e10}},
         " 1  weak solution, absorber outlet       35.000   0.8638  0.55594    88.954  0.000000 "
         "10000000000.000000"},
    };
    for (const auto& row : rows) {
        std::vector<double> d = defaults(row.m);
        for (const auto& [k, v] : row.changes) d[k] = v;
        const kxv_machine_result r = run(row.m, d);
        ASSERT_EQ(r.reason, KXV_RUNS) << reason(r);
        const std::string text = report(r);
        SCOPED_TRACE(text);
        EXPECT_EQ(line_of(text, "1  weak"), row.state_1);
        kxv_machine_info info;
        kxv_machine_describe(row.m, &info);
        for (int n = 1; n <= r.states; ++n) {
            const std::string line = line_of(text, std::to_string(n) + "  ");
            const std::vector<std::string> w = words(line);
            ASSERT_GE(w.size(), 7u) << n;
            const kxv_stream& t = r.state[n - 1];
            const double v[6] = {t.T, t.P, t.X, t.h, t.q, t.m};
            const int decimals[6] = {3, 4, 5, 3, 6, 6};
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(w[w.size() - 6 + k], fixed(v[k], decimals[k]))
                    << "state " << n << " column " << k;
        }
        // The headings end where their columns do.
        const std::string heading = line_of(text, "state ");
        const std::string state_1 = line_of(text, "1  weak");
        EXPECT_EQ(heading.size() - std::string("\u00b0").size() + 1, state_1.size());
    }
}

// The states and the COP do not depend on the pump flow: the same bits from
// the least flow a double holds to one whose duties near the largest; the
// flows, duties and balances are the unit flow's times the pump's.
TEST(MachineFlows, TheStatesAndTheCopDoNotDependOnThePumpFlow) {
    for (const kxv_machine m : {KXV_SINGLE_EFFECT, KXV_DOUBLE_EFFECT, KXV_HEAT_TRANSFORMER}) {
        kxv_machine_info info;
        kxv_machine_describe(m, &info);
        int pump = 0;
        for (int k = 0; k < info.inputs; ++k)
            if (std::string(info.input_names[k]) == "m_pump") pump = k;
        std::vector<double> d = defaults(m);
        d[pump] = 1.0;
        const kxv_machine_result unit = run(m, d);
        ASSERT_EQ(unit.reason, KXV_RUNS) << reason(unit);
        for (const double flow : {kTiny, 1e-310, 1e-300, 0.05, 1.0, 3.0, 1e300}) {
            SCOPED_TRACE(::testing::Message() << info.name << " pump " << flow);
            d[pump] = flow;
            const kxv_machine_result r = run(m, d);
            ASSERT_EQ(r.reason, KXV_RUNS) << reason(r);
            EXPECT_TRUE(kxvtest::same_bits(r.COP, unit.COP));
            for (int n = 0; n < r.states; ++n) {
                const kxv_stream &a = r.state[n], &b = unit.state[n];
                for (auto [x, y] : {std::pair{a.T, b.T},
                                    {a.P, b.P},
                                    {a.X, b.X},
                                    {a.h, b.h},
                                    {a.q, b.q},
                                    {a.m, b.m * flow}})
                    EXPECT_TRUE(kxvtest::same_bits(x, y)) << "state " << n + 1;
                EXPECT_TRUE(kxvtest::same_bits(r.x_liquid[n], unit.x_liquid[n]));
            }
            for (auto [x, y] : {std::pair{r.Q_gen, unit.Q_gen},
                                {r.Q_evap, unit.Q_evap},
                                {r.Q_abs, unit.Q_abs},
                                {r.Q_cond, unit.Q_cond},
                                {r.W_pump, unit.W_pump},
                                {r.capacity, unit.capacity}})
                EXPECT_TRUE(kxvtest::same_bits(x, y * flow));
            EXPECT_TRUE(kxvtest::same_bits(r.balance[r.balances - 1].energy,
                                           unit.balance[r.balances - 1].energy * flow));
        }
        // The largest flow whose flows and duties a double holds: just
        // inside it the design runs, just outside it is refused.
        double largest = 0.0;
        for (double v : {unit.Q_gen, unit.Q_low, unit.Q_cond, unit.Q_evap, unit.Q_abs, unit.Q_shx,
                         unit.Q_htx, unit.W_pump, unit.W_water, unit.water_balance})
            if (std::isfinite(v)) largest = std::fmax(largest, std::fabs(v));
        for (int n = 0; n < unit.states; ++n) largest = std::fmax(largest, unit.state[n].m);
        const double bound = std::numeric_limits<double>::max() / largest;
        d[pump] = bound * (1.0 - 1e-12);
        EXPECT_EQ(run(m, d).reason, KXV_RUNS) << info.name;
        d[pump] = bound * (1.0 + 1e-12);
        const kxv_machine_result over = run(m, d);
        EXPECT_EQ(over.reason, KXV_REASON_OVERFLOW) << info.name;
        EXPECT_EQ(over.where[0], pump);
        EXPECT_EQ(over.value[0], d[pump]);
        EXPECT_TRUE(std::isnan(over.COP));
    }
}

// Designs across and beyond what the machines can run: every refusal says
// why in words with no NaN, and a design runs or is refused, never neither.
TEST(MachineChecks, NoReasonCarriesNaNAcrossAGridOfDesigns) {
    int refused = 0, runs = 0;
    for (const kxv_machine m : {KXV_SINGLE_EFFECT, KXV_DOUBLE_EFFECT, KXV_HEAT_TRANSFORMER}) {
        const std::vector<double> base = defaults(m);
        for (double a : {0.01, 0.5, 2.0, 10.0, 25.0})
            for (double b : {0.02, 1.0, 5.0, 20.0, 60.0})
                for (double gen : {30.0, 60.0, 90.0, 140.0, 200.0, 260.0, 400.0}) {
                    std::vector<double> d = base;
                    if (m == KXV_HEAT_TRANSFORMER) {
                        d[2] = a;                    // condenser
                        d[0] = d[1] = a + 40.0 + b;  // waste heat
                        d[3] = d[0] + gen / 4.0;     // delivery
                    } else {
                        d[0] = a;
                        d[1] = a + b;
                        d[2] = a + b + 5.0;
                        d[3] = gen;
                    }
                    const kxv_machine_result r = run(m, d);
                    const std::string text = reason(r);
                    if (r.reason == KXV_RUNS) {
                        ++runs;
                        EXPECT_EQ(text, "");
                        continue;
                    }
                    ++refused;
                    EXPECT_NE(text, "");
                    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
                    kxv_reason_info info;
                    kxv_reason_describe(static_cast<kxv_reason>(r.reason), &info);
                    for (int k = 0; k < info.values; ++k)
                        EXPECT_TRUE(std::isfinite(r.value[k])) << text;
                }
    }
    EXPECT_GT(runs, 20);
    EXPECT_GT(refused, 100);
}

}  // namespace
