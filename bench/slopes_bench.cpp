// Slopes side by side with the value alone and with central differences of
// the value, in one run: each case over the same states, the slopes exact
// (closed forms, or one evaluation at the root of a solve), the differences
// two more evaluations (or solves) per input. bench/README.md gives the
// ratios.
#include <benchmark/benchmark.h>

#include <vector>

#include "correlations.hpp"
#include "equilibrium.hpp"
#include "equilibrium_slopes.hpp"
#include "kxv.h"
#include "model.hpp"
#include "slopes.hpp"

namespace {

using namespace kxv;

// a, b and c are Tc, X and P in that order. The macros below index them as in[0], in[1] and in[2].
struct State {
    double a, b, c;
};

// Solution states (Tc, X, P) inside the ranges.
const std::vector<State>& states() {
    // Built once, on first use: 5 temperatures × 4 fractions give 20 states, each at P = 2 +
    // Tc/10. For example, Tc = 45 gives P = 6.5 kPa.
    static const std::vector<State> s = [] {
        std::vector<State> v;
        for (double Tc : {20.0, 45.0, 70.0, 95.0, 130.0})
            for (double X : {0.3, 0.45, 0.55, 0.62}) v.push_back({Tc, X, 2.0 + Tc / 10});
        return v;
    }();
    return s;
}

template <typename F>
void over_states(benchmark::State& st, F f) {
    const std::vector<State>& s = states();
    // Steps through the states one per timed iteration and wraps to the first after the twentieth,
    // so value, slopes and differences all cost the same mix of states.
    std::size_t i = 0;
    for (auto _ : st) {
        f(s[i]);
        if (++i == s.size()) i = 0;
    }
}

// Central differences of a function of two or three inputs: the value and
// two more evaluations per input.
template <int N, typename V>
void central(const State& x, V value, const double* h, double* d) {
    double in[3] = {x.a, x.b, x.c};
    // The value itself is evaluated too, so this path pays the same base cost as the other two
    // plus two evaluations per input.
    benchmark::DoNotOptimize(value(in));
    // Only the first N inputs are stepped, so two-input cases leave in[2] fixed.
    for (int k = 0; k < N; ++k) {
        double up[3] = {in[0], in[1], in[2]}, down[3] = {in[0], in[1], in[2]};
        up[k] += h[k];
        down[k] -= h[k];
        // This is a central difference. For Tc with a step of 1e-2, it is (value(Tc + 0.01) −
        // value(Tc − 0.01)) / 0.02.
        d[k] = (value(up) - value(down)) / (2 * h[k]);
    }
}

// These are the steps for in[0], in[1] and in[2] in order: 1e-2 for Tc, 1e-4 for X and 1e-3 for P.
constexpr double kSteps[3] = {1e-2, 1e-4, 1e-3};

// Defines and registers three benchmarks per property. VALUE maps the input array to the plain
// call, and SLOPED maps it to the call that also fills d.
#define CASES(name, N, VALUE, SLOPED)                                      \
    void name##_value(benchmark::State& st) {                              \
        over_states(st, [](const State& x) {                               \
            const double in[3] = {x.a, x.b, x.c};                          \
            benchmark::DoNotOptimize(VALUE(in));                           \
        });                                                                \
    }                                                                      \
    void name##_slopes(benchmark::State& st) {                             \
        over_states(st, [](const State& x) {                               \
            const double in[3] = {x.a, x.b, x.c};                          \
            double d[3];                                                   \
            benchmark::DoNotOptimize(SLOPED(in, d));                       \
            benchmark::DoNotOptimize(d[0]);                                \
        });                                                                \
    }                                                                      \
    void name##_differences(benchmark::State& st) {                        \
        over_states(st, [](const State& x) {                               \
            double d[3];                                                   \
            central<N>(                                                    \
                x, [](const double* in) { return VALUE(in); }, kSteps, d); \
            benchmark::DoNotOptimize(d[0]);                                \
        });                                                                \
    }                                                                      \
    BENCHMARK(name##_value);                                               \
    BENCHMARK(name##_slopes);                                              \
    BENCHMARK(name##_differences);

// These macros adapt the three-element array to each function's own argument order. TSAT passes P
// then X, and XSAT passes Tc then P.
#define H(in) h_TXP(in[0], in[1], in[2])
#define H_S(in, d) h_slopes_TXP(in[0], in[1], in[2], d)
#define MUW(in) muw_TXP(in[0], in[1], in[2])
#define MUW_S(in, d) muw_slopes_TXP(in[0], in[1], in[2], d)
#define CP(in) cp_TXP(in[0], in[1], in[2])
#define CP_S(in, d) cp_slopes_TXP(in[0], in[1], in[2], d)
#define PSAT(in) Psat_TX(in[0], in[1])
#define PSAT_S(in, d) Psat_slopes_TX(in[0], in[1], d)
#define TSAT(in) Tsat_PX(in[2], in[1])
#define TSAT_S(in, d) Tsat_slopes_PX(in[2], in[1], d)
#define XSAT(in) Xsat_TP(in[0], in[2])
#define XSAT_S(in, d) Xsat_slopes_TP(in[0], in[2], d)
#define HSAT(in) h_sat_TX(in[0], in[1])
#define HSAT_S(in, d) h_sat_slopes_TX(in[0], in[1], d)

#define S(in) s_TXP(in[0], in[1], in[2])
#define S_S(in, d) s_slopes_TXP(in[0], in[1], in[2], d)
// In the value forms, MUS and V scale X by 100, while their slope forms pass X unscaled.
#define MUS(in) mus_TXP(in[0], 100 * in[1], in[2])
#define MUS_S(in, d) mus_slopes_TXP(in[0], in[1], in[2], d)
#define V(in) v_TX(in[0], 100 * in[1])
#define V_S(in, d) v_slopes_TX(in[0], in[1], d)
#define VISC(in) visc_TX(in[0], in[1])
#define VISC_S(in, d) visc_slopes_TX(in[0], in[1], d)
#define COND(in) k_TX(in[0], in[1])
#define COND_S(in, d) k_slopes_TX(in[0], in[1], d)
#define REFI(in) refindex_TX(in[0], in[1])
#define REFI_S(in, d) refindex_slopes_TX(in[0], in[1], d)

// Each line expands into name_value, name_slopes and name_differences. N sets how many inputs
// central() steps.
CASES(enthalpy, 3, H, H_S)
CASES(entropy, 3, S, S_S)
CASES(mu_salt, 3, MUS, MUS_S)
CASES(volume, 2, V, V_S)
CASES(viscosity, 2, VISC, VISC_S)
CASES(conductivity, 2, COND, COND_S)
CASES(refractive_index, 2, REFI, REFI_S)
CASES(mu_water, 3, MUW, MUW_S)
CASES(cp, 3, CP, CP_S)
CASES(p_sat, 2, PSAT, PSAT_S)
CASES(t_sat, 2, TSAT, TSAT_S)
CASES(x_sat, 2, XSAT, XSAT_S)
CASES(h_sat, 2, HSAT, HSAT_S)

// The flash: two-phase feeds at 5 kPa; differences in h, P and x_in.
const double kFeeds[][3] = {{200, 5, 0.5}, {300, 5, 0.55}, {150, 1, 0.55}, {400, 8, 0.5}};

void flash_value(benchmark::State& st) {
    int i = 0;
    for (auto _ : st) {
        // The mask i & 3 cycles through the four feeds, 0, 1, 2, 3, 0, and so on.
        const double* f = kFeeds[i++ & 3];
        benchmark::DoNotOptimize(flash_hPX(f[0], f[1], f[2]));
    }
}
void flash_slopes(benchmark::State& st) {
    int i = 0;
    double d[15];
    for (auto _ : st) {
        const double* f = kFeeds[i++ & 3];
        benchmark::DoNotOptimize(flash_slopes_hPX(f[0], f[1], f[2], d));
        benchmark::DoNotOptimize(d[0]);
    }
}
void flash_differences(benchmark::State& st) {
    int i = 0;
    // These are the steps for h, P and x_in. Only the difference of q is kept, with no division,
    // since only its cost is measured.
    const double h[3] = {1e-2, 1e-3, 1e-5};
    for (auto _ : st) {
        const double* f = kFeeds[i++ & 3];
        benchmark::DoNotOptimize(flash_hPX(f[0], f[1], f[2]));
        for (int k = 0; k < 3; ++k) {
            double up[3] = {f[0], f[1], f[2]}, down[3] = {f[0], f[1], f[2]};
            up[k] += h[k];
            down[k] -= h[k];
            // Each input costs two more flashes, so a differences iteration runs seven flashes in
            // all.
            benchmark::DoNotOptimize(flash_hPX(up[0], up[1], up[2]).q -
                                     flash_hPX(down[0], down[1], down[2]).q);
        }
    }
}
BENCHMARK(flash_value);
BENCHMARK(flash_slopes);
BENCHMARK(flash_differences);

// The C API's arrays: 1000 states of p_sat through kxv_call (its solves
// side by side) and kxv_call_slopes.
void capi(benchmark::State& st, bool sloped) {
    const std::size_t n = 1000;
    std::vector<double> Tc(n), X(n), P(n), dT(n), dX(n);
    // The states run from Tc = 20, X = 0.4 up to Tc = 119.9, X = 0.5998 at i = 999.
    for (std::size_t i = 0; i < n; ++i) Tc[i] = 20 + 0.1 * i, X[i] = 0.4 + 0.0002 * i;
    const double* in[] = {Tc.data(), X.data()};
    double* out[] = {P.data()};
    double* s[] = {dT.data(), dX.data()};
    for (auto _ : st) {
        // Both calls use one p_sat over all 1000 states, with two input columns and one output
        // column. The sloped call also fills dT and dX.
        benchmark::DoNotOptimize(sloped
                                     ? kxv_call_slopes(KXV_P_SAT, n, 2, in, 1, out, s, nullptr, 1)
                                     : kxv_call(KXV_P_SAT, n, 2, in, 1, out, nullptr, 1));
    }
}
// These wrappers give BENCHMARK plain functions, fixing the sloped flag for each.
void capi_p_sat_value(benchmark::State& st) { capi(st, false); }
void capi_p_sat_slopes(benchmark::State& st) { capi(st, true); }
BENCHMARK(capi_p_sat_value);
BENCHMARK(capi_p_sat_slopes);

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
