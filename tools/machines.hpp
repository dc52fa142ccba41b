// The double-effect chiller and the heat transformer of the kxvlibr package,
// computed from the module's exports through the host protocol in the same
// arithmetic, so that both print the same reports.
#pragma once

#include <string>

#include "kxv_caller.hpp"

namespace kxvcaller {

struct DoubleEffectDesign {
    double T_evap = 5.0;    // evaporator, degC
    double T_abs = 35.0;    // absorber (weak solution outlet), degC
    double T_cond = 40.0;   // condenser, degC
    double T_gen = 150.0;   // high-pressure generator (medium solution outlet), degC
    double eff_low = 0.7;   // low-temperature solution heat exchanger
    double eff_high = 0.7;  // high-temperature solution heat exchanger
    double m_pump = 0.05;   // weak solution, kg/s
    double approach = 5.0;  // K, condensing vapour above the low generator's solution outlet
};

struct HeatTransformerDesign {
    double T_evap = 80.0;        // evaporator (waste heat), degC
    double T_gen = 80.0;         // generator (waste heat), degC
    double T_cond = 30.0;        // condenser, degC
    double T_abs = 120.0;        // absorber (delivery), degC
    double effectiveness = 0.7;  // solution heat exchanger
    double m_pump = 0.05;        // strong solution, kg/s
};

// Each computes the cycle and prints its report; false (with the reason in
// *problem) when the design cannot run or a call reported an error.
bool print_double_effect(const Module& module, const DoubleEffectDesign& design,
                         std::string* problem);
bool print_heat_transformer(const Module& module, const HeatTransformerDesign& design,
                            std::string* problem);

}  // namespace kxvcaller
