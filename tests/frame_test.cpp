// The calling protocol as a host sees it: queries, counts, range checks,
// mode words and the text buffer, on the built module.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "test_support.hpp"

using kxvcaller::kUnwritten;
using kxvtest::fn;
using kxvtest::proc;

namespace {

// Every export's three query answers, as the host reads them.
struct QueryRow {
    // Chooses whether the export is called as a procedure, with an output list, or as a function.
    const char* name;
    bool procedure;
    const char* call;
    const char* in_units;
    const char* out_units;
};

// The texts are the module's own, kept verbatim. The LibrKXVpart_* exports keep their lowercase
// 'r', while their call texts spell it LiBrKXV. The call text of LiBrKXVh ends with a space.
const QueryRow kQueries[] = {
    {"LiBrKXVActCoef", false, "N = LiBrKXVActCoef(Tc,X,P)", "C,-,kPa", "-"},
    {"LiBrKXVCond", false, "k = LiBrKXVCond(Tc,X)", "C,-", "W/m-K"},
    {"LiBrKXVRefIndex", false, "N = LiBrKXVRefIndex(Tc,X)", "C,-", "-"},
    {"LiBrKXVTCryst", false, "T_cryst = LiBrKXVTCryst(X)", "-", "C"},
    {"LiBrKXVVisc", false, "mu = LiBrKXVVisc(Tc,X)", "C,-", "cP"},
    {"LiBrKXVuw", false, "mu_w = LiBrKXVuw(Tc,X, P)", "C,-,kPa", "J/g"},
    {"LiBrKXVus", false, "mu_libr = LiBrKXVus(Tc,X, P)", "C,-,kPa", "J/g"},
    {"LiBrKXVh", false, "h = LiBrKXVh(Tc,X,P) or h_sat = LiBrKXVh(Tc,X) ", "C,-,kPa", "J/g"},
    {"LiBrKXVs", false, "s = LiBrKXVs(Tc,X,P) or s_sat = LiBrKXVs(Tc,X)", "C,-,kPa", "J/g-K"},
    {"LiBrKXVCp", false, "cp = LiBrKXVCp(Tc,X,P) or cp_sat = LiBrKXVCp(Tc,X)", "C,-,kPa", "J/g-K"},
    {"LiBrKXVv", false, "v = LiBrKXVv(Tc,X)", "C,-", "m^3/kg"},
    {"LibrKXVpart_h", true, "CALL LiBrKXVpart_h(Tc, X, P : h, dhdx, h_w, h_s)", "C,-,kPa",
     "J/g,J/g,J/g,J/g"},
    {"LibrKXVpart_s", true, "CALL LiBrKXVpart_s(Tc, X, P : s, dsdx, s_w, s_s)", "C,-,kPa",
     "J/g-K,J/g-K,J/g-K,J/g-K"},
    {"LibrKXVpart_v", true, "CALL LiBrKXVpart_v(Tc, X : v, dvdx, v_w, v_s)", "C,-",
     "m^3/kg,m^3/kg,m^3/kg,m^3/kg"},
    {"LiBrKXVp", false, "P_sat = LiBrKXVp(Tc,X)", "C,-", "kPa"},
    {"LiBrKXVT", false, "T_sat = LiBrKXVT(P,X)", "kPa,-", "C"},
    {"LiBrKXVX", false, "X_sat = LiBrKXVX(T, P)", "C,kPa", "-"},
    {"LiBrKXVflash", true, "CALL LiBrKXVflash(h, P, x_in : q, T, x, hl, hv)", "J/g,kPa,-",
     "-,C,-,J/g,J/g"},
    {"LibrKXVpart_g", true, "CALL LiBrKXVpart_g(Tc, X, P : g, dgdx, mu_w, mu_s)", "C,-,kPa",
     "J/g,J/g,J/g,J/g"},
};

// Accepted input counts and the message for any other count.
struct CountRow {
    const char* name;
    int accepted_min, accepted_max;
    int outputs;  // 0 for a single-result function
    const char* count_message;
    // Null for single-result functions, which have no output count to refuse.
    const char* output_message;
};

// Every count message uses the LiBrKXV spelling, including those of the LibrKXV exports.
const CountRow kCounts[] = {
    {"LiBrKXVuw", 3, 3, 0, "LiBrKXVuw expects three inputs", nullptr},
    {"LiBrKXVus", 3, 3, 0, "LiBrKXVus expects three inputs", nullptr},
    {"LiBrKXVh", 2, 3, 0, "LiBrKXVh expects two or three inputs", nullptr},
    {"LiBrKXVs", 2, 3, 0, "LiBrKXVs expects two or three inputs", nullptr},
    {"LiBrKXVCp", 2, 3, 0, "LiBrKXVCp expects two or three inputs", nullptr},
    {"LiBrKXVv", 2, 2, 0, "LiBrKXVv expects two inputs", nullptr},
    {"LibrKXVpart_h", 3, 3, 4, "LiBrKXVpart_h expects three inputs",
     "LiBrKXVpart_h requires 4 outputs"},
    {"LibrKXVpart_s", 3, 3, 4, "LiBrKXVpart_s expects three inputs",
     "LiBrKXVpart_s requires 4 outputs"},
    {"LibrKXVpart_v", 2, 2, 4, "LiBrKXVpart_v expects two inputs",
     "LiBrKXVpart_v requires 4 outputs"},
    {"LiBrKXVp", 2, 2, 0, "LiBrKXVp expects two inputs", nullptr},
    {"LiBrKXVT", 2, 2, 0, "LiBrKXVT expects two inputs", nullptr},
    {"LiBrKXVX", 2, 2, 0, "LiBrKXVX expects two inputs", nullptr},
    // The doubled verb is the module's text to the letter, as hosts meet it.
    {"LiBrKXVflash", 3, 3, 5, "LiBrKXVflash expects three inputs",
     "LiBrKXVflash requires requires 5 outputs"},
    {"LibrKXVpart_g", 3, 3, 4, "LiBrKXVpart_g expects three inputs",
     "LiBrKXVpart_g requires 4 outputs"},
};

// Gives n inputs of 0.5.
std::vector<double> inputs(int n) { return std::vector<double>(static_cast<std::size_t>(n), 0.5); }

}  // namespace

// DLFNames copies 137 bytes, DLPNames 68 and FDLNames none. The sizes are checked as well as the
// texts.
TEST(NameLists, CopyTheirTextsVerbatim) {
    const char* const expected_f =
        "LiBrKXVCond,LiBrKXVVisc,LiBrKXVCp,LiBrKXVT,LiBrKXVX,LiBrKXVh,LiBrKXVuw,LiBrKXVus,"
        "LiBrKXVv,LiBrKXVs,LiBrKXVp,LiBrKXVTCryst,LiBrKXVRefIndex";
    const char* const expected_p =
        "LibrKXVpart_g,LibrKXVpart_h,LibrKXVpart_s,LibrKXVpart_v,LiBrKXVflash";
    struct {
        const char* name;
        const char* text;
        std::size_t length;
    } rows[] = {{"DLFNames", expected_f, 137}, {"DLPNames", expected_p, 68}, {"FDLNames", "", 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        void* f = kxvcaller::find_export(kxvtest::module(), r.name);
        ASSERT_NE(f, nullptr);
        const kxvcaller::Call c =
            kxvcaller::call_name_list(reinterpret_cast<kxvcaller::NameListFn>(f));
        EXPECT_EQ(c.text, r.text);
        EXPECT_EQ(c.text.size(), r.length);
        EXPECT_HOST_SAFE(c);
    }
}

// 12 commas means 13 function names and 4 commas means 5 procedures. The lists contain no spaces,
// and LiBrKXVActCoef is missing although it is exported.
TEST(NameLists, NameThirteenFunctionsAndFiveProcedures) {
    void* f = kxvcaller::find_export(kxvtest::module(), "DLFNames");
    void* p = kxvcaller::find_export(kxvtest::module(), "DLPNames");
    ASSERT_TRUE(f && p);
    const std::string fs =
        kxvcaller::call_name_list(reinterpret_cast<kxvcaller::NameListFn>(f)).text;
    const std::string ps =
        kxvcaller::call_name_list(reinterpret_cast<kxvcaller::NameListFn>(p)).text;
    EXPECT_EQ(std::count(fs.begin(), fs.end(), ','), 12);
    EXPECT_EQ(fs.find("LiBrKXVActCoef"), std::string::npos);
    EXPECT_EQ(std::count(ps.begin(), ps.end(), ','), 4);
    EXPECT_EQ(fs.find(' '), std::string::npos);
}

// Mode words -1, -2 and -3 select the call text, the input units and the output units. The text
// "old" is replaced, the mode word comes back unchanged, functions return 0, and procedures leave
// every output unwritten.
TEST(Queries, EveryExportAnswersItsThreeTexts) {
    for (const QueryRow& r : kQueries) {
        const char* expected[] = {r.call, r.in_units, r.out_units};
        for (int q = 1; q <= 3; ++q) {
            SCOPED_TRACE(std::string(r.name) + " mode -" + std::to_string(q));
            // Every export gets three inputs, and every procedure four outputs, whatever counts it
            // takes. LiBrKXVflash needs five outputs and LibrKXVpart_v two inputs, yet both still
            // answer, so queries are served before any count is checked.
            const kxvcaller::Call c = r.procedure ? proc(r.name, {25, 0.5, 10}, 4, -q, "old")
                                                  : fn(r.name, {25, 0.5, 10}, -q, "old");
            EXPECT_EQ(c.text, expected[q - 1]);
            EXPECT_EQ(c.mode, -q);
            EXPECT_HOST_SAFE(c);
            if (r.procedure)
                for (double v : c.outputs) EXPECT_EQ(v, kUnwritten);
            else
                EXPECT_EQ(c.result, 0.0);
        }
    }
}

// A function keeps the host's mode word, 7 here, and returns 0. A procedure sets the mode word to
// 1 and leaves its outputs unwritten.
TEST(Counts, WrongInputCountGivesTheCountMessage) {
    for (const CountRow& r : kCounts) {
        // Each input count from 0 to 5 that the export does not accept is tried.
        for (int n : {0, 1, 2, 3, 4, 5}) {
            if (n >= r.accepted_min && n <= r.accepted_max) continue;
            SCOPED_TRACE(std::string(r.name) + " with " + std::to_string(n) + " inputs");
            if (r.outputs == 0) {
                const kxvcaller::Call c = fn(r.name, inputs(n), 7, "old");
                EXPECT_EQ(c.text, r.count_message);
                EXPECT_EQ(c.mode, 7);
                EXPECT_EQ(c.result, 0.0);
                EXPECT_HOST_SAFE(c);
            } else {
                // The input count is tested first, so a wrong output list too still gives 1.
                for (std::size_t outs : {std::size_t(r.outputs), std::size_t(r.outputs + 1)}) {
                    const kxvcaller::Call c = proc(r.name, inputs(n), outs, 7, "old");
                    EXPECT_EQ(c.text, r.count_message);
                    EXPECT_EQ(c.mode, 1);
                    for (double v : c.outputs) EXPECT_EQ(v, kUnwritten);
                    EXPECT_HOST_SAFE(c);
                }
            }
        }
    }
}

// With the inputs accepted, any wrong output count sets the mode word to 2, writes the output
// message and writes no output. Zero outputs is tried too.
TEST(Counts, WrongOutputCountGivesTheOutputMessage) {
    for (const CountRow& r : kCounts) {
        if (r.outputs == 0) continue;
        for (int outs : {0, r.outputs - 1, r.outputs + 1}) {
            SCOPED_TRACE(std::string(r.name) + " with " + std::to_string(outs) + " outputs");
            const kxvcaller::Call c =
                proc(r.name, inputs(r.accepted_min), static_cast<std::size_t>(outs), 0, "old");
            EXPECT_EQ(c.text, r.output_message);
            EXPECT_EQ(c.mode, 2);
            for (double v : c.outputs) EXPECT_EQ(v, kUnwritten);
            EXPECT_HOST_SAFE(c);
        }
    }
}

// A list whose last node links back into it is refused like any wrong
// count, without touching the lists, instead of holding the host forever.
TEST(Counts, CyclicListsCountAsTooLong) {
    // Ring's values start at the unwritten sentinel and rise by one per node, and its last node
    // links back to the first. intact checks that no value or link has changed.
    struct Ring {
        ValueNode nodes[5];
        explicit Ring(int n) {
            for (int i = 0; i < n; ++i) nodes[i] = {kUnwritten + i, &nodes[(i + 1) % n]};
        }
        bool intact(int n) const {
            for (int i = 0; i < n; ++i)
                if (nodes[i].value != kUnwritten + i || nodes[i].next != &nodes[(i + 1) % n])
                    return false;
            return true;
        }
    };
    const auto function = reinterpret_cast<kxvcaller::FunctionFn>(
        kxvcaller::find_export(kxvtest::module(), "LiBrKXVp"));
    const auto procedure = reinterpret_cast<kxvcaller::ProcedureFn>(
        kxvcaller::find_export(kxvtest::module(), "LibrKXVpart_h"));
    ASSERT_TRUE(function && procedure);
    // Uses the host's buffer size and starts with "old" so that an overwrite shows.
    char text[kxvcaller::kBufferSize] = "old";
    {
        // LiBrKXVp takes two inputs, and this ring has only two distinct nodes. The cycle still
        // counts as past the bound, so the call gets the count message, and the function leaves
        // the mode word at 7.
        Ring in(2);
        int mode = 7;
        EXPECT_EQ(function(text, &mode, in.nodes), 0.0);
        EXPECT_STREQ(text, "LiBrKXVp expects two inputs");
        EXPECT_EQ(mode, 7);
        EXPECT_TRUE(in.intact(2));
    }
    {
        // The input cycle is refused first, with mode 1, and neither list is touched.
        Ring in(3), out(4);
        int mode = 0;
        procedure(text, &mode, in.nodes, out.nodes);
        EXPECT_STREQ(text, "LiBrKXVpart_h expects three inputs");
        EXPECT_EQ(mode, 1);
        EXPECT_TRUE(in.intact(3));
        EXPECT_TRUE(out.intact(4));
    }
    {
        // A proper three-node input list reaches the output check, where the cyclic output list is
        // refused with mode 2.
        ValueNode in[3] = {{25, &in[1]}, {0.5, &in[2]}, {10, nullptr}};
        Ring out(4);
        int mode = 0;
        procedure(text, &mode, in, out.nodes);
        EXPECT_STREQ(text, "LiBrKXVpart_h requires 4 outputs");
        EXPECT_EQ(mode, 2);
        EXPECT_TRUE(out.intact(4));
    }
}

// Any mode word other than -1 to -3 computes. That includes 1 and 2, the procedures' refusal
// codes, and -5, the functions' range-warning code. A function leaves the mode word and text as
// they were, while a procedure sets the mode word to 0 and clears the text.
TEST(ModeWord, AnyOtherValueComputesAndComesBackUnchanged) {
    for (int mode : {0, 5, -4, -5, 1, 2}) {
        SCOPED_TRACE(mode);
        const kxvcaller::Call c = fn("LiBrKXVuw", {50, 0.5, 10}, mode, "left by the host");
        EXPECT_QUOTED(c.result, "-207.64283");
        EXPECT_EQ(c.mode, mode);
        EXPECT_EQ(c.text, "left by the host");
        const kxvcaller::Call p = proc("LibrKXVpart_g", {50, 0.5, 10}, 4, mode, "left by the host");
        EXPECT_EQ(p.mode, 0);
        EXPECT_EQ(p.text, "");
        EXPECT_QUOTED(p.outputs[0], "-9.17486693");
    }
}

// A function refuses an out-of-range concentration: it returns 0 with mode -5 and the message. A
// procedure still writes every output, sets the mode word to 0 and leaves the same message in its
// text.
TEST(RangeChecks, ConcentrationEndsAFunctionButNotAProcedure) {
    struct {
        double X;
        const char* f_text;
        const char* p_text;
    } rows[] = {
        {0.8000001, "Warning: LiBrKXVuw: Input out of bounds: X <= 80 % LiBr",
         "Warning: LiBrKXVpart_g: Input out of bounds: X <= 80 % LiBr"},
        {-0.1, "Error: LiBrKXVuw: Input out of bounds: 0 <= X",
         "Error: LiBrKXVpart_g: Input out of bounds: 0 <= X"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.X);
        // Tc and P out of range as well: the concentration check ends the call first.
        const kxvcaller::Call f = fn("LiBrKXVuw", {301, r.X, 600});
        EXPECT_EQ(f.result, 0.0);
        EXPECT_EQ(f.mode, -5);
        EXPECT_EQ(f.text, r.f_text);
        // The host's mode word of 3 is overwritten with 0.
        const kxvcaller::Call p = proc("LibrKXVpart_g", {50, r.X, 10}, 4, 3);
        EXPECT_EQ(p.mode, 0);
        EXPECT_EQ(p.text, r.p_text);
        for (double v : p.outputs) EXPECT_NE(v, kUnwritten);
        EXPECT_HOST_SAFE(p);
    }
    // A negative percentage has no real x^1.1: every output is NaN.
    for (double v : proc("LibrKXVpart_g", {50, -0.1, 10}, 4).outputs) EXPECT_TRUE(std::isnan(v));
}

// A function with Tc or P out of range still returns a finite, nonzero result with mode -5. When
// both fail, the message of the later check, P, is the one left in the text.
TEST(RangeChecks, TemperatureAndPressureWarnAndTheLaterMessageStays) {
    const kxvcaller::Call f = fn("LiBrKXVuw", {301, 0.5, 600});
    EXPECT_EQ(f.mode, -5);
    EXPECT_EQ(f.text, "Warning: LiBrKXVuw: Input out of bounds: 0 < P < 500 kPa");
    EXPECT_TRUE(std::isfinite(f.result));
    EXPECT_NE(f.result, 0.0);

    const kxvcaller::Call t = fn("LiBrKXVuw", {-1, 0.5, 10});
    EXPECT_EQ(t.mode, -5);
    EXPECT_EQ(t.text, kxvtest::tc_message("LiBrKXVuw"));
    // "300", the one-byte degree sign and "C" make 5 bytes, so the bound must end the message.
    EXPECT_EQ(t.text.find("300\xB0"
                          "C"),
              t.text.size() - 5);  // one byte for the degree sign

    // The procedure reports with mode 0. With only Tc out of range, the Tc message is the one it
    // leaves.
    const kxvcaller::Call p = proc("LibrKXVpart_g", {301, 0.5, 600}, 4);
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(p.text, "Warning: LiBrKXVpart_g: Input out of bounds: 0 < P < 500 kPa");
    const kxvcaller::Call pt = proc("LibrKXVpart_g", {301, 0.5, 10}, 4);
    EXPECT_EQ(pt.text, kxvtest::tc_message("LiBrKXVpart_g"));
}

// Each bound itself passes: Tc of 0 and 300, X of 0 and 0.8, P of 0 and 500. The function keeps
// the host's text "kept" and mode 0, while the procedure clears the text and sets the mode word
// from 9 to 0.
TEST(RangeChecks, TheBoundsThemselvesPass) {
    const std::vector<std::vector<double>> states = {{0, 0.5, 10},  {300, 0.5, 10}, {50, 0, 10},
                                                     {50, 0.8, 10}, {50, 0.5, 0},   {50, 0.5, 500}};
    for (const auto& s : states) {
        SCOPED_TRACE(::testing::PrintToString(s));
        const kxvcaller::Call f = fn("LiBrKXVuw", s, 0, "kept");
        EXPECT_EQ(f.mode, 0);
        EXPECT_EQ(f.text, "kept");
        const kxvcaller::Call p = proc("LibrKXVpart_g", s, 4, 9, "kept");
        EXPECT_EQ(p.mode, 0);
        EXPECT_EQ(p.text, "");
    }
}

// A NaN in any one input passes every check, gets no message, leaves the mode word alone and
// carries through to a NaN result.
TEST(RangeChecks, NotANumberPassesEveryCheck) {
    const double nan = std::nan("");
    for (int i = 0; i < 3; ++i) {
        std::vector<double> in = {50, 0.5, 10};
        in[static_cast<std::size_t>(i)] = nan;
        SCOPED_TRACE(i);
        const kxvcaller::Call f = fn("LiBrKXVuw", in, 0, "kept");
        EXPECT_TRUE(std::isnan(f.result));
        EXPECT_EQ(f.mode, 0);
        EXPECT_EQ(f.text, "kept");
        const kxvcaller::Call p = proc("LibrKXVpart_g", in, 4);
        EXPECT_EQ(p.text, "");
        EXPECT_TRUE(std::isnan(p.outputs[0]));
    }
}

#if defined(_WIN32)
#include <windows.h>

#include <fstream>

// The host may also find an export by its ordinal: 1 to 22 in the byte
// order of the names, each the same entry as the name.
TEST(WindowsModule, OrdinalsNameTheSameEntries) {
    // Ordinals are counted in the order of the names file, which is the catalogue's byte order.
    // Each must resolve to the same address as its name. Exactly 22 exist, and neither a
    // leading-underscore name nor DllMain is exported.
    HMODULE h = reinterpret_cast<HMODULE>(kxvtest::module().handle);
    ASSERT_NE(h, nullptr);
    std::ifstream names(KXVLIBR_EXPORTED_NAMES);
    std::string name;
    WORD ordinal = 0;
    while (names >> name) {
        ++ordinal;
        FARPROC by_name = GetProcAddress(h, name.c_str());
        EXPECT_NE(by_name, nullptr) << name;
        EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(ordinal)), by_name) << name;
    }
    EXPECT_EQ(ordinal, 22);
    EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCEA(23)), nullptr);
    EXPECT_EQ(GetProcAddress(h, "_LiBrKXVh"), nullptr);
    EXPECT_EQ(GetProcAddress(h, "DllMain"), nullptr);
}
#endif
