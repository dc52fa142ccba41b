// The single-effect chiller from its water circuits: the conductance UA of
// every exchanger a design needs (sizing), and what a machine of given
// conductances delivers from given circuits (rating).
//
// The circuits. Hot water heats the generator; cooling water runs through
// the absorber and then the condenser (or is split between them); chilled
// water is cooled in the evaporator. Each exchanger is counterflow. A
// circuit's fluid has a constant heat capacity, one of its inputs: water's
// own runs from 4.18 to 4.21 J/(g K) between 5 and 95 degC (1.7 % more at
// 130 degC), the circuits often carry a glycol mixture instead, and with a
// constant one the circuit's temperature runs linear in the duty, so that
// its outlet follows from the balance alone and the isothermal exchangers'
// logarithmic mean is exact.
//
// Sizing: UA = integral of dQ / dT over the duty, dT the local difference
// between the two streams. The solution's side glides; the integral runs
// along its temperature t, where its state follows without a search:
//   generator: the weak solution heated from state 3 at P_high, sensibly up
//     to its bubble point (its liquid's enthalpy at t) and then boiling in
//     equilibrium with the vapour it makes (its liquid at x_sat(t, P_high),
//     the rest vapour), to the generator temperature;
//   absorber: the whole inflow (the strong solution 5 throttled and the
//     evaporator's vapour 10) at P_low, its liquid in equilibrium with the
//     vapour over it, cooled from the adiabatic mixture (which absorbs the
//     vapour a subcooled solution takes without cooling) to state 1;
//   solution heat exchanger: along the weak side (which boils where it
//     passes its bubble point), the strong side's temperature at the same
//     duty by its flash.
// Each smooth stretch (split at the bubble points, where the duty has a
// kink) is integrated by 8-point Gauss-Legendre on panels graded toward
// the pinch (see conductance_along).
// The condenser (its vapour taken at the condensing temperature) and the
// evaporator are isothermal on the refrigerant side: UA = C ln(dT_in/dT_out).
//
// Rating: the internal temperatures T_evap, T_abs, T_cond, T_gen and the
// solution heat exchanger's effectiveness are the unknowns of five
// equations, one for each exchanger: its UA needed is the UA given, in the
// form of an effectiveness (see rate_single_effect). Newton steps from a
// cold start solve them (rating_solve.hpp), with a line search that keeps
// the machine running; each step on the exact Jacobian at its start,
// chained from the library's slopes through the machine and the
// exchangers' integrals (single_effect_jacobian.hpp).
#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "checks.hpp"
#include "cycle.hpp"
#include "exchangers.hpp"
#include "kxv.h"
#include "log_exp.hpp"
#include "machines.hpp"
#include "rating_solve.hpp"
#include "single_effect_jacobian.hpp"
#include "solve.hpp"

namespace kxv::machines {

// The rating's Newton solve: at most this many machines computed, and
// the largest move of one step.
constexpr int kRatingEvaluations = 300;
constexpr double kRatingMaxMove = 8.0;  // K, the largest move of one step
// The residuals that end the solve where a step cannot lower them.
constexpr double kRatingRoundOff = 1e-11;
// The residuals that end it: their own round-off, the temperatures then
// within some 2e-11 K of the answer.
constexpr double kRatingTolerance = 1e-12;

// Why a sizing or a rating has no result ("" when it has one).
std::string rating_reason_text(const kxv_rating_result& r);

// A row of inputs: the machine's six (a sizing: its design; a rating: the
// five conductances and the pump flow), then the circuits' eleven: each
// circuit's inlet temperature, flow and heat capacity (hot, cooling,
// chilled), the cooling water's split option and its absorber's share.
constexpr int kRatingCircuitColumns = 11;
constexpr int kColumnHot = 6, kColumnCooling = 9, kColumnChilled = 12;
constexpr int kColumnParallel = 15, kColumnShare = 16;
// The single effect's outlets, in the order of its results' T_out: the hot
// water leaving the generator, the cooling water leaving the absorber, the
// condenser and the machine, the chilled water leaving the evaporator.
constexpr int kOutHot = 0, kOutCoolingAbs = 1, kOutCoolingCond = 2, kOutCoolingOut = 3,
              kOutChilled = 4, kSingleEffectOutlets = 5;

// What a machine's sizing and rating take and give, and the words of its
// reasons.
struct RatingMachine {
    kxv_rating_info info;
    const kxv_machine_input* conductances;  // a rating's first columns, one per exchanger
    kxv_machine_input capacity;             // the capacity target's in place of the pump flow
    int circuit_columns;                    // the row's last columns, its circuits'
    const kxv_machine_input* circuits;
    const char* source;          // the driving heat's circuit, in words
    const char* capacity_words;  // "cooling capacity"
    // The design's input a rating's pump-flow column is (-1: the last).
    int pump = -1;
};
// The machine's, or nullptr where it is not sized and rated.
const RatingMachine* rating_machine(int m);
// Column k of a kind's rows (kind: KXV_SIZING, KXV_RATING or KXV_CAPACITY).
kxv_machine_input rating_input(const RatingMachine& m, int kind, int k);
int rating_field_count();
kxv_machine_field rating_field(const RatingMachine& m, int k);
const kxv_reason_info& rating_reason(kxv_rating_reason r);
// The circuits from their eleven columns.
void circuits_from_row(const double* row, kxv_chiller_circuits* c);

inline bool circuit_bad(const kxv_circuit& c) { return !(c.m > 0.0 && c.cp > 0.0); }

// Every exchanger's UA and pinch for the design result m (one that runs)
// and the circuits, and the circuits' outlets. A pinch not above 0 (or NaN)
// marks an exchanger whose streams meet or cross; its UA is then NaN.
template <class P>
void size_exchangers(P& p, const kxv_machine_result& m, const kxv_chiller_circuits& c, int panels,
                     kxv_rating_result* out) {
    const kxv_stream* s = m.state;
    const double P_low = m.P_low, P_high = m.P_high;
    const double m1 = s[0].m, X1 = s[0].X, m4 = s[3].m, X4 = s[3].X, m7 = s[6].m;
    const double inf = std::numeric_limits<double>::infinity();
    double* UA = out->UA;
    double* pinch = out->pinch;

    // The weak solution's bubble point at P_high: the kink of the generator
    // and, where it boils early, of the heat exchanger's weak side.
    const double T_b = p.t_sat(P_high, X1);
    // The vapour at each pressure: the generator's (7) and pure water's
    // boiling at P_high; the evaporator's (10) and the absorber's inflow's
    // at P_low.
    const Flash water = flash(p, 0.5 * (s[6].h + s[7].h), P_high, 0.0);
    const VapourLine<double> high = vapour_line(s[6].T, s[6].h, water.T, water.hv);
    const double H_in = m4 * s[4].h + m7 * s[9].h;
    const Flash inflow = flash(p, H_in / m1, P_low, X1);
    const VapourLine<double> low = vapour_line(s[9].T, s[9].h, inflow.T, inflow.hv);

    // Generator: hot water in at the hot end, where the strong solution leaves.
    {
        const double Q = m.Q_gen, C = c.hot.m * c.hot.cp;
        out->T_out[kOutHot] = c.hot.T_in - Q / C;
        auto dT = [&](double t, double q) { return c.hot.T_in - (Q - q) / C - t; };
        const double d_0 = out->T_out[kOutHot] - s[2].T, d_Q = c.hot.T_in - s[3].T;
        double lowest = std::fmin(d_0, d_Q);
        UA[KXV_HX_GENERATOR] = heating_conductance(p, dT, m1, X1, P_high, s[2].h, s[2].T, s[3].T,
                                                   T_b, high, d_0, d_Q, C, panels, &lowest);
        pinch[KXV_HX_GENERATOR] = lowest;
    }
    // Absorber: the cooling water in at the cold end, where state 1 leaves;
    // the inflow cooled from its adiabatic mixture.
    const double C_cool = c.cooling.m * c.cooling.cp;
    const double C_abs = c.parallel ? c.absorber_share * C_cool : C_cool;
    {
        const double Q = m.Q_abs;
        out->T_out[kOutCoolingAbs] = c.cooling.T_in + Q / C_abs;
        auto duty = [&](double t) { return H_in - m1 * boiling_enthalpy(p, t, P_low, X1, low); };
        auto dT = [&](double t, double q) { return t - (c.cooling.T_in + (Q - q) / C_abs); };
        const double d_0 = inflow.T - out->T_out[kOutCoolingAbs], d_Q = s[0].T - c.cooling.T_in;
        double lowest = std::fmin(d_0, d_Q);
        UA[KXV_HX_ABSORBER] =
            conductance_along(duty, dT, inflow.T, s[0].T, d_0, d_Q, C_abs, -1.0, panels, &lowest);
        pinch[KXV_HX_ABSORBER] = lowest;
    }
    // Condenser and evaporator: C ln(dT_in / dT_out), the difference least
    // where the water leaves.
    {
        const double C = c.parallel ? C_cool - C_abs : C_cool;
        const double T_in = c.parallel ? c.cooling.T_in : out->T_out[kOutCoolingAbs];
        const double T_cond = s[7].T;
        out->T_out[kOutCoolingCond] = T_in + m.Q_cond / C;
        out->T_out[kOutCoolingOut] = c.parallel ? c.cooling.T_in + (m.Q_abs + m.Q_cond) / C_cool
                                                : out->T_out[kOutCoolingCond];
        pinch[KXV_HX_CONDENSER] = std::fmin(T_cond - out->T_out[kOutCoolingCond], T_cond - T_in);
        UA[KXV_HX_CONDENSER] = C * log_one_plus((out->T_out[kOutCoolingCond] - T_in) /
                                                (T_cond - out->T_out[kOutCoolingCond]));
    }
    {
        const double C = c.chilled.m * c.chilled.cp, T_evap = s[9].T;
        out->T_out[kOutChilled] = c.chilled.T_in - m.Q_evap / C;
        pinch[KXV_HX_EVAPORATOR] =
            std::fmin(out->T_out[kOutChilled] - T_evap, c.chilled.T_in - T_evap);
        UA[KXV_HX_EVAPORATOR] = C * log_one_plus((c.chilled.T_in - out->T_out[kOutChilled]) /
                                                 (out->T_out[kOutChilled] - T_evap));
    }
    // Solution heat exchanger: from its cold end, where the weak solution
    // enters (2) and the strong leaves (5), along the weak side.
    {
        const double h5 = s[4].h;
        auto dT = [&](double t, double q) { return flash(p, h5 + q / m4, P_high, X4).T - t; };
        const double d_0 = s[4].T - s[1].T, d_Q = s[3].T - s[2].T;
        double lowest = std::fmin(d_0, d_Q);
        UA[KXV_HX_SOLUTION] = heating_conductance(p, dT, m1, X1, P_high, s[1].h, s[1].T, s[2].T,
                                                  T_b, high, d_0, d_Q, 0.0, panels, &lowest);
        pinch[KXV_HX_SOLUTION] = lowest;
    }
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!(pinch[k] > 0.0 && pinch[k] < inf)) UA[k] = std::numeric_limits<double>::quiet_NaN();
}

// Every conductance, pinch and outlet NaN.
inline void rating_no_values(kxv_rating_result* r) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < KXV_RATING_EXCHANGERS; ++k) r->UA[k] = r->pinch[k] = nan;
    for (double& t : r->T_out) t = nan;
}

// The rating's and the sizing's result before any value: NaN throughout.
inline void rating_begin(kxv_rating_result* r) {
    r->reason = KXV_RATED;
    r->where = 0;
    r->passes = 0;
    r->evaluations = 0;
    for (double& v : r->value) v = 0.0;
    rating_no_values(r);
}

inline void rating_refuse(kxv_rating_result* r, kxv_rating_reason reason, int where,
                          double v0 = 0.0, double v1 = 0.0, double v2 = 0.0) {
    if (r->reason != KXV_RATED) return;
    r->reason = reason;
    r->where = where;
    r->value[0] = v0;
    r->value[1] = v1;
    r->value[2] = v2;
}

// The circuits' checks on their eleven columns (a row's from kColumnHot):
// finite (the absorber's share only where the cooling water is split: in
// series it is unused); the hot and the cooling water's inlets within the
// properties' temperature range; flows and heat capacities above 0; a
// share strictly between 0 and 1. False, with the reason and the column it
// names, when they refuse; the circuits from the columns otherwise.
inline bool circuits_hold(const double* col, kxv_chiller_circuits* c, kxv_rating_result* r) {
    const bool split = col[kColumnParallel - kColumnHot] != 0.0;
    for (int i = 0; i < kRatingCircuitColumns; ++i)
        if (!std::isfinite(col[i]) && (split || i + kColumnHot != kColumnShare))
            rating_refuse(r, KXV_RATING_NOT_FINITE, kColumnHot + i, col[i]);
    for (int k = 0; k < 3; ++k) {
        const double* x = col + 3 * k;
        if (k < 2 && !(x[0] >= 0.0 && x[0] <= kTcMax))
            rating_refuse(r, KXV_RATING_CIRCUIT, kColumnHot + 3 * k, x[0]);
        for (int i = 1; i < 3; ++i)
            if (!(x[i] > 0.0)) rating_refuse(r, KXV_RATING_CIRCUIT, kColumnHot + 3 * k + i, x[i]);
    }
    const double share = col[kColumnShare - kColumnHot];
    if (split && !(share > 0.0 && share < 1.0))
        rating_refuse(r, KXV_RATING_CIRCUIT, kColumnShare, share);
    circuits_from_row(col, c);
    return r->reason == KXV_RATED;
}

// A chiller's sizing: chilled water at or below 0 degC would freeze, whatever
// the design (column: the chilled water's inlet in the row). False, with the
// reason, when it does.
inline bool chilled_water_holds(const kxv_chiller_circuits& c, int column, kxv_rating_result* r) {
    if (!(c.chilled.T_in > 0.0))
        rating_refuse(r, KXV_RATING_CHILLED_COLD, column, c.chilled.T_in, c.cooling.T_in);
    return r->reason == KXV_RATED;
}

// A rating without an operating point: NaN for every result, its internal
// temperatures and effectiveness (the unknowns it did not find) too; the
// pump flow and the reason stay.
inline void no_operating_point(kxv_rating_result* r) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (r->machine.reason == KXV_RUNS) {
        const double* defaults = describe(KXV_SINGLE_EFFECT).defaults;
        const double design[6] = {defaults[0], defaults[1], defaults[2],
                                  defaults[3], defaults[4], r->machine.design[5]};
        begin(KXV_SINGLE_EFFECT, design, &r->machine);
    }
    for (int k = 0; k < 5; ++k) r->machine.design[k] = nan;
    finish(&r->machine);
    rating_no_values(r);
}

// A sizing's refusal from its n exchangers' conductances and pinches: the
// first whose streams meet or cross, else the first without a conductance.
inline void refuse_crossings(const double* UA, const double* pinch, int n, kxv_rating_result* r) {
    for (int k = 0; k < n; ++k)
        if (!(pinch[k] > 0.0)) rating_refuse(r, KXV_RATING_CROSSES, k, pinch[k]);
    for (int k = 0; k < n; ++k)
        if (std::isnan(UA[k])) rating_refuse(r, KXV_RATING_NO_SOLUTION, k);
}

// Sizes the exchangers of the result's machine (a run design): the
// crossing exchanger's reason if any.
template <class P>
void size_result(P& p, const kxv_chiller_circuits& c, int panels, kxv_rating_result* r) {
    size_exchangers(p, r->machine, c, panels, r);
    refuse_crossings(r->UA, r->pinch, KXV_HX_COUNT, r);
}

// Sizing: the design (the single effect's inputs, in its order) run and
// every exchanger's UA from the circuits.
template <class P>
void size_single_effect(P& p, const double* design, const double* circuits, int panels,
                        kxv_rating_result* r) {
    rating_begin(r);
    kxv_chiller_circuits c;
    if (!circuits_hold(circuits, &c, r) || !chilled_water_holds(c, kColumnChilled, r)) {
        begin(KXV_SINGLE_EFFECT, design, &r->machine);
        return finish(&r->machine);
    }
    solve(p, KXV_SINGLE_EFFECT, design, &r->machine);
    if (r->machine.reason != KXV_RUNS) return rating_refuse(r, KXV_RATING_MACHINE, 0);
    size_result(p, c, panels, r);
    r->evaluations = 1;
}

// A property source that knows no crystallisation line: the rating's steps
// pass through states beyond it on their way; the operating point is
// checked against it at the end.
template <class P>
struct Uncrystallised {
    P& p;
    double p_sat(double T, double X) { return p.p_sat(T, X); }
    double t_sat(double P_, double X) { return p.t_sat(P_, X); }
    double x_sat(double T, double P_) { return p.x_sat(T, P_); }
    double enthalpy(double T, double X, double P_) { return p.enthalpy(T, X, P_); }
    double volume(double T, double X) { return p.volume(T, X); }
    double t_cryst(double) { return -std::numeric_limits<double>::infinity(); }
    Flash raw_flash(double h, double P_, double x_in) { return p.raw_flash(h, P_, x_in); }
    // The slopes, where P gives them.
    double p_sat(double T, double X, double (&d)[2]) { return p.p_sat(T, X, d); }
    double t_sat(double P_, double X, double (&d)[2]) { return p.t_sat(P_, X, d); }
    double x_sat(double T, double P_, double (&d)[2]) { return p.x_sat(T, P_, d); }
    double enthalpy(double T, double X, double P_, double (&d)[3]) {
        return p.enthalpy(T, X, P_, d);
    }
    double volume(double T, double X, double (&d)[2]) { return p.volume(T, X, d); }
    Flash raw_flash(double h, double P_, double x_in, double (&d)[15]) {
        return p.raw_flash(h, P_, x_in, d);
    }
};

// The single effect's unknowns: T_evap, T_abs, T_cond, T_gen, effectiveness.
constexpr int kSingleEffectUnknowns = 5;

// The checks of a rating's conductances and circuits, and what the circuits
// allow through exchangers without limit: the weak solution saturated at the
// cooling water's inlet and the chilled water's pressure must not
// crystallise, and must boil below the hot water's inlet at the pressure of
// water condensing at the cooling water's inlet (*T_boil). False, with the
// reason, when they refuse; the circuits otherwise.
template <class P>
bool rating_inputs_hold(P& p, const double* UA, const double* circuits, kxv_rating_result* r,
                        kxv_chiller_circuits* c, double* T_boil) {
    if (!circuits_hold(circuits, c, r)) return false;
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!std::isfinite(UA[k])) rating_refuse(r, KXV_RATING_NOT_FINITE, k, UA[k]);
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!(UA[k] > 0.0)) rating_refuse(r, KXV_RATING_UA, k, UA[k]);
    if (r->reason != KXV_RATED) return false;
    const double T_hot = c->hot.T_in, T_cool = c->cooling.T_in, T_chill = c->chilled.T_in;
    if (!(T_chill > 0.0))
        return rating_refuse(r, KXV_RATING_CHILLED_COLD, kColumnChilled, T_chill, T_cool), false;
    const double P_cool = p.p_sat(T_cool, 0.0);
    double X_ideal = 0.0;
    if (T_chill < T_cool) {
        X_ideal = p.x_sat(T_cool, p.p_sat(T_chill, 0.0));
        if (!(crystallisation_margin(p, T_cool, X_ideal) > 0.0))
            return rating_refuse(r, KXV_RATING_CHILLED_COLD, kColumnChilled, T_chill, T_cool),
                   false;
    }
    *T_boil = p.t_sat(P_cool, X_ideal);
    if (std::isnan(*T_boil)) return rating_refuse(r, KXV_RATING_NO_SOLUTION, 0), false;
    if (!(T_hot > *T_boil))
        return rating_refuse(r, KXV_RATING_HOT_COLD, kColumnHot, T_hot, *T_boil), false;
    return true;
}

// The rating's residuals at the unknowns x (T_evap, T_abs, T_cond, T_gen,
// the solution heat exchanger's effectiveness) of the machine of pump flow
// m_pump on the circuits c, held to the conductances target: F and, in *at,
// the machine and its exchangers there. False where the machine cannot run
// or the streams of an exchanger with a glide meet.
//
// Each exchanger's equation in the form of a counterflow exchanger's
// effectiveness, eps(UA needed) = eps(UA given), eps over the capacity
// rates of its two streams at the iterate (a gliding solution's: its
// duty over its temperature change): as the streams close in and UA
// grows without limit, 1 - eps goes to 0 as the pinch does, so that
// Newton's steps stay quadratic. The isothermal exchangers' eps is the
// water's own temperature ratio, defined where the streams cross too.
// single_effect_jacobian follows this arithmetic step by step.
template <class P>
bool single_effect_residual(P& q, const double (&x)[5], double m_pump,
                            const kxv_chiller_circuits& c, const double (&target)[5], int panels,
                            double (&F)[5], kxv_rating_result* at) {
    const double C_cool = c.cooling.m * c.cooling.cp;
    const double C_abs = c.parallel ? c.absorber_share * C_cool : C_cool;
    const double C_circuit[4] = {c.hot.m * c.hot.cp, C_abs, c.parallel ? C_cool - C_abs : C_cool,
                                 c.chilled.m * c.chilled.cp};
    const double row[6] = {x[0], x[1], x[2], x[3], x[4], m_pump};
    rating_begin(at);
    kxv_machine_result& m = at->machine;
    solve(q, KXV_SINGLE_EFFECT, row, &m, Checks::kWaterMayFreeze);
    if (m.reason != KXV_RUNS) return false;
    size_exchangers(q, m, c, panels, at);
    const kxv_stream* s = m.state;
    const double T_in = c.parallel ? c.cooling.T_in : at->T_out[kOutCoolingAbs];
    if (!(x[2] > T_in && c.chilled.T_in > x[0])) return false;
    const double inf = std::numeric_limits<double>::infinity();
    const double C_gen = m.Q_gen / (s[3].T - s[2].T);
    const double C_abs_sol = s[5].T > s[0].T ? m.Q_abs / (s[5].T - s[0].T) : inf;
    const double C_weak = m.Q_shx / (s[2].T - s[1].T), C_strong = m.Q_shx / (s[3].T - s[4].T);
    const double C[KXV_HX_COUNT][2] = {{C_circuit[0], C_gen},
                                       {C_circuit[1], C_abs_sol},
                                       {C_circuit[2], inf},
                                       {C_circuit[3], inf},
                                       {C_weak, C_strong}};
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        const double C_min = std::fmin(C[k][0], C[k][1]);
        const double ratio = C_min / std::fmax(C[k][0], C[k][1]);
        double needed = counterflow_effectiveness(at->UA[k] / C_min, ratio);
        if (k == KXV_HX_CONDENSER) needed = (at->T_out[kOutCoolingCond] - T_in) / (x[2] - T_in);
        if (k == KXV_HX_EVAPORATOR)
            needed = (c.chilled.T_in - at->T_out[kOutChilled]) / (c.chilled.T_in - x[0]);
        F[k] = needed - counterflow_effectiveness(target[k] / C_min, ratio);
        if (std::isnan(F[k])) return false;
    }
    return true;
}

template <class P>
void rate_operating_point(P& p, const double* UA, double m_pump, const double* circuits, int panels,
                          kxv_rating_result* r);

// Rating: the machine of conductances UA (kW/K, in the exchangers' order)
// and pump flow m_pump on the circuits' eleven columns (a row's from
// kColumnHot).
template <class P>
void rate_single_effect(P& p, const double* UA, double m_pump, const double* circuits, int panels,
                        kxv_rating_result* r) {
    rate_operating_point(p, UA, m_pump, circuits, panels, r);
    const bool found = r->reason == KXV_RATED || r->reason == KXV_RATING_FREEZES ||
                       (r->reason == KXV_RATING_MACHINE && r->evaluations > 0);
    if (!found) no_operating_point(r);
}

template <class P>
void rate_operating_point(P& p, const double* UA, double m_pump, const double* circuits, int panels,
                          kxv_rating_result* r) {
    constexpr int kN = kSingleEffectUnknowns;
    rating_begin(r);
    const double* defaults = describe(KXV_SINGLE_EFFECT).defaults;
    double design[6] = {defaults[0], defaults[1], defaults[2], defaults[3], defaults[4], m_pump};
    // The pump flow through the machine's own checks.
    if (!begin(KXV_SINGLE_EFFECT, design, &r->machine))
        return finish(&r->machine), rating_refuse(r, KXV_RATING_MACHINE, 0);
    kxv_chiller_circuits c;
    double T_boil;
    if (!rating_inputs_hold(p, UA, circuits, r, &c, &T_boil)) return;
    const double T_hot = c.hot.T_in, T_cool = c.cooling.T_in, T_chill = c.chilled.T_in;

    Uncrystallised<P> q{p};
    kxv_rating_result trial;
    // The residuals and their Jacobian exactly (single_effect_jacobian: the
    // library's slopes chained through the machine and its exchangers), or
    // plainly (single_effect_residual, the same bits) into trial.
    auto sloped = [&](const double(&x)[kN], const double(&target)[kN], double(&F)[kN],
                      double(&J)[kN][kN]) {
        return single_effect_jacobian(q, x, m_pump, c, target, panels, F, J, &trial.machine);
    };
    auto plain = [&](bool line, const double(&x)[kN], const double(&target)[kN], double(&F)[kN],
                     bool& runs) {
        const bool ok = line ? single_effect_residual(p, x, m_pump, c, target, panels, F, &trial)
                             : single_effect_residual(q, x, m_pump, c, target, panels, F, &trial);
        runs = trial.machine.reason == KXV_RUNS;
        return ok;
    };
    auto rs = rating_residuals<kN>(sloped, plain, UA, &r->evaluations, kRatingEvaluations);
    auto residual = [&](const double(&x)[kN], double(&F)[kN], double scale) {
        return rs.residual(x, F, scale);
    };
    auto jacobian = [&](const double(&x)[kN], double scale, double(&J)[kN][kN]) {
        return rs.jacobian(x, scale, J);
    };

    // A cold start: the evaporator, the absorber and the condenser a little
    // way from their circuits' inlets (a share `spread` of the excess of the
    // hot water over the boiling point the circuits allow), the generator
    // part of the way from the weak solution's boiling point to the hot
    // water's inlet; the next spread, where the machine does not run with
    // its streams apart. False where none does.
    const double excess = T_hot - T_boil;
    double x[kN], F[kN];
    auto cold_start = [&](std::initializer_list<double> spreads) {
        for (double spread : spreads) {
            const double a = spread * excess;
            x[0] = T_chill - a;
            x[1] = T_cool + a;
            x[2] = T_cool + 1.5 * a;
            x[4] = 0.6;
            const double X = p.x_sat(x[1], p.p_sat(x[0], 0.0));
            const double T_b = p.t_sat(p.p_sat(x[2], 0.0), X);
            for (double share : {0.3, 0.1, 0.6})
                if (x[3] = T_b + share * (T_hot - T_b), T_b < T_hot && residual(x, F, 1.0))
                    return true;
        }
        return false;
    };

    // At most kRatingMaxMove K, and the effectiveness at most half way to 0
    // or 1.
    auto limit = [](const double(&x_)[kN], const double(&dx)[kN]) {
        double t = 1.0;
        for (int i = 0; i < 4; ++i) t = std::fmin(t, kRatingMaxMove / std::fabs(dx[i]));
        if (dx[4] > 0.0) t = std::fmin(t, 0.5 * (1.0 - x_[4]) / dx[4]);
        if (dx[4] < 0.0) t = std::fmin(t, -0.5 * x_[4] / dx[4]);
        return t;
    };
    // From the cold start of the spread that most often lies closest (a
    // seventh of the excess), Newton alone; where that fails, from the
    // wider search, with the solve's continuation in the conductances.
    // The residuals have a round-off of some 1e-12 (their searches settle
    // to 1e-9 K, the flash to 1e-12 K, against slopes of some 0.05 per K);
    // a step that cannot lower residuals below 1e-11 ends the solve, the
    // temperatures then within some 2e-10 K of the answer.
    RatingLimits fine;
    fine.tolerance = kRatingTolerance;
    fine.round_off = kRatingRoundOff;
    RatingLimits first = fine;
    first.continuations = 0;
    const std::initializer_list<double> wider = {0.1, 0.2, 0.05, 0.35, 0.5};
    const bool solved =
        (cold_start({0.14}) && rating_solve(residual, limit, jacobian, x, F, first, &r->passes)) ||
        (cold_start(wider) && rating_solve(residual, limit, jacobian, x, F, fine, &r->passes));
    if (!solved) return rating_refuse(r, KXV_RATING_NO_SOLUTION, 0);

    // The operating point with the library's crystallisation line: the last
    // residuals' machine and sizing where they were at x with it, else the
    // machine solved again (its sizing, where it runs, the last residuals'
    // at x: the crystallisation line changes only the margins).
    const int passes = r->passes;
    int evaluations = r->evaluations;
    const bool at_x = rs.at_root(x);
    if (at_x && rs.on_line) {
        r->machine = trial.machine;
    } else {
        const double row[6] = {x[0], x[1], x[2], x[3], x[4], m_pump};
        solve(p, KXV_SINGLE_EFFECT, row, &r->machine, Checks::kWaterMayFreeze);
        ++evaluations;
    }
    if (at_x && r->machine.reason == KXV_RUNS) {
        for (int k = 0; k < KXV_HX_COUNT; ++k) r->pinch[k] = trial.pinch[k];
        for (int k = 0; k < kSingleEffectOutlets; ++k) r->T_out[k] = trial.T_out[k];
    } else {
        size_exchangers(p, r->machine, c, panels, r);
    }
    r->passes = passes;
    r->evaluations = evaluations;
    for (int k = 0; k < KXV_HX_COUNT; ++k) r->UA[k] = UA[k];
    if (r->machine.reason != KXV_RUNS) return rating_refuse(r, KXV_RATING_MACHINE, 0);
    // An exchanger so large that its streams meet within round-off (the
    // pinch a finite UA leaves lies below what doubles resolve): no
    // operating point keeps them apart.
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!(r->pinch[k] > 0.0)) return rating_refuse(r, KXV_RATING_NO_SOLUTION, 0);
    if (!(x[0] > 0.0)) rating_refuse(r, KXV_RATING_FREEZES, KXV_HX_EVAPORATOR, x[0]);
}

// The capacity target: the least pump flow at which the machine of
// conductances UA on the circuits delivers the cooling capacity Q (kW).
// The capacity rises with the pump flow from where the strong solution
// would crystallise up to a peak, and falls beyond it (the solution heat
// exchanger and the sensible heat of a larger flow waste the driving heat),
// so that a capacity below the peak has two flows: the lesser, of the higher
// COP, is the answer, where the machine runs down to it; else the greater.
// The search walks from a flow of a 50th of the hot water's capacity rate
// (kW/K; the worked design's 0.05 kg/s) by factors sqrt(2), first to a flow
// that runs (up from one that crystallises, down from one that has no
// operating point), then toward more capacity, finds the peak by golden
// sections where it lies between steps, and closes on Q by the Illinois form
// of false position (a flow that cannot be rated counting as one that gives
// too little, except that between two flows that run, a flow the rating's
// solve misses is passed over for another). A step that lands beyond either
// end of the flows that run (crystallisation below; above, the flows where
// the operating points fade out, the capacity there not always near 0) is
// followed by a few bisections toward that end before the walk gives up, so
// that a capacity given only near an end is found. The result is the rating
// at the flow found, bit for bit.
constexpr int kCapacityWalk = 24;
constexpr int kCapacityStart = 10;
constexpr int kCapacityFine = 32;
constexpr int kCapacityPeakSteps = 30;
constexpr int kCapacityEdgeSteps = 6;
constexpr int kCapacitySteps = 60;
constexpr double kCapacityTolerance = 1e-11;  // of the capacity

// The search of a capacity target over any machine whose inputs have been
// checked: rate(m, r) rates the machine at pump flow m into r (its
// capacity: r->machine.capacity, the cooling or the delivered heat); refused()
// makes r the record of a target refused (the machine's record NaN, its
// pump flow too); first: the flow the walk starts from; column: the
// capacity's column in the row.
template <class Rate, class Refused>
void capacity_search(Rate&& rate, Refused&& refused, double Q, double first, int column,
                     kxv_rating_result* r) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double root2 = std::sqrt(2.0);
    // A flow and its capacity less Q (NaN where it cannot be rated).
    struct Point {
        double m, g;
        bool crystallises;
    };
    int evaluations = 0;
    kxv_rating_result at;
    Point best = {nan, -std::numeric_limits<double>::infinity(), false};
    Point least = {nan, std::numeric_limits<double>::infinity(), false};
    // The least and the greatest flow met whose machine cannot run.
    double crystal_lo = std::numeric_limits<double>::infinity(), crystal_hi = 0.0;
    auto eval = [&](double m) {
        rate(m, &at);
        evaluations += at.evaluations;
        const bool runs = at.reason == KXV_RATED;
        const Point x = {m, runs ? at.machine.capacity - Q : nan,
                         at.reason == KXV_RATING_MACHINE && at.machine.reason != KXV_REASON_PUMP};
        if (runs && x.g > best.g) best = x;
        if (runs && x.g < least.g) least = x;
        if (x.crystallises)
            crystal_lo = std::fmin(crystal_lo, m), crystal_hi = std::fmax(crystal_hi, m);
        return x;
    };
    auto low = [](const Point& x) { return !(x.g >= 0.0); };  // NaN too
    // Illinois between x (low) and y (g at or above 0): the flow whose
    // capacity is Q.
    auto close = [&](Point x, Point y) {
        double g_x = x.g, g_y = y.g;
        int side = 0;  // the end the last step replaced: -1 x, 1 y
        int misses = 0;
        double retry = nan;
        for (int k = 0; k < kCapacitySteps && !(std::fabs(y.g) <= kCapacityTolerance * Q); ++k) {
            double m = !std::isnan(retry) ? retry
                       : std::isnan(g_x)  ? 0.5 * (x.m + y.m)
                                          : y.m - g_y * (y.m - x.m) / (g_y - g_x);
            retry = nan;
            if (!(m > std::fmin(x.m, y.m) && m < std::fmax(x.m, y.m))) m = 0.5 * (x.m + y.m);
            if (!(m != x.m && m != y.m)) break;
            const Point z = eval(m);
            // A flow between two that run where the rating finds no
            // operating point (its solve misses some, near where they fade
            // out) tells nothing of the capacity: the flow halfway to the
            // farther end instead, a few times at most.
            if (std::isnan(z.g) && !std::isnan(g_x)) {
                if (++misses > kCapacityEdgeSteps) break;
                retry = 0.5 * (m + (std::fabs(m - x.m) > std::fabs(m - y.m) ? x.m : y.m));
                continue;
            }
            // The end kept twice running has its value halved (Illinois).
            if (low(z)) {
                x = z, g_x = z.g;
                if (side == -1) g_y *= 0.5;
                side = -1;
            } else {
                y = z, g_y = z.g;
                if (side == 1) g_x *= 0.5;
                side = 1;
            }
        }
        return y;
    };
    // Below a flow y that gives at least Q: the least flow that gives Q, by
    // steps down until one gives less (or, at the crystallisation edge, by
    // bisection toward it); y.m NaN where the capacity stays above Q down to
    // the edge.
    auto down_from = [&](Point y) {
        for (int k = 0; k < kCapacityWalk; ++k) {
            Point x = eval(y.m / root2);
            if (!std::isnan(x.g)) {
                if (x.g < 0.0) return close(x, y);
                y = x;
                continue;
            }
            for (int e = 0; e < kCapacityEdgeSteps; ++e) {
                const Point z = eval(0.5 * (x.m + y.m));
                if (z.g < 0.0) return close(z, y);
                (std::isnan(z.g) ? x : y) = z;
            }
            break;
        }
        return Point{nan, nan, false};
    };
    // The peak between flows lo and hi by golden sections; the first flow
    // at or above Q met, or the best.
    auto peak = [&](double lo, double hi) {
        const double f = 0.5 * (std::sqrt(5.0) - 1.0);
        Point x1 = eval(hi - f * (hi - lo)), x2 = eval(lo + f * (hi - lo));
        for (int k = 0; k < kCapacityPeakSteps; ++k) {
            if (!low(x1)) return x1;
            if (!low(x2)) return x2;
            const double v1 = std::isnan(x1.g) ? -1e300 : x1.g,
                         v2 = std::isnan(x2.g) ? -1e300 : x2.g;
            if (v1 >= v2)
                hi = x2.m, x2 = x1, x1 = eval(hi - f * (hi - lo));
            else
                lo = x1.m, x1 = x2, x2 = eval(lo + f * (hi - lo));
        }
        return best;
    };

    // A flow that runs: up from one that crystallises, down from one that
    // has no operating point.
    const Point start = eval(first);
    Point x = start;
    for (int k = 0; k < kCapacityStart && std::isnan(x.g); ++k)
        x = eval(start.crystallises ? x.m * root2 : x.m / root2);
    for (int k = 0; k < kCapacityStart && std::isnan(x.g); ++k)
        x = eval((start.crystallises ? 1.0 / root2 : root2) * (k ? x.m : start.m));
    // Where the machine barely runs, its solution crystallises on both sides
    // of the flows that run, which may then lie between two steps: the
    // flows from the least that crystallised to a step above the greatest,
    // by steps of an eighth of an octave (coarser where that span would
    // take more than kCapacityFine of them).
    if (std::isnan(x.g) && crystal_hi > 0.0) {
        const double top = crystal_hi * root2;
        const double fine =
            std::fmax(std::pow(2.0, 0.125), std::pow(top / crystal_lo, 1.0 / kCapacityFine));
        for (double m = crystal_lo * fine; m < top && std::isnan(x.g); m *= fine) x = eval(m);
    }
    Point found = {nan, nan, false};
    if (!std::isnan(x.g) && x.g >= 0.0) {
        found = down_from(x);
        // The capacity above Q down to the edge: the greater flow, beyond
        // the peak, by steps up. Where a step lands beyond the flows that
        // have an operating point (the capacity fading out with them), the
        // flow that gives Q may lie before that end: bisection toward it.
        for (int k = 0; k < kCapacityWalk && std::isnan(found.m); ++k) {
            Point y = eval(x.m * root2);
            for (int e = 0; e < kCapacityEdgeSteps && std::isnan(y.g); ++e) {
                const Point z = eval(0.5 * (x.m + y.m));
                (z.g >= 0.0 ? x : y) = z;
            }
            if (std::isnan(y.g)) break;
            if (y.g < 0.0) found = close(y, x);
            x = y;
        }
    } else if (!std::isnan(x.g)) {
        // Below Q: toward more capacity, up or down, to a flow at or above
        // Q or past the peak.
        const Point up = eval(x.m * root2);
        const double step = !std::isnan(up.g) && up.g > x.g ? root2 : 1.0 / root2;
        Point before = step > 1.0 ? x : up, here = step > 1.0 ? up : x;
        for (int k = 0; k < kCapacityWalk; ++k) {
            if (!low(here)) break;
            const Point next = eval(here.m * step);
            if (std::isnan(next.g) || next.g < here.g) {
                here = peak(std::fmin(before.m, next.m), std::fmax(before.m, next.m));
                break;
            }
            before = here, here = next;
        }
        if (!low(here)) {
            // The least flow below it; else between it and the lower flow
            // that gives less.
            found = down_from(here);
            if (std::isnan(found.m) && step < 1.0) found = close(before, here);
        }
    }
    if (std::isnan(found.m)) {
        refused();
        r->evaluations = evaluations;
        const Point& most = best.g >= 0.0 ? least : best;
        const bool none = std::isnan(most.m);
        rating_refuse(r, KXV_RATING_CAPACITY, column, Q, none ? 0.0 : Q + most.g,
                      none ? 0.0 : most.m);
        return;
    }
    rate(found.m, r);
    if (r->reason == KXV_RATED && !(std::fabs(r->machine.capacity - Q) <= 1e-9 * Q))
        rating_refuse(r, KXV_RATING_NO_SOLUTION, 0);
}

template <class P>
void capacity_single_effect(P& p, const double* UA, double Q, const double* circuits, int panels,
                            kxv_rating_result* r) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Refused: the machine's record NaN, its pump flow too.
    auto refused = [&]() {
        const double* defaults = describe(KXV_SINGLE_EFFECT).defaults;
        const double design[6] = {defaults[0], defaults[1], defaults[2],
                                  defaults[3], defaults[4], 1.0};
        begin(KXV_SINGLE_EFFECT, design, &r->machine);
        no_operating_point(r);
        r->machine.design[5] = nan;
    };
    rating_begin(r);
    if (!std::isfinite(Q)) rating_refuse(r, KXV_RATING_NOT_FINITE, 5, Q);
    if (!(Q > 0.0)) rating_refuse(r, KXV_RATING_CAPACITY, 5, Q);
    kxv_chiller_circuits c;
    double T_boil;
    if (r->reason != KXV_RATED || !rating_inputs_hold(p, UA, circuits, r, &c, &T_boil))
        return refused();

    capacity_search(
        [&](double m, kxv_rating_result* at) {
            rate_single_effect(p, UA, m, circuits, panels, at);
        },
        refused, Q, c.hot.m * c.hot.cp / 50.0, 5, r);
}

}  // namespace kxv::machines
