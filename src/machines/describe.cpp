// The machines' descriptions, the checks of a design's inputs and the rule
// that decides why a design cannot run.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "checks.hpp"
#include "machines.hpp"

namespace kxv::machines {
namespace {

// Bounds of -kInf and kInf, both excluded, let any finite temperature pass, since -kInf < 20 <
// kInf. A NaN or infinite temperature fails them too, but begin has already refused it as not
// finite, and refuse keeps that first reason, so a temperature's KXV_RUNS bound reason is never
// recorded.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each machine's design inputs, one row each: name, kxvhost's option, words,
// unit, meaning, default, bounds (low, high, each included or not), the
// reason a value outside them gives, and the inputs it must lie above.
#define KXV_TEMPERATURE(name, option, words, meaning, value, a0, a1) \
    X(name, option, words, "C", meaning, value, -kInf, kInf, 0, 0, KXV_RUNS, a0, a1)
// The coldest water of the refrigerant: liquid water that evaporates or
// condenses there, which freezes at 0 degC (the triple point lies 0.01 K
// above it; the bound is the round figure people know).
#define KXV_WATER_TEMPERATURE(name, option, words, meaning, value, a0, a1) \
    X(name, option, words, "C", meaning, value, 0.0, kInf, 0, 0, KXV_REASON_FREEZES, a0, a1)
// Both ends are included: 0 and 1 pass, while 1.0000001 is refused with KXV_REASON_EFFECTIVENESS.
// The -1 pair fills the above slots with no input, which begin's order pass skips.
#define KXV_EFFECTIVENESS(name, option, words, meaning, value) \
    X(name, option, words, "-", meaning, value, 0.0, 1.0, 1, 1, KXV_REASON_EFFECTIVENESS, -1, -1)
// The low end 0 is excluded, so a pump flow of 0 is refused. scale_flows finds this input again by
// its KXV_REASON_PUMP to name it in an overflow, and each machine's list below carries exactly one
// such row.
#define KXV_PUMP(value)                                                                            \
    X("m_pump", "pump", "pump flow", "kg/s",                                                       \
      "the weak solution's mass flow through the solution pump (the duties scale with it)", value, \
      0.0, kInf, 0, 0, KXV_REASON_PUMP, -1, -1)

// ---- The single-effect chiller ------------------------------------------------

#define KXV_SINGLE_INPUTS                                                                        \
    KXV_WATER_TEMPERATURE("T_evap", "evaporator", "evaporator temperature",                      \
                          "where the water evaporates, taking in the cooling load", 5.0, -1, -1) \
    KXV_TEMPERATURE("T_abs", "absorber", "absorber temperature",                                 \
                    "the weak solution's temperature leaving the absorber", 35.0, 0, -1)         \
    KXV_TEMPERATURE("T_cond", "condenser", "condenser temperature",                              \
                    "where the vapour condenses; it sets the high pressure", 40.0, 0, -1)        \
    KXV_TEMPERATURE("T_gen", "generator", "generator temperature",                               \
                    "the strong solution's temperature leaving the generator", 85.0, 1, 2)       \
    KXV_EFFECTIVENESS("effectiveness", "effectiveness", "heat-exchanger effectiveness",          \
                      "the solution heat exchanger's effectiveness on the strong solution's "    \
                      "side",                                                                    \
                      0.7)                                                                       \
    KXV_PUMP(0.05)

// State n is entry n - 1, the row it fills in the result's state, x_liquid and margin arrays. The
// first six are solution and the last four water, matching the 10 states and 6 solution states
// kInfo gives this machine; the solution-state loops walk only those first six.
const char* const kSingleStates[] = {
    "weak solution, absorber outlet", "weak solution, pump outlet",
    "weak solution, generator inlet", "strong solution, generator outlet",
    "strong solution, valve inlet",   "strong solution, absorber inlet",
    "water vapour, generator outlet", "water, condenser outlet",
    "water, evaporator inlet",        "water vapour, evaporator outlet"};
// The balance rows in result order, one per component and the whole machine last; their count, 6,
// is kInfo's balance count for this machine.
const char* const kSingleBalances[] = {
    "generator", "condenser", "evaporator", "absorber", "solution heat exchanger", "whole machine"};

// ---- The double-effect chiller ------------------------------------------------

#define KXV_DOUBLE_INPUTS                                                                        \
    KXV_WATER_TEMPERATURE("T_evap", "evaporator", "evaporator temperature",                      \
                          "where the water evaporates, taking in the cooling load", 5.0, -1, -1) \
    KXV_TEMPERATURE("T_abs", "absorber", "absorber temperature",                                 \
                    "the weak solution's temperature leaving the absorber", 35.0, 0, -1)         \
    KXV_TEMPERATURE("T_cond", "condenser", "condenser temperature",                              \
                    "where the vapour condenses; it sets the middle pressure", 40.0, 0, -1)      \
    KXV_TEMPERATURE("T_gen", "generator", "high-pressure generator temperature",                 \
                    "the medium solution's temperature leaving the high-pressure generator",     \
                    150.0, 1, 2)                                                                 \
    KXV_EFFECTIVENESS("eff_low", "low-effectiveness",                                            \
                      "low-temperature heat-exchanger effectiveness",                            \
                      "the low-temperature solution heat exchanger's effectiveness", 0.7)        \
    KXV_EFFECTIVENESS("eff_high", "high-effectiveness",                                          \
                      "high-temperature heat-exchanger effectiveness",                           \
                      "the high-temperature solution heat exchanger's effectiveness", 0.7)       \
    KXV_PUMP(0.05)                                                                               \
    X("approach", "approach", "approach", "K",                                                   \
      "how far below the condensing vapour the low-pressure generator's solution leaves", 5.0,   \
      0.0, kInf, 1, 0, KXV_REASON_APPROACH, -1, -1)

// Seventeen states, the first ten solution (weak, medium, strong) and the last seven water,
// matching kInfo's 17 states and 10 solution states.
const char* const kDoubleStates[] = {"weak solution, absorber outlet",
                                     "weak solution, pump outlet",
                                     "weak solution, low-temperature HX outlet",
                                     "weak solution, high generator inlet",
                                     "medium solution, high generator outlet",
                                     "medium solution, valve inlet",
                                     "medium solution, low generator inlet",
                                     "strong solution, low generator outlet",
                                     "strong solution, valve inlet",
                                     "strong solution, absorber inlet",
                                     "water vapour, high generator outlet",
                                     "water, condensed in the low generator",
                                     "water, condenser inlet",
                                     "water vapour, low generator outlet",
                                     "water, condenser outlet",
                                     "water, evaporator inlet",
                                     "water vapour, evaporator outlet"};
// Eight rows, the whole machine last, matching kInfo's balance count of 8 for the double effect.
const char* const kDoubleBalances[] = {"high-pressure generator",
                                       "low-pressure generator",
                                       "condenser",
                                       "evaporator",
                                       "absorber",
                                       "low-temperature heat exchanger",
                                       "high-temperature heat exchanger",
                                       "whole machine"};

// ---- The heat transformer ---------------------------------------------------

// The delivery lies above the waste heat, the cooling water below it.
#define KXV_TRANSFORMER_INPUTS                                                                   \
    KXV_TEMPERATURE("T_evap", "evaporator", "evaporator temperature",                            \
                    "where the water evaporates on waste heat; it sets the high pressure", 80.0, \
                    2, -1)                                                                       \
    KXV_TEMPERATURE("T_gen", "generator", "generator temperature",                               \
                    "the strong solution's temperature leaving the generator, on waste heat",    \
                    80.0, 2, -1)                                                                 \
    KXV_WATER_TEMPERATURE("T_cond", "condenser", "condenser temperature",                        \
                          "where the vapour condenses into the cooling water; it sets the low "  \
                          "pressure",                                                            \
                          30.0, -1, -1)                                                          \
    KXV_TEMPERATURE("T_abs", "absorber", "absorber temperature",                                 \
                    "the weak solution's temperature leaving the absorber: the delivery", 120.0, \
                    0, 1)                                                                        \
    KXV_EFFECTIVENESS("effectiveness", "effectiveness", "heat-exchanger effectiveness",          \
                      "the solution heat exchanger's effectiveness on the weak solution's "      \
                      "side",                                                                    \
                      0.7)                                                                       \
    KXV_PUMP(0.05)

// Ten states, six solution then four water, as in the single effect. Its inputs' above pairs make
// T_evap and T_gen lie above T_cond, and T_abs above both: the defaults 80, 80, 30 and 120 pass.
const char* const kTransformerStates[] = {
    "weak solution, absorber outlet", "weak solution, valve inlet",
    "weak solution, generator inlet", "strong solution, generator outlet",
    "strong solution, pump outlet",   "strong solution, absorber inlet",
    "water vapour, generator outlet", "water, condenser outlet",
    "water, evaporator inlet",        "water vapour, evaporator outlet"};
// Six balance rows as for the single effect; kFields gives only this machine a use for W_water.
const char* const kTransformerBalances[] = {
    "generator", "condenser", "evaporator", "absorber", "solution heat exchanger", "whole machine"};

// The inputs' records, and the columns kxv_machine_info hands out, from the
// one list of each machine.
#define X(name, option, words, unit, meaning, value, low, high, low_in, high_in, reason, a0, a1) \
    {name, option, words, unit, meaning, value, low, high, low_in, high_in, reason, {a0, a1}},
// Expanding each list with this X gives one kxv_machine_input per row in the list's order, which
// is the order of the design array; the trailing {a0, a1} becomes the above pair that begin's
// order pass reads.
const kxv_machine_input kSingleInputs[] = {KXV_SINGLE_INPUTS};
// The double effect's eight rows put the approach last, at index 7; its low end 0 is included, so
// an approach of 0 K passes and only a negative one is refused.
const kxv_machine_input kDoubleInputs[] = {KXV_DOUBLE_INPUTS};
const kxv_machine_input kTransformerInputs[] = {KXV_TRANSFORMER_INPUTS};
#undef X
// The same lists expanded again keep one column each, the variadic tail swallowing the rest, so
// entry k of every column array and of the records describes input k.
#define X(name, ...) name,
const char* const kSingleNames[] = {KXV_SINGLE_INPUTS};
const char* const kDoubleNames[] = {KXV_DOUBLE_INPUTS};
const char* const kTransformerNames[] = {KXV_TRANSFORMER_INPUTS};
#undef X
#define X(name, option, ...) option,
const char* const kSingleOptions[] = {KXV_SINGLE_INPUTS};
const char* const kDoubleOptions[] = {KXV_DOUBLE_INPUTS};
const char* const kTransformerOptions[] = {KXV_TRANSFORMER_INPUTS};
#undef X
#define X(name, option, words, ...) words,
const char* const kSingleWords[] = {KXV_SINGLE_INPUTS};
const char* const kDoubleWords[] = {KXV_DOUBLE_INPUTS};
const char* const kTransformerWords[] = {KXV_TRANSFORMER_INPUTS};
#undef X
#define X(name, option, words, unit, ...) unit,
const char* const kSingleUnits[] = {KXV_SINGLE_INPUTS};
const char* const kDoubleUnits[] = {KXV_DOUBLE_INPUTS};
const char* const kTransformerUnits[] = {KXV_TRANSFORMER_INPUTS};
#undef X
#define X(name, option, words, unit, meaning, value, ...) value,
const double kSingleDefaults[] = {KXV_SINGLE_INPUTS};
const double kDoubleDefaults[] = {KXV_DOUBLE_INPUTS};
const double kTransformerDefaults[] = {KXV_TRANSFORMER_INPUTS};
#undef X

// The counts come from the name arrays: 6, 8 and 6. The assert keeps begin's copy of a design into
// r->design within that array.
constexpr int kSingleCount = sizeof kSingleNames / sizeof *kSingleNames;
constexpr int kDoubleCount = sizeof kDoubleNames / sizeof *kDoubleNames;
constexpr int kTransformerCount = sizeof kTransformerNames / sizeof *kTransformerNames;
static_assert(kSingleCount <= KXV_MACHINE_INPUTS && kDoubleCount <= KXV_MACHINE_INPUTS &&
                  kTransformerCount <= KXV_MACHINE_INPUTS,
              "a design fits the result's design array");

// Indexed by machine like kInfo, so row m of both describes the same machine; describe, input,
// begin and scale_flows all use m as the index.
const kxv_machine_input* const kInputs[KXV_MACHINE_COUNT] = {kSingleInputs, kDoubleInputs,
                                                             kTransformerInputs};

// Beside the texts and the column arrays, each row gives the state count, the solution-state count
// and the balance count that begin copies into the result (10, 6, 6; 17, 10, 8; 10, 6, 6, the
// lengths of the name arrays above), and last the field the capacity stands for.
const kxv_machine_info kInfo[KXV_MACHINE_COUNT] = {
    {"single_effect", "Single-effect LiBr-water absorption chiller with a solution heat exchanger",
     kSingleCount, kSingleNames, kSingleOptions, kSingleWords, kSingleUnits, kSingleDefaults, 10,
     kSingleStates, 6, 6, kSingleBalances, "Q_evap"},
    {"double_effect", "Double-effect LiBr-water absorption chiller, series flow", kDoubleCount,
     kDoubleNames, kDoubleOptions, kDoubleWords, kDoubleUnits, kDoubleDefaults, 17, kDoubleStates,
     10, 8, kDoubleBalances, "Q_evap"},
    {"heat_transformer", "Single-effect LiBr-water heat transformer with a solution heat exchanger",
     kTransformerCount, kTransformerNames, kTransformerOptions, kTransformerWords,
     kTransformerUnits, kTransformerDefaults, 10, kTransformerStates, 6, 6, kTransformerBalances,
     "Q_abs"},
};

// The names people already call a machine by, beside its own.
const char* const kAlias[KXV_MACHINE_COUNT] = {"chiller", nullptr, nullptr};

}  // namespace

// m must name one of the KXV_MACHINE_COUNT machines: it indexes kInfo directly.
const kxv_machine_info& describe(kxv_machine m) { return kInfo[m]; }

// Null for a machine with no other name, as for the double effect and the heat transformer.
const char* alias(kxv_machine m) { return kAlias[m]; }

// k indexes the machine's records directly and must lie below its input count: 6, 8 or 6.
const kxv_machine_input& input(kxv_machine m, int k) { return kInputs[m][k]; }

// The first refusal wins: once reason leaves KXV_RUNS, later calls change nothing, so the order in
// which begin and the machines make their checks decides which reason a design reports. Only
// where[0] is set here; an order refusal sets where[1] itself.
void refuse(kxv_machine_result* r, kxv_reason reason, int where, double v0, double v1, double v2) {
    if (r->reason != KXV_RUNS) return;
    r->reason = reason;
    r->where[0] = where;
    r->value[0] = v0;
    r->value[1] = v1;
    r->value[2] = v2;
}

// Resets the record, copies the design and checks it in three passes over all inputs: finiteness,
// then bounds, then order. Because the passes run in turn, a NaN in a late input outranks a bound
// broken by an early one: a single-effect design with effectiveness 1.5 and m_pump NaN reports
// not_finite at input 5. Returns whether the design may run.
bool begin(kxv_machine m, const double* design, kxv_machine_result* r, Checks checks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero is KXV_RUNS, row 0 of kReasons, so the clear leaves reason running, which refuse needs;
    // it also zeroes where, the warning bits and lowest_state, whose 0 means no lowest margin was
    // found.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    // These seventeen are every scalar double that kFields describes; NaN marks a value not yet
    // computed.
    double* doubles[] = {&r->lowest_margin, &r->P_low,        &r->P_mid,  &r->P_high,  &r->T_c,
                         &r->Q_gen,         &r->Q_low,        &r->Q_cond, &r->Q_evap,  &r->Q_abs,
                         &r->Q_shx,         &r->Q_htx,        &r->W_pump, &r->W_water, &r->COP,
                         &r->capacity,      &r->water_balance};
    for (double* d : doubles) *d = nan;
    // Every row is blanked, not only the machine's states, so rows past info.states read NaN.
    for (int i = 0; i < KXV_MACHINE_STATES; ++i) {
        r->state[i] = {nan, nan, nan, nan, nan, nan};
        r->x_liquid[i] = nan;
        r->margin[i] = nan;
    }
    // Likewise rows past info.inputs: the single effect's 6 inputs leave design[6] onward NaN.
    for (int i = 0; i < KXV_MACHINE_INPUTS; ++i) r->design[i] = nan;
    for (kxv_balance& b : r->balance) b = {nan, nan, nan};
    const kxv_machine_info& info = kInfo[m];
    r->machine = m;
    r->states = info.states;
    r->solution_states = info.solution_states;
    r->balances = info.balances;
    // The design is copied before any check, so a refused design is still echoed in the result;
    // design must hold info.inputs values.
    for (int i = 0; i < info.inputs; ++i) r->design[i] = design[i];

    const kxv_machine_input* in = kInputs[m];
    const double* d = r->design;
    for (int i = 0; i < info.inputs; ++i)
        if (!std::isfinite(d[i])) refuse(r, KXV_REASON_NOT_FINITE, i, d[i]);
    for (int i = 0; i < info.inputs; ++i) {
        const kxv_machine_input& b = in[i];
        // With kWaterMayFreeze the freezing bound is skipped whole, so a chiller's T_evap of -2 C
        // passes; these rows have no other bound.
        if (checks == Checks::kWaterMayFreeze && b.bound_reason == KXV_REASON_FREEZES) continue;
        // An included end admits equality: effectiveness 0 and 1 pass, while T_evap 0 and m_pump
        // 0, whose low ends are excluded, fail. A NaN fails both comparisons, but its not_finite
        // reason is already set.
        const bool above_low = b.low_included ? d[i] >= b.low : d[i] > b.low;
        const bool below_high = b.high_included ? d[i] <= b.high : d[i] < b.high;
        if (!(above_low && below_high)) refuse(r, static_cast<kxv_reason>(b.bound_reason), i, d[i]);
    }
    // The order pass records nothing after the first refusal of any kind. The test is strict: in
    // the single effect, T_gen 40 over T_abs 35 passes, but against T_cond 40 it fails, giving
    // order with where 3 and 2 and values 40 and 40.
    for (int i = 0; i < info.inputs; ++i)
        for (int j : in[i].above)
            if (j >= 0 && r->reason == KXV_RUNS && !(d[i] > d[j])) {
                refuse(r, KXV_REASON_ORDER, i, d[i], d[j]);
                // where[1] is written outside refuse; the reason test in the condition keeps it
                // from overwriting the second slot of an earlier reason.
                r->where[1] = j;
            }
    return r->reason == KXV_RUNS;
}

// number is a 1-based state. h alone decides unless all is set, when T, P, X, q and the state's
// liquid mass fraction must also be numbers; the mass flow is not tested. The refusal names the
// state and no value.
void check_settled(kxv_machine_result* r, int number, bool all) {
    const kxv_stream& s = r->state[number - 1];
    bool unsettled = std::isnan(s.h);
    if (all)
        unsettled = unsettled || std::isnan(s.T) || std::isnan(s.P) || std::isnan(s.X) ||
                    std::isnan(s.q) || std::isnan(r->x_liquid[number - 1]);
    if (unsettled) refuse(r, KXV_REASON_NOT_SETTLED, number);
}

// Refuses the first solution state whose liquid lies above the line's top mass fraction, naming it
// 1-based with its X. A NaN x_liquid compares false and is not taken as beyond.
void check_beyond_line(kxv_machine_result* r, int solution_states) {
    for (int i = 0; i < solution_states; ++i)
        if (r->x_liquid[i] > kXCrystHigh) refuse(r, KXV_REASON_BEYOND_LINE, i + 1, r->x_liquid[i]);
}

// The line's mass-fraction range is tested before the margin, so a state beyond it outranks any
// crystallising one. A lowest_state of 0, as begin cleared it, gives k = -1 and no test.
void check_crystallisation(kxv_machine_result* r, int solution_states) {
    check_beyond_line(r, solution_states);
    // A lowest margin of -3 K at state 4 refuses with where 4 and values T, 3 and X: the depth
    // below the line given as positive.
    const int k = r->lowest_state - 1;
    // A margin NaN (a state that has not settled) is a reason of its own,
    // given before this one.
    if (k >= 0 && r->lowest_margin < 0.0)
        refuse(r, KXV_REASON_CRYSTALLISES, k + 1, r->state[k].T, -r->lowest_margin, r->x_liquid[k]);
}

// Multiplies everything computed per kg/s of pump flow by the pump flow m: the state flows, the
// duties and powers, capacity, water_balance and each of the machine's balance rows. Pressures,
// temperatures, enthalpies and COP, a ratio of duties that scale alike, are left as they are.
void scale_flows(kxv_machine_result* r, double m) {
    for (int i = 0; i < r->states; ++i) r->state[i].m *= m;
    double* duties[] = {&r->Q_gen,   &r->Q_low,    &r->Q_cond,       &r->Q_evap,
                        &r->Q_abs,   &r->Q_shx,    &r->Q_htx,        &r->W_pump,
                        &r->W_water, &r->capacity, &r->water_balance};
    bool finite = true;
    for (double* d : duties) {
        *d *= m;
        // NaN counts as finite here: only an infinity, from a product beyond the largest double,
        // refuses. A duty of 1e10 per kg/s times m = 1e300 is 1e310, above about 1.8e308, and
        // becomes inf.
        finite = finite && !std::isinf(*d);
    }
    // Only the machine's own balance rows are scaled; the rows past them keep begin's NaN.
    for (int k = 0; k < r->balances; ++k) {
        kxv_balance& b = r->balance[k];
        b = {b.mass * m, b.libr * m, b.energy * m};
    }
    // Every value is scaled before the refusal is decided, so a refused result still holds the
    // scaled figures.
    for (int i = 0; i < r->states; ++i) finite = finite && !std::isinf(r->state[i].m);
    if (finite) return;
    const kxv_machine_info& info = kInfo[r->machine];
    // The overflow names the pump input, found by its bound reason: index 5 in the single effect,
    // 6 in the double effect, 5 in the heat transformer.
    int pump = 0;
    for (int i = 0; i < info.inputs; ++i)
        if (kInputs[r->machine][i].bound_reason == KXV_REASON_PUMP) pump = i;
    refuse(r, KXV_REASON_OVERFLOW, pump, m);
}

// Warns without refusing: each state's T, P and liquid mass fraction are put to the library's
// checks, the failing bits are ORed into warnings, and state n sets bit n - 1 of warned_states, so
// a 17-state machine uses bits 0 to 16.
void check_ranges(kxv_machine_result* r) {
    for (int i = 0; i < r->states; ++i) {
        const kxv_stream& s = r->state[i];
        Status bits = 0;
        if (check_fails(Check::Tc, s.T)) bits |= status_bit(Check::Tc);
        if (check_fails(Check::P, s.P)) bits |= status_bit(Check::P);
        if (check_fails(Check::XHigh, r->x_liquid[i])) bits |= status_bit(Check::XHigh);
        r->warnings |= static_cast<int>(bits);
        if (bits) r->warned_states |= 1 << i;
    }
}

// Writes balance row k as in minus out of mass, LiBr (m times X) and energy (m times h, J/g times
// kg/s giving kW), heat_in counting with the inlets. Each side lists up to four 1-based states, 0
// an empty slot. Into {1}, out {2}, heat_in 0.2, both at 1 kg/s with h 80.0 and 80.2 gives energy
// 80 + 0.2 - 80.2 = 0.
void balance_row(kxv_machine_result* r, int k, const int (&into)[4], const int (&out)[4],
                 double heat_in) {
    double sums[2][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    const int(*sides[2])[4] = {&into, &out};
    for (int j = 0; j < 2; ++j) {
        for (int n : *sides[j])
            if (n) sums[j][0] += r->state[n - 1].m;
        for (int n : *sides[j])
            if (n) sums[j][1] += r->state[n - 1].m * r->state[n - 1].X;
        for (int n : *sides[j])
            if (n) sums[j][2] += r->state[n - 1].m * r->state[n - 1].h;
    }
    r->balance[k] = {sums[0][0] - sums[1][0], sums[0][1] - sums[1][1],
                     sums[0][2] + heat_in - sums[1][2]};
}

// Range warnings are set for every design, refused or not. For a refused design the duties,
// powers, COP and capacity become NaN, while states, pressures, margins, balances and
// water_balance keep what was computed.
void finish(kxv_machine_result* r) {
    check_ranges(r);
    if (r->reason == KXV_RUNS) return;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double* d : {&r->Q_gen, &r->Q_low, &r->Q_cond, &r->Q_evap, &r->Q_abs, &r->Q_shx, &r->Q_htx,
                      &r->W_pump, &r->W_water, &r->COP, &r->capacity})
        *d = nan;
}

}  // namespace kxv::machines

// ---- The result record, field by field -----------------------------------------

namespace kxv::machines {
namespace {

using R = kxv_machine_result;

// How many rows of a field a machine fills.
enum Rows { kOne, kTwo, kThree, kInputsRows, kStatesRows, kBalancesRows, kNone };

// One member of kxv_machine_result as field() hands it out: name, unit (one per column,
// space-separated), byte offset, type, declared rows and columns, and per machine the rows that
// machine fills and what the member means.
struct Field {
    const char* name;
    const char* unit;
    std::size_t offset;
    int type;
    // The declared size; a machine may fill fewer rows, as used records.
    int rows, columns;
    const char* column_names;
    Rows used[KXV_MACHINE_COUNT];  // single effect, double effect, heat transformer
    const char* meaning[KXV_MACHINE_COUNT];
};

#define KXV_ALL(text) \
    { text, text, text }
// #name turns the member into its field name; an int field has one column, no unit, and the same
// row usage and meaning on every machine.
#define KXV_INT(name, rows, used, meaning)                             \
    {                                                                  \
#name, "", offsetof(R, name), KXV_FIELD_INT, rows, 1, nullptr, \
            {used, used, used }, KXV_ALL(meaning)                      \
    }
// A scalar double whose use and meaning differ per machine; a machine marked kNone is handed 0
// rows and an empty meaning.
#define KXV_DOUBLE(name, unit, u0, u1, u2, m0, m1, m2)                                    \
    {                                                                                     \
#name, unit, offsetof(R, name), KXV_FIELD_DOUBLE, 1, 1, nullptr, {u0, u1, u2 }, { \
            m0, m1, m2                                                                    \
        }                                                                                 \
    }
// A scalar every machine fills, with one meaning.
#define KXV_SAME(name, unit, meaning) \
    KXV_DOUBLE(name, unit, kOne, kOne, kOne, meaning, meaning, meaning)

// The table's order is the order field(m, k) hands out, 32 entries; its seventeen scalar doubles
// are exactly the ones begin sets to NaN.
constexpr Field kFields[] = {
    KXV_INT(machine, 1, kOne, "the machine (a kxv_machine)"),
    KXV_INT(reason, 1, kOne, "why the design cannot run (a kxv_reason; 0: it runs)"),
    KXV_INT(where, 2, kTwo,
            "the input or the state the reason names, and the second input of an order"),
    KXV_INT(states, 1, kOne, "the machine's number of states"),
    KXV_INT(solution_states, 1, kOne, "states 1 to this one are solution, the others water"),
    KXV_INT(lowest_state, 1, kOne, "the state of the lowest crystallisation margin (0: none)"),
    KXV_INT(balances, 1, kOne, "the number of balances"),
    KXV_INT(warnings, 1, kOne,
            "the range-warning status bits of the states (as a function's status): a state "
            "outside the correlations' ranges"),
    KXV_INT(warned_states, 1, kOne, "bit n - 1 set: state n lies outside a range"),
    {"value",
     "",
     offsetof(R, value),
     KXV_FIELD_DOUBLE,
     3,
     1,
     nullptr,
     {kThree, kThree, kThree},
     KXV_ALL("the values the reason's message names")},
    {"design",
     "",
     offsetof(R, design),
     KXV_FIELD_DOUBLE,
     KXV_MACHINE_INPUTS,
     1,
     nullptr,
     {kInputsRows, kInputsRows, kInputsRows},
     KXV_ALL("the design's inputs, in the machine's order (their units are the inputs')")},
    {"state",
     "C kPa - J/g - kg/s",
     offsetof(R, state),
     KXV_FIELD_DOUBLE,
     KXV_MACHINE_STATES,
     6,
     "T P X h q m",
     {kStatesRows, kStatesRows, kStatesRows},
     KXV_ALL("each state, number n in row n - 1: temperature, pressure, the stream's LiBr mass "
             "fraction (0 for water), enthalpy, vapour mass fraction, mass flow")},
    {"x_liquid",
     "-",
     offsetof(R, x_liquid),
     KXV_FIELD_DOUBLE,
     KXV_MACHINE_STATES,
     1,
     nullptr,
     {kStatesRows, kStatesRows, kStatesRows},
     KXV_ALL("the liquid's LiBr mass fraction of each state")},
    {"margin",
     "K",
     offsetof(R, margin),
     KXV_FIELD_DOUBLE,
     KXV_MACHINE_STATES,
     1,
     nullptr,
     {kStatesRows, kStatesRows, kStatesRows},
     KXV_ALL("how far each solution state lies above its crystallisation line (+inf below the "
             "line's mass fractions, NaN for water)")},
    KXV_SAME(lowest_margin, "K", "the lowest crystallisation margin of the solution states"),
    KXV_SAME(P_low, "kPa",
             "the low pressure: the evaporator's and the absorber's (the heat "
             "transformer's condenser and generator)"),
    KXV_DOUBLE(P_mid, "kPa", kNone, kOne, kNone, "",
               "the middle pressure: the condenser's and the low-pressure generator's", ""),
    KXV_SAME(P_high, "kPa",
             "the high pressure: the generator's and the condenser's (the double "
             "effect's high-pressure generator; the heat transformer's "
             "evaporator and absorber)"),
    KXV_DOUBLE(T_c, "C", kNone, kOne, kNone, "",
               "where the high-pressure generator's vapour condenses in the low-pressure "
               "generator's tubes",
               ""),
    KXV_DOUBLE(Q_gen, "kW", kOne, kOne, kOne, "heat into the generator: the driving heat",
               "heat into the high-pressure generator: the driving heat",
               "waste heat into the generator"),
    KXV_DOUBLE(Q_low, "kW", kNone, kOne, kNone, "",
               "heat into the low-pressure generator, from the condensing vapour", ""),
    KXV_SAME(Q_cond, "kW", "heat out of the condenser"),
    KXV_DOUBLE(Q_evap, "kW", kOne, kOne, kOne, "heat into the evaporator: the cooling",
               "heat into the evaporator: the cooling", "waste heat into the evaporator"),
    KXV_DOUBLE(Q_abs, "kW", kOne, kOne, kOne, "heat out of the absorber",
               "heat out of the absorber", "heat out of the absorber: the delivered heat"),
    KXV_DOUBLE(Q_shx, "kW", kOne, kOne, kOne, "heat passed in the solution heat exchanger",
               "heat passed in the low-temperature solution heat exchanger",
               "heat passed in the solution heat exchanger"),
    KXV_DOUBLE(Q_htx, "kW", kNone, kOne, kNone, "",
               "heat passed in the high-temperature solution heat exchanger", ""),
    KXV_SAME(W_pump, "kW", "the solution pump's power"),
    KXV_DOUBLE(W_water, "kW", kNone, kNone, kOne, "", "", "the condensate pump's power"),
    KXV_DOUBLE(COP, "-", kOne, kOne, kOne, "coefficient of performance: Q_evap / Q_gen",
               "coefficient of performance: Q_evap / Q_gen",
               "coefficient of performance: Q_abs / (Q_gen + Q_evap)"),
    KXV_DOUBLE(capacity, "kW", kOne, kOne, kOne, "the cooling, Q_evap", "the cooling, Q_evap",
               "the delivered heat, Q_abs"),
    KXV_SAME(water_balance, "kg/s", "water in minus out of the whole machine"),
    {"balance",
     "kg/s kg/s kW",
     offsetof(R, balance),
     KXV_FIELD_DOUBLE,
     KXV_MACHINE_BALANCES,
     3,
     "mass libr energy",
     {kBalancesRows, kBalancesRows, kBalancesRows},
     KXV_ALL("in minus out of each component (mass, LiBr, energy), the whole machine last")},
};

#undef KXV_ALL
#undef KXV_INT
#undef KXV_DOUBLE
#undef KXV_SAME

// Every member of the record is described, once: the fields' sizes add up
// to the record's.
constexpr std::size_t described_bytes() {
    // Adds rows times columns times each field's element size: the nine int members come to 10
    // ints, since where has two rows, and state adds KXV_MACHINE_STATES times 6 doubles.
    std::size_t bytes = 0;
    for (const Field& f : kFields)
        bytes += static_cast<std::size_t>(f.rows * f.columns) *
                 (f.type == KXV_FIELD_INT ? sizeof(int) : sizeof(double));
    return bytes;
}
static_assert(described_bytes() == sizeof(kxv_machine_result),
              "every field of the record is described");

// Row i describes reason i: its key, its message, then four numbers. For the refusals made in this
// file the first matches what where[0] holds (0 nothing, 1 an input index, 2 a state number) and
// the second the most values the message names, as order passes 2 and crystallises 3.
constexpr kxv_reason_info kReasons[KXV_REASON_COUNT] = {
    {KXV_RUNS, "runs", "the design runs", 0, 0, 0, 0},
    {KXV_REASON_NOT_FINITE, "not_finite", "an input is NaN or infinite", 1, 1, 1, 0},
    {KXV_REASON_EFFECTIVENESS, "effectiveness",
     "an effectiveness lies outside 0 to 1: the heat exchanger would cross its streams' "
     "temperatures",
     1, 1, 1, 0},
    {KXV_REASON_PUMP, "pump", "the pump flow is not above 0: no solution circulates", 1, 1, 1, 0},
    {KXV_REASON_APPROACH, "approach",
     "a negative approach: the low-pressure generator's solution would leave above the vapour "
     "that heats it",
     1, 1, 1, 0},
    {KXV_REASON_ORDER, "order", "a temperature does not lie above another it must lie above", 1, 2,
     1, 0},
    {KXV_REASON_NO_BOIL, "no_boil", "the (high-pressure) generator does not boil", 0, 3, 0, 0},
    {KXV_REASON_LOW_NO_BOIL, "low_no_boil", "the low-pressure generator does not boil", 0, 2, 0, 0},
    {KXV_REASON_PRESSURE, "pressure",
     "the double effect's high pressure does not settle: the low-pressure generator's energy "
     "balance stays open",
     0, 1, 0, 0},
    {KXV_REASON_NO_DELIVERY, "no_delivery", "the heat transformer's absorber delivers no heat", 0,
     2, 0, 0},
    {KXV_REASON_NO_HEAT_IN, "no_heat_in", "the heat transformer's generator takes no heat", 0, 1, 0,
     0},
    {KXV_REASON_NOT_SETTLED, "not_settled", "a flash or a search of a state found no result", 2, 0,
     0, 0},
    {KXV_REASON_BEYOND_LINE, "beyond_line",
     "a solution state lies beyond the crystallisation line's mass fractions (value 0: its X, or "
     "with value 1 set, the line's top that its X would lie above)",
     2, 2, 0, 1},
    {KXV_REASON_CRYSTALLISES, "crystallises",
     "a solution state lies below its crystallisation line", 2, 3, 0, 1},
    {KXV_REASON_FREEZES, "freezes",
     "the refrigerant's coldest water lies at or below 0 C: it would freeze", 1, 1, 1, 0},
    {KXV_REASON_OVERFLOW, "overflow",
     "the pump flow is so large that a flow or a duty lies beyond the largest double", 1, 1, 0, 0},
};

// Proves each row sits at its id, so reason(r) indexes the table directly; with row 0 being
// KXV_RUNS it also makes KXV_RUNS equal 0.
constexpr bool reasons_in_order() {
    for (int i = 0; i < KXV_REASON_COUNT; ++i)
        if (kReasons[i].id != i) return false;
    return true;
}
static_assert(reasons_in_order(), "each reason's row at its id");

// Resolves a Rows tag against the machine: fixed tags as their numbers, the others from its info,
// kNone as 0. The state field on the double effect uses 17 rows, P_mid on the single effect 0.
int rows_used(Rows rows, const kxv_machine_info& info) {
    switch (rows) {
        case kOne:
            return 1;
        case kTwo:
            return 2;
        case kThree:
            return 3;
        case kInputsRows:
            return info.inputs;
        case kStatesRows:
            return info.states;
        case kBalancesRows:
            return info.balances;
        case kNone:
            break;
    }
    return 0;
}

}  // namespace

// 32, the entries of kFields; field(m, k) takes k from 0 to one less.
int field_count() { return static_cast<int>(sizeof kFields / sizeof *kFields); }

// Builds the host's view of field k for machine m, with the machine's own meaning and the rows it
// fills; the offset locates the member within a kxv_machine_result's bytes. m and k must lie in
// range.
kxv_machine_field field(kxv_machine m, int k) {
    const Field& f = kFields[k];
    return {f.name,        f.unit, f.meaning[m], f.offset,
            f.type,        f.rows, f.columns,    rows_used(f.used[m], kInfo[m]),
            f.column_names};
}

// Indexes directly, relying on reasons_in_order to keep row r at id r.
const kxv_reason_info& reason(kxv_reason r) { return kReasons[r]; }

}  // namespace kxv::machines
