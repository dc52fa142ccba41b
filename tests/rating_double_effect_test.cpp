// The double effect from its water circuits, over the library's calls.
#include "rating_double_effect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "kxv.h"
#include "library_properties.hpp"

namespace {

namespace mc = kxv::machines;

// The worked design and circuits that fit it: hot water at 160 degC,
// cooling water at 27 degC through the absorber and the condenser, chilled
// water at 12 degC.
constexpr double kDesign[8] = {5.0, 35.0, 40.0, 150.0, 0.7, 0.7, 0.05, 5.0};
constexpr mc::DoubleCircuits kCircuits = {
    {{160.0, 0.5, 4.19}, {27.0, 1.2, 4.19}, {12.0, 1.0, 4.19}, 0, 0.5}, false};

struct Sized {
    kxv_machine_result m;
    mc::DoubleExchangers x;
};
Sized size(const double* design, const mc::DoubleCircuits& c, int panels = mc::kPanels) {
    mc::LibraryProperties p;
    Sized s;
    mc::solve(p, KXV_DOUBLE_EFFECT, design, &s.m);
    mc::size_double_exchangers(p, s.m, c, panels, &s.x);
    return s;
}

TEST(DoubleSizing, Probe) {
    for (int panels : {1, 2, 4, 64}) {
        const Sized s = size(kDesign, kCircuits, panels);
        for (int k = 0; k < 7; ++k) std::printf("%.12g/%.6g  ", s.x.UA[k], s.x.pinch[k]);
        std::printf("\n");
    }
    const Sized s = size(kDesign, kCircuits);
    for (int k = 0; k < 5; ++k) std::printf("%.6f ", s.x.T_out[k]);
    std::printf("\n");
}

}  // namespace
