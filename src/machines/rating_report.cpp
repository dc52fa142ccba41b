// The report of a machine's sizing, rating or capacity target, which every
// face prints: a head naming the machine, the kind and its own columns; the
// circuits as they enter and as they leave; each exchanger's conductance
// and closest approach; the solve's passes; then the machine's own report
// at its operating point. Everything it names comes from the machine's
// description, so that a machine rated later reports with no change here.
#include "rating_report.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "machines.hpp"
#include "rating.hpp"

namespace kxv::machines {
namespace {

constexpr kxv_rating_kind_info kKinds[] = {
    {KXV_SIZING, "sizing", "size", "Sizing",
     "the conductance UA of every exchanger a design needs on its circuits"},
    {KXV_RATING, "rating", "rate", "Rating",
     "what a machine of given conductances and pump flow delivers on its circuits"},
    {KXV_CAPACITY, "capacity", "capacity", "Capacity target",
     "the least pump flow at which a machine of given conductances delivers the capacity asked "
     "for"},
};

__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
    va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string s(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
    std::vsnprintf(&s[0], s.size(), fmt, again);
    va_end(again);
    s.resize(s.size() - 1);
    return s;
}

// A unit as people read it: degrees with their sign, none for a ratio.
std::string unit_text(const char* unit) {
    if (std::strcmp(unit, "C") == 0) return "\u00b0C";
    if (std::strcmp(unit, "J/g-K") == 0) return "J/(g K)";
    if (std::strcmp(unit, "-") == 0) return "";
    return unit;
}

// A value with its unit, as the machines' reports write their design: "95 °C".
std::string quantity(double v, const char* unit) {
    const std::string u = unit_text(unit);
    return format("%g", v) + (u.empty() ? "" : " " + u);
}

// Rows of cells, each column as wide as its widest cell (text to the left,
// numbers to the right), two spaces apart, after an indent.
void add_table(std::string& s, const std::vector<std::vector<std::string>>& rows,
               const std::vector<bool>& right, const char* indent = "") {
    std::vector<std::size_t> width(right.size(), 0);
    // Widths in characters: the degree sign is two bytes of UTF-8.
    auto length = [](const std::string& t) {
        std::size_t n = 0;
        for (unsigned char c : t) n += (c & 0xC0) != 0x80;
        return n;
    };
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], length(row[c]));
    for (const auto& row : rows) {
        std::string line = indent;
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string pad(width[c] - length(row[c]), ' ');
            if (c > 0) line += "  ";
            line += right[c] ? pad + row[c] : row[c] + (c + 1 < row.size() ? pad : "");
        }
        s += line + "\n";
    }
}

}  // namespace

const kxv_rating_kind_info* rating_kind(int kind) {
    for (const kxv_rating_kind_info& k : kKinds)
        if (k.id == kind) return &k;
    return nullptr;
}

std::string rating_report_text(const kxv_rating_result& r, int kind, const double* row) {
    const RatingMachine* found = rating_machine(r.machine.machine);
    const kxv_rating_kind_info* how = rating_kind(kind);
    if (!found || !how) return "";
    if (r.reason != KXV_RATED) return rating_reason_text(r);
    const RatingMachine& m = *found;
    const kxv_rating_info& info = m.info;
    const kxv_machine machine = static_cast<kxv_machine>(info.machine);
    auto column = [&](int k) { return rating_input(m, kind, k); };
    auto value = [&](int k) { return row ? row[k] : column(k).default_value; };

    std::string s = describe(machine).title;
    s += "\n" + std::string(how->title) + " from its water circuits: " + how->words + "\n";
    // The kind's own columns beyond the conductances: a rating's pump flow, the
    // capacity asked for and the pump flow found for it. (A sizing's design is
    // the machine's report's head.)
    if (kind != KXV_SIZING) {
        std::vector<std::vector<std::string>> own;
        for (int k = info.exchangers; k < info.machine_inputs; ++k) {
            const kxv_machine_input in = column(k);
            own.push_back({in.words, quantity(value(k), in.unit)});
            const kxv_machine_input rated = rating_input(m, KXV_RATING, k);
            if (std::strcmp(rated.name, in.name) == 0) continue;
            // The column the target stands in for: the machine's input it found.
            const kxv_machine_info& d = describe(machine);
            for (int j = 0; j < d.inputs; ++j)
                if (std::strcmp(d.input_names[j], rated.name) == 0)
                    own.push_back({std::string(rated.words) + " found",
                                   quantity(r.machine.design[j], rated.unit)});
        }
        add_table(s, own, {false, false});
    }

    s += "\ncircuits in\n";
    std::vector<std::vector<std::string>> rows;
    for (int k = info.machine_inputs; k < info.inputs; ++k) {
        const kxv_machine_input in = column(k);
        rows.push_back({in.words, quantity(value(k), in.unit)});
    }
    add_table(s, rows, {false, false}, "  ");
    s += "circuits out\n";
    rows.clear();
    for (int k = 0; k < info.outlets; ++k)
        rows.push_back({info.outlet_words[k], format("%.3f \u00b0C", r.T_out[k])});
    add_table(s, rows, {false, true}, "  ");

    s += "\n";
    rows = {{"exchanger", "UA [kW/K]", "closest approach [K]"}};
    for (int k = 0; k < info.exchangers; ++k)
        rows.push_back(
            {info.exchanger_words[k], format("%.10g", r.UA[k]), format("%.3f", r.pinch[k])});
    add_table(s, rows, {false, true, true});
    if (kind != KXV_SIZING)
        s += format("Newton passes: %d (%d machines computed)\n", r.passes, r.evaluations);
    return s + "\n" + report_text(r.machine);
}

}  // namespace kxv::machines
