// The machines' descriptions, the checks of a design's inputs and the rule
// that decides why a design cannot run.
#include <cmath>
#include <cstring>
#include <limits>

#include "machines.hpp"

namespace kxv::machines {
namespace {

// ---- The single-effect chiller ------------------------------------------------

const char* const kSingleNames[] = {"T_evap", "T_abs",         "T_cond",
                                    "T_gen",  "effectiveness", "m_pump"};
const char* const kSingleOptions[] = {"evaporator", "absorber",      "condenser",
                                      "generator",  "effectiveness", "pump"};
const char* const kSingleWords[] = {"evaporator temperature",       "absorber temperature",
                                    "condenser temperature",        "generator temperature",
                                    "heat-exchanger effectiveness", "pump flow"};
const char* const kSingleUnits[] = {"degC", "degC", "degC", "degC", "-", "kg/s"};
const double kSingleDefaults[] = {5.0, 35.0, 40.0, 85.0, 0.7, 0.05};
const char* const kSingleStates[] = {
    "weak solution, absorber outlet", "weak solution, pump outlet",
    "weak solution, generator inlet", "strong solution, generator outlet",
    "strong solution, valve inlet",   "strong solution, absorber inlet",
    "water vapour, generator outlet", "water, condenser outlet",
    "water, evaporator inlet",        "water vapour, evaporator outlet"};
const char* const kSingleBalances[] = {
    "generator", "condenser", "evaporator", "absorber", "solution heat exchanger", "whole machine"};

// ---- The double-effect chiller ------------------------------------------------

const char* const kDoubleNames[] = {"T_evap",  "T_abs",    "T_cond", "T_gen",
                                    "eff_low", "eff_high", "m_pump", "approach"};
const char* const kDoubleOptions[] = {"evaporator", "absorber",          "condenser",
                                      "generator",  "low-effectiveness", "high-effectiveness",
                                      "pump",       "approach"};
const char* const kDoubleWords[] = {"evaporator temperature",
                                    "absorber temperature",
                                    "condenser temperature",
                                    "high-pressure generator temperature",
                                    "low-temperature heat-exchanger effectiveness",
                                    "high-temperature heat-exchanger effectiveness",
                                    "pump flow",
                                    "approach"};
const char* const kDoubleUnits[] = {"degC", "degC", "degC", "degC", "-", "-", "kg/s", "K"};
const double kDoubleDefaults[] = {5.0, 35.0, 40.0, 150.0, 0.7, 0.7, 0.05, 5.0};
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
const char* const kDoubleBalances[] = {"high-pressure generator",
                                       "low-pressure generator",
                                       "condenser",
                                       "evaporator",
                                       "absorber",
                                       "low-temperature heat exchanger",
                                       "high-temperature heat exchanger",
                                       "whole machine"};

// ---- The heat transformer ---------------------------------------------------

const char* const kTransformerNames[] = {"T_evap", "T_gen",         "T_cond",
                                         "T_abs",  "effectiveness", "m_pump"};
const char* const kTransformerOptions[] = {"evaporator", "generator",     "condenser",
                                           "absorber",   "effectiveness", "pump"};
const char* const kTransformerWords[] = {"evaporator temperature",       "generator temperature",
                                         "condenser temperature",        "absorber temperature",
                                         "heat-exchanger effectiveness", "pump flow"};
const char* const kTransformerUnits[] = {"degC", "degC", "degC", "degC", "-", "kg/s"};
const double kTransformerDefaults[] = {80.0, 80.0, 30.0, 120.0, 0.7, 0.05};
const char* const kTransformerStates[] = {
    "weak solution, absorber outlet", "weak solution, valve inlet",
    "weak solution, generator inlet", "strong solution, generator outlet",
    "strong solution, pump outlet",   "strong solution, absorber inlet",
    "water vapour, generator outlet", "water, condenser outlet",
    "water, evaporator inlet",        "water vapour, evaporator outlet"};
const char* const kTransformerBalances[] = {
    "generator", "condenser", "evaporator", "absorber", "solution heat exchanger", "whole machine"};

const kxv_machine_info kInfo[KXV_MACHINE_COUNT] = {
    {"single_effect", "Single-effect LiBr-water absorption chiller with a solution heat exchanger",
     6, kSingleNames, kSingleOptions, kSingleWords, kSingleUnits, kSingleDefaults, 10,
     kSingleStates, 6, 6, kSingleBalances, "Q_evap"},
    {"double_effect", "Double-effect LiBr-water absorption chiller, series flow", 8, kDoubleNames,
     kDoubleOptions, kDoubleWords, kDoubleUnits, kDoubleDefaults, 17, kDoubleStates, 10, 8,
     kDoubleBalances, "Q_evap"},
    {"heat_transformer", "Single-effect LiBr-water heat transformer with a solution heat exchanger",
     6, kTransformerNames, kTransformerOptions, kTransformerWords, kTransformerUnits,
     kTransformerDefaults, 10, kTransformerStates, 6, 6, kTransformerBalances, "Q_abs"},
};

// What each machine asks of its inputs: which are effectivenesses, which
// the pump flow and the approach, and the order of its temperatures (the
// first of each pair must lie above the second).
struct Rules {
    int effectiveness[2];  // -1: none
    int pump;
    int approach;  // -1: none
    int above[4][2];
};

constexpr Rules kRules[KXV_MACHINE_COUNT] = {
    // evaporator < absorber, condenser < generator
    {{4, -1}, 5, -1, {{1, 0}, {2, 0}, {3, 1}, {3, 2}}},
    {{4, 5}, 6, 7, {{1, 0}, {2, 0}, {3, 1}, {3, 2}}},
    // condenser < evaporator, generator < absorber: the delivery lies above
    // the waste heat, the cooling water below it
    {{4, -1}, 5, -1, {{0, 2}, {1, 2}, {3, 0}, {3, 1}}},
};

}  // namespace

const kxv_machine_info& describe(kxv_machine m) { return kInfo[m]; }

void refuse(kxv_machine_result* r, kxv_reason reason, int where, double v0, double v1, double v2) {
    if (r->reason != KXV_RUNS) return;
    r->reason = reason;
    r->where[0] = where;
    r->value[0] = v0;
    r->value[1] = v1;
    r->value[2] = v2;
}

bool begin(kxv_machine m, const double* design, kxv_machine_result* r) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    double* doubles[] = {&r->lowest_margin, &r->P_low,        &r->P_mid,  &r->P_high,  &r->T_c,
                         &r->Q_gen,         &r->Q_low,        &r->Q_cond, &r->Q_evap,  &r->Q_abs,
                         &r->Q_shx,         &r->Q_htx,        &r->W_pump, &r->W_water, &r->COP,
                         &r->capacity,      &r->water_balance};
    for (double* d : doubles) *d = nan;
    for (int i = 0; i < KXV_MACHINE_STATES; ++i) {
        r->state[i] = {nan, nan, nan, nan, nan, nan};
        r->x_liquid[i] = nan;
        r->margin[i] = nan;
    }
    for (int i = 0; i < KXV_MACHINE_INPUTS; ++i) r->design[i] = nan;
    for (kxv_balance& b : r->balance) b = {nan, nan, nan};
    const kxv_machine_info& info = kInfo[m];
    r->machine = m;
    r->states = info.states;
    r->solution_states = info.solution_states;
    r->balances = info.balances;
    for (int i = 0; i < info.inputs; ++i) r->design[i] = design[i];

    const Rules& rule = kRules[m];
    const double* d = r->design;
    for (int i = 0; i < info.inputs; ++i)
        if (!std::isfinite(d[i])) refuse(r, KXV_REASON_NOT_FINITE, i, d[i]);
    for (int i : rule.effectiveness)
        if (i >= 0 && !(d[i] >= 0.0 && d[i] <= 1.0)) refuse(r, KXV_REASON_EFFECTIVENESS, i, d[i]);
    if (!(d[rule.pump] > 0.0)) refuse(r, KXV_REASON_PUMP, rule.pump, d[rule.pump]);
    if (rule.approach >= 0 && !(d[rule.approach] >= 0.0))
        refuse(r, KXV_REASON_APPROACH, rule.approach, d[rule.approach]);
    for (const auto& pair : rule.above)
        if (r->reason == KXV_RUNS && !(d[pair[0]] > d[pair[1]])) {
            refuse(r, KXV_REASON_ORDER, pair[0], d[pair[0]], d[pair[1]]);
            r->where[1] = pair[1];
        }
    return r->reason == KXV_RUNS;
}

void check_settled(kxv_machine_result* r, int number, bool all) {
    const kxv_stream& s = r->state[number - 1];
    bool unsettled = std::isnan(s.h);
    if (all)
        unsettled = unsettled || std::isnan(s.T) || std::isnan(s.P) || std::isnan(s.X) ||
                    std::isnan(s.q) || std::isnan(r->x_liquid[number - 1]);
    if (unsettled) refuse(r, KXV_REASON_NOT_SETTLED, number);
}

void check_crystallisation(kxv_machine_result* r, int solution_states) {
    for (int i = 0; i < solution_states; ++i)
        if (r->x_liquid[i] > kXCrystHigh) refuse(r, KXV_REASON_BEYOND_LINE, i + 1, r->x_liquid[i]);
    const int k = r->lowest_state - 1;
    if (k >= 0 && !(r->lowest_margin >= 0.0))
        refuse(r, KXV_REASON_CRYSTALLISES, k + 1, r->state[k].T, -r->lowest_margin, r->x_liquid[k]);
}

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

void finish(kxv_machine_result* r) {
    if (r->reason == KXV_RUNS) return;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double* d : {&r->Q_gen, &r->Q_low, &r->Q_cond, &r->Q_evap, &r->Q_abs, &r->Q_shx, &r->Q_htx,
                      &r->W_pump, &r->W_water, &r->COP, &r->capacity})
        *d = nan;
}

}  // namespace kxv::machines
