// The C API's description of itself against the module it stands for: every
// function's names, inputs, outputs, units and query texts as the module's
// export answers its host's queries; the generic call against each typed
// call, bit for bit; and each way a generic call is refused.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "capi_faces.hpp"
#include "capi_typed.hpp"
#include "kxv.h"
#include "test_support.hpp"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

kxv_info describe(kxv_function f) {
    kxv_info d;
    EXPECT_EQ(kxv_describe(f, &d), KXV_OK);
    return d;
}

// An export's answer to one of the host's queries (modes -1, -2, -3).
std::string query(const kxv_info& d, int mode) {
    void* fn = kxvcaller::find_export(kxvtest::module(), d.export_name);
    EXPECT_NE(fn, nullptr) << d.export_name;
    if (!fn) return {};
    char text[256] = "";
    int m = mode;
    ValueNode in[3] = {{1, &in[1]}, {1, &in[2]}, {1, nullptr}};
    ValueNode out[5] = {{0, &out[1]}, {0, &out[2]}, {0, &out[3]}, {0, &out[4]}, {0, nullptr}};
    if (d.procedure)
        reinterpret_cast<kxvcaller::ProcedureFn>(fn)(text, &m, in, out);
    else
        reinterpret_cast<kxvcaller::FunctionFn>(fn)(text, &m, in);
    return text;
}

std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
    return parts;
}

TEST(Describe, EveryFunctionAsItsExportAnswersItsHost) {
    std::set<std::string> names;
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const auto f = static_cast<kxv_function>(i);
        const kxv_info d = describe(f);
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.id, f);
        EXPECT_TRUE(names.insert(d.name).second) << "two functions named alike";
        EXPECT_EQ(d.export_name, kxv_export_name(f));
        if (d.export_name != nullptr) {
            EXPECT_EQ(query(d, -1), d.call_text);
            EXPECT_EQ(query(d, -2), d.input_units);
            EXPECT_EQ(query(d, -3), d.output_units);
        } else {
            // A function of the C API alone: no export of the module by its
            // name, and texts of its own in the exports' form.
            EXPECT_EQ(kxvcaller::find_export(kxvtest::module(), d.name), nullptr);
            const std::string sequence = std::string(d.output[0].name) + " = " + d.name + "(";
            EXPECT_EQ(std::string(d.call_text).rfind(sequence, 0), 0u) << d.call_text;
            EXPECT_FALSE(d.procedure);
        }
        // The units of each input and output, in the export's order; a short
        // form has the first of its export's inputs.
        const auto in_units = split(d.input_units), out_units = split(d.output_units);
        ASSERT_LE(d.inputs, static_cast<int>(in_units.size()));
        EXPECT_EQ(d.inputs == static_cast<int>(in_units.size()), d.long_form < 0);
        for (int k = 0; k < d.inputs; ++k) EXPECT_EQ(d.input[k].unit, in_units[k]) << k;
        ASSERT_EQ(d.outputs, static_cast<int>(out_units.size()));
        for (int k = 0; k < d.outputs; ++k) EXPECT_EQ(d.output[k].unit, out_units[k]) << k;
        // A procedure's inputs and outputs are named as in its calling sequence.
        if (d.procedure) {
            std::string sequence = "(";
            for (int k = 0; k < d.inputs; ++k)
                sequence += (k ? ", " : "") + std::string(d.input[k].name);
            sequence += " : ";
            for (int k = 0; k < d.outputs; ++k)
                sequence += (k ? ", " : "") + std::string(d.output[k].name);
            EXPECT_NE(std::string(d.call_text).find(sequence + ")"), std::string::npos) << sequence;
            EXPECT_NE(d.result_name, nullptr);
        } else {
            EXPECT_EQ(d.outputs, 1);
            EXPECT_EQ(d.result_name, nullptr);
        }
        // The two forms of h, s and cp name each other.
        if (d.short_form >= 0) {
            const kxv_info s = describe(static_cast<kxv_function>(d.short_form));
            EXPECT_EQ(s.long_form, i);
            EXPECT_EQ(s.inputs + 1, d.inputs);
            EXPECT_STREQ(s.export_name, d.export_name);
        }
        for (int k = 0; k < d.flags; ++k) {
            EXPECT_LT(d.flag[k].output, d.outputs);
            EXPECT_NE(d.flag[k].bit & KXV_FLAG_BITS, 0u);
            EXPECT_GT(std::strlen(d.flag[k].meaning), 0u);
        }
        EXPECT_GT(std::strlen(d.summary), 0u);
        for (kxv_status bit = 1; bit <= KXV_RANGE_BITS; bit <<= 1)
            EXPECT_EQ((d.checks & bit) != 0, kxv_message(f, bit, nullptr, 0) > 0 &&
                                                 (d.long_form < 0 || bit != KXV_P_RANGE))
                << bit;
        EXPECT_EQ(d.refusing & ~d.checks, 0u);
    }
    EXPECT_EQ(describe(KXV_ENTHALPY_SAT).long_form, KXV_ENTHALPY);
    EXPECT_EQ(describe(KXV_P_SAT).flag[0].value, 9999.0);
    EXPECT_EQ(describe(KXV_T_CRYST).flag[0].bit, KXV_NO_LINE);
    EXPECT_EQ(describe(KXV_FLASH).flags, 3);
    // The checks each function makes, and those that refuse a state.
    EXPECT_EQ(describe(KXV_ENTHALPY).checks, KXV_X_LOW | KXV_X_HIGH | KXV_TC_RANGE | KXV_P_RANGE);
    EXPECT_EQ(describe(KXV_ENTHALPY).refusing, KXV_X_LOW | KXV_X_HIGH);
    EXPECT_EQ(describe(KXV_ENTHALPY_SAT).checks, KXV_X_LOW | KXV_X_HIGH | KXV_TC_RANGE);
    EXPECT_EQ(describe(KXV_PART_H).refusing, 0u);
    EXPECT_EQ(describe(KXV_FLASH).checks, KXV_X_LOW | KXV_X_HIGH | KXV_P_RANGE);
    EXPECT_EQ(describe(KXV_CONDUCTIVITY).checks, KXV_X_SPAN | KXV_TC_RANGE);
    EXPECT_EQ(describe(KXV_CONDUCTIVITY).refusing, 0u);
    EXPECT_EQ(describe(KXV_ACTIVITY_COEFFICIENT).checks, 0u);
    // The heat of absorption: the C API's own, with the checks and the flag
    // of the equilibrium pressure it stands on.
    for (kxv_function f : {KXV_HEAT_OF_ABSORPTION, KXV_HEAT_OF_ABSORPTION_CLAPEYRON}) {
        const kxv_info d = describe(f), p = describe(KXV_P_SAT);
        EXPECT_EQ(d.export_name, nullptr);
        EXPECT_EQ(kxv_export_name(f), nullptr);
        EXPECT_EQ(d.checks, p.checks);
        EXPECT_EQ(d.refusing, p.refusing);
        ASSERT_EQ(d.flags, 1);
        EXPECT_EQ(d.flag[0].value, p.flag[0].value);
        EXPECT_EQ(d.flag[0].bit, KXV_NOT_SETTLED);
        EXPECT_STREQ(d.output[0].unit, "J/g");
        EXPECT_STREQ(d.input_units, "C,-");
        EXPECT_STREQ(d.output_units, "J/g");
    }
    EXPECT_STREQ(describe(KXV_HEAT_OF_ABSORPTION).call_text, "dh_abs = heat_of_absorption(Tc,X)");
}

TEST(Describe, NameListsAndTheCrystallisationLine) {
    for (int i = 0; i < KXV_NAME_LIST_COUNT; ++i) {
        kxv_names_info l;
        ASSERT_EQ(kxv_describe_names(static_cast<kxv_name_list>(i), &l), KXV_OK);
        void* fn = kxvcaller::find_export(kxvtest::module(), l.export_name);
        ASSERT_NE(fn, nullptr) << l.export_name;
        char text[512] = "x";
        reinterpret_cast<kxvcaller::NameListFn>(fn)(text);
        EXPECT_STREQ(l.text, text) << l.export_name;
        // Each name a single-result function or a procedure lists has a record.
        for (const std::string& name : split(l.text)) {
            bool found = false;
            for (int f = 0; f < KXV_FUNCTION_COUNT; ++f)
                found |= describe(static_cast<kxv_function>(f)).export_name != nullptr &&
                         name == describe(static_cast<kxv_function>(f)).export_name;
            EXPECT_TRUE(found) << name;
        }
    }
    kxv_names_info l;
    EXPECT_EQ(kxv_describe_names(KXV_NAME_LIST_COUNT, &l), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_describe_names(KXV_FUNCTION_NAMES, nullptr), KXV_BAD_POINTER);

    // The line's range as its warning states it, in mass percent.
    double low = 0, high = 0;
    kxv_crystallisation_range(&low, &high);
    char text[256];
    kxv_message(KXV_T_CRYST, KXV_X_CRYST, text, sizeof text);
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "Warning: LiBrKXVTCryst: Input out of bounds: %.5f < X < %.5f %% LiBr", low * 100,
                  high * 100);
    EXPECT_STREQ(text, expected);
    double tc;
    EXPECT_EQ(kxv_t_cryst(low, &tc), KXV_OK);
    EXPECT_EQ(kxv_t_cryst(high, &tc), KXV_OK);
    EXPECT_EQ(kxv_t_cryst(std::nextafter(high, 1.0), &tc) & KXV_X_CRYST, KXV_X_CRYST);
}

std::vector<double> column(int k, int inputs, std::size_t n) {
    // Inside, at and beyond the ranges, with NaN and infinities: each input
    // runs through its own cycle so that the states mix.
    static const double kValues[][12] = {
        {-20, 0, 5, 25, 50, 85, 120, 150, 300, 350, kNaN, -0.0},
        {-0.1, 0, 0.2, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.8, 0.85, kNaN},
        {-1, 0, 0.8, 1, 5, 7.4, 10, 101.325, 500, 600, kNaN, 1e9},
    };
    std::vector<double> v(n);
    const int row = inputs == 1 ? 1 : k;
    for (std::size_t i = 0; i < n; ++i) v[i] = kValues[row][(i * (2 * k + 1) + i / 12) % 12];
    return v;
}

// The flash's inputs are an enthalpy, a pressure and a feed fraction.
std::vector<double> flash_column(int k, std::size_t n) {
    static const double kValues[][8] = {
        {-50, 50, 100, 150, 200, 600, 1500, kNaN},
        {0.8638, 3, 5, 7.3967, 20, 550, -1, kNaN},
        {-0.1, 0, 0.3, 0.5, 0.55, 0.6, 0.7, 0.85},
    };
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = kValues[k][(i * (2 * k + 1) + i / 8) % 8];
    return v;
}

TEST(Describe, TheGenericCallGivesEachTypedCallsBits) {
    constexpr std::size_t n = 3000;
    std::set<int> seen;
    for (const kxvtest::Typed& t : kxvtest::kTyped) {
        const kxv_info d = describe(t.f);
        SCOPED_TRACE(d.name);
        seen.insert(t.f);
        std::vector<std::vector<double>> cols;
        for (int k = 0; k < d.inputs; ++k)
            cols.push_back(t.f == KXV_FLASH ? flash_column(k, n) : column(k, d.inputs, n));
        const double* in[3] = {};
        for (int k = 0; k < d.inputs; ++k) in[k] = cols[k].data();
        // The typed scalar calls, one state at a time, then the typed array call.
        std::vector<std::vector<double>> want(d.outputs, std::vector<double>(n));
        std::vector<kxv_status> want_status(n);
        for (std::size_t i = 0; i < n; ++i) {
            double x[3], y[5];
            for (int k = 0; k < d.inputs; ++k) x[k] = cols[k][i];
            want_status[i] = t.scalar(x, y);
            for (int k = 0; k < d.outputs; ++k) want[k][i] = y[k];
        }
        for (int threads : {1, 2, 8}) {
            std::vector<std::vector<double>> typed(d.outputs, std::vector<double>(n));
            std::vector<std::vector<double>> generic(d.outputs, std::vector<double>(n));
            std::vector<kxv_status> typed_status(n), generic_status(n);
            double* typed_out[5];
            double* generic_out[5];
            for (int k = 0; k < d.outputs; ++k) {
                typed_out[k] = typed[k].data();
                generic_out[k] = generic[k].data();
            }
            const kxv_status a = t.array(n, in, typed_out, typed_status.data(), threads);
            const kxv_status b = kxv_call(t.f, n, d.inputs, in, d.outputs, generic_out,
                                          generic_status.data(), threads);
            EXPECT_EQ(a, b);
            EXPECT_EQ(typed_status, want_status) << threads;
            EXPECT_EQ(generic_status, want_status) << threads;
            for (int k = 0; k < d.outputs; ++k)
                for (std::size_t i = 0; i < n; ++i) {
                    const bool nan = std::isnan(want[k][i]);
                    ASSERT_TRUE(nan ? std::isnan(typed[k][i]) && std::isnan(generic[k][i])
                                    : kxvtest::same_bits(typed[k][i], want[k][i]) &&
                                          kxvtest::same_bits(generic[k][i], want[k][i]))
                        << "output " << k << " state " << i << " threads " << threads;
                }
        }
    }
    // Every function id that has typed calls was held against them.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(KXV_FUNCTION_COUNT));
}

TEST(Describe, RefusedGenericCallsWriteNothing) {
    // One buffer holds the inputs and the outputs, so that overlaps are exact.
    alignas(double) unsigned char buffer[16 * sizeof(double)];
    double* cell = reinterpret_cast<double*>(buffer);
    const auto reset = [&] {
        for (int i = 0; i < 16; ++i) cell[i] = -1.0;
        cell[0] = 50;
        cell[1] = 60;
        cell[2] = 0.5;
        cell[3] = 0.55;
    };
    kxv_status st[2] = {7, 7};
    const auto untouched = [&](int from) {
        for (int i = from; i < 16; ++i)
            if (cell[i] != -1.0) return false;
        return st[0] == 7 && st[1] == 7;
    };
    reset();
    const double* in[2] = {cell, cell + 2};
    double* out[1] = {cell + 4};
    kxv_info d;
    EXPECT_EQ(kxv_describe(KXV_FUNCTION_COUNT, &d), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_describe(static_cast<kxv_function>(-1), &d), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_describe(KXV_P_SAT, nullptr), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_call(KXV_FUNCTION_COUNT, 2, 2, in, 1, out, st, 1), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_call(static_cast<kxv_function>(-7), 2, 2, in, 1, out, st, 1), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_call(KXV_P_SAT, 2, 3, in, 1, out, st, 1), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_call(KXV_P_SAT, 2, 2, in, 4, out, st, 1), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_call(KXV_P_SAT, 0, 3, in, 1, out, st, 1), KXV_BAD_ARITY);
    EXPECT_EQ(kxv_call(KXV_P_SAT, 2, 2, nullptr, 1, out, st, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_call(KXV_P_SAT, 2, 2, in, 1, nullptr, st, 1), KXV_BAD_POINTER);
    const double* null_in[2] = {cell, nullptr};
    EXPECT_EQ(kxv_call(KXV_P_SAT, 2, 2, null_in, 1, out, st, 1), KXV_BAD_POINTER);
    EXPECT_EQ(kxv_call(KXV_P_SAT, 2, 2, in, 1, out, st, 0), KXV_BAD_THREADS);
    // An output that starts one byte before its input ends overlaps it.
    double* early[1] = {reinterpret_cast<double*>(buffer + 4 * sizeof(double) - 1)};
    EXPECT_EQ(kxv_call(KXV_P_SAT, 2, 2, in, 1, early, st, 1), KXV_BAD_OVERLAP);
    double* outs[4] = {cell + 4, cell + 5, cell + 8, cell + 10};
    EXPECT_EQ(kxv_call(KXV_PART_V, 2, 2, in, 4, outs, st, 1), KXV_BAD_OVERLAP);
    EXPECT_TRUE(untouched(4));
    // No states: nothing to do, whatever the arrays.
    EXPECT_EQ(kxv_call(KXV_P_SAT, 0, 2, nullptr, 1, nullptr, nullptr, 0), KXV_OK);
    EXPECT_EQ(kxv_p_sat_array(0, nullptr, nullptr, nullptr, nullptr, 1), KXV_OK);
    EXPECT_EQ(kxv_flash_array(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, 0),
              KXV_OK);
    EXPECT_TRUE(untouched(4));
    // An output that starts where its input ends does not overlap it.
    double* adjacent[1] = {cell + 4};
    EXPECT_EQ(kxv_call(KXV_P_SAT, 2, 2, in, 1, adjacent, st, 1), KXV_OK);
    double p;
    kxv_p_sat(50, 0.5, &p);
    EXPECT_TRUE(kxvtest::same_bits(cell[4], p));
    EXPECT_EQ(st[0], KXV_OK);
}

}  // namespace

namespace {

// The declarations of kxv.h, read as a C user reads them: each typed call,
// scalar and array, takes its inputs and outputs under the names the
// description gives them, in its order.
std::string declaration(const std::string& header, const std::string& name) {
    const std::string start = " " + name + "(";
    const std::size_t at = header.find(start);
    if (at == std::string::npos) return {};
    const std::size_t open = at + start.size(), close = header.find(')', open);
    std::string parameters = header.substr(open, close - open);
    std::string flat;
    for (char c : parameters)
        if (c != '\n') flat += c;
    return flat;
}

std::vector<std::string> parameter_names(const std::string& parameters) {
    std::vector<std::string> names;
    std::stringstream in(parameters);
    for (std::string p; std::getline(in, p, ',');) {
        const std::size_t last = p.find_last_of(" *");
        names.push_back(p.substr(last + 1));
    }
    return names;
}

TEST(Header, TypedCallsNameTheDescribedInputsAndOutputs) {
    const std::string header = kxvtest::read_text(KXVLIBR_CAPI_HEADER);
    ASSERT_FALSE(header.empty()) << KXVLIBR_CAPI_HEADER;
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const kxv_info d = describe(static_cast<kxv_function>(i));
        SCOPED_TRACE(d.name);
        std::vector<std::string> want;
        for (int j = 0; j < d.inputs; ++j) want.push_back(d.input[j].name);
        for (int k = 0; k < d.outputs; ++k) want.push_back(d.output[k].name);
        const std::string scalar = declaration(header, std::string("kxv_") + d.name);
        EXPECT_EQ(parameter_names(scalar), want) << scalar;
        const std::string array = declaration(header, std::string("kxv_") + d.name + "_array");
        std::vector<std::string> names = parameter_names(array);
        ASSERT_GE(names.size(), 3u) << array;
        EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
                  (std::vector<std::string>{"status", "threads"}));
        EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end() - 2), want) << array;
    }
}

}  // namespace
