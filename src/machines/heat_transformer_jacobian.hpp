// The heat transformer's rating residuals and their exact Jacobian with
// respect to its five unknowns (T_evap, T_gen, T_cond, T_abs, the solution
// heat exchanger's effectiveness), by forward-mode duals (dual.hpp) through
// the same arithmetic as the machine (heat_transformer.hpp: its cycle for a
// unit pump flow, scaled to the pump's), the sizing of its exchangers
// (rating_heat_transformer.hpp's size_transformer_exchangers, on the same
// exchanger templates) and the residuals (transformer_residual). As the
// single effect's (single_effect_jacobian.hpp): the library's solves, the
// flashes and the generator's feed-enthalpy search, are not differentiated
// through their iterations but chained from their slopes at their roots;
// the integrals are differentiated under the integral, nodes and panel
// edges moving with the bounds. The residuals are the plain residuals' bits
// (the tests hold them to it), which keeps the two in step.
#pragma once

#include <cmath>
#include <limits>

#include "dual.hpp"
#include "exchangers.hpp"
#include "heat_transformer.hpp"
#include "kxv.h"
#include "solve.hpp"

namespace kxv::machines {

// The heat transformer's circuits: the waste heat into the generator and
// into the evaporator, the cooling water, the process stream. In series the
// generator's circuit is the evaporator's stream: its flow and heat
// capacity, its inlet NaN (the evaporator's outlet, set by each machine's
// duty).
struct TransformerCircuits {
    kxv_circuit waste_gen, waste_evap, cooling, process;
    bool series;
};

// The rating's residuals F at the unknowns x (transformer_residual's, to the
// bit) and J[i][j] = dF_i / dx_j, the machine of pump flow m_pump on the
// circuits c held to the conductances target. P gives slopes
// (LibraryProperties, or Uncrystallised over it). False where the residual
// is: the machine cannot run there (its plain solve, into *m, decides), the
// condenser's or the evaporator's temperature lies beyond its circuit's
// inlet, or the streams of an exchanger with a glide meet; a slope that is
// NaN leaves NaN in J.
template <class P>
bool heat_transformer_jacobian(P& p, const double (&x)[5], double m_pump,
                               const TransformerCircuits& c, const double (&target)[5], int panels,
                               double (&F)[5], double (&J)[5][5], kxv_machine_result* m) {
    const double row[6] = {x[0], x[1], x[2], x[3], x[4], m_pump};
    Remembered<P> kept{p};
    solve(kept, KXV_HEAT_TRANSFORMER, row, m);
    if (m->reason != KXV_RUNS) return false;
    const double T_we = c.waste_evap.T_in, T_cool = c.cooling.T_in;
    if (!(x[2] > T_cool && T_we > x[0])) return false;
    using D = Dual<5>;
    SlopedProperties<5, Remembered<P>> s{kept};
    const D T_evap = D::unknown(x[0], 0), T_gen = D::unknown(x[1], 1), T_cond = D::unknown(x[2], 2),
            T_abs = D::unknown(x[3], 3), eff = D::unknown(x[4], 4);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // The machine (heat_transformer.hpp): a unit flow of strong solution,
    // the flows and duties then scaled to m_pump (scale_flows).
    const double m4_unit = 1.0;
    const D P_low = s.p_sat(T_cond, D(0.0));
    const D P_high = s.p_sat(T_evap, D(0.0));
    const D X1 = s.x_sat(T_abs, P_high);
    const D h1 = s.enthalpy(T_abs, X1, P_high);
    const D h_g = s.feed_enthalpy(P_low, X1, T_gen);
    const DualFlash<5> gen = s.flash(h_g, P_low, X1);
    const D m1_unit = m4_unit / (1.0 - gen.q);
    const D m7_unit = gen.q * m1_unit;
    const D X4 = gen.x, h4 = gen.hl;
    const D h5 = h4 + s.volume(gen.T, X4) * (P_high - P_low);
    const DualFlash<5> s5 = s.flash(h5, P_high, X4);
    const D T6 = s5.T + eff * (T_abs - s5.T);
    const D h6 = s.enthalpy(T6, X4, P_high);
    const D Q_shx_unit = m4_unit * (h6 - h5);
    const D h2 = h1 - Q_shx_unit / m1_unit;
    const DualFlash<5> s2 = s.flash(h2, P_high, X1);
    const DualFlash<5> s3 = s.flash(h2, P_low, X1);
    const D h8 = s.enthalpy(T_cond, D(0.0), P_low);
    const D h9 = h8 + s.volume(T_cond, D(0.0)) * (P_high - P_low);
    const DualFlash<5> evap = s.flash(h9 + kVapourFeed, P_high, D(0.0));
    const D h7 = gen.hv, h10 = evap.hv;
    const D m1 = m1_unit * m_pump, m7 = m7_unit * m_pump;
    const double m4 = m4_unit * m_pump;
    const D Q_gen = m1_unit * (h_g - h2) * m_pump;
    const D Q_evap = m7_unit * (h10 - h9) * m_pump;
    const D Q_abs = (m4_unit * h6 + m7_unit * h10 - m1_unit * h1) * m_pump;
    const D Q_cond = m7_unit * (h7 - h8) * m_pump;
    const D Q_shx = Q_shx_unit * m_pump;

    // The exchangers (size_transformer_exchangers): a gliding exchanger
    // whose streams meet has no conductance.
    auto pinched = [&](const D& lowest) { return !(lowest.v > 0.0 && lowest.v < inf); };
    D UA[KXV_HX_COUNT];
    const double C_we = c.waste_evap.m * c.waste_evap.cp;
    const D T_out_we = T_we - Q_evap / C_we;
    const DualFlash<5> water = s.flash(0.5 * (h7 + h8), P_low, D(0.0));
    const VapourLine<D> low = vapour_line(gen.T, h7, water.T, water.hv);
    const D H_in = m4 * h6 + m7 * h10;
    const DualFlash<5> inflow = s.flash(H_in / m1, P_high, X1);
    const VapourLine<D> high = vapour_line(evap.T, h10, inflow.T, inflow.hv);
    {
        const D Q = Q_gen;
        const double C = c.waste_gen.m * c.waste_gen.cp;
        const D T_in = c.series ? T_out_we : D(c.waste_gen.T_in);
        const D T_out = T_in - Q / C;
        auto dT = [&](const D& t, const D& q) { return T_in - (Q - q) / C - t; };
        const D d_0 = T_out - s3.T, d_Q = T_in - gen.T;
        D lowest = fmin(d_0, d_Q);
        UA[KXV_HX_GENERATOR] =
            heating_conductance(s, dT, m1, X1, P_low, h2, s3.T, gen.T, s.t_sat(P_low, X1), low, d_0,
                                d_Q, C, panels, &lowest);
        if (pinched(lowest)) UA[KXV_HX_GENERATOR] = D(nan);
    }
    const D T_mix = inflow.T;
    {
        const D Q = Q_abs;
        const double C = c.process.m * c.process.cp, T_in = c.process.T_in;
        const D T_out = T_in + Q / C;
        auto duty = [&](const D& t) {
            return H_in - m1 * boiling_enthalpy(s, t, P_high, X1, high);
        };
        auto dT = [&](const D& t, const D& q) { return t - (T_in + (Q - q) / C); };
        const D d_0 = T_mix - T_out, d_Q = T_abs - T_in;
        D lowest = fmin(d_0, d_Q);
        UA[KXV_HX_ABSORBER] =
            conductance_along(duty, dT, T_mix, T_abs, d_0, d_Q, C, -1.0, panels, &lowest);
        if (pinched(lowest)) UA[KXV_HX_ABSORBER] = D(nan);
    }
    const double C_cool = c.cooling.m * c.cooling.cp;
    const D T_out_cool = T_cool + Q_cond / C_cool;
    {
        auto dT = [&](const D& t, const D& q) { return s.flash(h2 + q / m1, P_high, X1).T - t; };
        const D d_0 = s2.T - s5.T, d_Q = T_abs - T6;
        D lowest = fmin(d_0, d_Q);
        UA[KXV_HX_SOLUTION] =
            heating_conductance(s, dT, D(m4), X4, P_high, h5, s5.T, T6, s.t_sat(P_high, X4), high,
                                d_0, d_Q, 0.0, panels, &lowest);
        if (pinched(lowest)) UA[KXV_HX_SOLUTION] = D(nan);
    }

    // The residuals (transformer_residual); the isothermal exchangers' by
    // their water's temperature ratio, their conductances unused.
    const double C_circuit[4] = {c.waste_gen.m * c.waste_gen.cp, c.process.m * c.process.cp, C_cool,
                                 C_we};
    const D C_gen = Q_gen / (gen.T - s3.T);
    const D C_abs = Q_abs / (T_mix - T_abs);
    const D C_weak = Q_shx / (T_abs - s2.T), C_strong = Q_shx / (T6 - s5.T);
    const D C[KXV_HX_COUNT][2] = {{D(C_circuit[0]), C_gen},
                                  {D(C_circuit[1]), C_abs},
                                  {D(C_circuit[2]), D(inf)},
                                  {D(C_circuit[3]), D(inf)},
                                  {C_weak, C_strong}};
    for (int k = 0; k < KXV_HX_COUNT; ++k) {
        const D C_min = fmin(C[k][0], C[k][1]);
        const D ratio = C_min / fmax(C[k][0], C[k][1]);
        D needed;
        if (k == KXV_HX_CONDENSER)
            needed = (T_out_cool - T_cool) / (T_cond - T_cool);
        else if (k == KXV_HX_EVAPORATOR)
            needed = (T_we - T_out_we) / (T_we - T_evap);
        else
            needed = counterflow_effectiveness(UA[k] / C_min, ratio);
        const D f = needed - counterflow_effectiveness(target[k] / C_min, ratio);
        F[k] = f.v;
        if (std::isnan(f.v)) return false;
        for (int j = 0; j < 5; ++j) J[k][j] = f.d[j];
    }
    return true;
}

}  // namespace kxv::machines
