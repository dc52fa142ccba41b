// The single effect's rating residuals and their exact Jacobian with
// respect to its five unknowns (T_evap, T_abs, T_cond, T_gen, the solution
// heat exchanger's effectiveness), by forward-mode duals (dual.hpp) through
// the same arithmetic as the machine (single_effect.hpp), the sizing of its
// exchangers (rating.hpp's size_exchangers) and the residuals
// (rate_operating_point): every state's derivatives chained from the
// library's slopes of p_sat, x_sat, t_sat, the enthalpy, the volume and the
// flash, and the conductance integrals differentiated under the integral:
// each Gauss node's temperature difference with its slopes, and the nodes
// and panel edges moving with the bounds (the duty, the bubble point's
// split, the end differences that grade the panels) as the rule moves them.
// The Jacobian is that of the discrete residuals the rating solves, so that
// it agrees with their central differences to their round-off.
//
// Duals over the machine's own template would need every machine, the
// flash's rule and the feed enthalpy's secant search templated on the
// scalar, and would differentiate the searches' iterations rather than
// their roots; the chain here is the machine's arithmetic written once more
// over duals, its searches' slopes taken at their roots. Its residuals are
// the plain residuals' bits (the tests hold them to it), which keeps the
// two in step.
#pragma once

#include <limits>

#include "dual.hpp"
#include "exchangers.hpp"
#include "kxv.h"
#include "solve.hpp"

namespace kxv::machines {

// The rating's residuals F at the unknowns x (rating.hpp's
// single_effect_residual, to the bit) and J[i][j] = dF_i / dx_j. P gives
// slopes (LibraryProperties, or Uncrystallised over it). False where the
// residual is: the machine cannot run there (its plain solve, into *m,
// decides) or the streams of an exchanger with a glide meet; a slope that
// is NaN leaves NaN in J.
template <class P>
bool single_effect_jacobian(P& p, const double (&x)[5], double m_pump,
                            const kxv_chiller_circuits& c, const double (&target)[5], int panels,
                            double (&F)[5], double (&J)[5][5], kxv_machine_result* m) {
    const double row[6] = {x[0], x[1], x[2], x[3], x[4], m_pump};
    Remembered<P> kept{p};
    solve(kept, KXV_SINGLE_EFFECT, row, m, Checks::kWaterMayFreeze);
    if (m->reason != KXV_RUNS) return false;
    using D = Dual<5>;
    SlopedProperties<5, Remembered<P>> s{kept};
    const D T_evap = D::unknown(x[0], 0), T_abs = D::unknown(x[1], 1), T_cond = D::unknown(x[2], 2),
            T_gen = D::unknown(x[3], 3), eff = D::unknown(x[4], 4);
    const double inf = std::numeric_limits<double>::infinity();

    // The machine (single_effect.hpp): its cycle for a unit pump flow, the
    // flows and duties scaled to m_pump (scale_flows).
    const D P_low = s.p_sat(T_evap, D(0.0));
    const D P_high = s.p_sat(T_cond, D(0.0));
    const D X1 = s.x_sat(T_abs, P_low);
    const D h1 = s.enthalpy(T_abs, X1, P_low);
    const D h2 = h1 + s.volume(T_abs, X1) * (P_high - P_low);
    const DualFlash<5> s2 = s.flash(h2, P_high, X1);
    const D h_g = s.feed_enthalpy(P_high, X1, T_gen);
    const DualFlash<5> gen = s.flash(h_g, P_high, X1);
    const double unit = 1.0;
    const D m7_unit = gen.q * unit;
    const D m4_unit = unit - m7_unit;
    const D T4 = gen.T, X4 = gen.x, h4 = gen.hl, h7 = gen.hv;
    const D T5 = T4 - eff * (T4 - s2.T);
    const D h5 = s.enthalpy(T5, X4, P_high);
    const D Q_shx_unit = m4_unit * (h4 - h5);
    const D h3 = h2 + Q_shx_unit / unit;
    const DualFlash<5> shx = s.flash(h3, P_high, X1);
    const DualFlash<5> valve = s.flash(h5, P_low, X4);
    const D h8 = s.enthalpy(T_cond, D(0.0), P_high);
    const DualFlash<5> evap = s.flash(h8, P_low, D(0.0));
    const D h10 = evap.hv;
    const double m1 = unit * m_pump;
    const D m4 = m4_unit * m_pump, m7 = m7_unit * m_pump;
    const D Q_gen = unit * (h_g - h3) * m_pump;
    const D Q_cond = m7_unit * (h7 - h8) * m_pump;
    const D Q_evap = m7_unit * (h10 - h8) * m_pump;
    const D Q_abs = (m7_unit * h10 + m4_unit * h5 - unit * h1) * m_pump;
    const D Q_shx = Q_shx_unit * m_pump;

    // The exchangers (size_exchangers).
    D UA[KXV_HX_COUNT];
    // An exchanger with a glide whose streams meet has no conductance.
    auto pinched = [&](const D& low) { return !(low.v > 0.0 && low.v < inf); };
    const D T_b = s.t_sat(P_high, X1);
    const DualFlash<5> water = s.flash(0.5 * (h7 + h8), P_high, D(0.0));
    const VapourLine<D> high = vapour_line(T4, h7, water.T, water.hv);
    const D H_in = m4 * h5 + m7 * h10;
    const DualFlash<5> inflow = s.flash(H_in / m1, P_low, X1);
    const VapourLine<D> low = vapour_line(evap.T, h10, inflow.T, inflow.hv);
    {
        const D Q = Q_gen;
        const double C = c.hot.m * c.hot.cp;
        const D T_hot_out = c.hot.T_in - Q / C;
        auto dT = [&](const D& t, const D& q) { return c.hot.T_in - (Q - q) / C - t; };
        const D d_0 = T_hot_out - shx.T, d_Q = c.hot.T_in - T4;
        D lowest = fmin(d_0, d_Q);
        UA[KXV_HX_GENERATOR] = heating_conductance(s, dT, D(m1), X1, P_high, h3, shx.T, T4, T_b,
                                                   high, d_0, d_Q, C, panels, &lowest);
        if (pinched(lowest)) return false;
    }
    const double C_cool = c.cooling.m * c.cooling.cp;
    const double C_abs = c.parallel ? c.absorber_share * C_cool : C_cool;
    D T_cooling_abs;
    {
        const D Q = Q_abs;
        T_cooling_abs = c.cooling.T_in + Q / C_abs;
        auto duty = [&](const D& t) { return H_in - m1 * boiling_enthalpy(s, t, P_low, X1, low); };
        auto dT = [&](const D& t, const D& q) { return t - (c.cooling.T_in + (Q - q) / C_abs); };
        const D d_0 = inflow.T - T_cooling_abs, d_Q = T_abs - c.cooling.T_in;
        D lowest = fmin(d_0, d_Q);
        UA[KXV_HX_ABSORBER] =
            conductance_along(duty, dT, inflow.T, T_abs, d_0, d_Q, C_abs, -1.0, panels, &lowest);
        if (pinched(lowest)) return false;
    }
    const D T_in = c.parallel ? D(c.cooling.T_in) : T_cooling_abs;
    if (!(x[2] > T_in.v && c.chilled.T_in > x[0])) return false;
    const D T_cooling_cond = T_in + Q_cond / (c.parallel ? C_cool - C_abs : C_cool);
    UA[KXV_HX_CONDENSER] = (c.parallel ? C_cool - C_abs : C_cool) *
                           log_one_plus((T_cooling_cond - T_in) / (T_cond - T_cooling_cond));
    const double C_chilled = c.chilled.m * c.chilled.cp;
    const D T_chilled_out = c.chilled.T_in - Q_evap / C_chilled;
    UA[KXV_HX_EVAPORATOR] =
        C_chilled * log_one_plus((c.chilled.T_in - T_chilled_out) / (T_chilled_out - evap.T));
    {
        auto dT = [&](const D& t, const D& q) { return s.flash(h5 + q / m4, P_high, X4).T - t; };
        const D d_0 = T5 - s2.T, d_Q = T4 - shx.T;
        D lowest = fmin(d_0, d_Q);
        UA[KXV_HX_SOLUTION] = heating_conductance(s, dT, D(m1), X1, P_high, h2, s2.T, shx.T, T_b,
                                                  high, d_0, d_Q, 0.0, panels, &lowest);
        if (pinched(lowest)) return false;
    }

    // The residuals (rate_operating_point).
    const double C_circuit[4] = {c.hot.m * c.hot.cp, C_abs, c.parallel ? C_cool - C_abs : C_cool,
                                 C_chilled};
    const D C_gen = Q_gen / (T4 - shx.T);
    const D C_abs_sol = valve.T > T_abs ? Q_abs / (valve.T - T_abs) : D(inf);
    const D C_weak = Q_shx / (shx.T - s2.T), C_strong = Q_shx / (T4 - T5);
    const D C[KXV_HX_COUNT][2] = {{D(C_circuit[0]), C_gen},
                                  {D(C_circuit[1]), C_abs_sol},
                                  {D(C_circuit[2]), D(inf)},
                                  {D(C_circuit[3]), D(inf)},
                                  {C_weak, C_strong}};
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        const D C_min = fmin(C[k][0], C[k][1]);
        const D ratio = C_min / fmax(C[k][0], C[k][1]);
        D needed = counterflow_effectiveness(UA[k] / C_min, ratio);
        if (k == KXV_HX_CONDENSER) needed = (T_cooling_cond - T_in) / (T_cond - T_in);
        if (k == KXV_HX_EVAPORATOR)
            needed = (c.chilled.T_in - T_chilled_out) / (c.chilled.T_in - T_evap);
        const D f = needed - counterflow_effectiveness(target[k] / C_min, ratio);
        F[k] = f.v;
        if (std::isnan(f.v)) return false;
        for (int j = 0; j < 5; ++j) J[k][j] = f.d[j];
    }
    return true;
}

}  // namespace kxv::machines
