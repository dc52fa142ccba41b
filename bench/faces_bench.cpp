// The faces side by side in one run:
//  - Frame/<export>/{frame,hand}: a closed-form export through the module's
//    shared frame, and the same export written out by hand (a module built
//    for the benchmarks), both loaded by path and called as a host calls;
//  - States/<function>/{core,array,scalar}: 10^6 states through the core's
//    own loop, one C API array call, and the C API's scalar call in a loop;
//  - Threads/p_sat/<n>: one array call of 10^6 equilibrium pressures on n
//    threads.
// bench/faces_report.py turns a JSON run into the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "equilibrium.hpp"
#include "kxv.h"
#include "kxv_caller.hpp"
#include "model.hpp"

namespace {

// ---- Exports through the frame and written by hand ---------------------------------

const kxvcaller::Module& loaded(const char* path) {
    static std::vector<std::pair<std::string, kxvcaller::Module>> modules;
    for (auto& [p, m] : modules)
        if (p == path) return m;
    std::string error;
    modules.emplace_back(path, kxvcaller::load_module(path, &error));
    if (!modules.back().second.handle) std::fprintf(stderr, "%s\n", error.c_str());
    return modules.back().second;
}

struct HostCall {
    ValueNode in[3];
    ValueNode out[5];
    char text[256];
};

void add_export(const std::string& name, const std::vector<double>& in, int outputs) {
    for (const auto& [kind, path] :
         {std::pair{"frame", KXVLIBR_MODULE_PATH}, std::pair{"hand", KXVLIBR_HANDWRITTEN_PATH}}) {
        void* fn = kxvcaller::find_export(loaded(path), name.c_str());
        const auto b = benchmark::RegisterBenchmark(
            ("Frame/" + name + "/" + kind).c_str(), [fn, in, outputs](benchmark::State& state) {
                if (!fn) return state.SkipWithError("no export");
                HostCall c;
                for (std::size_t i = 0; i < in.size(); ++i)
                    c.in[i] = {in[i], i + 1 < in.size() ? &c.in[i + 1] : nullptr};
                for (int i = 0; i < outputs; ++i)
                    c.out[i] = {0, i + 1 < outputs ? &c.out[i + 1] : nullptr};
                c.text[0] = '\0';
                if (outputs == 0) {
                    auto f = reinterpret_cast<kxvcaller::FunctionFn>(fn);
                    for (auto _ : state) {
                        int mode = 0;
                        benchmark::DoNotOptimize(f(c.text, &mode, c.in));
                    }
                } else {
                    auto f = reinterpret_cast<kxvcaller::ProcedureFn>(fn);
                    for (auto _ : state) {
                        int mode = 0;
                        f(c.text, &mode, c.in, c.out);
                        benchmark::DoNotOptimize(c.out[0].value);
                    }
                }
            });
        // Repeated runs report their median and, beside it, their fastest
        // run: on a shared machine the fastest is the one least disturbed.
        b->ComputeStatistics("min", [](const std::vector<double>& v) {
            return *std::min_element(v.begin(), v.end());
        });
    }
}

// ---- 10^6 states -----------------------------------------------------------------

constexpr std::size_t kStates = 1000000;

// Solution states of an absorption machine: 5..150 degC, 40..70 % LiBr,
// 0.7..100 kPa, and flash feeds around their boiling points.
struct States {
    std::vector<double> Tc, X, P, h;
    States() : Tc(kStates), X(kStates), P(kStates), h(kStates) {
        for (std::size_t i = 0; i < kStates; ++i) {
            const double u = double(i % 1000) / 999, w = double(i / 1000) / 999;
            Tc[i] = 5 + 145 * u;
            X[i] = 0.4 + 0.3 * w;
            P[i] = 0.7 + 99.3 * w;
            h[i] = 100 + 200 * u;
        }
    }
};

const States& states() {
    static const States s;
    return s;
}

template <typename Run>
void add_states(const std::string& name, Run run) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [run](benchmark::State& state) {
                                     for (auto _ : state) run();
                                     state.SetItemsProcessed(state.iterations() * kStates);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->ComputeStatistics("min", [](const std::vector<double>& v) {
            return *std::min_element(v.begin(), v.end());
        });
}

void state_benchmarks() {
    static std::vector<double> o0(kStates), o1(kStates), o2(kStates), o3(kStates), o4(kStates);
    static std::vector<kxv_status> st(kStates);
    const States& s = states();
    add_states("States/enthalpy/core", [&] {
        for (std::size_t i = 0; i < kStates; ++i) o0[i] = kxv::h_TXP(s.Tc[i], s.X[i], s.P[i]);
    });
    add_states("States/enthalpy/array", [&] {
        kxv_enthalpy_array(kStates, s.Tc.data(), s.X.data(), s.P.data(), o0.data(), st.data(), 1);
    });
    add_states("States/p_sat/core", [&] {
        for (std::size_t i = 0; i < kStates; ++i) o0[i] = kxv::Psat_TX(s.Tc[i], s.X[i]);
    });
    add_states("States/p_sat/array",
               [&] { kxv_p_sat_array(kStates, s.Tc.data(), s.X.data(), o0.data(), st.data(), 1); });
    add_states("States/p_sat/scalar", [&] {
        for (std::size_t i = 0; i < kStates; ++i) st[i] = kxv_p_sat(s.Tc[i], s.X[i], &o0[i]);
    });
    add_states("States/part_h/core", [&] {
        for (std::size_t i = 0; i < kStates; ++i) {
            double r[4];
            kxv::write_partials(kxv::h_TXP(s.Tc[i], s.X[i], s.P[i]),
                                kxv::dhdx_TXP(s.Tc[i], s.X[i], s.P[i]), 100 * s.X[i], r);
            o0[i] = r[0], o1[i] = r[1], o2[i] = r[2], o3[i] = r[3];
        }
    });
    add_states("States/part_h/array", [&] {
        kxv_part_h_array(kStates, s.Tc.data(), s.X.data(), s.P.data(), o0.data(), o1.data(),
                         o2.data(), o3.data(), st.data(), 1);
    });
    static std::vector<double> P10(kStates);  // flash pressures, 0.07..10 kPa
    for (std::size_t i = 0; i < kStates; ++i) P10[i] = s.P[i] * 0.1;
    add_states("States/flash/core", [&] {
        for (std::size_t i = 0; i < kStates; ++i) {
            const kxv::Flash f = kxv::flash_hPX(s.h[i], P10[i], s.X[i]);
            o0[i] = f.q, o1[i] = f.T, o2[i] = f.x, o3[i] = f.hl, o4[i] = f.hv;
        }
    });
    add_states("States/flash/array", [&] {
        kxv_flash_array(kStates, s.h.data(), P10.data(), s.X.data(), o0.data(), o1.data(),
                        o2.data(), o3.data(), o4.data(), st.data(), 1);
    });
    for (int threads : {1, 2}) {
        add_states("Threads/p_sat/" + std::to_string(threads), [&, threads] {
            kxv_p_sat_array(kStates, s.Tc.data(), s.X.data(), o0.data(), st.data(), threads);
        });
    }
}

}  // namespace

int main(int argc, char** argv) {
    add_export("LiBrKXVuw", {50, 0.5, 10}, 0);
    add_export("LiBrKXVh", {50, 0.5, 10}, 0);
    add_export("LiBrKXVv", {50, 0.5}, 0);
    add_export("LiBrKXVRefIndex", {50, 0.5}, 0);
    add_export("LiBrKXVCond", {50, 0.5}, 0);
    add_export("LibrKXVpart_h", {50, 0.5, 10}, 4);
    state_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
