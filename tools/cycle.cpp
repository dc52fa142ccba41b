/*
 * Turns calls to the module's exports into the values a cycle calculation needs, and checks and
 * prints the resulting states. Exports::f and Exports::raw_flash map errors, ending range warnings
 * and flag values to NaN, and they record only the first reported problem. flash additionally
 * rejects physically impossible states, and feed_enthalpy inverts raw_flash by secant search. The
 * check functions then pass conditions and messages to a Reasons, and balance_row and the print
 * functions work on rows indexed by state number.
 */
#include "cycle.hpp"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace kxvcaller {
namespace cycle {
namespace {

bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

double Exports::f(const char* name, const std::vector<double>& in) {
    void* fn = find_export(m_, name);
    if (!fn) {
        if (problem_.empty()) problem_ = std::string("no export ") + name;
        return NAN;
    }
    const Call c = call_export(fn, false, in, 0, 0);
    // Only a text starting with "Error: " is recorded as the problem; other warnings leave the
    // result in use.
    if (c.text.rfind("Error: ", 0) == 0) {
        if (problem_.empty()) problem_ = cp1252_to_utf8(c.text);
        return NAN;
    }
    // A range warning that ends the call leaves no result.
    if (c.text.rfind("Warning: ", 0) == 0 &&
        (ends_with(c.text, ": Input out of bounds: 0 <= X") ||
         ends_with(c.text, ": Input out of bounds: X <= 80 % LiBr")))
        return NAN;
    const bool cryst = std::string(name) == "LiBrKXVTCryst";
    const bool flagged = cryst ? c.result == kxv::kNoCrystallisationLine
                               : c.result == kxv::kNotSettled && std::string(name) != "LiBrKXVv";
    return flagged ? NAN : c.result;
}

FlashState Exports::raw_flash(double h, double P, double x_in) {
    void* fn = find_export(m_, "LiBrKXVflash");
    const Call c = fn ? call_export(fn, true, {h, P, x_in}, 5, 0) : Call{};
    // A missing export, a short output list, a changed mode word or an error text fails the whole
    // flash and records the problem.
    if (!fn || c.outputs.size() != 5 || c.mode != 0 || c.text.rfind("Error: ", 0) == 0) {
        if (problem_.empty())
            problem_ = fn ? cp1252_to_utf8(c.text) : std::string("no export LiBrKXVflash");
        return {NAN, NAN, NAN, NAN, NAN};
    }
    const std::vector<double>& o = c.outputs;
    // An unsettled result here yields NaNs but records no problem.
    if (o[0] == kxv::kNotSettled || o[1] == kxv::kNotSettled) return {NAN, NAN, NAN, NAN, NAN};
    // The fifth output becomes NaN only when the first is exactly zero and the fifth holds the
    // flag.
    return {o[0], o[1], o[2], o[3], o[0] == 0.0 && o[4] == kxv::kNotSettled ? NAN : o[4]};
}

FlashState Exports::flash(double h, double P, double x_in) {
    const FlashState f = raw_flash(h, P, x_in);
    // Written as a negation, so NaN fields are rejected as well.
    if (!(f.x >= 0.0 && f.q >= 0.0 && f.q <= 1.0)) return {NAN, NAN, NAN, NAN, NAN};
    return f;
}

double feed_enthalpy(Exports& e, double P, double X, double T) {
    const double T_eq = e.t_sat(P, X);
    // A target at or below the saturation temperature, or a NaN one, gives the plain enthalpy at T
    // with no search.
    if (!(T > T_eq)) return e.enthalpy(T, X, P);
    const double h_boil = e.enthalpy(T_eq, X, P);
    // The search uses raw_flash, so a trial feed whose q lies outside 0..1 still yields a
    // temperature.
    return secant([&](double h) { return e.raw_flash(h, P, X).T; }, h_boil + 50.0, h_boil + 150.0,
                  T, kTTolerance, true);
}

double crystallisation_margin(Exports& e, double T, double X) {
    // Infinity below the line's range keeps such a state from ever being the lowest margin; above
    // the range, or for NaN X, the margin is NaN.
    if (X < kXCrystLow) return std::numeric_limits<double>::infinity();
    if (!(X <= kXCrystHigh)) return NAN;
    return T - e.t_cryst(X);
}

std::string format(const char* fmt, ...) {
    char text[400];
    va_list args;
    va_start(args, fmt);
    // Longer messages are cut to 399 characters.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

void check_settled(Reasons& r, int number, const char* name, const std::vector<double>& values) {
    bool unsettled = false;
    for (double v : values) unsettled = unsettled || std::isnan(v);
    r.add(unsettled, format("state %d (%s) does not settle: a flash or a search in it found no "
                            "result",
                            number, name));
}

std::size_t lowest_margin(const std::vector<SolutionState>& s) {
    std::size_t k = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A NaN margin is returned at once, so check_crystallisation reports it before any finite
        // margin; among finite margins, ties keep the earliest state.
        if (std::isnan(s[i].margin)) return i;
        if (s[i].margin < s[k].margin) k = i;
    }
    return k;
}

void check_crystallisation(Reasons& r, const std::vector<SolutionState>& s) {
    // The line's end in the fewest digits that give it back, as Python writes it.
    char high[32];
    *std::to_chars(high, high + sizeof high - 1, kXCrystHigh).ptr = '\0';
    for (const SolutionState& st : s)
        r.add(st.x > kXCrystHigh,
              format("state %d (%s) is beyond the crystallisation line: X = %.5f lies above %s",
                     st.number, st.name, st.x, high));
    const SolutionState& low = s[lowest_margin(s)];
    // The negated test also fires on a NaN margin.
    r.add(!(low.margin >= 0.0),
          format("state %d (%s) crosses the crystallisation line: %.3f \u00b0C is %.2f K below "
                 "it at X = %.5f",
                 low.number, low.name, low.T, -low.margin, low.x));
}

Balance balance_row(const std::vector<Stream>& rows, const char* name, const std::vector<int>& into,
                    const std::vector<int>& out, double heat_in) {
    double sums[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    const std::vector<int>* sides[2] = {&into, &out};
    for (int k = 0; k < 2; ++k) {
        // rows[n - 1] means rows must be ordered by state number starting at 1; the three sums are
        // mass, LiBr and energy.
        for (int n : *sides[k]) sums[k][0] += rows[n - 1].m;
        for (int n : *sides[k]) sums[k][1] += rows[n - 1].m * rows[n - 1].X;
        for (int n : *sides[k]) sums[k][2] += rows[n - 1].m * rows[n - 1].h;
    }
    // heat_in is added to the inflow side of the energy sum only. Example: into {1}, out {2}, both
    // at 0.05 kg/s, gives a mass balance of 0.
    return {name, sums[0][0] - sums[1][0], sums[0][1] - sums[1][1],
            sums[0][2] + heat_in - sums[1][2]};
}

void print_states(const std::vector<Stream>& rows, int width) {
    // The heading is padded to line up with the number, the two spaces and the name column of each
    // row below.
    std::printf("%-*s", width + 7, "state");
    std::printf("T [\u00b0C]  P [kPa]    X [-]   h [J/g]     q [-]  m [kg/s]\n");
    for (const Stream& r : rows)
        std::printf("%2d  %-*s%9.3f%9.4f%9.5f%10.3f%10.6f%10.6f\n", r.number, width, r.name, r.T,
                    r.P, r.X, r.h, r.q, r.m);
}

void print_balances(const std::vector<Balance>& rows) {
    std::printf("balances of each component (each should be zero):\n");
    std::printf("  %-32s%13s%13s%13s\n", "component", "mass [kg/s]", "LiBr [kg/s]", "energy [kW]");
    for (const Balance& b : rows)
        std::printf("  %-32s%13.2e%13.2e%13.2e\n", b.name, b.mass, b.libr, b.energy);
}

}  // namespace cycle
}  // namespace kxvcaller
