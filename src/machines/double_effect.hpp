// A series-flow double-effect LiBr-water absorption chiller. The pump moves
// the weak solution through the low- and the high-temperature solution heat
// exchangers to the high-pressure generator; its medium solution returns
// through the high-temperature heat exchanger to the low-pressure
// generator, whose tubes condense the high generator's vapour; the strong
// solution returns through the low-temperature heat exchanger to the
// absorber. The high pressure is that of the vapour condensing at T_c in
// the tubes; the low generator's solution leaves at T_c - approach; T_c is
// found by secant steps so that the low generator's energy balance closes.
// The cycle is computed for a unit pump flow and scaled to the design's.
// The states:
//   1  weak solution leaving the absorber, saturated at T_abs and P_low
//   2  pumped to P_high; 3, 4 heated in the low- and high-temperature HX
//   5  medium solution and 11 vapour leaving the high-pressure generator
//   6  medium solution cooled in the high-temperature HX; 7 throttled to P_mid
//   8  strong solution and 14 vapour leaving the low-pressure generator
//   9  strong solution cooled in the low-temperature HX; 10 throttled to P_low
//  12  the vapour condensed in the tubes at T_c; 13 throttled to P_mid
//  15  condensate at T_cond; 16 throttled to P_low; 17 its vapour
#pragma once

#include "cycle.hpp"

namespace kxv::machines {

namespace double_effect_detail {

// kW per kg/s of pump flow (the cycle is computed for a unit flow): the low
// generator's balance, tight enough for the rating's differences of
// machines near where they fade out, and the most it may stay open by.
constexpr double kRTolerance = 1e-10;
constexpr double kRSettled = 2e-6;
constexpr double kTcStart[2] = {5.0, 10.0};  // K below the weak solution's boiling limit
// K inside the T_c where a generator's solution leaves at the properties'
// highest mass fraction (the searches of its feed falter right at it).
constexpr double kEdge = 0.5;

// The states that depend on the condensing temperature T_c.
struct AtTc {
    double P_high, h2;
    Flash s2;
    double h_g;
    Flash gen;
    double m11, m5, h12, h_l;
    Flash low;
    double m14, m8, T9, h9, Q_ltx, h3;
    Flash s3;
    double T6, h6, Q_htx, h4;
    Flash s4;
    double Q_low, residual;
};

template <class P>
AtTc at_condensing(P& p, const double* d, double T_c, double P_low, double P_mid, double h1,
                   double v1, double X1) {
    AtTc a;
    const double T_gen = d[3], eff_low = d[4], eff_high = d[5], m1 = 1.0, approach = d[7];
    a.P_high = p.p_sat(T_c, 0.0);
    a.h2 = h1 + v1 * (a.P_high - P_low);
    a.s2 = flash(p, a.h2, a.P_high, X1);

    a.h_g = feed_enthalpy(p, a.P_high, X1, T_gen);
    a.gen = flash(p, a.h_g, a.P_high, X1);
    a.m11 = a.gen.q * m1;
    a.m5 = m1 - a.m11;
    a.h12 = p.enthalpy(T_c, 0.0, a.P_high);

    const double T8 = T_c - approach;
    a.h_l = feed_enthalpy(p, P_mid, a.gen.x, T8);
    a.low = flash(p, a.h_l, P_mid, a.gen.x);
    a.m14 = a.low.q * a.m5;
    a.m8 = a.m5 - a.m14;

    a.T9 = a.low.T - eff_low * (a.low.T - a.s2.T);
    a.h9 = p.enthalpy(a.T9, a.low.x, P_mid);
    a.Q_ltx = a.m8 * (a.low.hl - a.h9);
    a.h3 = a.h2 + a.Q_ltx / m1;
    a.s3 = flash(p, a.h3, a.P_high, X1);
    a.T6 = a.gen.T - eff_high * (a.gen.T - a.s3.T);
    a.h6 = p.enthalpy(a.T6, a.gen.x, a.P_high);
    a.Q_htx = a.m5 * (a.gen.hl - a.h6);
    a.h4 = a.h3 + a.Q_htx / m1;
    a.s4 = flash(p, a.h4, a.P_high, X1);

    a.Q_low = a.m5 * (a.h_l - a.h6);
    const double Q_tubes = a.gen.q > 0.0 ? a.m11 * (a.gen.hv - a.h12) : 0.0;
    a.residual = Q_tubes - a.Q_low;
    return a;
}

// No state at all: every value NaN.
inline AtTc no_state() {
    const double n = std::numeric_limits<double>::quiet_NaN();
    AtTc a;
    a.s2 = a.gen = a.low = a.s3 = a.s4 = no_flash();
    for (double* v : {&a.P_high, &a.h2, &a.h_g, &a.m11, &a.m5, &a.h12, &a.h_l, &a.m14, &a.m8, &a.T9,
                      &a.h9, &a.Q_ltx, &a.h3, &a.T6, &a.h6, &a.Q_htx, &a.h4, &a.Q_low, &a.residual})
        *v = n;
    return a;
}

}  // namespace double_effect_detail

template <class P>
void double_effect(P& p, kxv_machine_result* r) {
    using namespace double_effect_detail;
    const double* d = r->design;
    const double T_evap = d[0], T_abs = d[1], T_cond = d[2], T_gen = d[3], m1 = 1.0;
    const double P_low = p.p_sat(T_evap, 0.0);
    const double P_mid = p.p_sat(T_cond, 0.0);
    const double X1 = p.x_sat(T_abs, P_low);
    const double h1 = p.enthalpy(T_abs, X1, P_low);
    const double v1 = p.volume(T_abs, X1);

    const double T_top = p.t_sat(p.p_sat(T_gen, X1), 0.0);
    AtTc a{};
    double R;

    // Each generator's solution leaves in equilibrium with its vapour. The
    // low-pressure one's leaves at T_c - approach and P_mid: above T_line it
    // lies beyond the crystallisation line's mass fractions (and soon beyond
    // the properties', where no feed has a state). The high-pressure one's
    // leaves at T_gen and the pressure of T_c: below T_high it lies beyond
    // them. The tubes' heat less the low generator's falls as T_c rises (less
    // vapour from the high generator, more boiling in the low one): where it
    // is still positive at T_line, or already negative at T_high, the balance
    // closes only beyond the line (`beyond` names the state), and the search
    // starts on that side to name its mass fraction; else it starts between
    // the two.
    const double T_line = p.t_sat(P_mid, kXCrystHigh) + d[7];
    const double T_high = p.t_sat(p.p_sat(T_gen, kXCrystHigh), 0.0);
    const double step = kTcStart[1] - kTcStart[0];
    double start[2] = {T_top - kTcStart[0], T_top - kTcStart[1]};
    // Beyond the properties' mass fractions (X = 0.8) in either generator
    // no state is computed, and T_c has none.
    const double T_low_edge = p.t_sat(P_mid, kXMax) + d[7];
    const double T_high_edge = p.t_sat(p.p_sat(T_gen, kXMax), 0.0);
    // The last T_c evaluated, whose states `a` holds: asked again (a search
    // that starts where a test of the line evaluated), its residual is kept.
    double last = std::numeric_limits<double>::quiet_NaN();
    auto residual = [&](double t) {
        if (t == last) return a.residual;
        last = t;
        if (t > T_low_edge || t < T_high_edge) {
            a = no_state();
            return a.residual;
        }
        a = at_condensing(p, d, t, P_low, P_mid, h1, v1, X1);
        return a.residual;
    };
    // The balance closes beyond the line: a search between a point just
    // inside the properties' edge and the line names the mass fraction; where
    // the balance closes beyond that point too, the design is refused now.
    int beyond = 0;
    auto refuse_beyond = [&](int state) {
        r->P_low = P_low;
        r->P_mid = P_mid;
        refuse(r, KXV_REASON_BEYOND_LINE, state, kXCrystHigh, 1.0);
        return scale_flows(r, d[6]), finish(r);
    };
    if (T_line < start[0]) {
        start[0] = T_line;
        start[1] = T_line - step;
        if (residual(T_line) > 0.0) {
            beyond = 8;
            const double T_near = std::fmin(T_low_edge - kEdge, T_top - kTcStart[0]);
            if (!(T_near > T_line && residual(T_near) <= 0.0)) return refuse_beyond(8);
            start[0] = T_near;
            start[1] = T_line;
        }
    }
    if (!beyond && T_high > start[1]) {
        if (!(T_high < start[0]) || residual(T_high) < 0.0) {
            beyond = 5;
            const double T_near = T_high_edge + kEdge;
            const double T_end = std::fmin(T_high, start[0]);
            if (!(T_near < T_end && residual(T_near) >= 0.0)) return refuse_beyond(5);
            start[0] = T_near;
            start[1] = T_end;
        } else {
            // From T_high, just evaluated, toward the upper start.
            start[1] = start[0];
            start[0] = T_high;
        }
    }
    const double T_c = secant(residual, start[0], start[1], 0.0, kRTolerance, &R);
    const double m5 = a.m5, m8 = a.m8, m11 = a.m11, m14 = a.m14;
    const double m_ref = m11 + m14;
    const Flash& gen = a.gen;
    const Flash& low = a.low;

    const Flash s7 = flash(p, a.h6, P_mid, gen.x);
    const Flash s10 = flash(p, a.h9, P_low, low.x);
    const Flash s13 = flash(p, a.h12, P_mid, 0.0);
    const double h15 = p.enthalpy(T_cond, 0.0, P_mid);
    const Flash evap = flash(p, h15, P_low, 0.0);
    const double h17 = evap.hv;

    kxv_stream* s = r->state;
    s[0] = {T_abs, P_low, X1, h1, 0.0, m1};
    s[1] = {a.s2.T, a.P_high, X1, a.h2, a.s2.q, m1};
    s[2] = {a.s3.T, a.P_high, X1, a.h3, a.s3.q, m1};
    s[3] = {a.s4.T, a.P_high, X1, a.h4, a.s4.q, m1};
    s[4] = {gen.T, a.P_high, gen.x, gen.hl, 0.0, m5};
    s[5] = {a.T6, a.P_high, gen.x, a.h6, 0.0, m5};
    s[6] = {s7.T, P_mid, gen.x, a.h6, s7.q, m5};
    s[7] = {low.T, P_mid, low.x, low.hl, 0.0, m8};
    s[8] = {a.T9, P_mid, low.x, a.h9, 0.0, m8};
    s[9] = {s10.T, P_low, low.x, a.h9, s10.q, m8};
    s[10] = {gen.T, a.P_high, 0.0, gen.hv, 1.0, m11};
    s[11] = {T_c, a.P_high, 0.0, a.h12, 0.0, m11};
    s[12] = {s13.T, P_mid, 0.0, a.h12, s13.q, m11};
    s[13] = {low.T, P_mid, 0.0, low.hv, 1.0, m14};
    s[14] = {T_cond, P_mid, 0.0, h15, 0.0, m_ref};
    s[15] = {evap.T, P_low, 0.0, h15, evap.q, m_ref};
    s[16] = {evap.T, P_low, 0.0, h17, 1.0, m_ref};
    const double x_liquid[10] = {X1,    a.s2.x, a.s3.x, a.s4.x, gen.x,
                                 gen.x, s7.x,   low.x,  low.x,  s10.x};
    for (int i = 0; i < 17; ++i) r->x_liquid[i] = i < 10 ? x_liquid[i] : 0.0;

    r->P_low = P_low;
    r->P_mid = P_mid;
    r->P_high = a.P_high;
    r->T_c = T_c;
    r->Q_gen = m1 * (a.h_g - a.h4);
    r->Q_low = a.Q_low;
    r->Q_cond = m11 * a.h12 + m14 * low.hv - m_ref * h15;
    r->Q_evap = m_ref * (h17 - h15);
    r->Q_abs = m_ref * h17 + m8 * a.h9 - m1 * h1;
    r->Q_shx = a.Q_ltx;
    r->Q_htx = a.Q_htx;
    r->W_pump = m1 * (a.h2 - h1);
    r->COP = r->Q_evap / r->Q_gen;
    r->capacity = r->Q_evap;
    r->water_balance = m1 * (1.0 - X1) - m8 * (1.0 - low.x) - m_ref;
    crystallisation_margins(p, r, 10);

    // Beyond the line where the balance closes: the mass fraction found
    // there, else where the search found no state.
    if (beyond && std::fabs(R) <= kRSettled) check_beyond_line(r, 10);
    if (beyond) refuse(r, KXV_REASON_BEYOND_LINE, beyond, kXCrystHigh, 1.0);
    check_beyond_line(r, 10);
    for (int n = 1; n <= 17; ++n)
        if (n != 11 && n != 14 && n != 17) check_settled(r, n);
    if (!(gen.q > 0.0)) refuse(r, KXV_REASON_NO_BOIL, 0, a.P_high, T_gen);
    if (!(low.q > 0.0)) refuse(r, KXV_REASON_LOW_NO_BOIL, 0, P_mid, low.T);
    if (!(std::fabs(R) <= kRSettled)) refuse(r, KXV_REASON_PRESSURE, 0, R);
    check_crystallisation(r, 10);

    balance_row(r, 0, {4}, {5, 11}, r->Q_gen);
    balance_row(r, 1, {7, 11}, {8, 14, 12});
    balance_row(r, 2, {13, 14}, {15}, -r->Q_cond);
    balance_row(r, 3, {16}, {17}, r->Q_evap);
    balance_row(r, 4, {10, 17}, {1}, -r->Q_abs);
    balance_row(r, 5, {2, 8}, {3, 9});
    balance_row(r, 6, {3, 5}, {4, 6});
    r->balance[7] = {m1 - m8 - m_ref, m1 * X1 - m8 * low.x,
                     r->Q_gen + r->Q_evap + r->W_pump - r->Q_abs - r->Q_cond};
    scale_flows(r, d[6]);
    finish(r);
}

}  // namespace kxv::machines
