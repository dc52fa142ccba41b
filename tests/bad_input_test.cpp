// What a host gets for bad input, export by export: not-a-number and
// infinite inputs, states outside the model's domain, and solves that do not
// settle. The README's table of bad input follows these rows.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

// Kinds of result: "nan", "inf", "-inf", "huge" (finite, above 1e12 in
// magnitude), "finite", or an exact number such as "9999".
::testing::AssertionResult is_kind(double v, const std::string& kind) {
    bool ok;
    if (kind == "nan")
        ok = std::isnan(v);
    else if (kind == "inf" || kind == "-inf")
        ok = std::isinf(v) && (v > 0) == (kind == "inf");
    else if (kind == "huge")
        ok = std::isfinite(v) && std::fabs(v) > 1e12;
    else if (kind == "finite")
        ok = std::isfinite(v);
    else
        ok = v == std::strtod(kind.c_str(), nullptr);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << v << " is not " << kind;
}

const std::string kTc =
    "0 < Tc < 300\xB0"
    "C";

struct Row {
    const char* name;
    std::vector<double> in;
    std::vector<std::string> out;  // one kind per result or output
    int mode;
    std::string range;  // the range text of the message, or "" for none
    const char* severity;
};

const double nan = std::nan("");
const double inf = HUGE_VAL;

const Row kRows[] = {
    // Not a number passes every range check and runs through the arithmetic.
    {"LiBrKXVuw", {nan, 0.5, 10}, {"nan"}, 0, "", ""},
    {"LiBrKXVh", {25, nan}, {"nan"}, 0, "", ""},
    {"LiBrKXVp", {nan, 0.5}, {"nan"}, 0, "", ""},
    {"LiBrKXVRefIndex", {nan, 0.5}, {"nan"}, 0, "", ""},
    {"LibrKXVpart_h", {nan, 0.5, 10}, {"nan", "nan", "nan", "nan"}, 0, "", ""},
    // ... where a solver meets it, the solve does not settle,
    {"LiBrKXVT", {nan, 0.5}, {"9999"}, 0, "", ""},
    {"LiBrKXVX", {nan, 2}, {"9999"}, 0, "", ""},
    {"LiBrKXVTCryst", {nan}, {"-9999"}, 0, "", ""},
    // ... and a flash feed of unknown enthalpy counts as saturated liquid.
    {"LiBrKXVflash", {nan, 5, 0.5}, {"0", "finite", "0.5", "nan", "9999"}, 0, "", ""},
    // Infinities fail the range checks, then compute like any other number.
    {"LiBrKXVuw", {inf, 0.5, 10}, {"nan"}, -5, kTc, "Warning"},
    {"LiBrKXVuw", {25, 0.5, inf}, {"inf"}, -5, "0 < P < 500 kPa", "Warning"},
    {"LiBrKXVuw", {25, 0.5, -inf}, {"-inf"}, -5, "0 < P < 500 kPa", "Warning"},
    {"LiBrKXVuw", {25, inf, 10}, {"0"}, -5, "X <= 80 % LiBr", "Warning"},
    {"LiBrKXVh", {25, -inf}, {"0"}, -5, "0 <= X", "Error"},
    {"LiBrKXVT", {inf, 0.5}, {"9999"}, -5, "0 < P < 500 kPa", "Warning"},
    {"LiBrKXVX", {25, inf}, {"9999"}, -5, "0 < P < 500 kPa", "Warning"},
    {"LiBrKXVTCryst", {inf}, {"-9999"}, -5, "48.46908 < X < 71.90951 % LiBr", "Warning"},
    {"LiBrKXVActCoef", {inf, 0.5, 10}, {"nan"}, 0, "", ""},
    {"LibrKXVpart_h", {inf, 0.5, 10}, {"nan", "nan", "nan", "nan"}, 0, kTc, "Warning"},
    {"LiBrKXVflash", {inf, 5, 0.5}, {"9999", "9999", "nan", "nan", "finite"}, 0, "", ""},
    // Near 220 K (-53.15 degC) the model has a pole: huge values, a warning.
    {"LiBrKXVh", {-53.15, 0.5, 10}, {"huge"}, -5, kTc, "Warning"},
    {"LiBrKXVuw", {-53.15, 0.5, 10}, {"huge"}, -5, kTc, "Warning"},
    {"LiBrKXVCp", {-53.15, 0.5, 10}, {"huge"}, -5, kTc, "Warning"},
    {"LiBrKXVp", {-53.15, 0.5}, {"nan"}, -5, kTc, "Warning"},
    {"LiBrKXVv", {-53.15, 0.5}, {"finite"}, -5, kTc, "Warning"},
    // At 0.6108 kPa the vapour's two saturation branches do not quite meet,
    // and in a thin band of states the pressure solve's residual has no root
    // but steps across zero there: the pressure is that joint's, silently,
    // and the two-input properties are those at it.
    {"LiBrKXVp", {1, 0.11}, {"0.6108"}, 0, "", ""},
    {"LiBrKXVh", {1, 0.11}, {"finite"}, 0, "", ""},
    {"LiBrKXVs", {1, 0.11}, {"finite"}, 0, "", ""},
    {"LiBrKXVCp", {1, 0.11}, {"finite"}, 0, "", ""},
    {"LiBrKXVh", {1, 0.11, 0.611}, {"finite"}, 0, "", ""},
    // Solves that do not settle: flags, no message but the range's; the
    // two-input properties, which need that pressure, pass the flag on.
    {"LiBrKXVp", {-60, 0.7}, {"9999"}, -5, kTc, "Warning"},
    {"LiBrKXVCp", {-60, 0.7}, {"9999"}, -5, kTc, "Warning"},
    {"LiBrKXVX", {25, 10}, {"9999"}, 0, "", ""},
    {"LiBrKXVX", {140, 0.1}, {"9999"}, 0, "", ""},
    {"LiBrKXVflash", {2000, 5, 0.5}, {"9999", "9999", "finite", "nan", "finite"}, 0, "", ""},
    {"LiBrKXVflash", {50, 1, 0.7}, {"9999", "finite", "0.7", "50", "9999"}, 0, "", ""},
    {"LiBrKXVActCoef", {1400, 0.5, 10}, {"999"}, 0, "", ""},
    {"LiBrKXVTCryst", {0.4}, {"-9999"}, -5, "48.46908 < X < 71.90951 % LiBr", "Warning"},
};

}  // namespace

TEST(BadInput, EachKindGetsWhatTheTableSays) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(::testing::Message() << r.name << " " << ::testing::PrintToString(r.in));
        const bool procedure = r.out.size() > 1;
        const kxvcaller::Call c = procedure ? kxvtest::proc(r.name, r.in, r.out.size(), 0, "kept")
                                            : kxvtest::fn(r.name, r.in, 0, "kept");
        EXPECT_HOST_SAFE(c);
        const std::vector<double> got = procedure ? c.outputs : std::vector<double>{c.result};
        for (std::size_t i = 0; i < r.out.size(); ++i) EXPECT_TRUE(is_kind(got[i], r.out[i])) << i;
        // Procedures report success and empty the buffer unless a check failed.
        EXPECT_EQ(c.mode, r.mode);
        const std::string msg_name = std::string(r.name).replace(0, 4, "LiBr");
        const std::string text = r.range.empty() ? (procedure ? "" : "kept")
                                                 : std::string(r.severity) + ": " + msg_name +
                                                       ": Input out of bounds: " + r.range;
        EXPECT_EQ(c.text, text);
    }
}
