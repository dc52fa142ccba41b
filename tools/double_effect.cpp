// The series-flow double-effect chiller of python/kxvlibr/double_effect.py,
// state by state and in the same arithmetic, so that both print the same
// report. The high pressure is that of the high generator's vapour, which
// condenses at T_c in the low generator's tubes; the low generator's
// solution leaves at T_c - approach; T_c is found by secant steps so that
// the low generator's energy balance closes.
#include <cmath>
#include <cstdio>
#include <vector>

#include "cycle.hpp"
#include "machines.hpp"

namespace kxvcaller {
namespace {

using namespace cycle;

// The secant stops once the low generator's residual is below this, far tighter than kRSettled,
// the bound the report then holds the final residual to; a residual between the two still passes.
constexpr double kRTolerance = 1e-10;  // kW, the low generator's balance
constexpr double kRSettled = 1e-7;
// Both trial T_c lie below T_top, where pure water's saturation pressure equals the weak
// solution's vapour pressure at T_gen; a T_top of 150 °C starts the secant at 145 °C and 140 °C.
constexpr double kTcStart[2] = {5.0, 10.0};  // K below the weak solution's boiling limit

// Entry 0 is empty so that a state's number indexes its name directly; states run from 1 to 17.
const char* const kNames[18] = {"",
                                "weak solution, absorber outlet",
                                "weak solution, pump outlet",
                                "weak solution, low-temperature HX outlet",
                                "weak solution, high generator inlet",
                                "medium solution, high generator outlet",
                                "medium solution, valve inlet",
                                "medium solution, low generator inlet",
                                "strong solution, low generator outlet",
                                "strong solution, valve inlet",
                                "strong solution, absorber inlet",
                                "water vapour, high generator outlet",
                                "water, condensed in the low generator",
                                "water, condenser inlet",
                                "water vapour, low generator outlet",
                                "water, condenser outlet",
                                "water, evaporator inlet",
                                "water vapour, evaporator outlet"};
// Width of the name column that print_states gets.
constexpr int kNameWidth = 40;

// The states that depend on the condensing temperature T_c.
struct AtTc {
    // Each secant evaluation fills a fresh AtTc for one trial T_c. The streams are named by their
    // state numbers, so m11 is the high generator's vapour and m5 its medium solution.
    double P_mid, P_high, h2;
    FlashState s2;
    double h_g;
    FlashState gen;
    double m11, m5, h12, h_l;
    FlashState low;
    double m14, m8, T9, h9, Q_ltx, h3;
    FlashState s3;
    double T6, h6, Q_htx, h4;
    FlashState s4;
    double Q_low, residual;
};

// Works through the cycle at one trial T_c in dependency order: pressures, pump, high generator,
// low generator, then the two heat exchangers in the order the weak solution meets them. It
// returns the low generator's heat imbalance as the residual.
AtTc at_condensing(Exports& e, const DoubleEffectDesign& d, double T_c, double P_low, double h1,
                   double v1, double X1) {
    AtTc a;
    // P_mid depends only on the condenser temperature, so it is the same on every call.
    a.P_mid = e.p_sat(d.T_cond, 0.0);
    a.P_high = e.p_sat(T_c, 0.0);
    const double m1 = d.m_pump;
    // Pump outlet enthalpy from the volume at the absorber outlet times the pressure rise, as for
    // an incompressible liquid.
    a.h2 = h1 + v1 * (a.P_high - P_low);
    a.s2 = e.flash(a.h2, a.P_high, X1);

    // Feed enthalpy chosen so that the flash at P_high ends at T_gen; the flash's q is the share
    // of m1 that leaves as vapour.
    a.h_g = feed_enthalpy(e, a.P_high, X1, d.T_gen);
    a.gen = e.flash(a.h_g, a.P_high, X1);
    a.m11 = a.gen.q * m1;
    a.m5 = m1 - a.m11;
    // Enthalpy of the condensate leaving the low generator's tubes, liquid water at T_c and
    // P_high.
    a.h12 = e.enthalpy(T_c, 0.0, a.P_high);

    const double T8 = T_c - d.approach;
    // The medium solution, at mass fraction gen.x, boils at P_mid and leaves at T8, the approach
    // below T_c.
    a.h_l = feed_enthalpy(e, a.P_mid, a.gen.x, T8);
    a.low = e.flash(a.h_l, a.P_mid, a.gen.x);
    a.m14 = a.low.q * a.m5;
    a.m8 = a.m5 - a.m14;

    // The strong solution is cooled toward the weak solution's pump-outlet temperature by the
    // effectiveness: low.T 90 °C, s2.T 40 °C and eff_low 0.7 give T9 = 90 - 0.7 × 50 = 55 °C.
    a.T9 = a.low.T - d.eff_low * (a.low.T - a.s2.T);
    a.h9 = e.enthalpy(a.T9, a.low.x, a.P_mid);
    a.Q_ltx = a.m8 * (a.low.hl - a.h9);
    // The heat the strong solution gives up raises the weak solution's enthalpy by Q_ltx / m1.
    a.h3 = a.h2 + a.Q_ltx / m1;
    a.s3 = e.flash(a.h3, a.P_high, X1);
    // The high-temperature exchanger's cold inlet is s3, so it has to be computed after the
    // low-temperature one.
    a.T6 = a.gen.T - d.eff_high * (a.gen.T - a.s3.T);
    a.h6 = e.enthalpy(a.T6, a.gen.x, a.P_high);
    a.Q_htx = a.m5 * (a.gen.hl - a.h6);
    a.h4 = a.h3 + a.Q_htx / m1;
    a.s4 = e.flash(a.h4, a.P_high, X1);

    // Heat the low generator needs to bring the medium solution from h6 (state 7 keeps this
    // enthalpy after the valve) up to its feed enthalpy h_l.
    a.Q_low = a.m5 * (a.h_l - a.h6);
    // Heat given up by the high generator's vapour condensing in the tubes. It is zero when gen.q
    // is not above 0, NaN included.
    const double Q_tubes = a.gen.q > 0.0 ? a.m11 * (a.gen.hv - a.h12) : 0.0;
    // The residual is zero at the T_c where the condensing vapour supplies exactly what the low
    // generator takes.
    a.residual = Q_tubes - a.Q_low;
    return a;
}

}  // namespace

// Returns false with the first reason in *problem and prints nothing when the design cannot run;
// otherwise prints the states, the heats and the balances.
bool print_double_effect(const Module& module, const DoubleEffectDesign& d, std::string* problem) {
    Exports e(module);
    const double P_low = e.p_sat(d.T_evap, 0.0);
    // Weak solution in equilibrium with the evaporator's vapour pressure at the absorber
    // temperature.
    const double X1 = e.x_sat(d.T_abs, P_low);
    const double h1 = e.enthalpy(d.T_abs, X1, P_low);
    const double v1 = e.volume(d.T_abs, X1);

    const double T_top = e.t_sat(e.p_sat(d.T_gen, X1), 0.0);
    AtTc a{};
    // The guarded search halves any step whose trial T_c gives a NaN residual, and stops at a NaN.
    const double T_c = secant(
        [&](double t) {
            // Every evaluation overwrites a. The secant returns the x of its last evaluation, so
            // afterwards a holds the states at the returned T_c.
            a = at_condensing(e, d, t, P_low, h1, v1, X1);
            return a.residual;
        },
        T_top - kTcStart[0], T_top - kTcStart[1], 0.0, kRTolerance, true);
    // The secant can also stop on equal residuals, on NaN or at its step limit, so R may not be
    // within kRTolerance; the settle check below catches that.
    const double R = a.residual;
    const double m1 = d.m_pump, m5 = a.m5, m8 = a.m8, m11 = a.m11, m14 = a.m14;
    // Both vapours, 11 and 14, reach the condenser and then the evaporator.
    const double m_ref = m11 + m14;
    const FlashState& gen = a.gen;
    const FlashState& low = a.low;

    // States 7, 10 and 13 are throttled: the same enthalpy flashed at the lower pressure.
    const FlashState s7 = e.flash(a.h6, a.P_mid, gen.x);
    const FlashState s10 = e.flash(a.h9, P_low, low.x);
    const FlashState s13 = e.flash(a.h12, a.P_mid, 0.0);
    const double h15 = e.enthalpy(d.T_cond, 0.0, a.P_mid);
    // The evaporator flash of the condenser outlet at P_low supplies the saturated vapour's
    // enthalpy h17.
    const FlashState evap = e.flash(h15, P_low, 0.0);
    const double h17 = evap.hv;

    // rows[n - 1] is state n; balance_row and the crystallisation loop rely on this order.
    const std::vector<Stream> rows = {
        {1, kNames[1], d.T_abs, P_low, X1, h1, 0.0, m1},
        {2, kNames[2], a.s2.T, a.P_high, X1, a.h2, a.s2.q, m1},
        {3, kNames[3], a.s3.T, a.P_high, X1, a.h3, a.s3.q, m1},
        {4, kNames[4], a.s4.T, a.P_high, X1, a.h4, a.s4.q, m1},
        {5, kNames[5], gen.T, a.P_high, gen.x, gen.hl, 0.0, m5},
        {6, kNames[6], a.T6, a.P_high, gen.x, a.h6, 0.0, m5},
        {7, kNames[7], s7.T, a.P_mid, gen.x, a.h6, s7.q, m5},
        {8, kNames[8], low.T, a.P_mid, low.x, low.hl, 0.0, m8},
        {9, kNames[9], a.T9, a.P_mid, low.x, a.h9, 0.0, m8},
        {10, kNames[10], s10.T, P_low, low.x, a.h9, s10.q, m8},
        {11, kNames[11], gen.T, a.P_high, 0.0, gen.hv, 1.0, m11},
        {12, kNames[12], T_c, a.P_high, 0.0, a.h12, 0.0, m11},
        {13, kNames[13], s13.T, a.P_mid, 0.0, a.h12, s13.q, m11},
        {14, kNames[14], low.T, a.P_mid, 0.0, low.hv, 1.0, m14},
        {15, kNames[15], d.T_cond, a.P_mid, 0.0, h15, 0.0, m_ref},
        {16, kNames[16], evap.T, P_low, 0.0, h15, evap.q, m_ref},
        {17, kNames[17], evap.T, P_low, 0.0, h17, 1.0, m_ref},
    };
    // Indexed by state number with 0 unused. States 2, 3, 4, 7 and 10 take the flash's liquid
    // fraction, which is above X wherever part of the stream is vapour.
    const double x_liquid[11] = {0.0,   X1,   a.s2.x, a.s3.x, a.s4.x, gen.x,
                                 gen.x, s7.x, low.x,  low.x,  s10.x};

    const double Q_gen = m1 * (a.h_g - a.h4);
    const double Q_cond = m11 * a.h12 + m14 * low.hv - m_ref * h15;
    const double Q_evap = m_ref * (h17 - h15);
    // Heat rejected: vapour 17 and strong solution 10 (enthalpy h9) enter, weak solution 1 leaves.
    const double Q_abs = m_ref * h17 + m8 * a.h9 - m1 * h1;
    const double W_pump = m1 * (a.h2 - h1);
    const double COP = Q_evap / Q_gen;

    std::vector<SolutionState> solution;
    // Only states 1 to 10 carry solution, so only they can crystallise.
    for (int n = 1; n <= 10; ++n)
        solution.push_back({n, kNames[n], rows[n - 1].T, x_liquid[n],
                            crystallisation_margin(e, rows[n - 1].T, x_liquid[n])});
    const SolutionState& lowest = solution[lowest_margin(solution)];

    // Reasons keeps only the first message it is given, so the order of the checks below decides
    // which one is reported; an error from the module replaces them all.
    Reasons r;
    for (const Stream& s : rows)
        if (s.number != 11 && s.number != 14 && s.number != 17)
            check_settled(r, s.number, s.name, {s.T, s.P, s.X, s.h, s.q});
    // Written as a negation so that a NaN q counts as not boiling; the settle check below treats a
    // NaN R the same way.
    r.add(!(gen.q > 0.0), format("the high-pressure generator does not boil: at %.4f kPa no "
                                 "vapour forms at %g \u00b0C",
                                 a.P_high, d.T_gen));
    r.add(!(low.q > 0.0), format("the low-pressure generator does not boil: at %.4f kPa no "
                                 "vapour forms at %.3f \u00b0C",
                                 a.P_mid, low.T));
    r.add(!(std::fabs(R) <= kRSettled),
          format("the high pressure does not settle: the low-pressure generator's energy "
                 "balance stays open by %.3g kW",
                 R));
    check_crystallisation(r, solution);
    if (!e.problem().empty()) r.text = e.problem();
    if (!r.text.empty()) {
        *problem = r.text;
        return false;
    }

    // Mass and LiBr enter as weak solution 1 and leave as strong solution 9 and refrigerant; heat
    // in plus pump work minus heat out should be close to zero.
    const Balance whole = {"whole machine", m1 - m8 - m_ref, m1 * X1 - m8 * low.x,
                           Q_gen + Q_evap + W_pump - Q_abs - Q_cond};
    // Heat a component rejects is passed as a negative heat_in. The low generator gets none
    // because stream 11 in its tubes carries that heat.
    const std::vector<Balance> balances = {
        balance_row(rows, "high-pressure generator", {4}, {5, 11}, Q_gen),
        balance_row(rows, "low-pressure generator", {7, 11}, {8, 14, 12}),
        balance_row(rows, "condenser", {13, 14}, {15}, -Q_cond),
        balance_row(rows, "evaporator", {16}, {17}, Q_evap),
        balance_row(rows, "absorber", {10, 17}, {1}, -Q_abs),
        balance_row(rows, "low-temperature heat exchanger", {2, 8}, {3, 9}),
        balance_row(rows, "high-temperature heat exchanger", {3, 5}, {4, 6}),
        whole,
    };

    std::printf("Double-effect LiBr-water absorption chiller, series flow\n");
    std::printf(
        "evaporator %g \u00b0C, absorber %g \u00b0C, condenser %g \u00b0C, "
        "high-pressure generator %g \u00b0C,\n",
        d.T_evap, d.T_abs, d.T_cond, d.T_gen);
    std::printf(
        "heat-exchanger effectivenesses %g (low temperature) and %g (high "
        "temperature), pump %g kg/s,\n",
        d.eff_low, d.eff_high, d.m_pump);
    std::printf(
        "low-pressure generator's solution leaving %g K below the condensing "
        "vapour\n\n",
        d.approach);
    print_states(rows, kNameWidth);
    std::printf(
        "\npressures: low %.4f kPa, middle %.4f kPa, high %.4f kPa (the vapour "
        "condenses at %.3f \u00b0C)\n",
        P_low, a.P_mid, a.P_high, T_c);
    std::printf("high-pressure generator  Q_gen  = %9.4f kW\n", Q_gen);
    std::printf("low-pressure generator   Q_low  = %9.4f kW (from the condensing vapour)\n",
                a.Q_low);
    std::printf("condenser                Q_cond = %9.4f kW\n", Q_cond);
    std::printf("evaporator               Q_evap = %9.4f kW\n", Q_evap);
    std::printf("absorber                 Q_abs  = %9.4f kW\n", Q_abs);
    std::printf(
        "solution heat exchangers %9.4f kW (low temperature), %.4f kW (high "
        "temperature),  pump %.4f W\n",
        a.Q_ltx, a.Q_htx, W_pump * 1000);
    std::printf("COP = Q_evap / Q_gen = %.5f\n", COP);
    std::printf("crystallisation margin, lowest at state %d: %.2f K\n\n", lowest.number,
                lowest.margin);
    print_balances(balances);
    return true;
}

}  // namespace kxvcaller
