// One design of any machine, over a property source (cycle.hpp).
#pragma once

#include "cycle.hpp"
#include "double_effect.hpp"
#include "heat_transformer.hpp"
#include "single_effect.hpp"

namespace kxv::machines {

template <class P>
void solve(P& p, kxv_machine m, const double* design, kxv_machine_result* r,
           Checks checks = Checks::kEvery) {
    if (!begin(m, design, r, checks)) return finish(r);
    if (m == KXV_SINGLE_EFFECT) single_effect(p, r);
    if (m == KXV_DOUBLE_EFFECT) double_effect(p, r);
    if (m == KXV_HEAT_TRANSFORMER) heat_transformer(p, r);
}

}  // namespace kxv::machines
