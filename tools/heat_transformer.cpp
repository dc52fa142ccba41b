// The single-effect heat transformer of python/kxvlibr/heat_transformer.py,
// state by state and in the same arithmetic, so that both print the same
// report. Waste heat drives the evaporator (at P_high) and the generator (at
// P_low); the absorber delivers heat at the higher temperature.
#include <cstdio>
#include <vector>

#include "cycle.hpp"
#include "machines.hpp"

namespace kxvcaller {
namespace {

using namespace cycle;

// Added to the pumped condensate's enthalpy so that the evaporator flash at P_high ends partly
// vapour and returns the saturated vapour's enthalpy hv.
constexpr double kVapourFeed = 1000.0;  // J/g above the saturated water: part vapour

const char* const kNames[11] = {"",
                                "weak solution, absorber outlet",
                                "weak solution, valve inlet",
                                "weak solution, generator inlet",
                                "strong solution, generator outlet",
                                "strong solution, pump outlet",
                                "strong solution, absorber inlet",
                                "water vapour, generator outlet",
                                "water, condenser outlet",
                                "water, evaporator inlet",
                                "water vapour, evaporator outlet"};
constexpr int kNameWidth = 34;

}  // namespace

// Returns false with the first reason in *problem and prints nothing when the design cannot run.
bool print_heat_transformer(const Module& module, const HeatTransformerDesign& d,
                            std::string* problem) {
    Exports e(module);
    // The reverse of the chiller: the condenser sets the low pressure and the evaporator the high
    // one, where the absorber works.
    const double P_low = e.p_sat(d.T_cond, 0.0);
    const double P_high = e.p_sat(d.T_evap, 0.0);

    const double X1 = e.x_sat(d.T_abs, P_high);
    const double h1 = e.enthalpy(d.T_abs, X1, P_high);

    // Feed enthalpy chosen so that the generator flash at P_low ends at T_gen.
    const double h_g = feed_enthalpy(e, P_low, X1, d.T_gen);
    const FlashState gen = e.flash(h_g, P_low, X1);
    const double m4 = d.m_pump;
    // The pump carries the strong solution, so the weak flow follows from the vapour share: m_pump
    // 1 kg/s and q 0.05 give m1 = 1/0.95 ≈ 1.0526 kg/s and m7 ≈ 0.0526 kg/s.
    const double m1 = m4 / (1.0 - gen.q);
    const double m7 = gen.q * m1;
    const double X4 = gen.x, h4 = gen.hl;

    const double h5 = h4 + e.volume(gen.T, X4) * (P_high - P_low);
    const FlashState s5 = e.flash(h5, P_high, X4);
    // The strong solution is heated toward the absorber's outlet temperature: s5.T 60 °C, T_abs
    // 120 °C and effectiveness 0.8 give T6 = 108 °C.
    const double T6 = s5.T + d.effectiveness * (d.T_abs - s5.T);
    const double h6 = e.enthalpy(T6, X4, P_high);
    const double Q_shx = m4 * (h6 - h5);
    // The weak solution gives up the heat the strong one takes; state 3 keeps this enthalpy after
    // the valve.
    const double h2 = h1 - Q_shx / m1;
    const FlashState s2 = e.flash(h2, P_high, X1);
    const FlashState s3 = e.flash(h2, P_low, X1);

    const double h8 = e.enthalpy(d.T_cond, 0.0, P_low);
    // The condensate is pumped to P_high using water's volume at the condenser temperature.
    const double h9 = h8 + e.volume(d.T_cond, 0.0) * (P_high - P_low);
    const FlashState s9 = e.flash(h9, P_high, 0.0);
    const FlashState evap = e.flash(h9 + kVapourFeed, P_high, 0.0);
    const double h10 = evap.hv;

    const std::vector<Stream> rows = {
        {1, kNames[1], d.T_abs, P_high, X1, h1, 0.0, m1},
        {2, kNames[2], s2.T, P_high, X1, h2, s2.q, m1},
        {3, kNames[3], s3.T, P_low, X1, h2, s3.q, m1},
        {4, kNames[4], gen.T, P_low, X4, h4, 0.0, m4},
        {5, kNames[5], s5.T, P_high, X4, h5, s5.q, m4},
        {6, kNames[6], T6, P_high, X4, h6, 0.0, m4},
        {7, kNames[7], gen.T, P_low, 0.0, gen.hv, 1.0, m7},
        {8, kNames[8], d.T_cond, P_low, 0.0, h8, 0.0, m7},
        {9, kNames[9], s9.T, P_high, 0.0, h9, s9.q, m7},
        {10, kNames[10], evap.T, P_high, 0.0, h10, 1.0, m7},
    };
    const double x_liquid[7] = {0.0, X1, s2.x, s3.x, X4, s5.x, X4};

    // State 3 enters the generator at enthalpy h2 and leaves as the feed enthalpy h_g.
    const double Q_gen = m1 * (h_g - h2);
    const double Q_evap = m7 * (h10 - h9);
    const double Q_abs = m4 * h6 + m7 * h10 - m1 * h1;
    const double Q_cond = m7 * (gen.hv - h8);
    const double W_pump = m4 * (h5 - h4);
    const double W_water = m7 * (h9 - h8);
    // The absorber's heat over all the waste heat taken in.
    const double COP = Q_abs / (Q_gen + Q_evap);

    std::vector<SolutionState> solution;
    for (int n = 1; n <= 6; ++n)
        solution.push_back({n, kNames[n], rows[n - 1].T, x_liquid[n],
                            crystallisation_margin(e, rows[n - 1].T, x_liquid[n])});
    const SolutionState& lowest = solution[lowest_margin(solution)];

    // Only the first reason is kept; the vapour states 7 and 10 are checked, for h alone, only
    // after the boiling check, and an error from the module replaces any reason.
    Reasons r;
    for (const Stream& s : rows)
        if (s.number != 7 && s.number != 10)
            check_settled(r, s.number, s.name, {s.T, s.P, s.X, s.h, s.q});
    r.add(!(gen.q > 0.0), format("the generator does not boil: at %.4f kPa no vapour forms at "
                                 "%g \u00b0C from the weak solution of the absorber (X = %.5f)",
                                 P_low, d.T_gen, X1));
    for (int n : {7, 10}) check_settled(r, n, kNames[n], {rows[n - 1].h});
    r.add(!(Q_abs > 0.0),
          format("the absorber delivers no heat at %g \u00b0C: Q_abs = %.4f kW", d.T_abs, Q_abs));
    r.add(!(Q_gen > 0.0), format("the generator takes no heat: Q_gen = %.4f kW", Q_gen));
    check_crystallisation(r, solution);
    if (!e.problem().empty()) r.text = e.problem();
    if (!r.text.empty()) {
        *problem = r.text;
        return false;
    }

    const std::vector<Balance> balances = {
        balance_row(rows, "generator", {3}, {4, 7}, Q_gen),
        balance_row(rows, "condenser", {7}, {8}, -Q_cond),
        balance_row(rows, "evaporator", {9}, {10}, Q_evap),
        balance_row(rows, "absorber", {6, 10}, {1}, -Q_abs),
        balance_row(rows, "solution heat exchanger", {1, 5}, {2, 6}),
        {"whole machine", m1 - m4 - m7, m1 * X1 - m4 * X4,
         Q_gen + Q_evap + W_pump + W_water - Q_abs - Q_cond},
    };

    std::printf("Single-effect LiBr-water heat transformer with a solution heat exchanger\n");
    std::printf(
        "evaporator %g \u00b0C, generator %g \u00b0C, condenser %g \u00b0C, absorber %g "
        "\u00b0C, heat-exchanger effectiveness %g, pump %g kg/s\n\n",
        d.T_evap, d.T_gen, d.T_cond, d.T_abs, d.effectiveness, d.m_pump);
    print_states(rows, kNameWidth);
    std::printf("\ngenerator   Q_gen  = %9.4f kW (waste heat)\n", Q_gen);
    std::printf("evaporator  Q_evap = %9.4f kW (waste heat)\n", Q_evap);
    std::printf("absorber    Q_abs  = %9.4f kW (delivered at %g \u00b0C)\n", Q_abs, d.T_abs);
    std::printf("condenser   Q_cond = %9.4f kW\n", Q_cond);
    std::printf(
        "solution heat exchanger  %9.4f kW,  pumps %.4f W (solution) and %.4f W "
        "(water)\n",
        Q_shx, W_pump * 1000, W_water * 1000);
    std::printf("COP = Q_abs / (Q_gen + Q_evap) = %.5f\n", COP);
    std::printf("crystallisation margin, lowest at state %d: %.2f K\n\n", lowest.number,
                lowest.margin);
    print_balances(balances);
    return true;
}

}  // namespace kxvcaller
