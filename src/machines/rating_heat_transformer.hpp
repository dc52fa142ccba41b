// The heat transformer from its water circuits: the conductance UA of every
// exchanger a design needs (sizing), and what a machine of given
// conductances delivers from given circuits (rating).
//
// The circuits. Waste heat drives the generator and the evaporator, as two
// circuits, each with its own inlet, flow and heat capacity (one stream
// through both is two circuits whose second inlet is the first's outlet: a
// caller's loop over the ratings, not a column here); cooling water takes the
// condenser's heat; the absorber delivers its heat to a process stream. Each
// exchanger is counterflow, of conductance UA; the circuits' fluids have
// constant heat capacities (see rating.hpp), so their outlets follow from
// their balances.
//
// Sizing: UA = integral of dQ / dT over the duty, the solution's side from a
// flash at each point (the single effect's integral, rating.hpp):
//   generator: the weak solution throttled to P_low (state 3, already
//     flashing where it enters above its bubble point) heated, boiling in
//     equilibrium with the vapour it makes, to state 4 at T_gen; the waste
//     heat enters where the strong solution leaves;
//   absorber: the whole inflow (the strong solution 6 and the evaporator's
//     vapour 10) at P_high, its liquid in equilibrium with the vapour over
//     it, cooled from the adiabatic mixture to the weak solution leaving
//     saturated (state 1); the process stream enters where state 1 leaves;
//   solution heat exchanger: both sides sensible at P_high, the weak
//     solution cooled from 1 to 2, the strong heated from 5 to 6;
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
#include <limits>

#include "cycle.hpp"
#include "kxv.h"
#include "machines.hpp"
#include "rating.hpp"
#include "solve.hpp"

namespace kxv::machines {

// A row: the machine's six columns (a sizing: its design; a rating: the
// five conductances and the pump flow), then the circuits' twelve: the
// inlet temperature, flow and heat capacity of the waste heat into the
// generator, of the waste heat into the evaporator, of the cooling water
// and of the process stream.
constexpr int kTransformerCircuitColumns = 12;
constexpr int kTransformerColumns = 6 + kTransformerCircuitColumns;
constexpr int kColumnWasteGen = 6, kColumnWasteEvap = 9, kColumnTransformerCooling = 12;
constexpr int kColumnProcess = 15;

// The circuits' temperatures where they leave an exchanger.
constexpr int kOutWasteGen = 0, kOutWasteEvap = 1, kOutCooling = 2, kOutProcess = 3;
constexpr int kTransformerOutlets = 4;

struct TransformerCircuits {
    kxv_circuit waste_gen, waste_evap, cooling, process;
};

inline TransformerCircuits transformer_circuits(const double* col) {
    return {{col[0], col[1], col[2]},
            {col[3], col[4], col[5]},
            {col[6], col[7], col[8]},
            {col[9], col[10], col[11]}};
}

// The exchangers of one machine on its circuits: in the exchangers' order
// (KXV_HX_*), each UA (NaN where the streams meet or cross), the closest its
// streams come, the circuits' outlets, and the absorber's adiabatic mixture
// temperature (where its solution side starts).
struct TransformerExchangers {
    double UA[KXV_HX_COUNT], pinch[KXV_HX_COUNT], T_out[kTransformerOutlets], T_mix;
};

template <class P>
void size_transformer_exchangers(P& p, const kxv_machine_result& m, const TransformerCircuits& c,
                                 int panels, TransformerExchangers* out) {
    const kxv_stream* s = m.state;
    const double P_low = m.P_low, P_high = m.P_high;
    const double m1 = s[0].m, X1 = s[0].X, m4 = s[3].m, X4 = s[3].X, m7 = s[6].m;
    const double inf = std::numeric_limits<double>::infinity();
    double* UA = out->UA;
    double* pinch = out->pinch;
    double* T_out = out->T_out;

    // Generator: the weak solution's flash at P_low, split at its bubble
    // point where state 3 enters below it.
    {
        const double Q = m.Q_gen, C = c.waste_gen.m * c.waste_gen.cp, h3 = s[2].h;
        const double T_b = p.t_sat(P_low, X1), h_b = p.enthalpy(T_b, X1, P_low);
        T_out[kOutWasteGen] = c.waste_gen.T_in - Q / C;
        auto dT = [&](double q) {
            return c.waste_gen.T_in - (Q - q) / C - flash(p, h3 + q / m1, P_low, X1).T;
        };
        const double d_0 = T_out[kOutWasteGen] - s[2].T, d_Q = c.waste_gen.T_in - s[3].T;
        double low = std::fmin(d_0, d_Q);
        UA[KXV_HX_GENERATOR] =
            conductance_split(dT, 0.0, m1 * (h_b - h3), Q, d_0, d_Q, panels, &low);
        pinch[KXV_HX_GENERATOR] = low;
    }
    // Absorber: the process stream in at the cold end, where state 1 leaves.
    {
        const double Q = m.Q_abs, C = c.process.m * c.process.cp;
        const double H_in = m4 * s[5].h + m7 * s[9].h;
        T_out[kOutProcess] = c.process.T_in + Q / C;
        auto mixture = [&](double q) { return flash(p, (H_in - q) / m1, P_high, X1).T; };
        auto dT = [&](double q) { return mixture(q) - (c.process.T_in + (Q - q) / C); };
        out->T_mix = mixture(0.0);
        const double d_0 = out->T_mix - T_out[kOutProcess], d_Q = s[0].T - c.process.T_in;
        double low = std::fmin(d_0, d_Q);
        UA[KXV_HX_ABSORBER] = conductance(dT, 0.0, Q, d_0, d_Q, panels, &low);
        pinch[KXV_HX_ABSORBER] = low;
    }
    // Condenser and evaporator: C ln(dT_in / dT_out), the difference least
    // where the water leaves.
    {
        const double C = c.cooling.m * c.cooling.cp, T_in = c.cooling.T_in, T_cond = s[7].T;
        T_out[kOutCooling] = T_in + m.Q_cond / C;
        pinch[KXV_HX_CONDENSER] = std::fmin(T_cond - T_out[kOutCooling], T_cond - T_in);
        UA[KXV_HX_CONDENSER] =
            C * std::log1p((T_out[kOutCooling] - T_in) / (T_cond - T_out[kOutCooling]));
    }
    {
        const double C = c.waste_evap.m * c.waste_evap.cp, T_in = c.waste_evap.T_in;
        const double T_evap = s[9].T;
        T_out[kOutWasteEvap] = T_in - m.Q_evap / C;
        pinch[KXV_HX_EVAPORATOR] = std::fmin(T_out[kOutWasteEvap] - T_evap, T_in - T_evap);
        UA[KXV_HX_EVAPORATOR] =
            C * std::log1p((T_in - T_out[kOutWasteEvap]) / (T_out[kOutWasteEvap] - T_evap));
    }
    // Solution heat exchanger: from its cold end, where the strong solution
    // enters (5) and the weak leaves (2).
    {
        const double Q = m.Q_shx, h2 = s[1].h, h5 = s[4].h;
        auto dT = [&](double q) {
            return flash(p, h2 + q / m1, P_high, X1).T - flash(p, h5 + q / m4, P_high, X4).T;
        };
        const double d_0 = s[1].T - s[4].T, d_Q = s[0].T - s[5].T;
        double low = std::fmin(d_0, d_Q);
        UA[KXV_HX_SOLUTION] = conductance(dT, 0.0, Q, d_0, d_Q, panels, &low);
        pinch[KXV_HX_SOLUTION] = low;
    }
    for (int k = 0; k < KXV_HX_COUNT; ++k)
        if (!(pinch[k] > 0.0 && pinch[k] < inf)) UA[k] = std::numeric_limits<double>::quiet_NaN();
}

}  // namespace kxv::machines
