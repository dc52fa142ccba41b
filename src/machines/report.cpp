// The texts of a machine's result: why a design cannot run, and the report
// every face prints.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "machines.hpp"

namespace kxv::machines {
namespace {

__attribute__((format(printf, 2, 3))) void add(std::string& s, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (n > 0) s.append(text, static_cast<std::size_t>(n) < sizeof text ? n : sizeof text - 1);
}

// x in the fewest significant digits that read back as x (the C library's
// printf and strtod round correctly on every platform the library builds for).
std::string shortest(double x) {
    char text[32];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x) break;
    }
    return text;
}

const char* state_name(const kxv_machine_result& r, int number) {
    return describe(static_cast<kxv_machine>(r.machine)).state_names[number - 1];
}

void add_states(std::string& s, const kxv_machine_result& r, int width) {
    add(s, "%-*s", width + 7, "state");
    s += "T [\u00b0C]  P [kPa]    X [-]   h [J/g]     q [-]  m [kg/s]\n";
    for (int n = 1; n <= r.states; ++n) {
        const kxv_stream& t = r.state[n - 1];
        add(s, "%2d  %-*s%9.3f%9.4f%9.5f%10.3f%10.6f%10.6f\n", n, width, state_name(r, n), t.T, t.P,
            t.X, t.h, t.q, t.m);
    }
}

void add_balances(std::string& s, const kxv_machine_result& r) {
    const kxv_machine_info& info = describe(static_cast<kxv_machine>(r.machine));
    s += "balances of each component (each should be zero):\n";
    add(s, "  %-32s%13s%13s%13s\n", "component", "mass [kg/s]", "LiBr [kg/s]", "energy [kW]");
    for (int k = 0; k < r.balances; ++k)
        add(s, "  %-32s%13.2e%13.2e%13.2e\n", info.balance_names[k], r.balance[k].mass,
            r.balance[k].libr, r.balance[k].energy);
}

void single_effect(std::string& s, const kxv_machine_result& r) {
    const double* d = r.design;
    add(s, "%s\n", describe(KXV_SINGLE_EFFECT).title);
    add(s,
        "evaporator %g \u00b0C, absorber %g \u00b0C, condenser %g \u00b0C, generator %g \u00b0C, "
        "heat-exchanger effectiveness %g, pump %g kg/s\n\n",
        d[0], d[1], d[2], d[3], d[4], d[5]);
    add_states(s, r, 34);
    add(s, "\ngenerator   Q_gen  = %9.4f kW\n", r.Q_gen);
    add(s, "condenser   Q_cond = %9.4f kW\n", r.Q_cond);
    add(s, "evaporator  Q_evap = %9.4f kW\n", r.Q_evap);
    add(s, "absorber    Q_abs  = %9.4f kW\n", r.Q_abs);
    add(s, "solution heat exchanger  %9.4f kW,  pump %.4f W\n", r.Q_shx, r.W_pump * 1000);
    add(s, "COP = Q_evap / Q_gen = %.5f\n", r.COP);
    add(s, "crystallisation margin at state 5: %.2f K\n\n", r.margin[4]);
    s += "balances (each should be zero):\n";
    const kxv_balance& whole = r.balance[r.balances - 1];
    add(s, "  %-8s%-42s%10.2e %s\n", "LiBr", "m1 X1 - m4 X4", whole.libr, "kg/s");
    add(s, "  %-8s%-42s%10.2e %s\n", "water", "m1 (1 - X1) - m4 (1 - X4) - m7", r.water_balance,
        "kg/s");
    add(s, "  %-8s%-42s%10.2e %s\n", "energy", "Q_gen + Q_evap + W_pump - Q_abs - Q_cond",
        whole.energy, "kW");
}

void double_effect(std::string& s, const kxv_machine_result& r) {
    const double* d = r.design;
    add(s, "%s\n", describe(KXV_DOUBLE_EFFECT).title);
    add(s,
        "evaporator %g \u00b0C, absorber %g \u00b0C, condenser %g \u00b0C, "
        "high-pressure generator %g \u00b0C,\n",
        d[0], d[1], d[2], d[3]);
    add(s,
        "heat-exchanger effectivenesses %g (low temperature) and %g (high "
        "temperature), pump %g kg/s,\n",
        d[4], d[5], d[6]);
    add(s, "low-pressure generator's solution leaving %g K below the condensing vapour\n\n", d[7]);
    add_states(s, r, 40);
    add(s,
        "\npressures: low %.4f kPa, middle %.4f kPa, high %.4f kPa (the vapour "
        "condenses at %.3f \u00b0C)\n",
        r.P_low, r.P_mid, r.P_high, r.T_c);
    add(s, "high-pressure generator  Q_gen  = %9.4f kW\n", r.Q_gen);
    add(s, "low-pressure generator   Q_low  = %9.4f kW (from the condensing vapour)\n", r.Q_low);
    add(s, "condenser                Q_cond = %9.4f kW\n", r.Q_cond);
    add(s, "evaporator               Q_evap = %9.4f kW\n", r.Q_evap);
    add(s, "absorber                 Q_abs  = %9.4f kW\n", r.Q_abs);
    add(s,
        "solution heat exchangers %9.4f kW (low temperature), %.4f kW (high "
        "temperature),  pump %.4f W\n",
        r.Q_shx, r.Q_htx, r.W_pump * 1000);
    add(s, "COP = Q_evap / Q_gen = %.5f\n", r.COP);
    add(s, "crystallisation margin, lowest at state %d: %.2f K\n\n", r.lowest_state,
        r.lowest_margin);
    add_balances(s, r);
}

void heat_transformer(std::string& s, const kxv_machine_result& r) {
    const double* d = r.design;
    add(s, "%s\n", describe(KXV_HEAT_TRANSFORMER).title);
    add(s,
        "evaporator %g \u00b0C, generator %g \u00b0C, condenser %g \u00b0C, absorber %g "
        "\u00b0C, heat-exchanger effectiveness %g, pump %g kg/s\n\n",
        d[0], d[1], d[2], d[3], d[4], d[5]);
    add_states(s, r, 34);
    add(s, "\ngenerator   Q_gen  = %9.4f kW (waste heat)\n", r.Q_gen);
    add(s, "evaporator  Q_evap = %9.4f kW (waste heat)\n", r.Q_evap);
    add(s, "absorber    Q_abs  = %9.4f kW (delivered at %g \u00b0C)\n", r.Q_abs, d[3]);
    add(s, "condenser   Q_cond = %9.4f kW\n", r.Q_cond);
    add(s,
        "solution heat exchanger  %9.4f kW,  pumps %.4f W (solution) and %.4f W "
        "(water)\n",
        r.Q_shx, r.W_pump * 1000, r.W_water * 1000);
    add(s, "COP = Q_abs / (Q_gen + Q_evap) = %.5f\n", r.COP);
    add(s, "crystallisation margin, lowest at state %d: %.2f K\n\n", r.lowest_state,
        r.lowest_margin);
    add_balances(s, r);
}

}  // namespace

std::string reason_text(const kxv_machine_result& r) {
    std::string s;
    if (r.machine < 0 || r.machine >= KXV_MACHINE_COUNT) return s;
    const kxv_machine m = static_cast<kxv_machine>(r.machine);
    const kxv_machine_info& info = describe(m);
    const int w = r.where[0];
    const bool input = w >= 0 && w < info.inputs;
    const bool state = w >= 1 && w <= r.states;
    const double* v = r.value;
    switch (r.reason) {
        case KXV_REASON_NOT_FINITE:
            if (input) add(s, "the %s is not a finite number: %g", info.input_words[w], v[0]);
            break;
        case KXV_REASON_EFFECTIVENESS:
            if (input)
                add(s,
                    "the %s %g lies outside 0 to 1: the heat exchanger would cross its streams' "
                    "temperatures",
                    info.input_words[w], v[0]);
            break;
        case KXV_REASON_PUMP:
            if (input)
                add(s, "the %s %g kg/s is not above 0: no solution circulates", info.input_words[w],
                    v[0]);
            break;
        case KXV_REASON_APPROACH:
            if (input)
                add(s,
                    "the %s %g K is negative: the low-pressure generator's solution would leave "
                    "above the vapour that heats it",
                    info.input_words[w], v[0]);
            break;
        case KXV_REASON_ORDER:
            if (input && r.where[1] >= 0 && r.where[1] < info.inputs)
                add(s, "the %s (%g \u00b0C) must lie above the %s (%g \u00b0C)",
                    info.input_words[w], v[0], info.input_words[r.where[1]], v[1]);
            break;
        case KXV_REASON_NO_BOIL:
            if (m == KXV_SINGLE_EFFECT)
                add(s,
                    "the weak solution does not boil in the generator: at %.4f kPa it boils from "
                    "%.3f \u00b0C, above the generator's %g \u00b0C",
                    v[0], v[1], v[2]);
            else if (m == KXV_DOUBLE_EFFECT)
                add(s,
                    "the high-pressure generator does not boil: at %.4f kPa no vapour forms at "
                    "%g \u00b0C",
                    v[0], v[1]);
            else
                add(s,
                    "the generator does not boil: at %.4f kPa no vapour forms at %g \u00b0C from "
                    "the weak solution of the absorber (X = %.5f)",
                    v[0], v[1], v[2]);
            break;
        case KXV_REASON_LOW_NO_BOIL:
            add(s,
                "the low-pressure generator does not boil: at %.4f kPa no vapour forms at %.3f "
                "\u00b0C",
                v[0], v[1]);
            break;
        case KXV_REASON_PRESSURE:
            add(s,
                "the high pressure does not settle: the low-pressure generator's energy balance "
                "stays open by %.3g kW",
                v[0]);
            break;
        case KXV_REASON_NO_DELIVERY:
            add(s, "the absorber delivers no heat at %g \u00b0C: Q_abs = %.4f kW", v[0], v[1]);
            break;
        case KXV_REASON_NO_HEAT_IN:
            add(s, "the generator takes no heat: Q_gen = %.4f kW", v[0]);
            break;
        case KXV_REASON_NOT_SETTLED:
            if (state)
                add(s, "state %d (%s) does not settle: a flash or a search in it found no result",
                    w, state_name(r, w));
            break;
        case KXV_REASON_BEYOND_LINE:
            if (state) {
                add(s, "state %d (%s) is beyond the crystallisation line: X = %.5f lies above %s",
                    w, state_name(r, w), v[0], shortest(kXCrystHigh).c_str());
            }
            break;
        case KXV_REASON_CRYSTALLISES:
            if (state)
                add(s,
                    "state %d (%s) crosses the crystallisation line: %.3f \u00b0C is %.2f K below "
                    "it "
                    "at X = %.5f",
                    w, state_name(r, w), v[0], v[1], v[2]);
            break;
        default:
            break;
    }
    return s;
}

std::string report_text(const kxv_machine_result& r) {
    if (r.reason != KXV_RUNS) return reason_text(r);
    std::string s;
    if (r.machine == KXV_SINGLE_EFFECT) single_effect(s, r);
    if (r.machine == KXV_DOUBLE_EFFECT) double_effect(s, r);
    if (r.machine == KXV_HEAT_TRANSFORMER) heat_transformer(s, r);
    return s;
}

}  // namespace kxv::machines
