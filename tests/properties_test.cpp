// Enthalpy, entropy, heat capacity and volume: reference values through the
// module, the refusal and warning paths, and the thermodynamic identities
// that tie each property to the free energy.
#include <cmath>

#include "equilibrium.hpp"
#include "model.hpp"
#include "test_support.hpp"

using kxvtest::fn;
using kxvtest::proc;

namespace {

// One row of reference values: the function's exported name, its inputs in host order, and the
// expected result as quoted text; a nullptr there skips the value check but still requires mode 0
// and the host's text untouched.
struct FnRow {
    const char* name;
    std::vector<double> in;
    const char* expected;
};

// Clean calls: the value, the mode word and the host's text untouched.
const FnRow kValues[] = {
    {"LiBrKXVh", {50, 0.5, 10}, "107.303255"},
    {"LiBrKXVh", {50, 0.5}, "107.299461"},
    {"LiBrKXVh", {20, 0}, "83.2719366"},
    {"LiBrKXVh", {0, 0, 0}, "-0.611186566"},
    {"LiBrKXVh", {25, 0.55, 1}, "66.7046772"},
    {"LiBrKXVh", {100, 0.6, 50}, "234.548014"},
    {"LiBrKXVh", {300, 0.8, 500}, "689.539404"},
    {"LiBrKXVh", {300, 0}, "1340.61958"},  // equilibrium near 8679 kPa, never checked
    {"LiBrKXVs", {50, 0.5, 10}, "0.360445990"},
    {"LiBrKXVs", {50, 0.5}, "0.360447530"},
    {"LiBrKXVs", {20, 0}, "0.295809679"},
    {"LiBrKXVs", {0, 0, 0}, "-0.000571683016"},
    {"LiBrKXVs", {25, 0.55, 1}, "0.157360298"},
    {"LiBrKXVs", {100, 0.6, 50}, "0.569883536"},
    {"LiBrKXVs", {150, 0.65}, "0.761248969"},
    {"LiBrKXVs", {300, 0.8, 500}, "1.09804577"},
    {"LiBrKXVs", {300, 0}, "3.24790088"},
    {"LiBrKXVCp", {50, 0.5, 10}, "2.19542645"},
    {"LiBrKXVCp", {50, 0.5}, "2.19542853"},
    {"LiBrKXVCp", {20, 0}, "4.18078362"},
    {"LiBrKXVCp", {0, 0, 0}, "4.22358793"},
    {"LiBrKXVCp", {25, 0.55, 1}, "2.00784532"},
    {"LiBrKXVCp", {100, 0.6, 50}, "1.96214517"},
    {"LiBrKXVCp", {150, 0.65}, "1.83536182"},
    {"LiBrKXVCp", {300, 0.8, 500}, "1.44637916"},
    {"LiBrKXVCp", {300, 0}, "5.36673193"},
    {"LiBrKXVCp", {50, 0.5, 0}, "2.19542964"},
    {"LiBrKXVCp", {50, 0.5, 500}, "2.19527026"},
    {"LiBrKXVv", {25, 0.5}, "0.000652276885"},
    {"LiBrKXVv", {0, 0.5}, "0.000647300295"},
    {"LiBrKXVv", {300, 0.5}, "0.000747708658"},
    {"LiBrKXVv", {25, 0.8}, nullptr},
};

// One row for a procedure: its inputs and the four expected outputs as quoted text, in the order
// the procedure writes them.
struct ProcRow {
    const char* name;
    std::vector<double> in;
    const char* out[4];
};

// The first output of each row equals the matching function's result at the same inputs; in the X
// = 0 rows the third output equals the first.
const ProcRow kProcedures[] = {
    {"LibrKXVpart_h", {50, 0.5, 10}, {"107.303255", "1.20947051", "46.8297294", "167.776780"}},
    {"LibrKXVpart_h", {25, 0.55, 1}, {"66.7046772", "3.62478047", "-132.658249", "229.819798"}},
    {"LibrKXVpart_h", {100, 0.6, 50}, {"234.548014", "3.66784577", "14.4772678", "381.261845"}},
    {"LibrKXVpart_h", {300, 0.8, 500}, {"689.539404", "8.11274369", "40.5199087", "851.794278"}},
    {"LibrKXVpart_h", {20, 0, 2.339}, {"83.2719333", "-27.5993007", "83.2719333", "-2676.65814"}},
    {"LibrKXVpart_s",
     {50, 0.5, 10},
     {"0.360445990", "-0.00854058103", "0.787475042", "-0.0665830611"}},
    {"LibrKXVpart_s",
     {25, 0.55, 1},
     {"0.157360298", "-0.00492302177", "0.428126496", "-0.0641756816"}},
    {"LibrKXVpart_s",
     {100, 0.6, 50},
     {"0.569883536", "-0.00899928261", "1.10984049", "0.209912232"}},
    {"LibrKXVpart_s",
     {300, 0.8, 500},
     {"1.09804577", "-0.0108233283", "1.96391204", "0.881579205"}},
    {"LibrKXVpart_s",
     {20, 0, 2.339},
     {"0.295809680", "-0.0505020595", "0.295809680", "-4.75439627"}},
    {"LibrKXVpart_v",
     {25, 0.5},
     {"0.000652276885", "-6.97916272e-06", "0.00100123502", "0.00030331875"}},
    {"LibrKXVpart_v",
     {25, 0},
     {"0.00100219123", "-7.01741107e-06", "0.00100219123", "0.000300450123"}},
    {"LibrKXVpart_v",
     {0, 0.8},
     {"0.000435541916", "-7.0907567e-06", "0.00100280245", "0.000293726782"}},
    {"LibrKXVpart_v",
     {300, 0.8},
     {"0.000441725741", "-9.70815164e-06", "0.00121837787", "0.000247562708"}},
};

// Builds the bounds message the module writes; the severity carries its own colon and space, so
// message("Warning: ", "LiBrKXVh", "X <= 80 % LiBr") gives "Warning: LiBrKXVh: Input out of
// bounds: X <= 80 % LiBr".
std::string message(const char* severity, const std::string& msg_name, const char* range) {
    return std::string(severity) + msg_name + ": Input out of bounds: " + range;
}

}  // namespace

// Every row is called with mode 0 and the text "host text"; a clean function call must return mode
// 0 and leave that text as it was.
TEST(Properties, ReferenceValuesOfTheFunctions) {
    for (const FnRow& r : kValues) {
        SCOPED_TRACE(::testing::Message() << r.name << ::testing::PrintToString(r.in));
        const kxvcaller::Call c = fn(r.name, r.in, 0, "host text");
        if (r.expected) {
            EXPECT_QUOTED(c.result, r.expected);
        }
        EXPECT_EQ(c.mode, 0);
        EXPECT_EQ(c.text, "host text");
        EXPECT_HOST_SAFE(c);
    }
}

// Unlike the functions, a clean procedure call clears the host's text to "" rather than leaving
// it.
TEST(Properties, ReferenceValuesOfTheProcedures) {
    for (const ProcRow& r : kProcedures) {
        SCOPED_TRACE(::testing::Message() << r.name << ::testing::PrintToString(r.in));
        const kxvcaller::Call c = proc(r.name, r.in, 4, 0, "host text");
        // ASSERT, not EXPECT, so that a short output list ends the test before the loop below
        // indexes past its end.
        ASSERT_EQ(c.outputs.size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_QUOTED(c.outputs[static_cast<std::size_t>(i)], r.out[i]);
        EXPECT_EQ(c.mode, 0);
        EXPECT_EQ(c.text, "");
        EXPECT_HOST_SAFE(c);
        // r.in[1] is the concentration X; with no LiBr the water term and the mixture value must
        // be bitwise equal.
        if (r.in[1] == 0) {
            EXPECT_EQ(c.outputs[2], c.outputs[0]);  // pure water: z_w is z
        }
    }
}

// Sixteen temperature and concentration pairs at a fixed 7.5 kPa; EXPECT_EQ on doubles demands
// bitwise equality, so each procedure must reach its first output by the same arithmetic as its
// function.
TEST(Properties, ProceduresMatchTheirFunctions) {
    for (double Tc : {0.0, 37.5, 150.0, 300.0})
        for (double X : {0.0, 0.3, 0.62, 0.8}) {
            const double P = 7.5;
            EXPECT_EQ(proc("LibrKXVpart_h", {Tc, X, P}, 4).outputs[0],
                      fn("LiBrKXVh", {Tc, X, P}).result);
            EXPECT_EQ(proc("LibrKXVpart_s", {Tc, X, P}, 4).outputs[0],
                      fn("LiBrKXVs", {Tc, X, P}).result);
            EXPECT_EQ(proc("LibrKXVpart_v", {Tc, X}, 4).outputs[0], fn("LiBrKXVv", {Tc, X}).result);
            // v_TX takes the concentration in percent, so the fraction is scaled: X = 0.62 is
            // passed as 62.
            EXPECT_EQ(fn("LiBrKXVv", {Tc, X}).result, kxv::v_TX(Tc, 100 * X));
            // With only two inputs the enthalpy is evaluated at the equilibrium pressure
            // Psat_TX(Tc, X), which stands in for the missing third input.
            EXPECT_EQ(fn("LiBrKXVh", {Tc, X}).result, kxv::h_TXP(Tc, X, kxv::Psat_TX(Tc, X)));
        }
}

// The single-result functions refuse a concentration out of range; the
// procedures compute all the same. Temperature and pressure only warn.
TEST(Properties, RefusalsAndWarnings) {
    // Above 0.8 the concentration message wins even when temperature (301) or pressure (600) is
    // also out; the result is 0 and mode -5.
    for (const char* name : {"LiBrKXVh", "LiBrKXVs", "LiBrKXVCp"}) {
        SCOPED_TRACE(name);
        for (std::vector<double> in :
             {std::vector<double>{50, 0.80001, 10}, {301, 0.9}, {50, 0.9, 600}}) {
            const kxvcaller::Call c = fn(name, in, 0, "x");
            EXPECT_EQ(c.result, 0.0);
            EXPECT_EQ(c.mode, -5);
            EXPECT_EQ(c.text, message("Warning: ", name, "X <= 80 % LiBr"));
        }
        // A negative concentration is reported as an Error, not a Warning, and is refused in the
        // same way.
        const kxvcaller::Call neg = fn(name, {50, -0.1, 10});
        EXPECT_EQ(neg.result, 0.0);
        EXPECT_EQ(neg.mode, -5);
        EXPECT_EQ(neg.text, message("Error: ", name, "0 <= X"));
        // The later pressure message replaces the temperature message.
        const kxvcaller::Call both = fn(name, {-1, 0.5, 600});
        EXPECT_EQ(both.mode, -5);
        EXPECT_EQ(both.text, message("Warning: ", name, "0 < P < 500 kPa"));
        // With two inputs the temperature warns and the equilibrium pressure is never checked.
        const kxvcaller::Call hot = fn(name, {350, 0.5}, 0, "x");
        EXPECT_EQ(hot.mode, -5);
        EXPECT_EQ(hot.text, kxvtest::tc_message(name));
        EXPECT_TRUE(std::isfinite(hot.result));
        // For 0, 1 or 4 inputs the mode word passed in (3) comes back unchanged; only the text is
        // replaced and the result is 0.
        for (int n : {0, 1, 4}) {
            const kxvcaller::Call c =
                fn(name, std::vector<double>(static_cast<std::size_t>(n), 0.5), 3);
            EXPECT_EQ(c.text, std::string(name) + " expects two or three inputs");
            EXPECT_EQ(c.mode, 3);
            EXPECT_EQ(c.result, 0.0);
        }
    }
    // These calls warned with mode -5 above, yet each one still returns a computed value.
    EXPECT_QUOTED(fn("LiBrKXVh", {-1, 0.5, 600}).result, "-1.71586241");
    EXPECT_QUOTED(fn("LiBrKXVs", {-1, 0.5, 600}).result, "-0.00771712320");
    EXPECT_QUOTED(fn("LiBrKXVCp", {-1, 0.5, 600}).result, "2.07148270");

    // Volume at -10 °C warns about temperature but still returns a value.
    const kxvcaller::Call cold = fn("LiBrKXVv", {-10, 0.5});
    EXPECT_QUOTED(cold.result, "0.00064548228");
    EXPECT_EQ(cold.mode, -5);
    EXPECT_EQ(cold.text, kxvtest::tc_message("LiBrKXVv"));
    // Volume refuses X = 0.9 both inside (25) and outside (301) the temperature range, and reports
    // only the concentration.
    for (double Tc : {25.0, 301.0}) {
        const kxvcaller::Call c = fn("LiBrKXVv", {Tc, 0.9});
        EXPECT_EQ(c.result, 0.0);
        EXPECT_EQ(c.text, "Warning: LiBrKXVv: Input out of bounds: X <= 80 % LiBr");
    }
    EXPECT_EQ(fn("LiBrKXVv", {25, -0.1}).text, "Error: LiBrKXVv: Input out of bounds: 0 <= X");
    // Volume takes exactly two inputs; a third is a count error, and the mode passed in (4) is
    // returned unchanged.
    const kxvcaller::Call three = fn("LiBrKXVv", {25, 0.5, 10}, 4);
    EXPECT_EQ(three.text, "LiBrKXVv expects two inputs");
    EXPECT_EQ(three.mode, 4);
}

// The procedures check the same bounds and write the message, but still compute the outputs and
// return mode 0.
TEST(Properties, ProceduresComputeWhateverTheChecksSay) {
    const kxvcaller::Call h = proc("LibrKXVpart_h", {50, 0.9, 600}, 4);
    EXPECT_QUOTED(h.outputs[0], "551.486611");
    EXPECT_EQ(h.text, "Warning: LiBrKXVpart_h: Input out of bounds: 0 < P < 500 kPa");
    EXPECT_EQ(h.mode, 0);
    EXPECT_QUOTED(proc("LibrKXVpart_h", {-1, 0.5, 600}, 4).outputs[0], "-1.71586241");
    const kxvcaller::Call s = proc("LibrKXVpart_s", {50, 0.9, 600}, 4);
    EXPECT_QUOTED(s.outputs[0], "0.445251641");
    EXPECT_EQ(s.text, "Warning: LiBrKXVpart_s: Input out of bounds: 0 < P < 500 kPa");
    const kxvcaller::Call hot = proc("LibrKXVpart_s", {350, 0.5, 10}, 4);
    EXPECT_QUOTED(hot.outputs[0], "1.86052411");
    EXPECT_EQ(hot.text, kxvtest::tc_message("LiBrKXVpart_s"));
    EXPECT_EQ(hot.mode, 0);

    // Volume rows: out-of-range inputs with their expected outputs and the message the procedure
    // must leave.
    const struct {
        std::vector<double> in;
        const char* out[4];
        std::string text;
    } volume[] = {
        {{25, -0.1},
         {"0.00107240359", "-7.02506074e-06", "0.00100215298", "0.000299646908"},
         "Error: LiBrKXVpart_v: Input out of bounds: 0 <= X"},
        {{-10, 0.9},
         {"0.000360303621", "-7.19558848e-06", "0.00100790658", "0.000288347737"},
         kxvtest::tc_message("LiBrKXVpart_v")},
    };
    for (const auto& r : volume) {
        // The mode passed in is 6 and must come back 0, so the procedure overwrites the mode word
        // even when it writes a warning.
        const kxvcaller::Call c = proc("LibrKXVpart_v", r.in, 4, 6);
        for (int i = 0; i < 4; ++i) EXPECT_QUOTED(c.outputs[static_cast<std::size_t>(i)], r.out[i]);
        EXPECT_EQ(c.text, r.text);
        EXPECT_EQ(c.mode, 0);
    }
    // A negative concentration gives NaN in all four outputs of h and s, still with mode 0.
    for (const char* name : {"LibrKXVpart_h", "LibrKXVpart_s"}) {
        const kxvcaller::Call c = proc(name, {50, -0.1, 10}, 4);
        for (double v : c.outputs) EXPECT_TRUE(std::isnan(v)) << name;
        EXPECT_EQ(c.mode, 0);
    }
}

TEST(Properties, CountsOfTheProcedures) {
    for (const char* name : {"LibrKXVpart_h", "LibrKXVpart_s", "LibrKXVpart_v"}) {
        SCOPED_TRACE(name);
        // The exported names use "Libr", so name[12] is the letter after "LibrKXVpart_" (h, s or
        // v), while the messages spell "LiBr".
        const std::string msg = std::string("LiBrKXVpart_") + name[12];
        const std::size_t ins = name[12] == 'v' ? 2 : 3;
        // One input more than the procedure takes must give mode 1 and the count message.
        const kxvcaller::Call wrong_in = proc(name, std::vector<double>(ins + 1, 1.0), 3);
        EXPECT_EQ(wrong_in.mode, 1);
        EXPECT_EQ(wrong_in.text,
                  msg + (ins == 2 ? " expects two inputs" : " expects three inputs"));
        // Three or five outputs give mode 2; every output must still hold kUnwritten, so none is
        // written on this path.
        for (std::size_t outs : {3u, 5u}) {
            const kxvcaller::Call wrong_out = proc(name, std::vector<double>(ins, 1.0), outs);
            EXPECT_EQ(wrong_out.mode, 2);
            EXPECT_EQ(wrong_out.text, msg + " requires 4 outputs");
            for (double v : wrong_out.outputs) EXPECT_EQ(v, kxvcaller::kUnwritten);
        }
    }
}
