// A single-effect LiBr-water absorption chiller with a solution heat
// exchanger. Water is the solution at X = 0. The states:
//   1  weak solution, saturated at the absorber temperature and P_low
//   2  pumped to P_high: h2 = h1 + v1 (P_high - P_low); T2 from a flash
//   3  heated in the solution heat exchanger: h3 from its energy balance
//   4  strong solution and 7 vapour leaving the generator: the weak solution
//      heated to the feed enthalpy h_g flashes at P_high, h_g chosen so that
//      the flash ends at the generator temperature
//   5  strong solution cooled in the heat exchanger: T5 = T4 - eff (T4 - T2)
//      (the strong stream has the smaller heat-capacity rate)
//   6  throttled to P_low: a flash of h5
//   8  condensate, saturated water at the condenser temperature
//   9  throttled to P_low: a flash of h8; 10 its vapour, leaving the evaporator
// P_low = p_sat(T_evap, 0), P_high = p_sat(T_cond, 0). The cycle is computed
// for a unit pump flow and scaled to the design's.
#pragma once

#include "cycle.hpp"

namespace kxv::machines {

template <class P>
void single_effect(P& p, kxv_machine_result* r) {
    const double* d = r->design;
    const double T_evap = d[0], T_abs = d[1], T_cond = d[2], T_gen = d[3], eff = d[4];
    const double m1 = 1.0;
    const double P_low = p.p_sat(T_evap, 0.0);
    const double P_high = p.p_sat(T_cond, 0.0);
    r->P_low = P_low;
    r->P_high = P_high;

    const double X1 = p.x_sat(T_abs, P_low);
    const double h1 = p.enthalpy(T_abs, X1, P_low);
    const double h2 = h1 + p.volume(T_abs, X1) * (P_high - P_low);
    const Flash s2 = flash(p, h2, P_high, X1);
    kxv_stream* s = r->state;
    double* x = r->x_liquid;
    s[0] = {T_abs, P_low, X1, h1, 0.0, m1};
    s[1] = {s2.T, P_high, X1, h2, 0.0, m1};
    x[0] = X1;
    x[1] = s2.x;

    const double T_boil = p.t_sat(P_high, X1);
    if (std::isnan(T_boil)) {
        // No boiling point to compare with: the weak solution itself has no
        // state (an absorber too close to the evaporator leaves it no LiBr).
        refuse(r, KXV_REASON_NOT_SETTLED, 1);
        return scale_flows(r, d[5]), finish(r);
    }
    if (!(T_gen > T_boil)) {
        refuse(r, KXV_REASON_NO_BOIL, 0, P_high, T_boil, T_gen);
        return scale_flows(r, d[5]), finish(r);
    }
    // The strong solution leaves the generator in equilibrium with its
    // vapour: beyond the crystallisation line's mass fractions, the design is
    // refused before the searches that would start from there.
    // (No mass fraction at all: far beyond them.)
    const double X4_eq = p.x_sat(T_gen, P_high);
    if (!(X4_eq <= kXCrystHigh)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        s[3] = {T_gen, P_high, X4_eq, nan, 0.0, nan};
        x[3] = X4_eq;
        if (std::isnan(X4_eq)) refuse(r, KXV_REASON_BEYOND_LINE, 4, kXCrystHigh, 1.0);
        refuse(r, KXV_REASON_BEYOND_LINE, 4, X4_eq);
        return scale_flows(r, d[5]), finish(r);
    }
    const double h_g = feed_enthalpy(p, P_high, X1, T_gen);
    const Flash gen = flash(p, h_g, P_high, X1);
    const double m7 = gen.q * m1;
    const double m4 = m1 - m7;
    const double T4 = gen.T, X4 = gen.x, h4 = gen.hl, h7 = gen.hv;

    const double T5 = T4 - eff * (T4 - s2.T);
    const double h5 = p.enthalpy(T5, X4, P_high);
    const double Q_shx = m4 * (h4 - h5);
    const double h3 = h2 + Q_shx / m1;
    const Flash shx = flash(p, h3, P_high, X1);
    const Flash valve = flash(p, h5, P_low, X4);

    const double h8 = p.enthalpy(T_cond, 0.0, P_high);
    const Flash evap = flash(p, h8, P_low, 0.0);
    const double h10 = evap.hv;

    s[2] = {shx.T, P_high, X1, h3, shx.q, m1};
    s[3] = {T4, P_high, X4, h4, 0.0, m4};
    s[4] = {T5, P_high, X4, h5, 0.0, m4};
    s[5] = {valve.T, P_low, X4, h5, valve.q, m4};
    s[6] = {T4, P_high, 0.0, h7, 1.0, m7};
    s[7] = {T_cond, P_high, 0.0, h8, 0.0, m7};
    s[8] = {evap.T, P_low, 0.0, h8, evap.q, m7};
    s[9] = {evap.T, P_low, 0.0, h10, 1.0, m7};
    x[2] = shx.x;
    x[3] = X4;
    x[4] = X4;
    x[5] = valve.x;
    for (int i = 6; i < 10; ++i) x[i] = 0.0;

    r->Q_gen = m1 * (h_g - h3);
    r->Q_cond = m7 * (h7 - h8);
    r->Q_evap = m7 * (h10 - h8);
    r->Q_abs = m7 * h10 + m4 * h5 - m1 * h1;
    r->Q_shx = Q_shx;
    r->W_pump = m1 * (h2 - h1);
    r->COP = r->Q_evap / r->Q_gen;
    r->capacity = r->Q_evap;
    r->water_balance = m1 * (1.0 - X1) - m4 * (1.0 - X4) - m7;
    crystallisation_margins(p, r, 6);

    check_beyond_line(r, 6);
    for (int n : {1, 2, 3, 4, 5, 6, 8, 9}) check_settled(r, n);
    for (int n : {7, 10}) check_settled(r, n, false);
    check_crystallisation(r, 6);

    balance_row(r, 0, {3}, {4, 7}, r->Q_gen);
    balance_row(r, 1, {7}, {8}, -r->Q_cond);
    balance_row(r, 2, {9}, {10}, r->Q_evap);
    balance_row(r, 3, {6, 10}, {1}, -r->Q_abs);
    balance_row(r, 4, {2, 4}, {3, 5});
    r->balance[5] = {m1 - m4 - m7, m1 * X1 - m4 * X4,
                     r->Q_gen + r->Q_evap + r->W_pump - r->Q_abs - r->Q_cond};
    scale_flows(r, d[5]);
    finish(r);
}

}  // namespace kxv::machines
