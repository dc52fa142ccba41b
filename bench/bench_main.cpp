// The cost of every export as a host calls it, of every internal computing
// function, and beside each the cost floor: the transcendental calls its
// result cannot do without, times its passes where it iterates. The solvers
// also run in their plain, term-by-term forms, in the same run.
//
// Benchmarks are named <case>/<kind>: kind "call" is the function or export
// itself, "floor" its floor and "plain" the plain form. Iterating cases
// report their passes as the counter "passes" (for the flash also the
// passes of its temperature solves, "solver_passes"). bench/report.py turns
// a JSON run into the results table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "correlations.hpp"
#include "equilibrium.hpp"
#include "kxv_caller.hpp"
#include "model.hpp"
#include "plain.hpp"

namespace {

// ---- The floor ----------------------------------------------------------------

// How many of each transcendental call a result needs.
struct Cost {
    int log = 0;    // natural logarithm: ln T, ln P, ln(T/Ts)
    int pow11 = 0;  // x^1.1
    int pow01 = 0;  // x^0.1
    int root = 0;   // pow(D, 0.5) of the vapour-pressure curve and the crystallisation line
    int exp = 0;
};

Cost operator+(Cost a, const Cost& b) {
    a.log += b.log;
    a.pow11 += b.pow11;
    a.pow01 += b.pow01;
    a.root += b.root;
    a.exp += b.exp;
    return a;
}

// Each call on an argument the compiler cannot see, so none is folded,
// hoisted or merged with another. (benchmark::DoNotOptimize on a double may
// hand the compiler a general register it never filled: GCC 12 with
// Google Benchmark 1.7 returns 0 here. An SSE register operand costs nothing.)
double opaque(double v) {
#if defined(__SSE2__)
    asm volatile("" : "+x"(v));
#else
    asm volatile("" : "+m"(v));
#endif
    return v;
}

// v, made to depend on prev at the cost of two one-cycle bit operations: a
// step of a floor cannot start before the step it depends on has finished,
// as in the function itself.
double after(double v, double prev) {
#if defined(__SSE2__)
    const double zero = 0;
    asm volatile("andpd %1, %0" : "+x"(prev) : "x"(zero));  // all bits 0, once prev is known
    asm volatile("orpd %1, %0" : "+x"(v) : "x"(prev));      // v itself
#else
    v += prev - prev;
#endif
    return v;
}

// One call of each kind, its argument waiting for prev.
double ln(double prev) { return std::log(after(323.15, prev)); }
double pow11(double prev) { return std::pow(after(50.0, prev), 1.1); }
double pow01(double prev) { return std::pow(after(50.0, prev), 0.1); }
double root(double prev) { return std::pow(after(2.9e6, prev), 0.5); }
double ex(double prev) { return std::exp(after(0.31, prev)); }

// A floor runs its calls in steps: the calls of a step may run side by
// side, and their arguments wait for the results of the step before. Each
// floor is written out as such a chain, so that running it costs little
// beyond the calls.
using Floor = std::function<void()>;

// The calls of a closed form, side by side.
Floor calls(const Cost& c) {
    if (c.log + c.pow11 + c.pow01 + c.root + c.exp == 0) return {};  // no floor to measure
    return [c] {
        double sum = 0;
        for (int i = 0; i < c.log; ++i) sum += ln(0);
        for (int i = 0; i < c.pow11; ++i) sum += pow11(0);
        for (int i = 0; i < c.pow01; ++i) sum += pow01(0);
        for (int i = 0; i < c.root; ++i) sum += root(0);
        for (int i = 0; i < c.exp; ++i) sum += ex(0);
        benchmark::DoNotOptimize(sum);
    };
}

// ---- Registration ---------------------------------------------------------------

// Repeated runs report their median and, beside it, their fastest run.
benchmark::internal::Benchmark* with_min(benchmark::internal::Benchmark* b) {
    return b->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// A benchmark of its own loop over the state.
template <typename Run>
void add_run(const std::string& name, Run run) {
    with_min(benchmark::RegisterBenchmark(name.c_str(), run));
}

// A benchmark of one call of f per iteration.
template <typename F>
void add(const std::string& name, F f) {
    add_run(name, [f](benchmark::State& state) {
        for (auto _ : state) f();
    });
}

void add_floor(const std::string& key, const Floor& floor) {
    if (floor) add(key + "/floor", floor);
}

template <typename F>
void add_case(const std::string& key, const Floor& floor, F f) {
    add(key + "/call", f);
    add_floor(key, floor);
}

template <typename F>
void add_case(const std::string& key, const Cost& c, F f) {
    add_case(key, calls(c), f);
}

void set_passes(const std::string& key, int passes, int solver_passes = -1) {
    benchmark::RegisterBenchmark((key + "/passes").c_str(), [=](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(passes);
        state.counters["passes"] = passes;
        if (solver_passes >= 0) state.counters["solver_passes"] = solver_passes;
    })->Iterations(1);
}

// Results of the computing functions must be used, and their arguments
// unknown to the compiler.
#define CALL(expr) [=] { benchmark::DoNotOptimize(expr); }

// The floors of the model's terms and of the vapour.
const Cost kLog{1, 0, 0, 0, 0};
const Cost kPow11{0, 1, 0, 0, 0};
const Cost kPow01{0, 0, 1, 0, 0};
const Cost kRoot{0, 0, 0, 1, 0};
const Cost kExp{0, 0, 0, 0, 1};
const Cost kNone{};
// The saturated vapour at a pressure: log10 P, then the root of the curve;
// the vapour's chemical potential then takes ln(T/Ts).
void vapour_state() { benchmark::DoNotOptimize(root(ln(0))); }
void vapour_potential() { benchmark::DoNotOptimize(ln(root(ln(0)))); }

// Two chemical potentials of the salt at one temperature (one ln T, the
// powers of each concentration), then the exponential.
void gamma_floor() {
    benchmark::DoNotOptimize(ex(ln(0) + (pow01(0) + pow11(0)) + (pow01(0) + pow11(0))));
}

// ---- Internal computing functions -------------------------------------------------

void closed_forms() {
    const double Tc = opaque(50), X = opaque(0.5), x = opaque(50), P = opaque(10);
    add_case("g_TXP(50,0.5,10)", kLog + kPow11, CALL(kxv::g_TXP(Tc, X, P)));
    add_case("dgdx_TXP(50,0.5,10)", kLog + kPow01, CALL(kxv::dgdx_TXP(Tc, X, P)));
    add_case("muw_TXP(50,0.5,10)", kLog + kPow11, CALL(kxv::muw_TXP(Tc, X, P)));
    add_case("mus_TXP(50,50,10)", kLog + kPow01 + kPow11, CALL(kxv::mus_TXP(Tc, x, P)));
    add_case("h_TXP(50,0.5,10)", kLog + kPow11, CALL(kxv::h_TXP(Tc, X, P)));
    add_case("dhdx_TXP(50,0.5,10)", kLog + kPow01, CALL(kxv::dhdx_TXP(Tc, X, P)));
    add_case("s_TXP(50,0.5,10)", kLog + kPow11, CALL(kxv::s_TXP(Tc, X, P)));
    add_case("dsdx_TXP(50,0.5,10)", kLog + kPow01, CALL(kxv::dsdx_TXP(Tc, X, P)));
    add_case("cp_TXP(50,0.5,10)", kPow11, CALL(kxv::cp_TXP(Tc, X, P)));
    add_case("v_TX(50,50)", kNone, CALL(kxv::v_TX(Tc, x)));
    add_case("dvdx_TX(50,50)", kNone, CALL(kxv::dvdx_TX(Tc, x)));
    add_case("write_partials", kNone, [=] {
        double out[4];
        kxv::write_partials(Tc, X, x, out);
        benchmark::DoNotOptimize(out);
    });
    add_case("Tsatw_P(5)", vapour_state, CALL(kxv::Tsatw_P(opaque(5))));
    add_case("hv_TP(323.15,5)", vapour_state, CALL(kxv::hv_TP(opaque(323.15), opaque(5))));
    add_case("muv_TP(323.15,5)", vapour_potential, CALL(kxv::muv_TP(opaque(323.15), opaque(5))));
    add_case("k_TX(50,0.5)", kNone, CALL(kxv::k_TX(Tc, X)));
    add_case("visc_TX(50,0.5)", kExp, CALL(kxv::visc_TX(Tc, X)));
    add_case("refindex_TX(50,0.5)", kNone, CALL(kxv::refindex_TX(Tc, X)));
    add_case("tcryst_X(0.6)", kRoot, CALL(kxv::tcryst_X(opaque(0.6))));
    add_case("reference_solution(25)", kNone, CALL(kxv::reference_solution(opaque(25)).X));
    set_passes("reference_solution(25)", kxv::reference_solution(25).passes);
    add_case("gamma_TXP(25,0.5,10)", gamma_floor, CALL(kxv::gamma_TXP(opaque(25), X, P)));
}

// The floors of the solvers: once what the fixed inputs need, then per pass
// what changes with the iterate, for the residual at the iterate and at the
// iterate plus the step side by side.
Floor psat_floor(int passes) {
    // ln T beside x^1.1; per pass ln P, the root and ln(T/Ts) of the vapour.
    return [passes] {
        double prev = ln(0) + pow11(0);
        for (int n = 0; n < passes; ++n) {
            prev = ln(prev) + ln(prev);
            prev = root(prev) + root(prev);
            prev = ln(prev) + ln(prev);
        }
        benchmark::DoNotOptimize(prev);
    };
}

Floor tsat_floor(int passes) {
    // The vapour at P beside x^1.1; per pass ln T and ln(T/Ts).
    return [passes] {
        double prev = root(ln(0) + pow11(0));
        for (int n = 0; n < passes; ++n) prev = (ln(prev) + ln(prev)) + (ln(prev) + ln(prev));
        benchmark::DoNotOptimize(prev);
    };
}

Floor xsat_floor(int passes) {
    // ln T beside the vapour term; per pass x^1.1.
    return [passes] {
        double prev = ln(root(ln(0)) + ln(0));
        for (int n = 0; n < passes; ++n) prev = pow11(prev) + pow11(prev);
        benchmark::DoNotOptimize(prev);
    };
}

void solvers() {
    const struct {
        double Tc, X;
        const char* what;
    } psat[] = {{50, 0.5, "(50,0.5)"}, {0, 0.7, "(0,0.7)"}, {20, 0.8, "(20,0.8)"}};
    for (const auto& s : psat) {
        const double Tc = opaque(s.Tc), X = opaque(s.X);
        int n = 0;
        kxv::Psat_TX(Tc, X, &n);
        const std::string key = std::string("Psat_TX") + s.what;
        add_case(key, psat_floor(n), CALL(kxv::Psat_TX(Tc, X)));
        add(key + "/plain", CALL(kxv::plain::Psat_TX(Tc, X)));
        set_passes(key, n);
        // The saturated properties: the pressure solve, then the property
        // from the solve's powers and ln T.
        add_case(std::string("h_sat_TX") + s.what, psat_floor(n), CALL(kxv::h_sat_TX(Tc, X)));
        add(std::string("h_sat_TX") + s.what + "/plain", CALL(kxv::plain::h_sat_TX(Tc, X)));
        set_passes(std::string("h_sat_TX") + s.what, n);
    }
    {
        const double Tc = opaque(50), X = opaque(0.5);
        int n = 0;
        kxv::Psat_TX(50, 0.5, &n);
        add_case("s_sat_TX(50,0.5)", psat_floor(n), CALL(kxv::s_sat_TX(Tc, X)));
        add("s_sat_TX(50,0.5)/plain", CALL(kxv::plain::s_sat_TX(Tc, X)));
        set_passes("s_sat_TX(50,0.5)", n);
        add_case("cp_sat_TX(50,0.5)", psat_floor(n), CALL(kxv::cp_sat_TX(Tc, X)));
        add("cp_sat_TX(50,0.5)/plain", CALL(kxv::plain::cp_sat_TX(Tc, X)));
        set_passes("cp_sat_TX(50,0.5)", n);
    }
    const struct {
        double P, X;
        const char* what;
    } tsat[] = {{5, 0.5, "(5,0.5)"}, {0.01, 0.65, "(0.01,0.65)"}};
    for (const auto& s : tsat) {
        const double P = opaque(s.P), X = opaque(s.X);
        int n = 0;
        kxv::Tsat_PX(P, X, &n);
        const std::string key = std::string("Tsat_PX") + s.what;
        add_case(key, tsat_floor(n), CALL(kxv::Tsat_PX(P, X)));
        add(key + "/plain", CALL(kxv::plain::Tsat_PX(P, X)));
        set_passes(key, n);
    }
    const struct {
        double Tc, P;
        const char* what;
    } xsat[] = {{40, 2, "(40,2)"}, {5, 0.1, "(5,0.1)"}};
    for (const auto& s : xsat) {
        const double Tc = opaque(s.Tc), P = opaque(s.P);
        int n = 0;
        kxv::Xsat_TP(Tc, P, &n);
        const std::string key = std::string("Xsat_TP") + s.what;
        add_case(key, xsat_floor(n), CALL(kxv::Xsat_TP(Tc, P)));
        add(key + "/plain", CALL(kxv::plain::Xsat_TP(Tc, P)));
        set_passes(key, n);
    }
}

// The flash: the vapour at P once beside x^1.1 of the feed, the passes of
// every temperature solve, ln T of each liquid enthalpy and x^1.1 of each
// liquid the two-phase search tries; the liquid-only search takes two ln T
// per pass.
Floor flash_floor(double h, double P, double x_in, int* passes, int* solver_passes) {
    kxv::plain::flash_hPX(h, P, x_in, passes, solver_passes);
    const bool two_phase = kxv::plain::flash_hPX(h, P, x_in).hv != kxv::kNotSettled;
    return [two_phase, n = *passes, m = *solver_passes] {
        double prev = ln(root(ln(0) + pow11(0)));  // the vapour, x^1.1 and h of the feed
        for (int i = 0; i < m; ++i) prev = (ln(prev) + ln(prev)) + (ln(prev) + ln(prev));
        if (two_phase)
            for (int i = 0; i < n; ++i) prev = ln(pow11(prev));
        else
            for (int i = 0; i < n; ++i) prev = ln(prev) + ln(prev);
        benchmark::DoNotOptimize(prev);
    };
}

void flashes() {
    const struct {
        double h, P, x;
        const char* what;
    } rows[] = {
        {100, 5, 0.5, "(100,5,0.5)"},    // liquid only
        {200, 5, 0.5, "(200,5,0.5)"},    // low quality
        {1000, 5, 0.5, "(1000,5,0.5)"},  // q = 0.29
        {1400, 5, 0.5, "(1400,5,0.5)"},  // q = 0.39, near the end of convergence
    };
    for (const auto& r : rows) {
        const double h = opaque(r.h), P = opaque(r.P), x = opaque(r.x);
        int n = 0, m = 0;
        const Floor floor = flash_floor(r.h, r.P, r.x, &n, &m);
        const std::string key = std::string("flash_hPX") + r.what;
        add_case(key, floor, CALL(kxv::flash_hPX(h, P, x).q));
        add(key + "/plain", CALL(kxv::plain::flash_hPX(h, P, x).q));
        set_passes(key, n, m);
    }
}

// ---- The exports, through the module ---------------------------------------------

void* module_export(const char* name) {
    static const kxvcaller::Module m = [] {
        std::string error;
        return kxvcaller::load_module(KXVLIBR_MODULE_PATH, &error);
    }();
    return kxvcaller::find_export(m, name);
}

// A host's call: its own list of input nodes, output nodes, buffer and mode
// word, the mode word set to compute before each call.
struct HostCall {
    ValueNode in[3];
    ValueNode out[5];
    char text[256];
};

void link(HostCall& c, const std::vector<double>& in, int outputs) {
    for (std::size_t i = 0; i < in.size(); ++i)
        c.in[i] = {in[i], i + 1 < in.size() ? &c.in[i + 1] : nullptr};
    for (int i = 0; i < outputs; ++i) c.out[i] = {0, i + 1 < outputs ? &c.out[i + 1] : nullptr};
    c.text[0] = '\0';
}

void add_function(const std::string& key, const char* name, const std::vector<double>& in,
                  const Floor& floor) {
    auto f = reinterpret_cast<kxvcaller::FunctionFn>(module_export(name));
    add_run(key + "/call", [f, in](benchmark::State& state) {
        if (!f) return state.SkipWithError("module not found");
        HostCall c;
        link(c, in, 0);
        for (auto _ : state) {
            int mode = 0;
            benchmark::DoNotOptimize(f(c.text, &mode, c.in));
        }
    });
    add_floor(key, floor);
}

void add_procedure(const std::string& key, const char* name, const std::vector<double>& in,
                   int outputs, const Floor& floor) {
    auto f = reinterpret_cast<kxvcaller::ProcedureFn>(module_export(name));
    add_run(key + "/call", [f, in, outputs](benchmark::State& state) {
        if (!f) return state.SkipWithError("module not found");
        HostCall c;
        link(c, in, outputs);
        for (auto _ : state) {
            int mode = 0;
            f(c.text, &mode, c.in, c.out);
            benchmark::DoNotOptimize(c.out[0].value);
        }
    });
    add_floor(key, floor);
}

void exports() {
    for (const char* name : {"DLFNames", "DLPNames", "FDLNames"}) {
        auto f = reinterpret_cast<kxvcaller::NameListFn>(module_export(name));
        add_run(std::string(name) + "/call", [f](benchmark::State& state) {
            if (!f) return state.SkipWithError("module not found");
            char text[256];
            for (auto _ : state) {
                f(text);
                benchmark::DoNotOptimize(text);
            }
        });
    }
    add_function("LiBrKXVuw(50,0.5,10)", "LiBrKXVuw", {50, 0.5, 10}, calls(kLog + kPow11));
    add_function("LiBrKXVus(50,0.5,10)", "LiBrKXVus", {50, 0.5, 10}, calls(kLog + kPow01 + kPow11));
    add_function("LiBrKXVh(50,0.5,10)", "LiBrKXVh", {50, 0.5, 10}, calls(kLog + kPow11));
    add_function("LiBrKXVs(50,0.5,10)", "LiBrKXVs", {50, 0.5, 10}, calls(kLog + kPow11));
    add_function("LiBrKXVCp(50,0.5,10)", "LiBrKXVCp", {50, 0.5, 10}, calls(kPow11));
    add_function("LiBrKXVv(50,0.5)", "LiBrKXVv", {50, 0.5}, calls(kNone));
    // g and dg/dx share T and ln T but need both fractional powers.
    const Cost partial = kLog + kPow11 + kPow01;
    add_procedure("LibrKXVpart_g(50,0.5,10)", "LibrKXVpart_g", {50, 0.5, 10}, 4, calls(partial));
    add_procedure("LibrKXVpart_h(50,0.5,10)", "LibrKXVpart_h", {50, 0.5, 10}, 4, calls(partial));
    add_procedure("LibrKXVpart_s(50,0.5,10)", "LibrKXVpart_s", {50, 0.5, 10}, 4, calls(partial));
    add_procedure("LibrKXVpart_v(50,0.5)", "LibrKXVpart_v", {50, 0.5}, 4, calls(kNone));

    const struct {
        double Tc, X;
        const char* what;
    } sat[] = {{50, 0.5, "(50,0.5)"}, {0, 0.7, "(0,0.7)"}};
    for (const auto& s : sat) {
        int n = 0;
        kxv::Psat_TX(s.Tc, s.X, &n);
        for (const char* name : {"LiBrKXVp", "LiBrKXVh", "LiBrKXVs", "LiBrKXVCp"}) {
            const std::string key = name + std::string(s.what);
            add_function(key, name, {s.Tc, s.X}, psat_floor(n));
            set_passes(key, n);
        }
    }
    for (const auto& [P, X, what] : {std::tuple{5.0, 0.5, "(5,0.5)"}}) {
        int n = 0;
        kxv::Tsat_PX(P, X, &n);
        add_function(std::string("LiBrKXVT") + what, "LiBrKXVT", {P, X}, tsat_floor(n));
        set_passes(std::string("LiBrKXVT") + what, n);
    }
    for (const auto& [Tc, P, what] : {std::tuple{40.0, 2.0, "(40,2)"}}) {
        int n = 0;
        kxv::Xsat_TP(Tc, P, &n);
        add_function(std::string("LiBrKXVX") + what, "LiBrKXVX", {Tc, P}, xsat_floor(n));
        set_passes(std::string("LiBrKXVX") + what, n);
    }
    for (const auto& [h, P, x, what] :
         {std::tuple{100.0, 5.0, 0.5, "(100,5,0.5)"}, std::tuple{200.0, 5.0, 0.5, "(200,5,0.5)"},
          std::tuple{1400.0, 5.0, 0.5, "(1400,5,0.5)"}}) {
        int n = 0, m = 0;
        const Floor floor = flash_floor(h, P, x, &n, &m);
        const std::string key = std::string("LiBrKXVflash") + what;
        add_procedure(key, "LiBrKXVflash", {h, P, x}, 5, floor);
        set_passes(key, n, m);
    }
    add_function("LiBrKXVCond(50,0.5)", "LiBrKXVCond", {50, 0.5}, calls(kNone));
    add_function("LiBrKXVVisc(50,0.5)", "LiBrKXVVisc", {50, 0.5}, calls(kExp));
    add_function("LiBrKXVRefIndex(50,0.5)", "LiBrKXVRefIndex", {50, 0.5}, calls(kNone));
    add_function("LiBrKXVTCryst(0.6)", "LiBrKXVTCryst", {0.6}, calls(kRoot));
    add_function("LiBrKXVActCoef(25,0.5,10)", "LiBrKXVActCoef", {25, 0.5, 10}, gamma_floor);
}

}  // namespace

int main(int argc, char** argv) {
    closed_forms();
    solvers();
    flashes();
    exports();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
