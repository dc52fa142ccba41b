// The double effect's exchangers and rating equations over any scalar, and
// its rating residuals' exact Jacobian with respect to its seven unknowns
// (T_evap, T_abs, T_cond, T_gen, the two heat exchangers' effectivenesses,
// the low generator's approach), as the single effect's
// (single_effect_jacobian.hpp): forward-mode duals (dual.hpp) through the
// same arithmetic as the machine (double_effect.hpp), every state's
// derivatives chained from the library's slopes, the feed enthalpies'
// searches' slopes taken at their roots.
//
// The machine's own search, for the condensing temperature T_c at which the
// low generator's balance R closes, is not differentiated through its
// steps: the cycle runs on duals of one more unknown, T_c itself, and at the
// root R(x, T_c) = 0 gives dT_c/dx_j = -(dR/dx_j) / (dR/dT_c) (the implicit
// function theorem); each residual's total derivative is its partial in x_j
// plus its partial in T_c times that.
//
// The sizing (the exchangers' integrals along the solutions' temperatures)
// and the equations that hold each exchanger's UA needed to its UA given
// are written once, over the scalar: the plain rating (rating_double_effect.hpp)
// and the duals take the same arithmetic, so that the Jacobian is that of
// the discrete residuals the rating solves and its residuals are their bits
// (the tests hold both).
#pragma once

#include <cmath>
#include <limits>

#include "cycle.hpp"
#include "dual.hpp"
#include "exchangers.hpp"
#include "kxv.h"
#include "log_exp.hpp"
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
// The rating's unknowns: T_evap, T_abs, T_cond, T_gen, eff_low, eff_high,
// approach.
constexpr int kDoubleUnknowns = 7;

struct DoubleCircuits {
    kxv_chiller_circuits c;
    bool steam;
};

// What the sizing and the equations read of a double effect that runs: its
// states' temperatures, enthalpies, flows and mass fractions (in the
// machine's numbering less one), its pressures and duties.
template <class S>
struct DoubleStates {
    S T[17], h[17], m[17], X[17];
    S P_low, P_mid, P_high, T_c;
    S Q_gen, Q_low, Q_cond, Q_evap, Q_abs, Q_shx, Q_htx;
};

inline DoubleStates<double> double_states(const kxv_machine_result& r) {
    DoubleStates<double> st;
    for (int i = 0; i < 17; ++i)
        st.T[i] = r.state[i].T, st.h[i] = r.state[i].h, st.m[i] = r.state[i].m,
        st.X[i] = r.state[i].X;
    st.P_low = r.P_low, st.P_mid = r.P_mid, st.P_high = r.P_high, st.T_c = r.T_c;
    st.Q_gen = r.Q_gen, st.Q_low = r.Q_low, st.Q_cond = r.Q_cond, st.Q_evap = r.Q_evap;
    st.Q_abs = r.Q_abs, st.Q_shx = r.Q_shx, st.Q_htx = r.Q_htx;
    return st;
}

// The flash with the machines' rule, on doubles or on duals.
template <class P>
Flash state_flash(P& p, double h, double P_, double x_in) {
    return flash(p, h, P_, x_in);
}
template <int N, class P>
DualFlash<N> state_flash(SlopedProperties<N, P>& p, const Dual<N>& h, const Dual<N>& P_,
                         const Dual<N>& x_in) {
    return p.flash(h, P_, x_in);
}

// Every exchanger's UA and pinch for the states st of a design that runs
// and the circuits, and the circuits' outlets. A pinch not above 0 (or NaN)
// marks an exchanger whose streams meet or cross; its UA is then NaN. Each
// gliding exchanger integrated along its solution's temperature
// (conductance_along, heating_conductance); the vapour at each pressure
// from two vapour states there.
template <class S, class P>
void double_exchangers(P& p, const DoubleStates<S>& st, const DoubleCircuits& circuits, int panels,
                       S (&UA)[kDoubleExchangers], S (&pinch)[kDoubleExchangers],
                       S (&T_out)[kDoubleOutlets]) {
    using std::fmin;
    const kxv_chiller_circuits& c = circuits.c;
    const S* T = st.T;
    const S* h = st.h;
    const S &P_low = st.P_low, &P_mid = st.P_mid, &P_high = st.P_high;
    const S &m1 = st.m[0], &X1 = st.X[0], &m5 = st.m[4], &X5 = st.X[4], &m8 = st.m[7],
            &X8 = st.X[7], &m_ref = st.m[16];
    const double inf = std::numeric_limits<double>::infinity();

    // The weak solution's bubble point at P_high: the kink of the high
    // generator and, where the weak solution boils early, of the heat
    // exchangers' weak sides.
    const S T_b = p.t_sat(P_high, X1);
    // The vapour at each pressure: the high generator's (11) and pure
    // water's boiling at P_high; the low generator's (14) and pure water's
    // boiling at P_mid; the evaporator's (17) and the absorber's inflow's at
    // P_low.
    const auto water_high = state_flash(p, 0.5 * (h[10] + h[11]), P_high, S(0.0));
    const VapourLine<S> high = vapour_line(T[10], h[10], water_high.T, water_high.hv);
    const auto water_mid = state_flash(p, 0.5 * (h[13] + h[14]), P_mid, S(0.0));
    const VapourLine<S> mid = vapour_line(T[13], h[13], water_mid.T, water_mid.hv);
    const S H_in = m8 * h[9] + m_ref * h[16];
    const auto inflow = state_flash(p, H_in / m1, P_low, X1);
    const VapourLine<S> low = vapour_line(T[16], h[16], inflow.T, inflow.hv);

    // High generator: the source in at the hot end, where the medium
    // solution leaves (5); steam the same temperature throughout (the
    // duty's slope then from the polynomial through the panel's duties).
    {
        const S& Q = st.Q_gen;
        const double T_in = c.hot.T_in;
        const double C = circuits.steam ? 0.0 : c.hot.m * c.hot.cp;
        T_out[kDeHotOut] = circuits.steam ? S(T_in) : T_in - Q / C;
        auto dT = [&](const S& t, const S& q) {
            return (circuits.steam ? S(T_in) : T_in - (Q - q) / C) - t;
        };
        const S d_0 = T_out[kDeHotOut] - T[3], d_Q = T_in - T[4];
        S lowest = fmin(d_0, d_Q);
        UA[kDeHighGenerator] = heating_conductance(p, dT, m1, X1, P_high, h[3], T[3], T[4], T_b,
                                                   high, d_0, d_Q, C, panels, &lowest);
        pinch[kDeHighGenerator] = lowest;
    }
    // Absorber: the cooling water in at the cold end, where state 1 leaves;
    // the inflow cooled from its adiabatic mixture.
    const double C_cool = c.cooling.m * c.cooling.cp;
    const double C_abs = c.parallel ? c.absorber_share * C_cool : C_cool;
    {
        const S& Q = st.Q_abs;
        T_out[kDeCoolingAbs] = c.cooling.T_in + Q / C_abs;
        auto duty = [&](const S& t) { return H_in - m1 * boiling_enthalpy(p, t, P_low, X1, low); };
        auto dT = [&](const S& t, const S& q) { return t - (c.cooling.T_in + (Q - q) / C_abs); };
        const S d_0 = inflow.T - T_out[kDeCoolingAbs], d_Q = T[0] - c.cooling.T_in;
        S lowest = fmin(d_0, d_Q);
        UA[kDeAbsorber] =
            conductance_along(duty, dT, inflow.T, T[0], d_0, d_Q, C_abs, -1.0, panels, &lowest);
        pinch[kDeAbsorber] = lowest;
    }
    // Condenser and evaporator: C ln(dT_in / dT_out), the difference least
    // where the water leaves.
    {
        const double C = c.parallel ? C_cool - C_abs : C_cool;
        const S T_in = c.parallel ? S(c.cooling.T_in) : T_out[kDeCoolingAbs];
        const S& T_cond = T[14];
        T_out[kDeCoolingCond] = T_in + st.Q_cond / C;
        T_out[kDeCoolingOut] =
            c.parallel ? c.cooling.T_in + (st.Q_abs + st.Q_cond) / C_cool : T_out[kDeCoolingCond];
        pinch[kDeCondenser] = fmin(T_cond - T_out[kDeCoolingCond], T_cond - T_in);
        UA[kDeCondenser] =
            C * log_one_plus((T_out[kDeCoolingCond] - T_in) / (T_cond - T_out[kDeCoolingCond]));
    }
    {
        const double C = c.chilled.m * c.chilled.cp;
        const S& T_evap = T[16];
        T_out[kDeChilledOut] = c.chilled.T_in - st.Q_evap / C;
        pinch[kDeEvaporator] = fmin(T_out[kDeChilledOut] - T_evap, c.chilled.T_in - T_evap);
        UA[kDeEvaporator] = C * log_one_plus((c.chilled.T_in - T_out[kDeChilledOut]) /
                                             (T_out[kDeChilledOut] - T_evap));
    }
    // The solution heat exchangers, each from its cold end, where the weak
    // solution enters, along the weak side; the other side's temperature at
    // the same duty by its flash: the low-temperature one against the strong
    // solution at P_mid (2 -> 3 against 8 -> 9), the high-temperature one
    // against the medium solution at P_high (3 -> 4 against 5 -> 6).
    {
        auto dT = [&](const S& t, const S& q) {
            return state_flash(p, h[8] + q / m8, P_mid, X8).T - t;
        };
        const S d_0 = T[8] - T[1], d_Q = T[7] - T[2];
        S lowest = fmin(d_0, d_Q);
        UA[kDeLowHx] = heating_conductance(p, dT, m1, X1, P_high, h[1], T[1], T[2], T_b, high, d_0,
                                           d_Q, 0.0, panels, &lowest);
        pinch[kDeLowHx] = lowest;
    }
    {
        auto dT = [&](const S& t, const S& q) {
            return state_flash(p, h[5] + q / m5, P_high, X5).T - t;
        };
        const S d_0 = T[5] - T[2], d_Q = T[4] - T[3];
        S lowest = fmin(d_0, d_Q);
        UA[kDeHighHx] = heating_conductance(p, dT, m1, X1, P_high, h[2], T[2], T[3], T_b, high, d_0,
                                            d_Q, 0.0, panels, &lowest);
        pinch[kDeHighHx] = lowest;
    }
    // Low generator: the tubes at T_c; the medium solution from state 6
    // throttled to P_mid (state 7, flashing where 6 lies above its bubble
    // point there), heated to state 8.
    {
        const S& T_c = st.T_c;
        auto dT = [&](const S& t, const S&) { return T_c - t; };
        const S d_0 = T_c - T[6], d_Q = T_c - T[7];
        S lowest = fmin(d_0, d_Q);
        UA[kDeLowGenerator] =
            heating_conductance(p, dT, m5, X5, P_mid, h[5], T[6], T[7], p.t_sat(P_mid, X5), mid,
                                d_0, d_Q, 0.0, panels, &lowest);
        pinch[kDeLowGenerator] = lowest;
    }
    for (int k = 0; k < kDoubleExchangers; ++k)
        if (!(pinch[k] > 0.0 && pinch[k] < inf))
            UA[k] = S(std::numeric_limits<double>::quiet_NaN());
}

// The rating's equations at the states st (a design at the unknowns, T_evap
// and T_cond among them) with their exchangers (UA, T_out): each
// exchanger's UA needed held to target, in the form of a counterflow
// exchanger's effectiveness, eps(UA needed) = eps(UA given), eps over the
// capacity rates of its two streams (a gliding solution's: its duty over
// its temperature change; the low generator's tubes and steam isothermal):
// as the streams close in and UA grows without limit, 1 - eps goes to 0 as
// the pinch does. The condenser's and the evaporator's eps is the water's
// own temperature ratio, defined where the streams cross too. False where
// the cooling water or the chilled water would reach the refrigerant at
// its inlet, or a residual is NaN.
template <class S>
bool double_equations(const DoubleStates<S>& st, const S (&UA)[kDoubleExchangers],
                      const S (&T_out)[kDoubleOutlets], const S& T_evap, const S& T_cond,
                      const DoubleCircuits& dc, const double (&target)[kDoubleExchangers],
                      S (&F)[kDoubleExchangers]) {
    using std::fmax, std::fmin, std::isnan;
    const kxv_chiller_circuits& c = dc.c;
    const double inf = std::numeric_limits<double>::infinity();
    const double T_chill = c.chilled.T_in;
    const double C_cool = c.cooling.m * c.cooling.cp;
    const double C_abs = c.parallel ? c.absorber_share * C_cool : C_cool;
    const double C_hot = dc.steam ? inf : c.hot.m * c.hot.cp;
    const S T_in = c.parallel ? S(c.cooling.T_in) : T_out[kDeCoolingAbs];
    if (!(T_cond > T_in && T_evap < T_chill)) return false;
    const S* T = st.T;
    const S C_gen = st.Q_gen / (T[4] - T[3]);
    const S C_abs_sol = T[9] > T[0] ? st.Q_abs / (T[9] - T[0]) : S(inf);
    const S C[kDoubleExchangers][2] = {{S(C_hot), C_gen},
                                       {S(C_abs), C_abs_sol},
                                       {S(inf), S(inf)},
                                       {S(inf), S(inf)},
                                       {st.Q_shx / (T[2] - T[1]), st.Q_shx / (T[7] - T[8])},
                                       {st.Q_htx / (T[3] - T[2]), st.Q_htx / (T[4] - T[5])},
                                       {st.Q_low / (T[7] - T[6]), S(inf)}};
    for (int k = 0; k < kDoubleExchangers; ++k) {
        S needed, given;
        if (k == kDeCondenser) {
            needed = (T_out[kDeCoolingCond] - T_in) / (T_cond - T_in);
            const double C_w = c.parallel ? C_cool - C_abs : C_cool;
            given = counterflow_effectiveness(S(target[k] / C_w), S(0.0));
        } else if (k == kDeEvaporator) {
            needed = (T_chill - T_out[kDeChilledOut]) / (T_chill - T_evap);
            given = counterflow_effectiveness(S(target[k] / (c.chilled.m * c.chilled.cp)), S(0.0));
        } else {
            const S C_min = fmin(C[k][0], C[k][1]);
            const S ratio = C_min / fmax(C[k][0], C[k][1]);
            needed = counterflow_effectiveness(UA[k] / C_min, ratio);
            given = counterflow_effectiveness(target[k] / C_min, ratio);
        }
        F[k] = needed - given;
        if (isnan(F[k])) return false;
    }
    return true;
}

// The rating's residuals F at the unknowns x (rating_double_effect.hpp's
// double_effect_residual, to the bit) and J[i][j] = dF_i / dx_j. P gives
// slopes (LibraryProperties, or Uncrystallised over it). False where the
// residual is: the machine cannot run there (its plain solve, into *m,
// decides) or the streams of an exchanger with a glide meet; a slope that
// is NaN leaves NaN in J.
template <class P>
bool double_effect_jacobian(P& p, const double (&x)[kDoubleUnknowns], double m_pump,
                            const DoubleCircuits& dc, const double (&target)[kDoubleExchangers],
                            int panels, double (&F)[kDoubleExchangers],
                            double (&J)[kDoubleExchangers][kDoubleUnknowns],
                            kxv_machine_result* m) {
    constexpr int kN = kDoubleUnknowns;
    const double row[8] = {x[0], x[1], x[2], x[3], x[4], x[5], m_pump, x[6]};
    Remembered<P, false> kept{p};
    solve(kept, KXV_DOUBLE_EFFECT, row, m, Checks::kWaterMayFreeze);
    if (m->reason != KXV_RUNS) return false;
    // The unknowns and, last, the condensing temperature.
    using D = Dual<kN + 1>;
    SlopedProperties<kN + 1, Remembered<P, false>> s{kept};
    const D T_evap = D::unknown(x[0], 0), T_abs = D::unknown(x[1], 1), T_cond = D::unknown(x[2], 2),
            T_gen = D::unknown(x[3], 3), eff_low = D::unknown(x[4], 4),
            eff_high = D::unknown(x[5], 5), approach = D::unknown(x[6], 6),
            T_c = D::unknown(m->T_c, kN);
    const double m1 = 1.0;

    // The machine (double_effect.hpp): its cycle for a unit pump flow at
    // the condensing temperature found (at_condensing), the flows and
    // duties scaled to m_pump (scale_flows).
    const D P_low = s.p_sat(T_evap, D(0.0));
    const D P_mid = s.p_sat(T_cond, D(0.0));
    const D X1 = s.x_sat(T_abs, P_low);
    const D h1 = s.enthalpy(T_abs, X1, P_low);
    const D v1 = s.volume(T_abs, X1);
    const D P_high = s.p_sat(T_c, D(0.0));
    const D h2 = h1 + v1 * (P_high - P_low);
    const DualFlash<kN + 1> s2 = s.flash(h2, P_high, X1);
    const D h_g = s.feed_enthalpy(P_high, X1, T_gen);
    const DualFlash<kN + 1> gen = s.flash(h_g, P_high, X1);
    const D m11 = gen.q * m1;
    const D m5 = m1 - m11;
    const D h12 = s.enthalpy(T_c, D(0.0), P_high);
    const D T8 = T_c - approach;
    const D h_l = s.feed_enthalpy(P_mid, gen.x, T8);
    const DualFlash<kN + 1> low = s.flash(h_l, P_mid, gen.x);
    const D m14 = low.q * m5;
    const D m8 = m5 - m14;
    const D T9 = low.T - eff_low * (low.T - s2.T);
    const D h9 = s.enthalpy(T9, low.x, P_mid);
    const D Q_ltx = m8 * (low.hl - h9);
    const D h3 = h2 + Q_ltx / m1;
    const DualFlash<kN + 1> s3 = s.flash(h3, P_high, X1);
    const D T6 = gen.T - eff_high * (gen.T - s3.T);
    const D h6 = s.enthalpy(T6, gen.x, P_high);
    const D Q_htx = m5 * (gen.hl - h6);
    const D h4 = h3 + Q_htx / m1;
    const DualFlash<kN + 1> s4 = s.flash(h4, P_high, X1);
    const D Q_low = m5 * (h_l - h6);
    const D Q_tubes = gen.q > 0.0 ? m11 * (gen.hv - h12) : D(0.0);
    const D R = Q_tubes - Q_low;
    // The condensing temperature's slopes where the balance closes.
    double dT_c[kN];
    for (int j = 0; j < kN; ++j) dT_c[j] = -R.d[j] / R.d[kN];

    const DualFlash<kN + 1> s7 = s.flash(h6, P_mid, gen.x);
    const DualFlash<kN + 1> s10 = s.flash(h9, P_low, low.x);
    const D h15 = s.enthalpy(T_cond, D(0.0), P_mid);
    const DualFlash<kN + 1> evap = s.flash(h15, P_low, D(0.0));
    const D h17 = evap.hv;
    const D m_ref = m11 + m14;

    DoubleStates<D> st;
    const D T_of[17] = {T_abs, s2.T,  s3.T, s4.T,   gen.T, T6,     s7.T,   low.T, T9,
                        s10.T, gen.T, T_c,  D(0.0), low.T, T_cond, evap.T, evap.T};
    const D h_of[17] = {h1, h2,     h3,  h4,  gen.hl, h6,  h6,  low.hl, h9,
                        h9, gen.hv, h12, h12, low.hv, h15, h15, h17};
    const D m_of[17] = {D(m1), D(m1), D(m1), D(m1), m5,  m5,    m5,    m8,   m8,
                        m8,    m11,   m11,   m11,   m14, m_ref, m_ref, m_ref};
    const D X_of[17] = {X1, X1, X1, X1, gen.x, gen.x, gen.x, low.x, low.x, low.x};
    for (int i = 0; i < 17; ++i)
        st.T[i] = T_of[i], st.h[i] = h_of[i], st.m[i] = m_of[i] * m_pump, st.X[i] = X_of[i];
    st.P_low = P_low, st.P_mid = P_mid, st.P_high = P_high, st.T_c = T_c;
    st.Q_gen = m1 * (h_g - h4) * m_pump;
    st.Q_low = Q_low * m_pump;
    st.Q_cond = (m11 * h12 + m14 * low.hv - m_ref * h15) * m_pump;
    st.Q_evap = m_ref * (h17 - h15) * m_pump;
    st.Q_abs = (m_ref * h17 + m8 * h9 - m1 * h1) * m_pump;
    st.Q_shx = Q_ltx * m_pump;
    st.Q_htx = Q_htx * m_pump;

    // The exchangers and the equations.
    D UA[kDoubleExchangers], pinch[kDoubleExchangers], T_out[kDoubleOutlets];
    double_exchangers(s, st, dc, panels, UA, pinch, T_out);
    D G[kDoubleExchangers];
    if (!double_equations(st, UA, T_out, T_evap, T_cond, dc, target, G)) return false;
    for (int i = 0; i < kDoubleExchangers; ++i) {
        F[i] = G[i].v;
        for (int j = 0; j < kN; ++j) J[i][j] = G[i].d[j] + G[i].d[kN] * dT_c[j];
    }
    return true;
}

}  // namespace kxv::machines
