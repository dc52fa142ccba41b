// The double-effect chiller from its water circuits: the conductance UA of
// each of its seven exchangers a design needs (sizing), and what a machine
// of given conductances delivers from given circuits (rating). The single
// effect's rating (rating.hpp) is the pattern: constant heat capacity per
// circuit, counterflow exchangers, UA = integral of dQ / dT along the duty
// by graded Gauss-Legendre panels split at the bubble points, isothermal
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
// effectiveness over the capacity rates of its two streams at the iterate.
#pragma once

#include <cmath>
#include <limits>

#include "cycle.hpp"
#include "kxv.h"
#include "machines.hpp"
#include "rating.hpp"
#include "solve.hpp"

namespace kxv::machines {

// The exchangers, in their order.
constexpr int kDoubleExchangers = 7;
constexpr int kDeHighGenerator = 0, kDeAbsorber = 1, kDeCondenser = 2, kDeEvaporator = 3,
              kDeLowHx = 4, kDeHighHx = 5, kDeLowGenerator = 6;
// The circuits' temperatures where they leave an exchanger: the heat
// source leaving the high generator (steam: its condensate), the cooling
// water leaving the absorber, the condenser and the machine, the chilled
// water leaving the evaporator.
constexpr int kDoubleOutlets = 5;
constexpr int kDeHotOut = 0, kDeCoolingAbs = 1, kDeCoolingCond = 2, kDeCoolingOut = 3,
              kDeChilledOut = 4;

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

struct DoubleCircuits {
    kxv_chiller_circuits c;
    bool steam;
};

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
    const kxv_chiller_circuits& c = circuits.c;
    const kxv_stream* s = m.state;
    const double P_low = m.P_low, P_mid = m.P_mid, P_high = m.P_high;
    const double m1 = s[0].m, X1 = s[0].X, m5 = s[4].m, X5 = s[4].X, m8 = s[7].m, X8 = s[7].X;
    const double m_ref = s[16].m;
    const double inf = std::numeric_limits<double>::infinity();
    double* UA = out->UA;
    double* pinch = out->pinch;
    double* T_out = out->T_out;

    // The weak solution's bubble point at P_high: the kink of the high
    // generator and, where the weak solution boils early, of the heat
    // exchangers' weak sides.
    const double T_b = p.t_sat(P_high, X1);
    const double h_b = p.enthalpy(T_b, X1, P_high);
    auto weak = [&](double h) { return flash(p, h, P_high, X1).T; };

    // High generator: the source in at the hot end, where the medium
    // solution leaves (5); steam the same temperature throughout.
    {
        const double Q = m.Q_gen, h4 = s[3].h, T_in = c.hot.T_in;
        const double C = circuits.steam ? inf : c.hot.m * c.hot.cp;
        T_out[kDeHotOut] = circuits.steam ? T_in : T_in - Q / C;
        auto dT = [&](double q) {
            return (circuits.steam ? T_in : T_in - (Q - q) / C) - weak(h4 + q / m1);
        };
        const double d_0 = T_out[kDeHotOut] - s[3].T, d_Q = T_in - s[4].T;
        double low = std::fmin(d_0, d_Q);
        UA[kDeHighGenerator] =
            conductance_split(dT, 0.0, m1 * (h_b - h4), Q, d_0, d_Q, panels, &low);
        pinch[kDeHighGenerator] = low;
    }
    // Absorber: the cooling water in at the cold end, where state 1 leaves.
    const double C_cool = c.cooling.m * c.cooling.cp;
    const double C_abs = c.parallel ? c.absorber_share * C_cool : C_cool;
    {
        const double Q = m.Q_abs, H_in = m8 * s[9].h + m_ref * s[16].h;
        T_out[kDeCoolingAbs] = c.cooling.T_in + Q / C_abs;
        auto mixture = [&](double q) { return flash(p, (H_in - q) / m1, P_low, X1).T; };
        auto dT = [&](double q) { return mixture(q) - (c.cooling.T_in + (Q - q) / C_abs); };
        const double d_0 = mixture(0.0) - T_out[kDeCoolingAbs], d_Q = s[0].T - c.cooling.T_in;
        double low = std::fmin(d_0, d_Q);
        UA[kDeAbsorber] = conductance(dT, 0.0, Q, d_0, d_Q, panels, &low);
        pinch[kDeAbsorber] = low;
    }
    // Condenser and evaporator: C ln(dT_in / dT_out), the difference least
    // where the water leaves.
    {
        const double C = c.parallel ? C_cool - C_abs : C_cool;
        const double T_in = c.parallel ? c.cooling.T_in : T_out[kDeCoolingAbs];
        const double T_cond = s[14].T;
        T_out[kDeCoolingCond] = T_in + m.Q_cond / C;
        T_out[kDeCoolingOut] =
            c.parallel ? c.cooling.T_in + (m.Q_abs + m.Q_cond) / C_cool : T_out[kDeCoolingCond];
        pinch[kDeCondenser] = std::fmin(T_cond - T_out[kDeCoolingCond], T_cond - T_in);
        UA[kDeCondenser] =
            C * std::log1p((T_out[kDeCoolingCond] - T_in) / (T_cond - T_out[kDeCoolingCond]));
    }
    {
        const double C = c.chilled.m * c.chilled.cp, T_evap = s[16].T;
        T_out[kDeChilledOut] = c.chilled.T_in - m.Q_evap / C;
        pinch[kDeEvaporator] = std::fmin(T_out[kDeChilledOut] - T_evap, c.chilled.T_in - T_evap);
        UA[kDeEvaporator] = C * std::log1p((c.chilled.T_in - T_out[kDeChilledOut]) /
                                           (T_out[kDeChilledOut] - T_evap));
    }
    // The solution heat exchangers, each from its cold end, where the weak
    // solution enters: the low-temperature one against the strong solution
    // at P_mid (2 -> 3 against 8 -> 9), the high-temperature one against the
    // medium solution at P_high (3 -> 4 against 5 -> 6).
    {
        const double Q = m.Q_shx, h2 = s[1].h, h9 = s[8].h;
        auto dT = [&](double q) { return flash(p, h9 + q / m8, P_mid, X8).T - weak(h2 + q / m1); };
        const double d_0 = s[8].T - s[1].T, d_Q = s[7].T - s[2].T;
        double low = std::fmin(d_0, d_Q);
        UA[kDeLowHx] = conductance_split(dT, 0.0, m1 * (h_b - h2), Q, d_0, d_Q, panels, &low);
        pinch[kDeLowHx] = low;
    }
    {
        const double Q = m.Q_htx, h3 = s[2].h, h6 = s[5].h;
        auto dT = [&](double q) { return flash(p, h6 + q / m5, P_high, X5).T - weak(h3 + q / m1); };
        const double d_0 = s[5].T - s[2].T, d_Q = s[4].T - s[3].T;
        double low = std::fmin(d_0, d_Q);
        UA[kDeHighHx] = conductance_split(dT, 0.0, m1 * (h_b - h3), Q, d_0, d_Q, panels, &low);
        pinch[kDeHighHx] = low;
    }
    // Low generator: the tubes at T_c; the medium solution from state 6
    // flashing at P_mid (kinked at its bubble point where 7 is still liquid)
    // and boiling to state 8.
    {
        const double Q = m.Q_low, h6 = s[5].h, T_c = m.T_c;
        const double T_b5 = p.t_sat(P_mid, X5);
        const double h_b5 = p.enthalpy(T_b5, X5, P_mid);
        auto dT = [&](double q) { return T_c - flash(p, h6 + q / m5, P_mid, X5).T; };
        const double d_0 = T_c - s[6].T, d_Q = T_c - s[7].T;
        double low = std::fmin(d_0, d_Q);
        UA[kDeLowGenerator] =
            conductance_split(dT, 0.0, m5 * (h_b5 - h6), Q, d_0, d_Q, panels, &low);
        pinch[kDeLowGenerator] = low;
    }
    for (int k = 0; k < kDoubleExchangers; ++k)
        if (!(pinch[k] > 0.0 && pinch[k] < inf)) UA[k] = std::numeric_limits<double>::quiet_NaN();
}

}  // namespace kxv::machines
