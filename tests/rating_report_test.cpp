// The report of a sizing, a rating and a capacity target through the C
// API, for every machine it rates and every kind: the head names the
// machine, the kind and the row's own columns; every circuit's column and
// outlet and every exchanger has its line, with the row's and the result's
// values; the machine's own report closes it, unchanged; columns stay
// apart however wide their numbers; a row without a result reports its
// reason; the kinds describe themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "kxv.h"

namespace {

std::string report(const kxv_rating_result& r, int kind, const double* row) {
    std::string s(kxv_rating_report(&r, kind, row, nullptr, 0) + 1, '\0');
    s.resize(kxv_rating_report(&r, kind, row, &s[0], s.size()));
    return s;
}

std::string machine_report(const kxv_machine_result& r) {
    std::string s(kxv_machine_report(&r, nullptr, 0) + 1, '\0');
    s.resize(kxv_machine_report(&r, &s[0], s.size()));
    return s;
}

std::string reason(const kxv_rating_result& r) {
    std::string s(kxv_rating_reason_text(&r, nullptr, 0) + 1, '\0');
    s.resize(kxv_rating_reason_text(&r, &s[0], s.size()));
    return s;
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The line that starts with `start`, or "".
std::string line_of(const std::string& s, const std::string& start) {
    for (const std::string& l : lines(s))
        if (l.compare(0, start.size(), start) == 0) return l;
    return "";
}

// The words of a line after its first `skip` characters, split at spaces.
std::vector<std::string> words(const std::string& line, std::size_t skip = 0) {
    std::istringstream in(line.substr(std::min(skip, line.size())));
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The machines the C API rates: every one it describes that it also sizes.
std::vector<kxv_machine> rated_machines() {
    std::vector<kxv_machine> out;
    kxv_machine_info m;
    kxv_rating_info info;
    for (int k = 0; kxv_machine_describe(static_cast<kxv_machine>(k), &m) == KXV_OK; ++k)
        if (kxv_rating_describe(static_cast<kxv_machine>(k), &info) == KXV_OK)
            out.push_back(static_cast<kxv_machine>(k));
    return out;
}

std::vector<int> kinds() {
    std::vector<int> out;
    kxv_rating_kind_info k;
    for (int i = 0; kxv_rating_kind_describe(i, &k) == KXV_OK; ++i) out.push_back(i);
    return out;
}

// A row of a kind at its defaults, one column changed.
std::vector<double> defaults(kxv_machine m, int kind) {
    kxv_rating_info info;
    kxv_rating_describe(m, &info);
    std::vector<double> row(static_cast<std::size_t>(info.inputs));
    for (int k = 0; k < info.inputs; ++k) {
        kxv_machine_input in;
        kxv_rating_input_describe(m, kind, k, &in);
        row[static_cast<std::size_t>(k)] = in.default_value;
    }
    return row;
}

kxv_rating_result compute(kxv_machine m, int kind, const std::vector<double>& row) {
    std::vector<const double*> in(row.size());
    for (std::size_t k = 0; k < row.size(); ++k) in[k] = &row[k];
    kxv_rating_result r;
    kxv_rating_array(m, kind, 1, in.data(), &r, 1);
    return r;
}

TEST(RatingReport, TheKindsDescribeThemselves) {
    kxv_rating_kind_info k;
    const std::vector<int> all = kinds();
    ASSERT_EQ(all, (std::vector<int>{KXV_SIZING, KXV_RATING, KXV_CAPACITY}));
    std::vector<std::string> options;
    for (int i : all) {
        ASSERT_EQ(kxv_rating_kind_describe(i, &k), KXV_OK);
        EXPECT_EQ(k.id, i);
        EXPECT_GT(std::strlen(k.name), 0u);
        EXPECT_GT(std::strlen(k.title), 0u);
        EXPECT_GT(std::strlen(k.words), 0u);
        for (const std::string& o : options) EXPECT_NE(o, k.option);
        options.push_back(k.option);
    }
    EXPECT_EQ(kxv_rating_kind_describe(-1, &k), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_rating_kind_describe(static_cast<int>(all.size()), &k), KXV_BAD_FUNCTION);
    EXPECT_EQ(kxv_rating_kind_describe(0, nullptr), KXV_BAD_POINTER);
}

TEST(RatingReport, EveryMachineAndKindReportsItsRowAndItsResult) {
    ASSERT_FALSE(rated_machines().empty());
    for (kxv_machine m : rated_machines()) {
        kxv_machine_info machine;
        kxv_machine_describe(m, &machine);
        kxv_rating_info info;
        kxv_rating_describe(m, &info);
        for (int kind : kinds()) {
            SCOPED_TRACE(std::string(machine.name) + " kind " + std::to_string(kind));
            kxv_rating_kind_info how;
            kxv_rating_kind_describe(kind, &how);
            kxv_machine_input column0;
            if (kxv_rating_input_describe(m, kind, 0, &column0) != KXV_OK) {
                // A kind the machine is not computed in: no report.
                kxv_rating_result r = compute(m, KXV_SIZING, defaults(m, KXV_SIZING));
                EXPECT_EQ(kxv_rating_report(&r, kind, nullptr, nullptr, 0), 0u);
                continue;
            }
            // A row off its defaults: every circuit column that can take 1 %
            // more without the row's refusal, so that the report must print
            // the row given, not the defaults.
            std::vector<double> row = defaults(m, kind);
            kxv_rating_result r = compute(m, kind, row);
            ASSERT_EQ(r.reason, KXV_RATED) << reason(r);
            const std::string plain = report(r, kind, nullptr);
            EXPECT_EQ(report(r, kind, row.data()), plain) << "NULL is the defaults' row";
            for (int k = info.machine_inputs; k < info.inputs; ++k) {
                std::vector<double> off = row;
                off[static_cast<std::size_t>(k)] *= 1.01;
                if (off[static_cast<std::size_t>(k)] == 0.0) continue;
                if (compute(m, kind, off).reason == KXV_RATED) {
                    row = off;
                    break;
                }
            }
            r = compute(m, kind, row);
            ASSERT_EQ(r.reason, KXV_RATED) << reason(r);
            const std::string s = report(r, kind, row.data());
            const std::vector<std::string> ls = lines(s);
            ASSERT_GT(ls.size(), 10u);
            EXPECT_EQ(ls[0], machine.title);
            EXPECT_EQ(ls[1].find(std::string(how.title) + " from its water circuits: "), 0u);
            // The machine's own report ends it, as kxv_machine_report writes it.
            const std::string own = machine_report(r.machine);
            ASSERT_GT(own.size(), 0u);
            ASSERT_GE(s.size(), own.size());
            EXPECT_EQ(s.substr(s.size() - own.size()), own);
            // Each circuit's column: its words and the row's value in it.
            for (int k = info.machine_inputs; k < info.inputs; ++k) {
                kxv_machine_input in;
                kxv_rating_input_describe(m, kind, k, &in);
                const std::string l = line_of(s, std::string("  ") + in.words + "  ");
                ASSERT_FALSE(l.empty()) << in.words;
                const std::vector<std::string> w = words(l, 2 + std::strlen(in.words));
                ASSERT_FALSE(w.empty());
                EXPECT_NEAR(std::strtod(w[0].c_str(), nullptr), row[static_cast<std::size_t>(k)],
                            5e-6 * std::fabs(row[static_cast<std::size_t>(k)]))
                    << l;
            }
            // Each outlet: its temperature to the millikelvin.
            for (int k = 0; k < info.outlets; ++k) {
                const std::string l = line_of(s, std::string("  ") + info.outlet_words[k] + "  ");
                ASSERT_FALSE(l.empty()) << info.outlet_words[k];
                const std::vector<std::string> w = words(l, 2 + std::strlen(info.outlet_words[k]));
                ASSERT_EQ(w.size(), 2u) << l;
                EXPECT_EQ(w[1], "\u00b0C");
                EXPECT_NEAR(std::strtod(w[0].c_str(), nullptr), r.T_out[k], 5.0001e-4) << l;
            }
            // Each exchanger: its conductance to ten digits (a rating at
            // them gives the design back) and its closest approach.
            for (int k = 0; k < info.exchangers; ++k) {
                const std::string l = line_of(s, std::string(info.exchanger_words[k]) + "  ");
                ASSERT_FALSE(l.empty()) << info.exchanger_words[k];
                const std::vector<std::string> w = words(l, std::strlen(info.exchanger_words[k]));
                ASSERT_EQ(w.size(), 2u) << l;
                EXPECT_NEAR(std::strtod(w[0].c_str(), nullptr), r.UA[k], 5e-10 * r.UA[k]) << l;
                EXPECT_NEAR(std::strtod(w[1].c_str(), nullptr), r.pinch[k], 5.0001e-4) << l;
            }
            // The kind's own columns beyond the conductances, and the solve's passes.
            for (int k = info.exchangers; kind != KXV_SIZING && k < info.machine_inputs; ++k) {
                kxv_machine_input in;
                kxv_rating_input_describe(m, kind, k, &in);
                EXPECT_FALSE(line_of(s, std::string(in.words) + "  ").empty()) << in.words;
            }
            const std::string passes = line_of(s, "Newton passes: ");
            if (kind == KXV_SIZING) {
                EXPECT_EQ(passes, "");
            } else {
                EXPECT_EQ(passes, "Newton passes: " + std::to_string(r.passes) + " (" +
                                      std::to_string(r.evaluations) + " machines computed)");
            }
        }
    }
}

TEST(RatingReport, ACapacityTargetNamesTheFlowItFound) {
    const std::vector<double> row = defaults(KXV_SINGLE_EFFECT, KXV_CAPACITY);
    const kxv_rating_result r = compute(KXV_SINGLE_EFFECT, KXV_CAPACITY, row);
    ASSERT_EQ(r.reason, KXV_RATED);
    const std::string s = report(r, KXV_CAPACITY, row.data());
    EXPECT_EQ(line_of(s, "cooling capacity"), "cooling capacity  9 kW");
    char found[64];
    std::snprintf(found, sizeof found, "pump flow found   %g kg/s", r.machine.design[5]);
    EXPECT_EQ(line_of(s, "pump flow found"), found);
    EXPECT_NE(line_of(s, "evaporator  Q_evap =    9.0000 kW"), "");
}

TEST(RatingReport, ColumnsStayApartHoweverWideTheirNumbers) {
    const std::vector<double> row = defaults(KXV_SINGLE_EFFECT, KXV_SIZING);
    kxv_rating_result r = compute(KXV_SINGLE_EFFECT, KXV_SIZING, row);
    ASSERT_EQ(r.reason, KXV_RATED);
    kxv_rating_info info;
    kxv_rating_describe(KXV_SINGLE_EFFECT, &info);
    // Numbers far wider than any machine gives, and negative ones.
    const double wide[] = {1.234567890123e300, -9.87654321e-300, 12345678901.0, -0.5, 7e15};
    for (int k = 0; k < info.exchangers; ++k) {
        r.UA[k] = wide[k % 5];
        r.pinch[k] = -wide[(k + 1) % 5];
    }
    for (int k = 0; k < info.outlets; ++k) r.T_out[k] = wide[(k + 2) % 5];
    std::vector<double> big = row;
    for (int k = info.machine_inputs; k < info.inputs; ++k)
        big[static_cast<std::size_t>(k)] = -wide[k % 5];
    const std::string s = report(r, KXV_SIZING, big.data());
    std::size_t ua_end = 0, pinch_end = 0;
    for (int k = -1; k < info.exchangers; ++k) {
        const char* name = k < 0 ? "exchanger" : info.exchanger_words[k];
        const std::string l = line_of(s, std::string(name) + "  ");
        const std::vector<std::string> w = words(l, std::strlen(name));
        ASSERT_EQ(w.size(), k < 0 ? 5u : 2u) << l;
        if (k < 0) continue;
        EXPECT_NEAR(std::strtod(w[0].c_str(), nullptr), wide[k % 5],
                    5e-10 * std::fabs(wide[k % 5]));
        // Right-aligned: each column ends where the head's does.
        const std::size_t a = l.find(w[0]) + w[0].size(), b = l.rfind(w[1]) + w[1].size();
        if (k > 0) {
            EXPECT_EQ(a, ua_end) << l;
            EXPECT_EQ(b, pinch_end) << l;
        }
        ua_end = a, pinch_end = b;
        EXPECT_GE(l.find(w[1], a) - a, 2u) << "two spaces at least: " << l;
    }
    for (int k = 0; k < info.outlets; ++k) {
        const std::string l = line_of(s, std::string("  ") + info.outlet_words[k] + "  ");
        EXPECT_EQ(words(l, 2 + std::strlen(info.outlet_words[k])).size(), 2u) << l;
    }
    for (int k = info.machine_inputs; k < info.inputs; ++k) {
        kxv_machine_input in;
        kxv_rating_input_describe(KXV_SINGLE_EFFECT, KXV_SIZING, k, &in);
        const std::string l = line_of(s, std::string("  ") + in.words + "  ");
        const std::vector<std::string> w = words(l, 2 + std::strlen(in.words));
        ASSERT_FALSE(w.empty()) << l;
        EXPECT_NEAR(std::strtod(w[0].c_str(), nullptr) / big[static_cast<std::size_t>(k)], 1.0,
                    1e-5)
            << l;
    }
}

TEST(RatingReport, ARowWithoutAResultReportsItsReason) {
    // A conductance of 0, a circuit without flow, hot water too cold, a
    // capacity out of reach: each report is its reason, nothing else.
    struct Case {
        int kind;
        const char* column;
        double value;
        int reason;
    };
    const Case cases[] = {
        {KXV_RATING, "UA_abs", 0.0, KXV_RATING_UA},
        {KXV_SIZING, "m_chilled", 0.0, KXV_RATING_CIRCUIT},
        {KXV_RATING, "T_hot", 40.0, KXV_RATING_HOT_COLD},
        {KXV_CAPACITY, "Q_evap", 9.3, KXV_RATING_CAPACITY},
        {KXV_SIZING, "T_hot", 80.0, KXV_RATING_CROSSES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + std::to_string(c.value));
        std::vector<double> row = defaults(KXV_SINGLE_EFFECT, c.kind);
        kxv_rating_info info;
        kxv_rating_describe(KXV_SINGLE_EFFECT, &info);
        bool found = false;
        for (int k = 0; k < info.inputs; ++k) {
            kxv_machine_input in;
            kxv_rating_input_describe(KXV_SINGLE_EFFECT, c.kind, k, &in);
            if (std::strcmp(in.name, c.column) == 0) row[static_cast<std::size_t>(k)] = c.value;
            found = found || std::strcmp(in.name, c.column) == 0;
        }
        ASSERT_TRUE(found);
        const kxv_rating_result r = compute(KXV_SINGLE_EFFECT, c.kind, row);
        EXPECT_EQ(r.reason, c.reason);
        const std::string text = reason(r);
        ASSERT_GT(text.size(), 10u);
        EXPECT_EQ(report(r, c.kind, row.data()), text);
    }
}

TEST(RatingReport, WrittenAsTheMessagesAre) {
    const kxv_rating_result r =
        compute(KXV_SINGLE_EFFECT, KXV_RATING, defaults(KXV_SINGLE_EFFECT, KXV_RATING));
    const std::string whole = report(r, KXV_RATING, nullptr);
    // Cut short: size - 1 bytes and a zero, the whole length returned.
    char part[17];
    std::memset(part, 'x', sizeof part);
    EXPECT_EQ(kxv_rating_report(&r, KXV_RATING, nullptr, part, 8), whole.size());
    EXPECT_EQ(std::string(part), whole.substr(0, 7));
    EXPECT_EQ(part[8], 'x');
    EXPECT_EQ(kxv_rating_report(&r, KXV_RATING, nullptr, part, 0), whole.size());
    // No such kind, no result, a machine that is not rated: nothing.
    EXPECT_EQ(kxv_rating_report(&r, 3, nullptr, part, sizeof part), 0u);
    EXPECT_STREQ(part, "");
    EXPECT_EQ(kxv_rating_report(&r, -1, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(kxv_rating_report(nullptr, KXV_RATING, nullptr, part, sizeof part), 0u);
    kxv_rating_result other = r;
    other.machine.machine = KXV_MACHINE_COUNT;
    EXPECT_EQ(kxv_rating_report(&other, KXV_RATING, nullptr, nullptr, 0), 0u);
}

}  // namespace
