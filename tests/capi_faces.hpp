// Every function of the C API, as its description gives it, as a uniform
// pair of calls through kxv_call: one state, and n states over input and
// output arrays indexed by position, so that tests and the fuzzer go through
// every function in one loop and pick up a new one from its record alone.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kxv.h"

namespace kxvtest {

using Scalar = std::function<kxv_status(const double* in, double* out)>;
using Array = std::function<kxv_status(std::size_t n, const double* const* in, double* const* out,
                                       kxv_status* status, int threads)>;

struct Face {
    std::string name;
    kxv_function f;
    std::string export_name;  // empty for a function of the C API alone
    int inputs, outputs;      // outputs 0: a single-result function
    Scalar scalar;
    Array array;
};

inline std::vector<Face> described_faces() {
    std::vector<Face> faces;
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        const auto f = static_cast<kxv_function>(i);
        kxv_info d;
        if (kxv_describe(f, &d) != KXV_OK) throw std::logic_error("a function id without record");
        const int ins = d.inputs, outs = d.outputs;
        Array array = [f, ins, outs](std::size_t n, const double* const* in, double* const* out,
                                     kxv_status* status, int threads) {
            return kxv_call(f, n, ins, in, outs, out, status, threads);
        };
        Scalar scalar = [f, ins, outs](const double* in, double* out) {
            const double* in_rows[KXV_MAX_INPUTS];
            double* out_rows[KXV_MAX_OUTPUTS];
            for (int k = 0; k < ins; ++k) in_rows[k] = in + k;
            for (int k = 0; k < outs; ++k) out_rows[k] = out + k;
            kxv_status status = 0;
            const kxv_status call = kxv_call(f, 1, ins, in_rows, outs, out_rows, &status, 1);
            return (call & KXV_CALL_BITS) ? call : status;
        };
        faces.push_back({d.name, f, d.export_name ? d.export_name : "", d.inputs,
                         d.procedure ? d.outputs : 0, std::move(scalar), std::move(array)});
    }
    return faces;
}

inline const std::vector<Face> kFaces = described_faces();

}  // namespace kxvtest
