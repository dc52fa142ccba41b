// The double-effect chiller from its water circuits: the conductance UA of
// each of its seven exchangers a design needs (sizing), and what a machine
// of given conductances delivers from given circuits (rating). The single
// effect's rating (rating.hpp) is the pattern: constant heat capacity per
// circuit, counterflow exchangers, UA = integral of dQ / dT along each
// gliding solution's temperature (its state there without a search) by
// graded Gauss-Legendre panels split at the bubble points, isothermal
// condensing and evaporating water, the rating's equations in the form of
// an effectiveness.
//
// The circuits. The heat source drives the high-pressure generator: hot
// water (its temperature falls along the exchanger, counterflow) or steam
// condensing at its given temperature (the source isothermal, its
// condensate leaving saturated: its flow follows from the duty). Cooling
// water runs through the absorber and then the condenser (or is split
// between them); chilled water is cooled in the evaporator.
//
// The exchangers, in their order:
//   0 high generator: the weak solution from state 4 heated at P_high,
//     sensibly up to its bubble point, then boiling to state 5 at T_gen;
//   1 absorber: the strong solution 10 and the evaporator's vapour 17
//     mixed at P_low and cooled to state 1 (as in the single effect);
//   2 condenser and 3 evaporator: isothermal on the water's side;
//   4 low-temperature solution heat exchanger: the weak solution 2 -> 3
//     at P_high against the strong 8 -> 9 at P_mid;
//   5 high-temperature solution heat exchanger: the weak solution 3 -> 4
//     against the medium 5 -> 6, both at P_high;
//   6 low generator (the condenser-generator): the high generator's vapour
//     11 condenses in the tubes at T_c to state 12; outside them the
//     medium solution 6, throttled to P_mid (where it flashes, state 7),
//     boils to state 8 at T_c - approach. The vapour enters the tubes
//     superheated (at T_gen, some 50 K above T_c; the superheat is about 4 %
//     of the duty). The tube wall lies below T_c everywhere (the solution
//     outside it leaves at T_c - approach at the most), so the vapour
//     condenses on the wall from where it enters, and its superheat passes
//     to the condensate's surface, which stays at T_c: the tube side is
//     taken isothermal at T_c for the whole duty, the superheat's share
//     included. The approach is then the exchanger's pinch, at the
//     solution's outlet.
//
// Rating: the internal temperatures T_evap, T_abs, T_cond, T_gen, the two
// solution heat exchangers' effectivenesses and the low generator's
// approach are the unknowns of seven equations, one for each exchanger:
// its UA needed is the UA given, in the form of a counterflow exchanger's
// effectiveness over the capacity rates of its two streams at the iterate
// (double_equations), solved by rating_solve from a cold start, each Newton
// step on the exact Jacobian at its start, chained from the library's
// slopes through the machine, its condensing temperature's search and the
// exchangers' integrals (double_effect_jacobian.hpp). The capacity target
// searches the pump flow as the single effect's does (capacity_search).
#pragma once

#include <cmath>
#include <limits>

#include "cycle.hpp"
#include "double_effect_jacobian.hpp"
#include "kxv.h"
#include "machines.hpp"
#include "rating.hpp"
#include "rating_solve.hpp"
#include "solve.hpp"

namespace kxv::machines {

// A row: the machine's eight columns (a sizing: its design in the double
// effect's order; a rating: the seven conductances and the pump flow), then
// the single effect's eleven circuit columns and the heat source's kind (0:
// hot water; any other value: steam condensing at the hot inlet's
// temperature, its flow and heat capacity unused).
constexpr int kDeMachineColumns = 8;
constexpr int kDeCircuitColumns = kRatingCircuitColumns + 1;
constexpr int kDeColumns = kDeMachineColumns + kDeCircuitColumns;
constexpr int kDeColumnHot = kDeMachineColumns;
constexpr int kDeColumnCooling = kDeColumnHot + (kColumnCooling - kColumnHot);
constexpr int kDeColumnChilled = kDeColumnHot + (kColumnChilled - kColumnHot);
constexpr int kDeColumnSteam = kDeColumnHot + kRatingCircuitColumns;
constexpr int kDePump = 7;  // a rating's pump flow (a capacity target's capacity)

// What a sizing gives: each exchanger's UA and pinch, the circuits' outlets.
struct DoubleExchangers {
    double UA[kDoubleExchangers], pinch[kDoubleExchangers], T_out[kDoubleOutlets];
};

// Every exchanger's UA and pinch for the design result m (one that runs)
// and the circuits, and the circuits' outlets. A pinch not above 0 (or NaN)
// marks an exchanger whose streams meet or cross; its UA is then NaN.
template <class P>
void size_double_exchangers(P& p, const kxv_machine_result& m, const DoubleCircuits& circuits,
                            int panels, DoubleExchangers* out) {
    double_exchangers(p, double_states(m), circuits, panels, out->UA, out->pinch, out->T_out);
}

// The rating's residuals at the unknowns x (T_evap, T_abs, T_cond, T_gen,
// eff_low, eff_high, approach) of the machine of pump flow m_pump on the
// circuits dc, held to the conductances target (double_equations): F and
// the machine and its exchangers there (*m, *at). False where the machine
// cannot run or the streams of an exchanger with a glide meet.
// double_effect_jacobian follows this arithmetic step by step.
template <class P>
bool double_effect_residual(P& q, const double (&x)[kDoubleUnknowns], double m_pump,
                            const DoubleCircuits& dc, const double (&target)[kDoubleExchangers],
                            int panels, double (&F)[kDoubleExchangers], kxv_machine_result* m,
                            DoubleExchangers* at) {
    const double row[kDeMachineColumns] = {x[0], x[1], x[2], x[3], x[4], x[5], m_pump, x[6]};
    solve(q, KXV_DOUBLE_EFFECT, row, m, Checks::kWaterMayFreeze);
    if (m->reason != KXV_RUNS) return false;
    const DoubleStates<double> st = double_states(*m);
    double_exchangers(q, st, dc, panels, at->UA, at->pinch, at->T_out);
    return double_equations(st, at->UA, at->T_out, x[0], x[2], dc, target, F);
}

// The circuits' checks on their twelve columns (a row's from kDeColumnHot):
// the single effect's on the first eleven, the heat source's flow and heat
// capacity unused for steam; the source's kind finite. False, with the
// reason and the column it names, when they refuse.
inline bool double_circuits_hold(const double* col, DoubleCircuits* dc, kxv_rating_result* r) {
    const double kind = col[kRatingCircuitColumns];
    dc->steam = std::isfinite(kind) && kind != 0.0;
    double own[kRatingCircuitColumns];
    for (int i = 0; i < kRatingCircuitColumns; ++i) own[i] = col[i];
    if (dc->steam) own[1] = own[2] = 1.0;
    const bool held = circuits_hold(own, &dc->c, r);
    // The single effect's checks name its own row's columns.
    if (!held && (r->reason == KXV_RATING_NOT_FINITE || r->reason == KXV_RATING_CIRCUIT))
        r->where += kDeColumnHot - kColumnHot;
    if (!std::isfinite(kind)) rating_refuse(r, KXV_RATING_NOT_FINITE, kDeColumnSteam, kind);
    return r->reason == KXV_RATED;
}

// The checks of a rating's conductances and circuits, and what the circuits
// allow through exchangers without limit: the weak solution saturated at
// the cooling water's inlet and the chilled water's pressure must not
// crystallise (as in the single effect); it must boil in the low generator
// at the pressure of water condensing at the cooling water's inlet, at
// T_low at the least, so that the high generator's vapour condenses at T_low
// at the least; and the source must lie above the weak solution's boiling
// point at that vapour's pressure (*T_boil). False, with the reason, when
// they refuse; the circuits otherwise.
template <class P>
bool double_inputs_hold(P& p, const double* UA, const double* circuits, kxv_rating_result* r,
                        DoubleCircuits* dc, double* T_boil) {
    if (!double_circuits_hold(circuits, dc, r)) return false;
    for (int k = 0; k < kDoubleExchangers; ++k)
        if (!std::isfinite(UA[k])) rating_refuse(r, KXV_RATING_NOT_FINITE, k, UA[k]);
    for (int k = 0; k < kDoubleExchangers; ++k)
        if (!(UA[k] > 0.0)) rating_refuse(r, KXV_RATING_UA, k, UA[k]);
    if (r->reason != KXV_RATED) return false;
    const kxv_chiller_circuits& c = dc->c;
    const double T_hot = c.hot.T_in, T_cool = c.cooling.T_in, T_chill = c.chilled.T_in;
    if (!(T_chill > 0.0))
        return rating_refuse(r, KXV_RATING_CHILLED_COLD, kDeColumnChilled, T_chill, T_cool), false;
    double X_ideal = 0.0;
    if (T_chill < T_cool) {
        X_ideal = p.x_sat(T_cool, p.p_sat(T_chill, 0.0));
        if (!(crystallisation_margin(p, T_cool, X_ideal) > 0.0))
            return rating_refuse(r, KXV_RATING_CHILLED_COLD, kDeColumnChilled, T_chill, T_cool),
                   false;
    }
    const double T_low = p.t_sat(p.p_sat(T_cool, 0.0), X_ideal);
    *T_boil = p.t_sat(p.p_sat(T_low, 0.0), X_ideal);
    if (std::isnan(*T_boil)) return rating_refuse(r, KXV_RATING_NO_SOLUTION, 0), false;
    if (!(T_hot > *T_boil))
        return rating_refuse(r, KXV_RATING_HOT_COLD, kDeColumnHot, T_hot, *T_boil), false;
    return true;
}

// The sizing's and the rating's exchangers into the result.
inline void store_double(const DoubleExchangers& x, kxv_rating_result* r) {
    for (int k = 0; k < kDoubleExchangers; ++k) r->UA[k] = x.UA[k], r->pinch[k] = x.pinch[k];
    for (int k = 0; k < kDoubleOutlets; ++k) r->T_out[k] = x.T_out[k];
}

// Sizing: the design (the double effect's eight inputs, in its order) run
// and every exchanger's UA from the circuits' twelve columns.
template <class P>
void size_double_effect(P& p, const double* design, const double* circuits, int panels,
                        kxv_rating_result* r) {
    rating_begin(r);
    DoubleCircuits dc;
    if (!double_circuits_hold(circuits, &dc, r) ||
        !chilled_water_holds(dc.c, kDeColumnChilled, r)) {
        begin(KXV_DOUBLE_EFFECT, design, &r->machine);
        return finish(&r->machine);
    }
    solve(p, KXV_DOUBLE_EFFECT, design, &r->machine);
    if (r->machine.reason != KXV_RUNS) return rating_refuse(r, KXV_RATING_MACHINE, 0);
    DoubleExchangers x;
    size_double_exchangers(p, r->machine, dc, panels, &x);
    store_double(x, r);
    refuse_crossings(x.UA, x.pinch, kDoubleExchangers, r);
    r->evaluations = 1;
}

// A rating without an operating point: NaN for every result, its unknowns
// (the internal temperatures, the effectivenesses, the approach) too; the
// pump flow and the reason stay.
inline void double_no_operating_point(kxv_rating_result* r) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double m_pump = r->machine.design[6];
    if (r->machine.reason == KXV_RUNS) {
        double design[kDeMachineColumns];
        for (int k = 0; k < kDeMachineColumns; ++k)
            design[k] = describe(KXV_DOUBLE_EFFECT).defaults[k];
        design[6] = m_pump;
        begin(KXV_DOUBLE_EFFECT, design, &r->machine);
    }
    for (int k = 0; k < kDeMachineColumns; ++k)
        if (k != 6) r->machine.design[k] = nan;
    finish(&r->machine);
    for (double& v : r->UA) v = nan;
    for (double& v : r->pinch) v = nan;
    for (double& v : r->T_out) v = nan;
}

namespace double_rating_detail {

constexpr int kN = 7;  // T_evap, T_abs, T_cond, T_gen, eff_low, eff_high, approach

// The design row of the unknowns x and the pump flow.
inline void design_row(const double (&x)[kN], double m_pump, double (&row)[kDeMachineColumns]) {
    for (int k = 0; k < 6; ++k) row[k] = x[k];
    row[6] = m_pump;
    row[7] = x[6];
}

}  // namespace double_rating_detail

// The rating's solve.
constexpr int kDoubleEvaluations = 400;     // machines computed at most
constexpr double kDoubleMaxMove = 16.0;     // K, the largest move of one step
constexpr double kDoubleTolerance = 1e-12;  // the residuals that end the solve
constexpr double kDoubleRoundOff = 1e-10;   // the same, where a step cannot lower them

template <class P>
void rate_double_operating_point(P& p, const double* UA, double m_pump, const double* circuits,
                                 int panels, kxv_rating_result* r);

// Rating: the machine of conductances UA (kW/K, the seven in the
// exchangers' order) and pump flow m_pump on the circuits' twelve columns
// (a row's from kDeColumnHot).
template <class P>
void rate_double_effect(P& p, const double* UA, double m_pump, const double* circuits, int panels,
                        kxv_rating_result* r) {
    rate_double_operating_point(p, UA, m_pump, circuits, panels, r);
    const bool found = r->reason == KXV_RATED || r->reason == KXV_RATING_FREEZES ||
                       (r->reason == KXV_RATING_MACHINE && r->evaluations > 0);
    if (!found) double_no_operating_point(r);
}

template <class P>
void rate_double_operating_point(P& p, const double* UA, double m_pump, const double* circuits,
                                 int panels, kxv_rating_result* r) {
    namespace d = double_rating_detail;
    using d::kN;
    rating_begin(r);
    double design[kDeMachineColumns];
    for (int k = 0; k < kDeMachineColumns; ++k) design[k] = describe(KXV_DOUBLE_EFFECT).defaults[k];
    design[6] = m_pump;
    // The pump flow through the machine's own checks.
    if (!begin(KXV_DOUBLE_EFFECT, design, &r->machine))
        return finish(&r->machine), rating_refuse(r, KXV_RATING_MACHINE, 0);
    DoubleCircuits dc;
    double T_boil;
    if (!double_inputs_hold(p, UA, circuits, r, &dc, &T_boil)) return;
    const kxv_chiller_circuits& c = dc.c;
    const double T_hot = c.hot.T_in, T_cool = c.cooling.T_in, T_chill = c.chilled.T_in;

    Uncrystallised<P> q{p};
    // The residuals and their Jacobian exactly (double_effect_jacobian: the
    // library's slopes chained through the machine and its exchangers), or
    // plainly (double_effect_residual, the same bits) into trial and
    // trial_at.
    kxv_machine_result trial;
    DoubleExchangers trial_at;
    auto sloped = [&](const double(&x)[kN], const double(&target)[kN], double(&F)[kN],
                      double(&J)[kN][kN]) {
        return double_effect_jacobian(q, x, m_pump, dc, target, panels, F, J, &trial);
    };
    auto plain = [&](bool line, const double(&x)[kN], const double(&target)[kN], double(&F)[kN],
                     bool& runs) {
        const bool ok =
            line ? double_effect_residual(p, x, m_pump, dc, target, panels, F, &trial, &trial_at)
                 : double_effect_residual(q, x, m_pump, dc, target, panels, F, &trial, &trial_at);
        runs = trial.reason == KXV_RUNS;
        return ok;
    };
    auto rs = rating_residuals<kN>(sloped, plain, UA, &r->evaluations, kDoubleEvaluations);
    auto residual = [&](const double(&x)[kN], double(&F)[kN], double scale) {
        return rs.residual(x, F, scale);
    };
    auto jacobian = [&](const double(&x)[kN], double scale, double(&J)[kN][kN]) {
        return rs.jacobian(x, scale, J);
    };
    // At most kDoubleMaxMove K, each effectiveness at most half way to 0 or
    // 1, the approach at most half way to 0.
    auto limit = [](const double(&x)[kN], const double(&dx)[kN]) {
        double t = 1.0;
        for (int i : {0, 1, 2, 3, 6}) t = std::fmin(t, kDoubleMaxMove / std::fabs(dx[i]));
        for (int i : {4, 5}) {
            if (dx[i] > 0.0) t = std::fmin(t, 0.5 * (1.0 - x[i]) / dx[i]);
            if (dx[i] < 0.0) t = std::fmin(t, -0.5 * x[i] / dx[i]);
        }
        if (dx[6] < 0.0) t = std::fmin(t, -0.5 * x[6] / dx[6]);
        return t;
    };

    // A cold start: the evaporator, the absorber and the condenser a little
    // way from their circuits' inlets; the vapour condensing in the low
    // generator above the weak solution's boiling point at the condenser's
    // pressure; the high generator part of the way from the weak solution's
    // boiling point at that vapour's pressure to the source; a wider spread
    // each try, until the machine runs with its streams apart.
    const double excess = T_hot - T_boil;
    double x[kN], F[kN];
    // A start whose residuals all lie within 1 has every capacity rate
    // positive (each effectiveness between 0 and 1); one beyond (a stream
    // that would run backward through an exchanger) starts Newton far off,
    // and the next is tried; where none lies within, the first that runs.
    bool started = false, within = false;
    double x_first[kN], F_first[kN];
    for (double spread : {0.05, 0.1, 0.025, 0.15, 0.25}) {
        const double a = spread * excess;
        x[0] = T_chill - a;
        x[1] = T_cool + a;
        x[2] = T_cool + 1.5 * a;
        x[4] = x[5] = 0.6;
        x[6] = a;
        const double X = p.x_sat(x[1], p.p_sat(x[0], 0.0));
        const double T_low = p.t_sat(p.p_sat(x[2], 0.0), X);
        const double T_b = p.t_sat(p.p_sat(T_low + 2.0 * a, 0.0), X);
        for (double share : {0.3, 0.1, 0.6}) {
            x[3] = T_b + share * (T_hot - T_b);
            if (!(T_b < T_hot && residual(x, F, 1.0))) continue;
            if (!started)
                for (int k = 0; k < kN; ++k) x_first[k] = x[k], F_first[k] = F[k];
            started = true;
            if ((within = rating_detail::largest(F) < 1.0)) break;
        }
        if (within) break;
    }
    if (started && !within)
        for (int k = 0; k < kN; ++k) x[k] = x_first[k], F[k] = F_first[k];
    if (!started) return rating_refuse(r, KXV_RATING_NO_SOLUTION, 0);

    // The residuals' round-off is some 1e-12 (the flashes settle to 1e-9 K,
    // the low generator's balance to 1e-10 kW per kg/s, against slopes of
    // some 0.05 per K), and grows to some 1e-11 as the low generator's
    // approach nears 0 where the operating points fade out: residuals below
    // 1e-12 end the solve; where a step cannot lower them, residuals below
    // 1e-10 are taken (the temperatures then within some 1e-9 K of the
    // answer).
    RatingLimits lim;
    lim.tolerance = kDoubleTolerance;
    lim.round_off = kDoubleRoundOff;
    if (!rating_solve<kN>(residual, limit, jacobian, x, F, lim, &r->passes))
        return rating_refuse(r, KXV_RATING_NO_SOLUTION, 0);

    // The operating point with the library's crystallisation line: the last
    // residuals' machine and sizing where they were at x with it, else the
    // machine solved again (its sizing, where it runs, the last residuals'
    // at x: the crystallisation line changes only the margins).
    const int passes = r->passes;
    int evaluations = r->evaluations;
    const bool at_x = rs.at_root(x);
    if (at_x && rs.on_line) {
        r->machine = trial;
    } else {
        double row[kDeMachineColumns];
        d::design_row(x, m_pump, row);
        solve(p, KXV_DOUBLE_EFFECT, row, &r->machine, Checks::kWaterMayFreeze);
        ++evaluations;
    }
    DoubleExchangers at = trial_at;
    if (!(at_x && r->machine.reason == KXV_RUNS))
        size_double_exchangers(p, r->machine, dc, panels, &at);
    store_double(at, r);
    r->passes = passes;
    r->evaluations = evaluations;
    for (int k = 0; k < kDoubleExchangers; ++k) r->UA[k] = UA[k];
    if (r->machine.reason != KXV_RUNS) return rating_refuse(r, KXV_RATING_MACHINE, 0);
    // An exchanger so large that its streams meet within round-off: no
    // operating point keeps them apart.
    for (int k = 0; k < kDoubleExchangers; ++k)
        if (!(at.pinch[k] > 0.0)) return rating_refuse(r, KXV_RATING_NO_SOLUTION, 0);
    if (!(x[0] > 0.0)) rating_refuse(r, KXV_RATING_FREEZES, kDeEvaporator, x[0]);
}

// The capacity target: the least pump flow at which the machine of
// conductances UA on the circuits delivers the cooling capacity Q (kW), by
// the single effect's search (capacity_search), its walk starting from a
// flow of a hundredth of the cooling water's capacity rate (kW/K; the
// worked design's 0.05 kg/s), which hot water and steam both have.
template <class P>
void capacity_double_effect(P& p, const double* UA, double Q, const double* circuits, int panels,
                            kxv_rating_result* r) {
    // Refused: the machine's record NaN, its pump flow too.
    auto refused = [&]() {
        double design[kDeMachineColumns];
        for (int k = 0; k < kDeMachineColumns; ++k)
            design[k] = describe(KXV_DOUBLE_EFFECT).defaults[k];
        design[6] = 1.0;
        begin(KXV_DOUBLE_EFFECT, design, &r->machine);
        double_no_operating_point(r);
        r->machine.design[6] = std::numeric_limits<double>::quiet_NaN();
    };
    rating_begin(r);
    if (!std::isfinite(Q)) rating_refuse(r, KXV_RATING_NOT_FINITE, kDePump, Q);
    if (!(Q > 0.0)) rating_refuse(r, KXV_RATING_CAPACITY, kDePump, Q);
    DoubleCircuits dc;
    double T_boil;
    if (r->reason != KXV_RATED || !double_inputs_hold(p, UA, circuits, r, &dc, &T_boil))
        return refused();
    capacity_search(
        [&](double m, kxv_rating_result* at) {
            rate_double_effect(p, UA, m, circuits, panels, at);
        },
        refused, Q, dc.c.cooling.m * dc.c.cooling.cp / 100.0, kDePump, r);
}

}  // namespace kxv::machines
