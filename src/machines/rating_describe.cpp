// What a sizing and a rating of the single effect take and give, column by
// column and field by field, their reasons, and why one has no result.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "machines.hpp"
#include "rating.hpp"

namespace kxv::machines {
namespace {

const char* const kExchangers[KXV_HX_COUNT] = {"generator", "absorber", "condenser", "evaporator",
                                               "solution heat exchanger"};
const char* const kCircuits[3] = {"hot water", "cooling water", "chilled water"};

// v in six significant digits, or in as many more as give it back.
std::string number(double v) {
    char text[40];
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
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (v == other || o != text) break;
    }
    return text;
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// The columns after the machine's: the conductances (a rating's first five)
// and the circuits (both kinds' last eleven). name, option, words, unit,
// meaning, default, low, high, low included, high included, the reason of
// a value outside.
constexpr kxv_machine_input ua_column(const char* name, const char* option, const char* words,
                                      double value) {
    return {name,
            option,
            words,
            "kW/K",
            "the exchanger's conductance: its heat-transfer coefficient times its area",
            value,
            0.0,
            kInf,
            0,
            0,
            KXV_RATING_UA,
            {-1, -1}};
}
constexpr kxv_machine_input flow(const char* name, const char* option, const char* words,
                                 double value) {
    return {name, option, words, "kg/s", "the circuit's mass flow", value,
            0.0,  kInf,   0,     0,      KXV_RATING_CIRCUIT,        {-1, -1}};
}
constexpr kxv_machine_input heat_capacity(const char* name, const char* option, const char* words) {
    return {name,
            option,
            words,
            "J/g-K",
            "the circuit fluid's heat capacity, constant along it (water: 4.18 to 4.21 from 5 to "
            "95 C)",
            4.19,
            0.0,
            kInf,
            0,
            0,
            KXV_RATING_CIRCUIT,
            {-1, -1}};
}

// The worked design's conductances, rounded: with the circuits' defaults
// they rate close to the worked design.
const kxv_machine_input kConductances[KXV_HX_COUNT] = {
    ua_column("UA_gen", "generator-ua", "generator conductance", 0.942122),
    ua_column("UA_abs", "absorber-ua", "absorber conductance", 1.126259),
    ua_column("UA_cond", "condenser-ua", "condenser conductance", 1.229301),
    ua_column("UA_evap", "evaporator-ua", "evaporator conductance", 1.736414),
    ua_column("UA_shx", "solution-hx-ua", "solution heat-exchanger conductance", 0.182017),
};

const kxv_machine_input kCircuitInputs[kRatingCircuitColumns] = {
    {"T_hot",
     "hot-water",
     "hot-water inlet temperature",
     "C",
     "the hot water's temperature entering the generator",
     95.0,
     -kInf,
     kInf,
     0,
     0,
     KXV_RATED,
     {-1, -1}},
    flow("m_hot", "hot-water-flow", "hot-water flow", 0.6),
    heat_capacity("cp_hot", "hot-water-cp", "hot-water heat capacity"),
    {"T_cooling",
     "cooling-water",
     "cooling-water inlet temperature",
     "C",
     "the cooling water's temperature entering the absorber (and, split, the condenser)",
     27.0,
     -kInf,
     kInf,
     0,
     0,
     KXV_RATED,
     {-1, -1}},
    flow("m_cooling", "cooling-water-flow", "cooling-water flow", 0.8),
    heat_capacity("cp_cooling", "cooling-water-cp", "cooling-water heat capacity"),
    {"T_chilled",
     "chilled-water",
     "chilled-water inlet temperature",
     "C",
     "the chilled water's temperature entering the evaporator",
     12.0,
     0.0,
     kInf,
     0,
     0,
     KXV_RATING_CHILLED_COLD,
     {-1, -1}},
    flow("m_chilled", "chilled-water-flow", "chilled-water flow", 0.7),
    heat_capacity("cp_chilled", "chilled-water-cp", "chilled-water heat capacity"),
    {"parallel",
     "parallel",
     "cooling water split",
     "-",
     "0: the cooling water runs through the absorber and then the condenser; any other value: "
     "it is split between them",
     0.0,
     -kInf,
     kInf,
     0,
     0,
     KXV_RATED,
     {-1, -1}},
    {"absorber_share",
     "absorber-share",
     "absorber's share of the cooling water",
     "-",
     "the share of a split cooling water that runs through the absorber (unused in series)",
     0.5,
     0.0,
     1.0,
     0,
     0,
     KXV_RATING_CIRCUIT,
     {-1, -1}},
};

using R = kxv_rating_result;
struct Field {
    const char* name;
    const char* unit;
    std::size_t offset;
    int type, rows;
    const char* meaning;
};

#define KXV_FIELD(name, unit, type, rows, meaning) \
    { #name, unit, offsetof(R, name), type, rows, meaning }
constexpr Field kFields[] = {
    KXV_FIELD(reason, "", KXV_FIELD_INT, 1,
              "why there is no result (a kxv_rating_reason; 0: rated)"),
    KXV_FIELD(where, "", KXV_FIELD_INT, 1, "the circuit or the exchanger the reason names"),
    KXV_FIELD(passes, "", KXV_FIELD_INT, 1, "the rating's Newton passes (0 for a sizing)"),
    KXV_FIELD(evaluations, "", KXV_FIELD_INT, 1, "the machines computed for it"),
    KXV_FIELD(value, "", KXV_FIELD_DOUBLE, 3, "the values the reason's message names"),
    KXV_FIELD(UA, "kW/K", KXV_FIELD_DOUBLE, KXV_HX_COUNT,
              "each exchanger's conductance (generator, absorber, condenser, evaporator, "
              "solution heat exchanger): a sizing's result, a rating's input"),
    KXV_FIELD(pinch, "K", KXV_FIELD_DOUBLE, KXV_HX_COUNT,
              "the closest each exchanger's two streams come"),
    KXV_FIELD(T_hot_out, "C", KXV_FIELD_DOUBLE, 1, "the hot water leaving the generator"),
    KXV_FIELD(T_cooling_abs, "C", KXV_FIELD_DOUBLE, 1, "the cooling water leaving the absorber"),
    KXV_FIELD(T_cooling_cond, "C", KXV_FIELD_DOUBLE, 1, "the cooling water leaving the condenser"),
    KXV_FIELD(T_cooling_out, "C", KXV_FIELD_DOUBLE, 1,
              "the cooling water leaving the machine (split: both streams mixed)"),
    KXV_FIELD(T_chilled_out, "C", KXV_FIELD_DOUBLE, 1, "the chilled water leaving the evaporator"),
    KXV_FIELD(machine, "", KXV_FIELD_MACHINE, 1,
              "the machine at its operating point (a kxv_machine_result; its design holds the "
              "internal temperatures, the effectiveness and the pump flow)"),
};
#undef KXV_FIELD

constexpr std::size_t described_bytes() {
    std::size_t bytes = 0;
    for (const Field& f : kFields)
        bytes += static_cast<std::size_t>(f.rows) * (f.type == KXV_FIELD_INT ? sizeof(int)
                                                     : f.type == KXV_FIELD_DOUBLE
                                                         ? sizeof(double)
                                                         : sizeof(kxv_machine_result));
    return bytes;
}
static_assert(described_bytes() == sizeof(kxv_rating_result), "every field is described");

// id, name, meaning, where (0 nothing, 3 a circuit or an exchanger's UA,
// 4 an exchanger), values, refused on its inputs, crystallisation.
constexpr kxv_reason_info kReasons[KXV_RATING_REASON_COUNT] = {
    {KXV_RATED, "rated", "the sizing or the rating has its result", 0, 0, 0, 0},
    {KXV_RATING_NOT_FINITE, "not_finite", "an input is NaN or infinite", 3, 1, 1, 0},
    {KXV_RATING_UA, "ua", "a conductance is not above 0", 4, 1, 1, 0},
    {KXV_RATING_CIRCUIT, "circuit",
     "a circuit's flow or heat capacity is not above 0, or a split cooling water's share lies "
     "outside 0 to 1",
     3, 3, 1, 0},
    {KXV_RATING_CHILLED_COLD, "chilled_cold",
     "the chilled water at or below 0 C, or colder than the cooling water lets the evaporator "
     "reach without the absorber's solution crystallising",
     3, 2, 1, 1},
    {KXV_RATING_HOT_COLD, "hot_cold",
     "the hot water does not boil the weak solution even through exchangers without limit", 3, 2, 1,
     0},
    {KXV_RATING_CROSSES, "crosses", "an exchanger's streams' temperatures meet or cross", 4, 1, 0,
     0},
    {KXV_RATING_FREEZES, "freezes", "the operating point's evaporator lies at or below 0 C", 4, 1,
     0, 0},
    {KXV_RATING_MACHINE, "machine", "the machine cannot run (its own reason says why)", 0, 0, 0, 0},
    {KXV_RATING_NO_SOLUTION, "no_solution",
     "the circuits do not drive this machine: no operating point keeps every exchanger's "
     "streams apart",
     0, 0, 0, 0},
};

}  // namespace

int rating_input_count() { return 6 + kRatingCircuitColumns; }

kxv_machine_input rating_input(int kind, int k) {
    if (k >= 6) return kCircuitInputs[k - 6];
    if (kind == KXV_SIZING || k == 5) return input(KXV_SINGLE_EFFECT, k);
    return kConductances[k];
}

int rating_field_count() { return static_cast<int>(sizeof kFields / sizeof *kFields); }

kxv_machine_field rating_field(int k) {
    const Field& f = kFields[k];
    return {f.name, f.unit, f.meaning, f.offset, f.type, f.rows, 1, f.rows, nullptr};
}

const kxv_reason_info& rating_reason(kxv_rating_reason r) { return kReasons[r]; }

void circuits_from_row(const double* row, kxv_chiller_circuits* c) {
    *c = {{row[0], row[1], row[2]},
          {row[3], row[4], row[5]},
          {row[6], row[7], row[8]},
          row[9] != 0.0,
          row[10]};
}

std::string rating_reason_text(const kxv_rating_result& r) {
    const double* v = r.value;
    const int w = r.where;
    const char* exchanger = w >= 0 && w < KXV_HX_COUNT ? kExchangers[w] : "exchanger";
    const char* circuit = w >= 0 && w < 3 ? kCircuits[w] : "circuit";
    switch (r.reason) {
        case KXV_RATED:
            return "";
        case KXV_RATING_NOT_FINITE:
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
            if (v[0] > 0.0 && v[1] > 0.0)
                return "the cooling water's share through the absorber is " + number(v[2]) +
                       ": it must lie between 0 and 1, both excluded";
            return std::string("the ") + circuit + "'s flow (" + number(v[0]) +
                   " kg/s) and heat capacity (" + number(v[1]) + " J/(g K)) must lie above 0";
        case KXV_RATING_CHILLED_COLD:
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
        default:
            return "no such reason";
    }
}

}  // namespace kxv::machines
