// The texts of a machine's result: why a design cannot run, and the report
// every face prints.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "checks.hpp"
#include "machines.hpp"

namespace kxv::machines {
namespace {

// Appends printf-style text to s. The first vsnprintf, given a null buffer, only measures the
// length n, and it uses up args. The va_copy therefore supplies the second call, which does the
// writing. An empty result or a formatting error (n <= 0) leaves s unchanged.
__attribute__((format(printf, 2, 3))) void add(std::string& s, const char* fmt, ...) {
    va_list args, again;
    va_start(args, fmt);
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (n > 0) {
        const std::size_t at = s.size();
        // The extra byte makes room for the terminating NUL that vsnprintf writes. The resize
        // after the call drops that byte, so s holds exactly the n formatted characters.
        s.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(&s[at], static_cast<std::size_t>(n) + 1, fmt, again);
        s.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

// x in the fewest significant digits that read back as x (the C library's
// printf and strtod round correctly on every platform the library builds for).
std::string shortest(double x) {
    char text[32];
    // Tries 1 to 17 significant digits and stops at the first text that strtod reads back as
    // exactly x; 17 digits always suffice for a double. For 0.1 the loop stops at once with "0.1".
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x) break;
    }
    return text;
}

// The significant digits a message starts from (printf's %g).
constexpr int kDigits = 6;

std::string digits(double x, int n) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", n, x);
    return text;
}

double read(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// x with kDigits, or more where fewer would not show it outside the bounds
// of input k (a value printed at a bound it may not take is outside too).
std::string outside(double x, const kxv_machine_input& b) {
    std::string text;
    // Starts at kDigits and adds digits until the text, read back, falls outside the input's
    // bounds. Take an included high bound of 1 and x = 1.0000001: six and seven digits both print
    // "1", which is inside, and eight print "1.0000001". Where no count shows x outside, the
    // 17-digit text is kept.
    for (int n = kDigits; n <= 17; ++n) {
        text = digits(x, n);
        const double v = read(text);
        // An excluded bound counts as outside when the printed value equals it, so a text that
        // rounds onto such a bound also ends the loop.
        const bool above_low = b.low_included ? v >= b.low : v > b.low;
        const bool below_high = b.high_included ? v <= b.high : v < b.high;
        if (!(above_low && below_high)) break;
    }
    return text;
}

// a and b with kDigits, or with as many more as the texts need to stand in
// the order of the values (equal where they are equal).
std::pair<std::string, std::string> ordered(double a, double b) {
    std::string ta, tb;
    // Both values get the same digit count, raised until the texts' order and equality match those
    // of a and b. For a = 20.0000001 and b = 20, every count up to eight prints "20" for both,
    // which reads as equal although a and b differ. Nine digits give "20.0000001" and "20".
    for (int n = kDigits; n <= 17; ++n) {
        ta = digits(a, n);
        tb = digits(b, n);
        const double u = read(ta), v = read(tb);
        if ((a < b) == (u < v) && (a == b) == (u == v)) break;
    }
    return {ta, tb};
}

// A positive x (a margin, a distance) in the fixed decimals given, or in
// significant digits where those would print 0.
std::string positive(double x, int decimals) {
    // The buffer is large because "%.*f" of a large double writes every one of its integer digits.
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    // A fixed text that reads as more than 0 is kept. Otherwise the fewest significant digits that
    // read as positive are used: 0.004 with 2 decimals prints "0.00", so "0.004" is returned.
    if (read(text) > 0.0) return text;
    for (int n = 1; n <= 17; ++n)
        if (read(digits(x, n)) > 0.0) return digits(x, n);
    return digits(x, 17);
}

const char* state_name(const kxv_machine_result& r, int number) {
    // State numbers count from 1 and the machine's name table from 0, hence the minus one.
    return describe(static_cast<kxv_machine>(r.machine)).state_names[number - 1];
}

// Characters a terminal shows for a UTF-8 text.
int shown(const char* text) {
    int n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). "T [°C]" is therefore 7
    // bytes but 6 characters.
    for (const char* c = text; *c; ++c) n += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
    return n;
}

// The states' table: each column as wide as its widest number (at least
// its usual width), its heading at its right.
void add_states(std::string& s, const kxv_machine_result& r, int width) {
    constexpr int kColumns = 6;
    const char* const heading[kColumns] = {"T [\u00b0C]", "P [kPa]", "X [-]",
                                           "h [J/g]",     "q [-]",   "m [kg/s]"};
    const int decimals[kColumns] = {3, 4, 5, 3, 6, 6};
    // These are the usual widths. A number widens its column to its own length plus one, so each
    // column keeps a space before its figures. A pressure printed as "12345.6789" (10 characters)
    // widens its column from 9 to 11.
    int wide[kColumns] = {9, 9, 9, 10, 10, 10};
    std::string number[KXV_MACHINE_STATES][kColumns];
    for (int n = 0; n < r.states; ++n) {
        const kxv_stream& t = r.state[n];
        const double v[kColumns] = {t.T, t.P, t.X, t.h, t.q, t.m};
        for (int k = 0; k < kColumns; ++k) {
            add(number[n][k], "%.*f", decimals[k], v[k]);
            wide[k] = std::max(wide[k], static_cast<int>(number[n][k].size()) + 1);
        }
    }
    // The first heading field is width + 4 wide, to cover the "%2d  " prefix that each row prints
    // before its name.
    add(s, "%-*s", width + 4, "state");
    // printf pads by bytes, so each heading gets explicit spaces counted in shown characters.
    // Without this, the degree sign's two bytes would shift the temperature heading one place
    // left.
    for (int k = 0; k < kColumns; ++k) add(s, "%*s%s", wide[k] - shown(heading[k]), "", heading[k]);
    s += "\n";
    for (int n = 0; n < r.states; ++n) {
        add(s, "%2d  %-*s", n + 1, width, state_name(r, n + 1));
        for (int k = 0; k < kColumns; ++k) add(s, "%*s", wide[k], number[n][k].c_str());
        s += "\n";
    }
}

void add_balances(std::string& s, const kxv_machine_result& r) {
    const kxv_machine_info& info = describe(static_cast<kxv_machine>(r.machine));
    s += "balances of each component (each should be zero):\n";
    add(s, "  %-32s%13s%13s%13s\n", "component", "mass [kg/s]", "LiBr [kg/s]", "energy [kW]");
    for (int k = 0; k < r.balances; ++k)
        add(s, "  %-32s%13.2e%13.2e%13.2e\n", info.balance_names[k], r.balance[k].mass,
            r.balance[k].libr, r.balance[k].energy);
}

void single_effect(std::string& s, const kxv_machine_result& r) {
    const double* d = r.design;
    add(s, "%s\n", describe(KXV_SINGLE_EFFECT).title);
    add(s,
        "evaporator %g \u00b0C, absorber %g \u00b0C, condenser %g \u00b0C, generator %g \u00b0C, "
        "heat-exchanger effectiveness %g, pump %g kg/s\n\n",
        d[0], d[1], d[2], d[3], d[4], d[5]);
    add_states(s, r, 34);
    add(s, "\ngenerator   Q_gen  = %9.4f kW\n", r.Q_gen);
    add(s, "condenser   Q_cond = %9.4f kW\n", r.Q_cond);
    add(s, "evaporator  Q_evap = %9.4f kW\n", r.Q_evap);
    add(s, "absorber    Q_abs  = %9.4f kW\n", r.Q_abs);
    // The duties print in kW, and W_pump is in kW as well, so it is multiplied by 1000 to print in
    // W.
    add(s, "solution heat exchanger  %9.4f kW,  pump %.4f W\n", r.Q_shx, r.W_pump * 1000);
    add(s, "COP = Q_evap / Q_gen = %.5f\n", r.COP);
    // margin is indexed from 0, so margin[4] belongs to state 5, the strong solution after the
    // heat exchanger.
    add(s, "crystallisation margin at state 5: %.2f K\n\n", r.margin[4]);
    s += "balances (each should be zero):\n";
    // The last balance row is the whole machine's. Its LiBr and energy entries fill two of the
    // lines below. The water line uses r.water_balance, which has a field of its own.
    const kxv_balance& whole = r.balance[r.balances - 1];
    add(s, "  %-8s%-42s%10.2e %s\n", "LiBr", "m1 X1 - m4 X4", whole.libr, "kg/s");
    add(s, "  %-8s%-42s%10.2e %s\n", "water", "m1 (1 - X1) - m4 (1 - X4) - m7", r.water_balance,
        "kg/s");
    add(s, "  %-8s%-42s%10.2e %s\n", "energy", "Q_gen + Q_evap + W_pump - Q_abs - Q_cond",
        whole.energy, "kW");
}

void double_effect(std::string& s, const kxv_machine_result& r) {
    const double* d = r.design;
    add(s, "%s\n", describe(KXV_DOUBLE_EFFECT).title);
    add(s,
        "evaporator %g \u00b0C, absorber %g \u00b0C, condenser %g \u00b0C, "
        "high-pressure generator %g \u00b0C,\n",
        d[0], d[1], d[2], d[3]);
    add(s,
        "heat-exchanger effectivenesses %g (low temperature) and %g (high "
        "temperature), pump %g kg/s,\n",
        d[4], d[5], d[6]);
    add(s, "low-pressure generator's solution leaving %g K below the condensing vapour\n\n", d[7]);
    // The name column is 40 wide here, against 34 for the other two machines.
    add_states(s, r, 40);
    add(s,
        "\npressures: low %.4f kPa, middle %.4f kPa, high %.4f kPa (the vapour "
        "condenses at %.3f \u00b0C)\n",
        r.P_low, r.P_mid, r.P_high, r.T_c);
    add(s, "high-pressure generator  Q_gen  = %9.4f kW\n", r.Q_gen);
    add(s, "low-pressure generator   Q_low  = %9.4f kW (from the condensing vapour)\n", r.Q_low);
    add(s, "condenser                Q_cond = %9.4f kW\n", r.Q_cond);
    add(s, "evaporator               Q_evap = %9.4f kW\n", r.Q_evap);
    add(s, "absorber                 Q_abs  = %9.4f kW\n", r.Q_abs);
    add(s,
        "solution heat exchangers %9.4f kW (low temperature), %.4f kW (high "
        "temperature),  pump %.4f W\n",
        r.Q_shx, r.Q_htx, r.W_pump * 1000);
    add(s, "COP = Q_evap / Q_gen = %.5f\n", r.COP);
    add(s, "crystallisation margin, lowest at state %d: %.2f K\n\n", r.lowest_state,
        r.lowest_margin);
    // Unlike the single effect, this report lists every component's balance row through
    // add_balances.
    add_balances(s, r);
}

void heat_transformer(std::string& s, const kxv_machine_result& r) {
    const double* d = r.design;
    add(s, "%s\n", describe(KXV_HEAT_TRANSFORMER).title);
    add(s,
        "evaporator %g \u00b0C, generator %g \u00b0C, condenser %g \u00b0C, absorber %g "
        "\u00b0C, heat-exchanger effectiveness %g, pump %g kg/s\n\n",
        d[0], d[1], d[2], d[3], d[4], d[5]);
    add_states(s, r, 34);
    add(s, "\ngenerator   Q_gen  = %9.4f kW (waste heat)\n", r.Q_gen);
    add(s, "evaporator  Q_evap = %9.4f kW (waste heat)\n", r.Q_evap);
    // The absorber's delivery temperature is design input d[3], the temperature printed for it in
    // the heading line.
    add(s, "absorber    Q_abs  = %9.4f kW (delivered at %g \u00b0C)\n", r.Q_abs, d[3]);
    add(s, "condenser   Q_cond = %9.4f kW\n", r.Q_cond);
    add(s,
        "solution heat exchanger  %9.4f kW,  pumps %.4f W (solution) and %.4f W "
        "(water)\n",
        r.Q_shx, r.W_pump * 1000, r.W_water * 1000);
    // Here the useful output is the absorber's heat, so the COP divides it by both waste-heat
    // inputs.
    add(s, "COP = Q_abs / (Q_gen + Q_evap) = %.5f\n", r.COP);
    add(s, "crystallisation margin, lowest at state %d: %.2f K\n\n", r.lowest_state,
        r.lowest_margin);
    add_balances(s, r);
}

// A range check's text (Windows-1252, as the exports write it) in UTF-8.
std::string range_text(Check c) {
    std::string out;
    // Each byte below 0x80 is copied as it is. Any other byte becomes the two-byte UTF-8 of the
    // code point with the same value, so 0xB0 becomes 0xC2 0xB0.
    for (const char* t = check_text(c).range; *t; ++t) {
        const unsigned char u = static_cast<unsigned char>(*t);
        if (u < 0x80) {
            out += *t;
        } else {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// The states outside the properties' ranges, and the ranges, as the
// functions' warnings name them.
void add_warnings(std::string& s, const kxv_machine_result& r) {
    // With no warning bits set, nothing is appended.
    if (!r.warnings) return;
    std::string states;
    int count = 0;
    // Bit n-1 of warned_states marks state n. The numbers are joined with ", ", and the first gets
    // no separator.
    for (int n = 1; n <= r.states; ++n)
        if (r.warned_states & (1 << (n - 1))) add(states, "%s%d", count++ ? ", " : "", n);
    // count chooses singular or plural wording: one state gives "state 3 lies", two give "states
    // 3, 5 lie".
    add(s, "\nWarning: %s %s %s outside the properties' ranges:", count > 1 ? "states" : "state",
        states.c_str(), count > 1 ? "lie" : "lies");
    const char* separator = " ";
    // Only these three range checks are named, in this order. The first text follows a space and
    // later ones follow "; ".
    for (Check c : {Check::XHigh, Check::Tc, Check::P})
        if (static_cast<Status>(r.warnings) & status_bit(c)) {
            add(s, "%s%s", separator, range_text(c).c_str());
            separator = "; ";
        }
    s += "\n";
}

}  // namespace

// Returns an empty text when the machine number is unknown, when a case's index checks fail, or
// when the reason has no text.
std::string reason_text(const kxv_machine_result& r) {
    std::string s;
    if (r.machine < 0 || r.machine >= KXV_MACHINE_COUNT) return s;
    const kxv_machine m = static_cast<kxv_machine>(r.machine);
    const kxv_machine_info& info = describe(m);
    const int w = r.where[0];
    // where[0] names an input (counted from 0) for input reasons and a state (counted from 1) for
    // state reasons. Each case tests the matching flag before using it as an index.
    const bool input = w >= 0 && w < info.inputs;
    const bool state = w >= 1 && w <= r.states;
    const double* v = r.value;
    // The value of the input named, in the digits that show it outside its bounds.
    const std::string out = input ? outside(v[0], machines::input(m, w)) : "";
    switch (r.reason) {
        case KXV_REASON_NOT_FINITE:
            if (input) add(s, "the %s is not a finite number: %g", info.input_words[w], v[0]);
            break;
        case KXV_REASON_EFFECTIVENESS:
            if (input)
                add(s,
                    "the %s %s lies outside 0 to 1: the heat exchanger would cross its streams' "
                    "temperatures",
                    info.input_words[w], out.c_str());
            break;
        case KXV_REASON_PUMP:
            if (input)
                add(s, "the %s %s kg/s is not above 0: no solution circulates", info.input_words[w],
                    out.c_str());
            break;
        case KXV_REASON_APPROACH:
            if (input)
                add(s,
                    "the %s %s K is negative: the low-pressure generator's solution would leave "
                    "above the vapour that heats it",
                    info.input_words[w], out.c_str());
            break;
        case KXV_REASON_FREEZES:
            if (input)
                add(s, "the %s %s \u00b0C is not above 0 \u00b0C: the water there would freeze",
                    info.input_words[w], out.c_str());
            break;
        case KXV_REASON_ORDER:
            // The second input's index is also checked before its name is read.
            if (input && r.where[1] >= 0 && r.where[1] < info.inputs) {
                const auto [a, b] = ordered(v[0], v[1]);
                add(s, "the %s (%s \u00b0C) must lie above the %s (%s \u00b0C)",
                    info.input_words[w], a.c_str(), info.input_words[r.where[1]], b.c_str());
            }
            break;
        case KXV_REASON_NO_BOIL:
            if (m == KXV_SINGLE_EFFECT) {
                // v[0] is the pressure, v[1] the weak solution's boiling temperature and v[2] the
                // generator's temperature. Three fixed decimals replace the boiling text wherever
                // they keep its order against the generator's text, so 85.12345 against 80 prints
                // "85.123".
                auto [boil, gen] = ordered(v[1], v[2]);
                char fixed[400];
                std::snprintf(fixed, sizeof fixed, "%.3f", v[1]);
                if ((read(fixed) > read(gen)) == (v[1] > v[2])) boil = fixed;
                // The word is "above" when the boiling point exceeds the generator temperature,
                // and "at" otherwise.
                add(s,
                    "the weak solution does not boil in the generator: at %.4f kPa it boils from "
                    "%s \u00b0C, %s the generator's %s \u00b0C",
                    v[0], boil.c_str(), v[1] > v[2] ? "above" : "at", gen.c_str());
            } else if (m == KXV_DOUBLE_EFFECT) {
                add(s,
                    "the high-pressure generator does not boil: at %.4f kPa no vapour forms at "
                    "%g \u00b0C",
                    v[0], v[1]);
            } else {
                add(s,
                    "the generator does not boil: at %.4f kPa no vapour forms at %g \u00b0C from "
                    "the weak solution of the absorber (X = %.5f)",
                    v[0], v[1], v[2]);
            }
            break;
        case KXV_REASON_LOW_NO_BOIL:
            add(s,
                "the low-pressure generator does not boil: at %.4f kPa no vapour forms at %.3f "
                "\u00b0C",
                v[0], v[1]);
            break;
        case KXV_REASON_PRESSURE:
            add(s,
                "the high pressure does not settle: the low-pressure generator's energy balance "
                "stays open by %.3g kW",
                v[0]);
            break;
        case KXV_REASON_NO_DELIVERY:
            add(s, "the absorber delivers no heat at %g \u00b0C: Q_abs = %.4f kW", v[0], v[1]);
            break;
        case KXV_REASON_NO_HEAT_IN:
            add(s, "the generator takes no heat: Q_gen = %.4f kW", v[0]);
            break;
        case KXV_REASON_NOT_SETTLED:
            if (state)
                add(s, "state %d (%s) does not settle: a flash or a search in it found no result",
                    w, state_name(r, w));
            break;
        case KXV_REASON_BEYOND_LINE:
            // A nonzero v[1] selects the wording without a mass fraction, used for a state whose X
            // has no value.
            if (state && v[1] != 0.0)
                add(s, "state %d (%s) is beyond the crystallisation line: its X would lie above %s",
                    w, state_name(r, w), shortest(kXCrystHigh).c_str());
            else if (state)
                // Five decimals of an X above the line's 0.7190951 read above it.
                add(s, "state %d (%s) is beyond the crystallisation line: X = %.5f lies above %s",
                    w, state_name(r, w), v[0], shortest(kXCrystHigh).c_str());
            break;
        case KXV_REASON_CRYSTALLISES:
            // The distance below the line goes through positive(), so a small distance never
            // prints as 0.00 K.
            if (state)
                add(s,
                    "state %d (%s) crosses the crystallisation line: %.3f \u00b0C is %s K below "
                    "it at X = %.5f",
                    w, state_name(r, w), v[0], positive(v[1], 2).c_str(), v[2]);
            break;
        case KXV_REASON_OVERFLOW:
            if (input)
                add(s,
                    "the %s %g kg/s is too large: a flow or a duty of the design lies beyond the "
                    "largest number a double holds",
                    info.input_words[w], v[0]);
            break;
        default:
            break;
    }
    return s;
}

std::string report_text(const kxv_machine_result& r) {
    // A refused design returns only its reason's text. A running design gets its machine's report
    // followed by any range warnings.
    if (r.reason != KXV_RUNS) return reason_text(r);
    std::string s;
    if (r.machine == KXV_SINGLE_EFFECT) single_effect(s, r);
    if (r.machine == KXV_DOUBLE_EFFECT) double_effect(s, r);
    if (r.machine == KXV_HEAT_TRANSFORMER) heat_transformer(s, r);
    add_warnings(s, r);
    return s;
}

}  // namespace kxv::machines
