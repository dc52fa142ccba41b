// Prints the C API's scalar results over a grid of states, as bits, for the
// faces of other languages to compare with theirs bit for bit.
//
// For each function (and each input count of those with an optional P):
//   function <name> <inputs> <outputs>
//   axis <x> <x> ...            one line per input: the values along it
//   state <y1> ... <yk> <status> one line per state of the product of the
//                                axes, the first axis varying fastest
// <x>, <y> are the 16 hex digits of a double's bits, <status> 8 hex digits.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kxv.h"

namespace {

using Axis = std::vector<double>;

void print_bits(double x) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    std::printf(" %016" PRIx64, u);
}

// The axes: in-range states, the bounds, states the checks warn about or
// refuse (X above 0.8, Tc and P outside their ranges) and a NaN. X below 0
// raises an error in the faces, which their own tests check apart.
const Axis kTc = {-5.0, 0.0, 10.0, 25.0, 50.5, 80.0, 120.0, 180.0, 300.0, 320.0, NAN};
const Axis kX = {0.0, 0.05, 0.2, 0.4, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85};
const Axis kP = {0.5, 1.0, 3.5, 10.0, 101.325, 500.0, 550.0};
const Axis kPsat = {0.5, 0.8638, 3.0, 7.3967, 20.0, 101.325, 600.0};
const Axis kH = {-50.0, 50.0, 100.0, 150.0, 200.0, 300.0, 600.0, 2700.0};
const Axis kPflash = {0.8638, 3.0, 7.3967, 20.0, 550.0};
const Axis kXflash = {0.0, 0.3, 0.5, 0.55, 0.6, 0.7, 0.85};
const Axis kXcryst = {0.0, 0.1, 0.3, 0.45, 0.5, 0.55, 0.6, 0.65, 0.7, 0.75, 0.8, 0.85};

struct Block {
    const char* name;
    std::vector<Axis> axes;
    int outputs;
    // One state: inputs in, results out, the status back.
    kxv_status (*call)(const double* in, double* out);
};

const Block kBlocks[] = {
    {"mu_water",
     {kTc, kX, kP},
     1,
     [](const double* i, double* o) { return kxv_mu_water(i[0], i[1], i[2], o); }},
    {"mu_salt",
     {kTc, kX, kP},
     1,
     [](const double* i, double* o) { return kxv_mu_salt(i[0], i[1], i[2], o); }},
    {"part_g",
     {kTc, kX, kP},
     4,
     [](const double* i, double* o) {
         return kxv_part_g(i[0], i[1], i[2], o, o + 1, o + 2, o + 3);
     }},
    {"enthalpy",
     {kTc, kX, kP},
     1,
     [](const double* i, double* o) { return kxv_enthalpy(i[0], i[1], i[2], o); }},
    {"enthalpy",
     {kTc, kX},
     1,
     [](const double* i, double* o) { return kxv_enthalpy_sat(i[0], i[1], o); }},
    {"part_h",
     {kTc, kX, kP},
     4,
     [](const double* i, double* o) {
         return kxv_part_h(i[0], i[1], i[2], o, o + 1, o + 2, o + 3);
     }},
    {"entropy",
     {kTc, kX, kP},
     1,
     [](const double* i, double* o) { return kxv_entropy(i[0], i[1], i[2], o); }},
    {"entropy",
     {kTc, kX},
     1,
     [](const double* i, double* o) { return kxv_entropy_sat(i[0], i[1], o); }},
    {"part_s",
     {kTc, kX, kP},
     4,
     [](const double* i, double* o) {
         return kxv_part_s(i[0], i[1], i[2], o, o + 1, o + 2, o + 3);
     }},
    {"cp",
     {kTc, kX, kP},
     1,
     [](const double* i, double* o) { return kxv_cp(i[0], i[1], i[2], o); }},
    {"cp", {kTc, kX}, 1, [](const double* i, double* o) { return kxv_cp_sat(i[0], i[1], o); }},
    {"volume", {kTc, kX}, 1, [](const double* i, double* o) { return kxv_volume(i[0], i[1], o); }},
    {"part_v",
     {kTc, kX},
     4,
     [](const double* i, double* o) { return kxv_part_v(i[0], i[1], o, o + 1, o + 2, o + 3); }},
    {"p_sat", {kTc, kX}, 1, [](const double* i, double* o) { return kxv_p_sat(i[0], i[1], o); }},
    {"t_sat", {kPsat, kX}, 1, [](const double* i, double* o) { return kxv_t_sat(i[0], i[1], o); }},
    {"x_sat", {kTc, kPsat}, 1, [](const double* i, double* o) { return kxv_x_sat(i[0], i[1], o); }},
    {"flash",
     {kH, kPflash, kXflash},
     5,
     [](const double* i, double* o) {
         return kxv_flash(i[0], i[1], i[2], o, o + 1, o + 2, o + 3, o + 4);
     }},
    {"conductivity",
     {kTc, kX},
     1,
     [](const double* i, double* o) { return kxv_conductivity(i[0], i[1], o); }},
    {"viscosity",
     {kTc, kX},
     1,
     [](const double* i, double* o) { return kxv_viscosity(i[0], i[1], o); }},
    {"refractive_index",
     {kTc, kX},
     1,
     [](const double* i, double* o) { return kxv_refractive_index(i[0], i[1], o); }},
    {"t_cryst", {kXcryst}, 1, [](const double* i, double* o) { return kxv_t_cryst(i[0], o); }},
    {"activity_coefficient",
     {kTc, kX, kP},
     1,
     [](const double* i, double* o) { return kxv_activity_coefficient(i[0], i[1], i[2], o); }},
};

void print_block(const Block& b) {
    const std::size_t k = b.axes.size();
    std::printf("function %s %zu %d\n", b.name, k, b.outputs);
    std::size_t n = 1;
    for (const Axis& a : b.axes) {
        std::printf("axis");
        for (double x : a) print_bits(x);
        std::printf("\n");
        n *= a.size();
    }
    for (std::size_t s = 0; s < n; ++s) {
        double in[3];
        std::size_t rest = s;
        for (std::size_t j = 0; j < k; ++j) {
            in[j] = b.axes[j][rest % b.axes[j].size()];
            rest /= b.axes[j].size();
        }
        double out[5];
        const kxv_status status = b.call(in, out);
        std::printf("state");
        for (int j = 0; j < b.outputs; ++j) print_bits(out[j]);
        std::printf(" %08" PRIx32 "\n", static_cast<std::uint32_t>(status));
    }
}

}  // namespace

int main() {
    for (const Block& b : kBlocks) print_block(b);
    return 0;
}
