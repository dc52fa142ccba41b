// The texts of a sizing or a rating: why it has no result.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machines.hpp"
#include "rating.hpp"

namespace kxv::machines {
namespace {

// For most reasons r.where indexes this table directly; for KXV_RATING_NOT_FINITE, a where of 3 or
// more names exchanger where - 3 instead.
const char* const kExchangers[KXV_HX_COUNT] = {"generator", "absorber", "condenser", "evaporator",
                                               "solution heat exchanger"};
const char* const kCircuits[3] = {"hot water", "cooling water", "chilled water"};

// v in six significant digits, or in as many more as give it back.
std::string number(double v) {
    char text[40];
    // Tries 6 significant digits, then one more each time, until strtod reads the text back as
    // exactly v; 17 digits always gives a double back, and a NaN never compares equal, so it runs
    // to 17 and keeps its text.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// v in six digits, or in as many as make it differ from `other`'s text.
std::string unlike(double v, double other) {
    char text[40];
    const std::string o = number(other);
    // Example: v = 0.1000001 and other = 0.1 both print "0.1" at 6 digits, so the loop goes on to
    // 7, "0.1000001"; where v == other it stops at once, since no precision could tell them apart.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (v == other || o != text) break;
    }
    return text;
}

}  // namespace

std::string rating_reason_text(const kxv_rating_result& r) {
    const double* v = r.value;
    const int w = r.where;
    // A where outside a table's range falls back to the generic word, so any value of where yields
    // a sentence.
    const char* exchanger = w >= 0 && w < KXV_HX_COUNT ? kExchangers[w] : "exchanger";
    const char* circuit = w >= 0 && w < 3 ? kCircuits[w] : "circuit";
    switch (r.reason) {
        case KXV_RATED:
            return "";
        case KXV_RATING_NOT_FINITE:
            // A where from 3 on names an exchanger's conductance; below 3 it names a circuit's
            // inputs.
            if (w >= 3 && w < 3 + KXV_HX_COUNT)
                return std::string("the ") + kExchangers[w - 3] + "'s conductance UA is " +
                       number(v[0]) + ": it must be a finite number";
            return std::string("the ") + circuit +
                   "'s inlet temperature, flow and heat capacity (and the absorber's share of "
                   "a split cooling water) must be finite numbers";
        case KXV_RATING_UA:
            return std::string("the ") + exchanger + "'s conductance UA is " + number(v[0]) +
                   " kW/K: it must lie above 0";
        case KXV_RATING_CIRCUIT:
            // A positive flow and a positive heat capacity leave only the absorber's share of the
            // cooling water at fault, so its value stands in v[2].
            if (v[0] > 0.0 && v[1] > 0.0)
                return "the cooling water's share through the absorber is " + number(v[2]) +
                       ": it must lie between 0 and 1, both excluded";
            return std::string("the ") + circuit + "'s flow (" + number(v[0]) +
                   " kg/s) and heat capacity (" + number(v[1]) + " J/(g K)) must lie above 0";
        case KXV_RATING_CHILLED_COLD:
            // Written as a negation so that a NaN temperature also reads as freezing.
            if (!(v[0] > 0.0))
                return "the chilled water at " + number(v[0]) +
                       " \u00b0C would freeze in the evaporator: it must enter above 0 \u00b0C";
            return "the chilled water at " + number(v[0]) +
                   " \u00b0C is colder than the cooling water at " + number(v[1]) +
                   " \u00b0C lets the evaporator reach: the absorber's solution would "
                   "crystallise even through exchangers without limit";
        case KXV_RATING_HOT_COLD:
            return "the hot water at " + number(v[0]) +
                   " \u00b0C does not boil the weak solution: even through exchangers without "
                   "limit it boils at " +
                   unlike(v[1], v[0]) + " \u00b0C";
        case KXV_RATING_CROSSES:
            return std::string("the ") + exchanger +
                   "'s streams' temperatures meet or cross (the closest they come: " +
                   unlike(v[0], 0.0) + " K): its circuit cannot carry that duty";
        case KXV_RATING_FREEZES:
            return "the evaporator's operating point lies at " + unlike(v[0], 0.0) +
                   " \u00b0C: its water would freeze";
        case KXV_RATING_MACHINE:
            return "the machine cannot run at its operating point: " + reason_text(r.machine);
        case KXV_RATING_NO_SOLUTION:
            return "the circuits do not drive this machine: no operating point keeps every "
                   "exchanger's streams apart (the hot water too cold, or the cooling water too "
                   "warm, for these exchangers and this pump flow)";
        // A reason outside the enumeration still gets a text.
        default:
            return "no such reason";
    }
}

}  // namespace kxv::machines
