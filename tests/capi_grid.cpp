// Prints the C API's scalar results over a grid of states, as bits, for the
// faces of other languages to compare with theirs bit for bit.
//
// For each function (and each input count of those with an optional P):
//   function <name> <inputs> <outputs>
//   axis <x> <x> ...            one line per input: the values along it
//   state <y1> ... <yk> <status> one line per state of the product of the
//                                axes, the first axis varying fastest
// <x>, <y> are the 16 hex digits of a double's bits, <status> 8 hex digits.
//
// With --slopes, the functions that have slopes, each state's outputs
// followed by their partial derivatives in kxv_call_slopes' order (output
// by output, input by input), the count on the function line including them.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capi_faces.hpp"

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
const Axis kXflash = {0.0, 0.3, 0.5, 0.55, 0.6, 0.7, 0.85};

// The axis of an input, by its name: a pressure is a state variable beside
// a temperature and a mass fraction, else the pressure a solution boils at
// or a vessel is held at.
const Axis& axis_of(const std::string& input, bool with_tc) {
    static const Axis kOther = {-1.0, 0.0, 0.5, 1.0, 10.0, 100.0, NAN};
    if (input == "Tc") return kTc;
    if (input == "X") return kX;
    if (input == "P") return with_tc ? kP : kPsat;
    if (input == "h") return kH;
    if (input == "x_in") return kXflash;
    return kOther;
}

// A function of the C API over the product of its axes, under the name the
// language packages give it (a short form under its long form's name).
struct Block {
    const kxvtest::Face* face;
    std::string name;
    std::vector<Axis> axes;
};

std::vector<Block> blocks() {
    std::vector<Block> all;
    for (const kxvtest::Face& f : kxvtest::kFaces) {
        kxv_info d;
        kxv_describe(f.f, &d);
        kxv_info named = d;
        if (d.long_form >= 0) kxv_describe(static_cast<kxv_function>(d.long_form), &named);
        bool with_tc = false;
        for (int k = 0; k < d.inputs; ++k) with_tc |= std::string(d.input[k].name) == "Tc";
        Block b{&f, named.name, {}};
        for (int k = 0; k < d.inputs; ++k) b.axes.push_back(axis_of(d.input[k].name, with_tc));
        all.push_back(std::move(b));
    }
    return all;
}

// One state with its slopes through kxv_call_slopes: the outputs, then the
// slopes, into out.
kxv_status sloped_state(kxv_function f, int inputs, int outputs, const double* in, double* out) {
    const double* in_rows[KXV_MAX_INPUTS];
    double* out_rows[KXV_MAX_OUTPUTS * (1 + KXV_MAX_INPUTS)];
    for (int j = 0; j < inputs; ++j) in_rows[j] = in + j;
    for (int k = 0; k < outputs * (1 + inputs); ++k) out_rows[k] = out + k;
    kxv_status status = 0;
    const kxv_status call =
        kxv_call_slopes(f, 1, inputs, in_rows, outputs, out_rows, out_rows + outputs, &status, 1);
    return (call & KXV_CALL_BITS) ? call : status;
}

void print_block(const Block& b, bool slopes) {
    const kxvtest::Face& f = *b.face;
    const int outputs = f.outputs == 0 ? 1 : f.outputs;
    const std::size_t k = b.axes.size();
    const int printed = slopes ? outputs * (1 + f.inputs) : outputs;
    std::printf("function %s %zu %d\n", b.name.c_str(), k, printed);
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
        double out[KXV_MAX_OUTPUTS * (1 + KXV_MAX_INPUTS)];
        const kxv_status status =
            slopes ? sloped_state(f.f, f.inputs, outputs, in, out) : f.scalar(in, out);
        std::printf("state");
        for (int j = 0; j < printed; ++j) print_bits(out[j]);
        std::printf(" %08" PRIx32 "\n", static_cast<std::uint32_t>(status));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool slopes = argc > 1 && std::strcmp(argv[1], "--slopes") == 0;
    for (const Block& b : blocks()) {
        kxv_info d;
        kxv_describe(b.face->f, &d);
        if (!slopes || d.slopes) print_block(b, slopes);
    }
    return 0;
}
