// The C++ side of bench/python_bench.py: one array call of the C API over
// states read from a file, on the caller's thread, timed; or, for FUNCTION
// core:NAME, the core's own loop over the same states, one computing call
// a state with no checks, as a C++ program linking the core writes it.
//
//   kxvlibr_array_loop FUNCTION FILE REPEATS
//
// FILE holds the inputs as native doubles, one whole array after the other
// (each input of the function in its order). Prints the fastest of REPEATS
// calls in seconds, then a checksum of the results so the work is not
// optimised away.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "equilibrium.hpp"
#include "kxv.h"
#include "model.hpp"

namespace {

struct Case {
    const char* name;
    int inputs;
    int outputs;
    kxv_status (*call)(size_t n, const double* const* in, double* const* out, kxv_status* st);
};

const Case cases[] = {
    {"enthalpy", 3, 1,
     [](size_t n, const double* const* i, double* const* o, kxv_status* s) {
         return kxv_enthalpy_array(n, i[0], i[1], i[2], o[0], s, 1);
     }},
    {"enthalpy_sat", 2, 1,
     [](size_t n, const double* const* i, double* const* o, kxv_status* s) {
         return kxv_enthalpy_sat_array(n, i[0], i[1], o[0], s, 1);
     }},
    {"p_sat", 2, 1,
     [](size_t n, const double* const* i, double* const* o, kxv_status* s) {
         return kxv_p_sat_array(n, i[0], i[1], o[0], s, 1);
     }},
    {"part_h", 3, 4,
     [](size_t n, const double* const* i, double* const* o, kxv_status* s) {
         return kxv_part_h_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], s, 1);
     }},
    {"flash", 3, 5,
     [](size_t n, const double* const* i, double* const* o, kxv_status* s) {
         return kxv_flash_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], o[4], s, 1);
     }},
    {"core:enthalpy", 3, 1,
     [](size_t n, const double* const* i, double* const* o, kxv_status*) {
         for (size_t k = 0; k < n; ++k) o[0][k] = kxv::h_TXP(i[0][k], i[1][k], i[2][k]);
         return kxv_status{0};
     }},
    {"core:p_sat", 2, 1,
     [](size_t n, const double* const* i, double* const* o, kxv_status*) {
         for (size_t k = 0; k < n; ++k) o[0][k] = kxv::Psat_TX(i[0][k], i[1][k]);
         return kxv_status{0};
     }},
    {"core:part_h", 3, 4,
     [](size_t n, const double* const* i, double* const* o, kxv_status*) {
         for (size_t k = 0; k < n; ++k) {
             double r[4];
             const double T = i[0][k], X = i[1][k], P = i[2][k];
             kxv::write_partials(kxv::h_TXP(T, X, P), kxv::dhdx_TXP(T, X, P), 100 * X, r);
             for (int j = 0; j < 4; ++j) o[j][k] = r[j];
         }
         return kxv_status{0};
     }},
    {"core:flash", 3, 5,
     [](size_t n, const double* const* i, double* const* o, kxv_status*) {
         for (size_t k = 0; k < n; ++k) {
             const kxv::Flash f = kxv::flash_hPX(i[0][k], i[1][k], i[2][k]);
             o[0][k] = f.q, o[1][k] = f.T, o[2][k] = f.x, o[3][k] = f.hl, o[4][k] = f.hv;
         }
         return kxv_status{0};
     }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FUNCTION FILE REPEATS\n", argv[0]);
        return 2;
    }
    const Case* c = nullptr;
    for (const Case& k : cases)
        if (std::strcmp(k.name, argv[1]) == 0) c = &k;
    const int repeats = std::atoi(argv[3]);
    std::FILE* f = std::fopen(argv[2], "rb");
    if (!c || !f || repeats < 1) {
        std::fprintf(stderr, "%s: no such function, file or repeat count\n", argv[0]);
        return 2;
    }
    std::vector<double> data;
    double buffer[4096];
    for (size_t got; (got = std::fread(buffer, sizeof(double), 4096, f)) > 0;)
        data.insert(data.end(), buffer, buffer + got);
    std::fclose(f);
    const size_t n = data.size() / static_cast<size_t>(c->inputs);
    const double* in[3];
    for (int k = 0; k < c->inputs; ++k) in[k] = data.data() + static_cast<size_t>(k) * n;

    // Results fresh for every call, not yet touched, as numpy allocates them
    // for a Python call; the statuses in one buffer kept from call to call.
    std::vector<kxv_status> status(n);
    double best = 1e300, sum = 0.0;
    for (int r = 0; r < repeats; ++r) {
        std::unique_ptr<double[]> results[5];
        double* out[5];
        for (int k = 0; k < c->outputs; ++k) {
            results[k].reset(new double[n]);
            out[k] = results[k].get();
        }
        const auto start = std::chrono::steady_clock::now();
        c->call(n, in, out, status.data());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best) best = took.count();
        for (int k = 0; k < c->outputs; ++k)
            for (size_t i = 0; i < n; i += 997) sum += out[k][i];
    }
    std::printf("%.9f %.17g\n", best, sum);
    return 0;
}
