// A single-effect LiBr-water heat transformer (an absorption heat pump of
// the second kind) with a solution heat exchanger. Waste heat drives the
// evaporator (at P_high) and the generator (at P_low); the absorber
// delivers heat above the waste heat's temperature. The states:
//   1  weak solution leaving the absorber, saturated at T_abs and P_high
//   2  cooled in the heat exchanger: h2 = h1 - Q_shx / m1; 3 throttled to P_low
//   4  strong solution and 7 vapour leaving the generator (a flash ending
//      at T_gen)
//   5  pumped to P_high: h5 = h4 + v4 (P_high - P_low)
//   6  heated in the heat exchanger: T6 = T5 + eff (T1 - T5) (the strong
//      stream has the smaller heat-capacity rate)
//   8  condensate at T_cond; 9 pumped to P_high; 10 the evaporator's vapour
// P_low = p_sat(T_cond, 0), P_high = p_sat(T_evap, 0); the pump moves m4 of
// strong solution, m1 = m4 / (1 - q), m7 = q m1. The cycle is computed for a
// unit pump flow and scaled to the design's.
#pragma once

#include "cycle.hpp"

namespace kxv::machines {

// Water at P_high this much above the saturated liquid's enthalpy is part
// vapour; the flash of it gives the saturated vapour.
constexpr double kVapourFeed = 1000.0;  // J/g

template <class P>
void heat_transformer(P& p, kxv_machine_result* r) {
    const double* d = r->design;
    const double T_evap = d[0], T_gen = d[1], T_cond = d[2], T_abs = d[3], eff = d[4];
    const double m4 = 1.0;
    const double P_low = p.p_sat(T_cond, 0.0);
    const double P_high = p.p_sat(T_evap, 0.0);

    const double X1 = p.x_sat(T_abs, P_high);
    const double h1 = p.enthalpy(T_abs, X1, P_high);

    // The strong solution leaves the generator in equilibrium with its
    // vapour: beyond the crystallisation line's mass fractions, the design is
    // refused before the search that would start from there.
    const double X4_eq = p.x_sat(T_gen, P_low);
    if (!(X4_eq <= kXCrystHigh)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        r->P_low = P_low;
        r->P_high = P_high;
        r->state[0] = {T_abs, P_high, X1, h1, 0.0, nan};
        r->x_liquid[0] = X1;
        r->state[3] = {T_gen, P_low, X4_eq, nan, 0.0, m4};
        r->x_liquid[3] = X4_eq;
        if (std::isnan(X4_eq)) refuse(r, KXV_REASON_BEYOND_LINE, 4, kXCrystHigh, 1.0);
        refuse(r, KXV_REASON_BEYOND_LINE, 4, X4_eq);
        return scale_flows(r, d[5]), finish(r);
    }
    const double h_g = feed_enthalpy(p, P_low, X1, T_gen);
    const Flash gen = flash(p, h_g, P_low, X1);
    const double m1 = m4 / (1.0 - gen.q);
    const double m7 = gen.q * m1;
    const double X4 = gen.x, h4 = gen.hl;

    const double h5 = h4 + p.volume(gen.T, X4) * (P_high - P_low);
    const Flash s5 = flash(p, h5, P_high, X4);
    const double T6 = s5.T + eff * (T_abs - s5.T);
    const double h6 = p.enthalpy(T6, X4, P_high);
    const double Q_shx = m4 * (h6 - h5);
    const double h2 = h1 - Q_shx / m1;
    const Flash s2 = flash(p, h2, P_high, X1);
    const Flash s3 = flash(p, h2, P_low, X1);

    const double h8 = p.enthalpy(T_cond, 0.0, P_low);
    const double h9 = h8 + p.volume(T_cond, 0.0) * (P_high - P_low);
    const Flash s9 = flash(p, h9, P_high, 0.0);
    const Flash evap = flash(p, h9 + kVapourFeed, P_high, 0.0);
    const double h10 = evap.hv;

    kxv_stream* s = r->state;
    s[0] = {T_abs, P_high, X1, h1, 0.0, m1};
    s[1] = {s2.T, P_high, X1, h2, s2.q, m1};
    s[2] = {s3.T, P_low, X1, h2, s3.q, m1};
    s[3] = {gen.T, P_low, X4, h4, 0.0, m4};
    s[4] = {s5.T, P_high, X4, h5, s5.q, m4};
    s[5] = {T6, P_high, X4, h6, 0.0, m4};
    s[6] = {gen.T, P_low, 0.0, gen.hv, 1.0, m7};
    s[7] = {T_cond, P_low, 0.0, h8, 0.0, m7};
    s[8] = {s9.T, P_high, 0.0, h9, s9.q, m7};
    s[9] = {evap.T, P_high, 0.0, h10, 1.0, m7};
    const double x_liquid[6] = {X1, s2.x, s3.x, X4, s5.x, X4};
    for (int i = 0; i < 10; ++i) r->x_liquid[i] = i < 6 ? x_liquid[i] : 0.0;

    r->P_low = P_low;
    r->P_high = P_high;
    r->Q_gen = m1 * (h_g - h2);
    r->Q_evap = m7 * (h10 - h9);
    r->Q_abs = m4 * h6 + m7 * h10 - m1 * h1;
    r->Q_cond = m7 * (gen.hv - h8);
    r->Q_shx = Q_shx;
    r->W_pump = m4 * (h5 - h4);
    r->W_water = m7 * (h9 - h8);
    r->COP = r->Q_abs / (r->Q_gen + r->Q_evap);
    r->capacity = r->Q_abs;
    r->water_balance = m1 * (1.0 - X1) - m4 * (1.0 - X4) - m7;
    crystallisation_margins(p, r, 6);

    check_beyond_line(r, 6);
    for (int n = 1; n <= 10; ++n)
        if (n != 7 && n != 10) check_settled(r, n);
    if (!(gen.q > 0.0)) refuse(r, KXV_REASON_NO_BOIL, 0, P_low, T_gen, X1);
    for (int n : {7, 10}) check_settled(r, n, false);
    // The duties the messages name at the design's pump flow.
    if (!(r->Q_abs > 0.0)) refuse(r, KXV_REASON_NO_DELIVERY, 0, T_abs, r->Q_abs * d[5]);
    if (!(r->Q_gen > 0.0)) refuse(r, KXV_REASON_NO_HEAT_IN, 0, r->Q_gen * d[5]);
    check_crystallisation(r, 6);

    balance_row(r, 0, {3}, {4, 7}, r->Q_gen);
    balance_row(r, 1, {7}, {8}, -r->Q_cond);
    balance_row(r, 2, {9}, {10}, r->Q_evap);
    balance_row(r, 3, {6, 10}, {1}, -r->Q_abs);
    balance_row(r, 4, {1, 5}, {2, 6});
    r->balance[5] = {m1 - m4 - m7, m1 * X1 - m4 * X4,
                     r->Q_gen + r->Q_evap + r->W_pump + r->W_water - r->Q_abs - r->Q_cond};
    scale_flows(r, d[5]);
    finish(r);
}

}  // namespace kxv::machines
