// The heat transformer from its water circuits: the conductance UA of every
// exchanger a design needs (sizing), and what a machine of given
// conductances delivers from given circuits (rating).
//
// The circuits. Waste heat drives the generator and the evaporator, as two
// circuits, each with its own inlet, flow and heat capacity, or as one
// stream through the evaporator and then the generator (the evaporator's
// circuit entering the generator where it leaves the evaporator); cooling
// water takes the condenser's heat; the absorber delivers its heat to a process stream. Each
// exchanger is counterflow, of conductance UA; the circuits' fluids have
// constant heat capacities (see rating.hpp), so their outlets follow from
// their balances.
//
// Sizing: UA = integral of dQ / dT over the duty, along the solution's
// temperature (the single effect's integral, rating.hpp):
//   generator: the weak solution throttled to P_low (state 3, already
//     flashing where it enters above its bubble point) heated, boiling in
//     equilibrium with the vapour it makes, to state 4 at T_gen; the waste
//     heat enters where the strong solution leaves;
//   absorber: the whole inflow (the strong solution 6 and the evaporator's
//     vapour 10) at P_high, its liquid in equilibrium with the vapour over
//     it, cooled from the adiabatic mixture to the weak solution leaving
//     saturated (state 1); the process stream enters where state 1 leaves;
//   solution heat exchanger: both sides sensible at P_high, the weak
//     solution cooled from 1 to 2, the strong heated from 5 to 6 (the
//     integral along the strong side, the weak side's temperature at the
//     same duty by its flash);
//   condenser (its vapour taken at the condensing temperature) and
//     evaporator (its water taken at the evaporating temperature): isothermal
//     on the refrigerant side, UA = C ln(dT_in / dT_out).
//
// Rating: T_evap, T_gen, T_cond, T_abs and the heat exchanger's
// effectiveness are the unknowns of five equations, one for each exchanger,
// its UA needed equal to its UA given in the form of a counterflow
// exchanger's effectiveness (see rate_heat_transformer), solved by
// rating_solve from a cold start.
#pragma once

#include <cmath>
#include <initializer_list>
#include <limits>

#include "cycle.hpp"
#include "heat_transformer_jacobian.hpp"
#include "kxv.h"
#include "machines.hpp"
#include "rating.hpp"
#include "solve.hpp"

namespace kxv::machines {

// A row: the machine's six columns (a sizing: its design; a rating: the
// five conductances and the pump flow), then the circuits' thirteen: the
// inlet temperature, flow and heat capacity of the waste heat into the
// generator, of the waste heat into the evaporator, of the cooling water
// and of the process stream; and the waste heat's series option (0: two
// circuits; any other value: one stream through the evaporator and then
// the generator, the generator's three columns unused).
constexpr int kTransformerCircuitColumns = 13;
constexpr int kTransformerColumns = 6 + kTransformerCircuitColumns;
constexpr int kColumnWasteGen = 6, kColumnWasteEvap = 9, kColumnTransformerCooling = 12;
constexpr int kColumnProcess = 15, kColumnWasteSeries = 18;

// The circuits' temperatures where they leave an exchanger.
constexpr int kOutWasteGen = 0, kOutWasteEvap = 1, kOutCooling = 2, kOutProcess = 3;
constexpr int kTransformerOutlets = 4;

// The circuits (TransformerCircuits, heat_transformer_jacobian.hpp) from
// the row's thirteen columns: in series the generator's the evaporator's
// stream.
inline TransformerCircuits transformer_circuits(const double* col) {
    const bool series = col[kColumnWasteSeries - kColumnWasteGen] != 0.0;
    const kxv_circuit evap = {col[3], col[4], col[5]};
    const kxv_circuit gen =
        series ? kxv_circuit{std::numeric_limits<double>::quiet_NaN(), evap.m, evap.cp}
               : kxv_circuit{col[0], col[1], col[2]};
    return {gen, evap, {col[6], col[7], col[8]}, {col[9], col[10], col[11]}, series};
}

// Every exchanger's UA (in the exchangers' order, KXV_HX_*; NaN where its
// streams meet or cross) and pinch for the design result m (one that runs)
// and the circuits, and the circuits' outlets. Returns the absorber's
// adiabatic mixture temperature, where its solution side starts.
template <class P>
double size_transformer_exchangers(P& p, const kxv_machine_result& m, const TransformerCircuits& c,
                                   int panels, kxv_rating_result* out) {
    const kxv_stream* s = m.state;
    const double P_low = m.P_low, P_high = m.P_high;
    const double m1 = s[0].m, X1 = s[0].X, m4 = s[3].m, X4 = s[3].X, m7 = s[6].m;
    const double inf = std::numeric_limits<double>::infinity();
    double* UA = out->UA;
    double* pinch = out->pinch;
    double* T_out = out->T_out;
    double T_mix;

    // Evaporator first: in series its outlet is the generator's inlet.
    {
        const double C = c.waste_evap.m * c.waste_evap.cp, T_in = c.waste_evap.T_in;
        const double T_evap = s[9].T;
        T_out[kOutWasteEvap] = T_in - m.Q_evap / C;
        pinch[KXV_HX_EVAPORATOR] = std::fmin(T_out[kOutWasteEvap] - T_evap, T_in - T_evap);
        UA[KXV_HX_EVAPORATOR] =
            C * log_one_plus((T_in - T_out[kOutWasteEvap]) / (T_out[kOutWasteEvap] - T_evap));
    }
    // The vapour at each pressure: the generator's (7) and pure water's
    // boiling at P_low; the evaporator's (10) and the absorber's inflow's at
    // P_high.
    const Flash water = flash(p, 0.5 * (s[6].h + s[7].h), P_low, 0.0);
    const VapourLine<double> low = vapour_line(s[6].T, s[6].h, water.T, water.hv);
    const double H_in = m4 * s[5].h + m7 * s[9].h;
    const Flash inflow = flash(p, H_in / m1, P_high, X1);
    const VapourLine<double> high = vapour_line(s[9].T, s[9].h, inflow.T, inflow.hv);
    // Generator: the weak solution heated at P_low from state 3, liquid to
    // its bubble point where it enters below it, then boiling.
    {
        const double Q = m.Q_gen, C = c.waste_gen.m * c.waste_gen.cp;
        const double T_in = c.series ? T_out[kOutWasteEvap] : c.waste_gen.T_in;
        T_out[kOutWasteGen] = T_in - Q / C;
        auto dT = [&](double t, double q) { return T_in - (Q - q) / C - t; };
        const double d_0 = T_out[kOutWasteGen] - s[2].T, d_Q = T_in - s[3].T;
        double lowest = std::fmin(d_0, d_Q);
        UA[KXV_HX_GENERATOR] =
            heating_conductance(p, dT, m1, X1, P_low, s[2].h, s[2].T, s[3].T, p.t_sat(P_low, X1),
                                low, d_0, d_Q, C, panels, &lowest);
        pinch[KXV_HX_GENERATOR] = lowest;
    }
    // Absorber: the process stream in at the cold end, where state 1
    // leaves; the inflow cooled from its adiabatic mixture.
    {
        const double Q = m.Q_abs, C = c.process.m * c.process.cp;
        T_out[kOutProcess] = c.process.T_in + Q / C;
        auto duty = [&](double t) { return H_in - m1 * boiling_enthalpy(p, t, P_high, X1, high); };
        auto dT = [&](double t, double q) { return t - (c.process.T_in + (Q - q) / C); };
        T_mix = inflow.T;
        const double d_0 = T_mix - T_out[kOutProcess], d_Q = s[0].T - c.process.T_in;
        double lowest = std::fmin(d_0, d_Q);
        UA[KXV_HX_ABSORBER] =
            conductance_along(duty, dT, T_mix, s[0].T, d_0, d_Q, C, -1.0, panels, &lowest);
        pinch[KXV_HX_ABSORBER] = lowest;
    }
    // Condenser: C ln(dT_in / dT_out), the difference least where the
    // water leaves.
    {
        const double C = c.cooling.m * c.cooling.cp, T_in = c.cooling.T_in, T_cond = s[7].T;
        T_out[kOutCooling] = T_in + m.Q_cond / C;
        pinch[KXV_HX_CONDENSER] = std::fmin(T_cond - T_out[kOutCooling], T_cond - T_in);
        UA[KXV_HX_CONDENSER] =
            C * log_one_plus((T_out[kOutCooling] - T_in) / (T_cond - T_out[kOutCooling]));
    }
    // Solution heat exchanger: from its cold end, where the strong solution
    // enters (5) and the weak leaves (2), along the strong side.
    {
        const double h2 = s[1].h;
        auto dT = [&](double t, double q) { return flash(p, h2 + q / m1, P_high, X1).T - t; };
        const double d_0 = s[1].T - s[4].T, d_Q = s[0].T - s[5].T;
        double lowest = std::fmin(d_0, d_Q);
        UA[KXV_HX_SOLUTION] =
            heating_conductance(p, dT, m4, X4, P_high, s[4].h, s[4].T, s[5].T, p.t_sat(P_high, X4),
                                high, d_0, d_Q, 0.0, panels, &lowest);
        pinch[KXV_HX_SOLUTION] = lowest;
    }
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!(pinch[k] > 0.0 && pinch[k] < inf)) UA[k] = std::numeric_limits<double>::quiet_NaN();
    return T_mix;
}

// The circuits' checks on their thirteen columns (a row's from
// kColumnWasteGen): finite (the generator's three only where the waste heat
// runs in two circuits: in series they are unused); each inlet within the
// properties' temperature range; flows and heat capacities above 0. False,
// with the reason and the column it names, when they refuse.
inline bool transformer_circuits_hold(const double* col, kxv_rating_result* r) {
    const bool series = col[kColumnWasteSeries - kColumnWasteGen] != 0.0;
    const int first = series ? 3 : 0;
    for (int i = 0; i < kTransformerCircuitColumns; ++i)
        if (!std::isfinite(col[i]) && i >= first)
            rating_refuse(r, KXV_RATING_NOT_FINITE, kColumnWasteGen + i, col[i]);
    for (int k = first / 3; k < 4; ++k) {
        const double* x = col + 3 * k;
        if (!(x[0] >= 0.0 && x[0] <= kTcMax))
            rating_refuse(r, KXV_RATING_CIRCUIT, kColumnWasteGen + 3 * k, x[0]);
        for (int i = 1; i < 3; ++i)
            if (!(x[i] > 0.0))
                rating_refuse(r, KXV_RATING_CIRCUIT, kColumnWasteGen + 3 * k + i, x[i]);
    }
    return r->reason == KXV_RATED;
}

// The most the circuits allow through exchangers without limit: the
// evaporator at the waste heat's inlet, the condenser at the cooling
// water's, the generator's strong solution boiled at the waste heat's inlet
// (in series the evaporator's: a bound) and that pressure; the absorber's
// solution of it saturated at the evaporator's pressure. NaN where the
// waste heat does not lie above the cooling water, or the strong solution
// lies beyond the properties' range.
template <class P>
double transformer_top(P& p, const TransformerCircuits& c) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double T_gen = c.series ? c.waste_evap.T_in : c.waste_gen.T_in;
    if (!(T_gen > c.cooling.T_in && c.waste_evap.T_in > c.cooling.T_in)) return nan;
    const double X = p.x_sat(T_gen, p.p_sat(c.cooling.T_in, 0.0));
    return X > 0.0 ? p.t_sat(p.p_sat(c.waste_evap.T_in, 0.0), X) : nan;
}

// The machine's unknowns: T_evap, T_gen, T_cond, T_abs, effectiveness.
constexpr int kTransformerUnknowns = 5;
// The first cold start's approaches: this share of the circuits' lift
// margin (see rate_heat_transformer), where the operating points of the
// worked design's exchangers lie, to some 0.004 of the waste heat's excess
// over the cooling water across the map.
constexpr double kTransformerSpread = 0.155;

// The heat transformer's design row with the pump flow m_pump, its other
// inputs the machine's defaults.
inline void transformer_design(double m_pump, double (&design)[6]) {
    const double* defaults = describe(KXV_HEAT_TRANSFORMER).defaults;
    for (int k = 0; k < 5; ++k) design[k] = defaults[k];
    design[5] = m_pump;
}

// A rating without an operating point: NaN for every result, its internal
// temperatures and effectiveness too; the pump flow and the reason stay.
inline void transformer_no_operating_point(kxv_rating_result* r) {
    if (r->machine.reason == KXV_RUNS) {
        double design[6];
        transformer_design(r->machine.design[5], design);
        begin(KXV_HEAT_TRANSFORMER, design, &r->machine);
    }
    for (int k = 0; k < 5; ++k) r->machine.design[k] = std::numeric_limits<double>::quiet_NaN();
    finish(&r->machine);
    rating_no_values(r);
}

// Sizes the exchangers of the result's machine (a run design): the crossing
// exchanger's reason if any.
template <class P>
void size_transformer_result(P& p, const TransformerCircuits& c, int panels, kxv_rating_result* r) {
    size_transformer_exchangers(p, r->machine, c, panels, r);
    refuse_crossings(r->UA, r->pinch, KXV_HX_COUNT, r);
}

// Sizing: the design (the heat transformer's inputs, in its order) run and
// every exchanger's UA from the circuits' twelve columns.
template <class P>
void size_heat_transformer(P& p, const double* design, const double* circuits, int panels,
                           kxv_rating_result* r) {
    rating_begin(r);
    if (!transformer_circuits_hold(circuits, r)) {
        begin(KXV_HEAT_TRANSFORMER, design, &r->machine);
        return finish(&r->machine);
    }
    solve(p, KXV_HEAT_TRANSFORMER, design, &r->machine);
    if (r->machine.reason != KXV_RUNS) return rating_refuse(r, KXV_RATING_MACHINE, 0);
    size_transformer_result(p, transformer_circuits(circuits), panels, r);
    r->evaluations = 1;
}

// The checks of a rating's conductances and circuits, and what the circuits
// allow through exchangers without limit: the waste heat must lie above the
// cooling water, and the absorber's solution reach above the process
// stream's inlet (transformer_top). False, with the reason, when they
// refuse.
template <class P>
bool transformer_inputs_hold(P& p, const double* UA, const double* circuits, kxv_rating_result* r) {
    if (!transformer_circuits_hold(circuits, r)) return false;
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!std::isfinite(UA[k])) rating_refuse(r, KXV_RATING_NOT_FINITE, k, UA[k]);
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!(UA[k] > 0.0)) rating_refuse(r, KXV_RATING_UA, k, UA[k]);
    if (r->reason != KXV_RATED) return false;
    const TransformerCircuits c = transformer_circuits(circuits);
    const double T_cool = c.cooling.T_in;
    for (int col : {kColumnWasteGen, kColumnWasteEvap}) {
        if (c.series && col == kColumnWasteGen) continue;
        const double T = circuits[col - kColumnWasteGen];
        if (!(T > T_cool)) return rating_refuse(r, KXV_RATING_NO_LIFT, col, T, T_cool), false;
    }
    // NaN: the strong solution beyond the properties' range; the rating's
    // solve tells what then.
    const double top = transformer_top(p, c);
    if (!std::isnan(top) && !(top > c.process.T_in))
        return rating_refuse(r, KXV_RATING_NO_LIFT, kColumnProcess, c.process.T_in, top), false;
    return true;
}

// The rating's residuals at the unknowns x (T_evap, T_gen, T_cond, T_abs,
// the solution heat exchanger's effectiveness) of the machine of pump flow
// m_pump on the circuits c, held to the conductances target: F and, in *at,
// the machine and its exchangers there. False where the machine cannot run,
// the condenser's or the evaporator's temperature lies beyond its circuit's
// inlet, or the streams of an exchanger with a glide meet.
//
// Each exchanger's equation is its effectiveness needed minus that of its
// UA given, over the capacity rates of its two streams at the iterate (a
// gliding solution's: its duty over its temperature change; the absorber's
// from its adiabatic mixture to state 1): as the streams close in and the
// UA needed grows without limit, 1 - eps goes to 0 as the pinch does, so
// that Newton's steps stay quadratic. The isothermal exchangers' needed
// effectiveness is the water's own temperature ratio, defined where the
// streams cross too. heat_transformer_jacobian follows this arithmetic step
// by step.
template <class P>
bool transformer_residual(P& q, const double (&x)[5], double m_pump, const TransformerCircuits& c,
                          const double (&target)[5], int panels, double (&F)[5],
                          kxv_rating_result* at) {
    const double inf = std::numeric_limits<double>::infinity();
    const double T_we = c.waste_evap.T_in, T_cool = c.cooling.T_in;
    const double C_circuit[4] = {c.waste_gen.m * c.waste_gen.cp, c.process.m * c.process.cp,
                                 c.cooling.m * c.cooling.cp, c.waste_evap.m * c.waste_evap.cp};
    const double row[6] = {x[0], x[1], x[2], x[3], x[4], m_pump};
    rating_begin(at);
    kxv_machine_result& m = at->machine;
    solve(q, KXV_HEAT_TRANSFORMER, row, &m);
    if (m.reason != KXV_RUNS) return false;
    if (!(x[2] > T_cool && T_we > x[0])) return false;
    const double T_mix = size_transformer_exchangers(q, m, c, panels, at);
    const kxv_stream* s = m.state;
    const double C_gen = m.Q_gen / (s[3].T - s[2].T);
    const double C_abs = m.Q_abs / (T_mix - s[0].T);
    const double C_weak = m.Q_shx / (s[0].T - s[1].T), C_strong = m.Q_shx / (s[5].T - s[4].T);
    const double C[KXV_HX_COUNT][2] = {{C_circuit[0], C_gen},
                                       {C_circuit[1], C_abs},
                                       {C_circuit[2], inf},
                                       {C_circuit[3], inf},
                                       {C_weak, C_strong}};
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        const double C_min = std::fmin(C[k][0], C[k][1]);
        const double ratio = C_min / std::fmax(C[k][0], C[k][1]);
        double needed = counterflow_effectiveness(at->UA[k] / C_min, ratio);
        if (k == KXV_HX_CONDENSER) needed = (at->T_out[kOutCooling] - T_cool) / (x[2] - T_cool);
        if (k == KXV_HX_EVAPORATOR) needed = (T_we - at->T_out[kOutWasteEvap]) / (T_we - x[0]);
        F[k] = needed - counterflow_effectiveness(target[k] / C_min, ratio);
        if (std::isnan(F[k])) return false;
    }
    return true;
}

// Rating: the machine of conductances UA (kW/K, in the exchangers' order)
// and pump flow m_pump on the circuits' twelve columns (a row's from
// kColumnWasteGen): the residuals (transformer_residual) solved by Newton's
// steps (rating_solve), each on the exact Jacobian at its start
// (heat_transformer_jacobian: the library's slopes chained through the
// machine and its exchangers).
//
// The cold start: the evaporator and the generator below their waste
// heat's inlets, the condenser as far above the cooling water's (in series
// the generator 1.4 times as far below the evaporator's inlet, where its
// operating points most often lie); the absorber part of the way from the
// process stream's inlet (or the evaporator or generator, if hotter) to the
// most the solution then reaches. First with these approaches a share
// (kTransformerSpread) of the circuits' lift margin, the effectiveness at
// 0.68: the operating points' approaches shrink with the margin, and vanish
// with it, where the machine fades out. Where Newton alone fails from there,
// a wider spread each try (a share of the waste heat's excess over the
// cooling water, the effectiveness at 0.6) until the machine runs with its
// streams apart, and the solve's continuation.
template <class P>
void rate_heat_transformer(P& p, const double* UA, double m_pump, const double* circuits,
                           int panels, kxv_rating_result* r) {
    constexpr int kN = kTransformerUnknowns;
    rating_begin(r);
    double design[6];
    transformer_design(m_pump, design);
    // The pump flow through the machine's own checks.
    if (!begin(KXV_HEAT_TRANSFORMER, design, &r->machine)) {
        rating_refuse(r, KXV_RATING_MACHINE, 0);
        return transformer_no_operating_point(r);
    }
    if (!transformer_inputs_hold(p, UA, circuits, r)) return transformer_no_operating_point(r);
    const TransformerCircuits c = transformer_circuits(circuits);
    const double T_we = c.waste_evap.T_in, T_cool = c.cooling.T_in;
    // In series the generator's inlet lies below the evaporator's: for the
    // start, as far below it as the evaporator lies.
    const double T_wg = c.series ? T_we : c.waste_gen.T_in;
    const double T_proc = c.process.T_in;

    Uncrystallised<P> q{p};
    kxv_rating_result trial;
    // The residuals and their Jacobian exactly (heat_transformer_jacobian),
    // or plainly (transformer_residual, the same bits) into trial; machines
    // at most: a third of the rating's budget for Newton alone from the
    // first start, the rest for the wider search.
    auto sloped = [&](const double(&x)[kN], const double(&target)[kN], double(&F)[kN],
                      double(&J)[kN][kN]) {
        return heat_transformer_jacobian(q, x, m_pump, c, target, panels, F, J, &trial.machine);
    };
    auto plain = [&](bool line, const double(&x)[kN], const double(&target)[kN], double(&F)[kN],
                     bool& runs) {
        const bool ok = line ? transformer_residual(p, x, m_pump, c, target, panels, F, &trial)
                             : transformer_residual(q, x, m_pump, c, target, panels, F, &trial);
        runs = trial.machine.reason == KXV_RUNS;
        return ok;
    };
    auto rs = rating_residuals<kN>(sloped, plain, UA, &r->evaluations, kRatingEvaluations / 3);
    auto residual = [&](const double(&x)[kN], double(&F)[kN], double scale) {
        return rs.residual(x, F, scale);
    };
    auto jacobian = [&](const double(&x)[kN], double scale, double(&J)[kN][kN]) {
        return rs.jacobian(x, scale, J);
    };

    // A cold start at each spread in turn (a share of the waste heat's
    // excess over the cooling water) and the effectiveness eff, until the
    // machine runs with its streams apart, x and F there; false where it
    // runs at none.
    const double span = std::fmin(T_wg, T_we) - T_cool;
    double x[kN], F[kN];
    auto cold_start = [&](const auto& spreads, double eff) {
        for (double spread : spreads) {
            const double a = spread * span;
            x[0] = T_we - a;
            x[1] = T_wg - (c.series ? 1.4 : 1.0) * a;
            x[2] = T_cool + a;
            x[4] = eff;
            const double X4 = p.x_sat(x[1], p.p_sat(x[2], 0.0));
            const double T_top = p.t_sat(p.p_sat(x[0], 0.0), X4);
            const double low = std::fmax(T_proc, std::fmax(x[0], x[1]));
            for (double share : {0.3, 0.1, 0.6})
                if (x[3] = low + share * (T_top - low), T_top > low && residual(x, F, 1.0))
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
    RatingLimits fine;
    fine.tolerance = kRatingTolerance;
    fine.round_off = kRatingRoundOff;
    RatingLimits first = fine;
    first.continuations = 0;
    auto wider = [&]() {
        rs.budget = kRatingEvaluations;
        return cold_start(std::initializer_list<double>{0.03, 0.06, 0.015, 0.1, 0.2}, 0.6);
    };
    // The circuits' lift margin: how far the most the absorber's solution
    // reaches lies above the process stream's inlet (transformer_top; NaN
    // where the strong solution lies beyond the properties' range).
    const double margin = transformer_top(p, c) - T_proc;
    const bool solved =
        (margin > 0.0 &&
         cold_start(std::initializer_list<double>{kTransformerSpread * margin / span}, 0.68) &&
         rating_solve(residual, limit, jacobian, x, F, first, &r->passes)) ||
        (wider() && rating_solve(residual, limit, jacobian, x, F, fine, &r->passes));
    if (!solved) {
        rating_refuse(r, KXV_RATING_NO_SOLUTION, 0);
        return transformer_no_operating_point(r);
    }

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
        solve(p, KXV_HEAT_TRANSFORMER, row, &r->machine);
        ++evaluations;
    }
    if (at_x && r->machine.reason == KXV_RUNS) {
        for (int k = 0; k < KXV_HX_COUNT; ++k) r->pinch[k] = trial.pinch[k];
        for (int k = 0; k < kTransformerOutlets; ++k) r->T_out[k] = trial.T_out[k];
    } else {
        size_transformer_exchangers(p, r->machine, c, panels, r);
    }
    r->passes = passes;
    r->evaluations = evaluations;
    for (int k = 0; k < KXV_HX_COUNT; ++k) r->UA[k] = UA[k];
    // A machine that crystallises keeps its operating point, to show where.
    if (r->machine.reason != KXV_RUNS) return rating_refuse(r, KXV_RATING_MACHINE, 0);
    // An exchanger so large that its streams meet within round-off: no
    // operating point keeps them apart.
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!(r->pinch[k] > 0.0)) {
            rating_refuse(r, KXV_RATING_NO_SOLUTION, 0);
            return transformer_no_operating_point(r);
        }
}

// The capacity target: the least pump flow at which the machine of
// conductances UA on the circuits delivers the heat Q (kW) to the process
// stream, by the single effect's search (capacity_search): the delivered
// heat rises with the pump flow to a peak and falls beyond it. The walk
// starts at a flow of an 80th of the generator's waste heat's capacity rate
// (kW/K; the worked design's 0.05 kg/s).
template <class P>
void capacity_heat_transformer(P& p, const double* UA, double Q, const double* circuits, int panels,
                               kxv_rating_result* r) {
    // Refused: the machine's record NaN, its pump flow too.
    auto refused = [&]() {
        double design[6];
        transformer_design(1.0, design);
        begin(KXV_HEAT_TRANSFORMER, design, &r->machine);
        transformer_no_operating_point(r);
        r->machine.design[5] = std::numeric_limits<double>::quiet_NaN();
    };
    rating_begin(r);
    if (!std::isfinite(Q)) rating_refuse(r, KXV_RATING_NOT_FINITE, 5, Q);
    if (!(Q > 0.0)) rating_refuse(r, KXV_RATING_CAPACITY, 5, Q);
    if (r->reason != KXV_RATED || !transformer_inputs_hold(p, UA, circuits, r)) return refused();
    const TransformerCircuits c = transformer_circuits(circuits);
    capacity_search(
        [&](double m, kxv_rating_result* at) {
            rate_heat_transformer(p, UA, m, circuits, panels, at);
        },
        refused, Q, c.waste_gen.m * c.waste_gen.cp / 80.0, 5, r);
}

}  // namespace kxv::machines
