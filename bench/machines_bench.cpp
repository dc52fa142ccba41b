// The absorption machines' design studies, side by side in one run:
//   - the study (kxv_machine_array) per design against the property calls
//     those designs make, recorded and replayed through the C API's scalar
//     calls: the machine's own cost on top of its properties;
//   - the study on two threads against one, on the same designs;
//   - designs that cannot run against the worked design of their machine,
//     one at a time: what a refusal costs.
// Prints two tables; the first argument, if any, is the number of designs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kxv.h"
#include "library_properties.hpp"
#include "solve.hpp"

namespace {

namespace mc = kxv::machines;

// A property call, kept to be replayed.
struct Call {
    enum Kind { PSat, TSat, XSat, Enthalpy, Volume, TCryst, Flash } kind;
    double a, b, c;
};

// The library's calls, each also recorded.
class Recording {
  public:
    explicit Recording(std::vector<Call>* calls) : calls_(calls) {}
    double p_sat(double T, double X) { return add({Call::PSat, T, X, 0}), p_.p_sat(T, X); }
    double t_sat(double P, double X) { return add({Call::TSat, P, X, 0}), p_.t_sat(P, X); }
    double x_sat(double T, double P) { return add({Call::XSat, T, P, 0}), p_.x_sat(T, P); }
    double enthalpy(double T, double X, double P) {
        return add({Call::Enthalpy, T, X, P}), p_.enthalpy(T, X, P);
    }
    double volume(double T, double X) { return add({Call::Volume, T, X, 0}), p_.volume(T, X); }
    double t_cryst(double X) { return add({Call::TCryst, X, 0, 0}), p_.t_cryst(X); }
    mc::Flash raw_flash(double h, double P, double x) {
        return add({Call::Flash, h, P, x}), p_.raw_flash(h, P, x);
    }

  private:
    void add(const Call& c) { calls_->push_back(c); }
    std::vector<Call>* calls_;
    mc::LibraryProperties p_;
};

double replay(const std::vector<Call>& calls) {
    double sum = 0.0, v, q, T, x, hl, hv;
    for (const Call& c : calls) {
        switch (c.kind) {
            case Call::PSat:
                kxv_p_sat(c.a, c.b, &v);
                break;
            case Call::TSat:
                kxv_t_sat(c.a, c.b, &v);
                break;
            case Call::XSat:
                kxv_x_sat(c.a, c.b, &v);
                break;
            case Call::Enthalpy:
                kxv_enthalpy(c.a, c.b, c.c, &v);
                break;
            case Call::Volume:
                kxv_volume(c.a, c.b, &v);
                break;
            case Call::TCryst:
                kxv_t_cryst(c.a, &v);
                break;
            case Call::Flash:
                kxv_flash(c.a, c.b, c.c, &q, &T, &x, &hl, &hv), v = T;
                break;
        }
        sum += v;
    }
    return sum;
}

double seconds_of(void (*f)(void*), void* arg) {
    const auto start = std::chrono::steady_clock::now();
    f(arg);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Designs of each machine: a grid of its generator (the heat transformer:
// absorber) temperature against its absorber (generator) temperature.
std::vector<std::vector<double>> grid(kxv_machine m, std::size_t n) {
    kxv_machine_info info;
    kxv_machine_describe(m, &info);
    std::vector<std::vector<double>> columns(info.inputs);
    const std::size_t side = static_cast<std::size_t>(std::ceil(std::sqrt(double(n))));
    for (std::size_t i = 0; i < n; ++i) {
        const double u = double(i % side) / double(side - 1), w = double(i / side) / (side - 1);
        std::vector<double> d(info.defaults, info.defaults + info.inputs);
        if (m == KXV_SINGLE_EFFECT) d[3] = 70 + 30 * u, d[1] = 30 + 10 * w, d[2] = d[1] + 5;
        if (m == KXV_DOUBLE_EFFECT) d[3] = 120 + 50 * u, d[1] = 30 + 10 * w, d[2] = d[1] + 5;
        if (m == KXV_HEAT_TRANSFORMER) d[3] = 100 + 50 * u, d[1] = d[0] = 70 + 20 * w;
        for (int k = 0; k < info.inputs; ++k) columns[k].push_back(d[k]);
    }
    return columns;
}

struct Study {
    kxv_machine m;
    std::size_t n;
    const double* const* columns;
    kxv_machine_result* results;
    int threads;
};

void run_study(void* p) {
    Study* s = static_cast<Study*>(p);
    kxv_machine_array(s->m, s->n, s->columns, s->results, s->threads);
}

// One design of machine m, the worked one changed at input k to v (k < 0:
// the worked one), and what it gave.
struct One {
    const char* what;
    kxv_machine m;
    int k;
    double v;
    kxv_machine_result result;
};

// Microseconds per design: the least over three runs of enough of them to
// last 50 ms.
double microseconds(One& one) {
    kxv_machine_info info;
    kxv_machine_describe(one.m, &info);
    double d[KXV_MACHINE_INPUTS];
    const double* columns[KXV_MACHINE_INPUTS];
    for (int k = 0; k < info.inputs; ++k) d[k] = info.defaults[k], columns[k] = &d[k];
    if (one.k >= 0) d[one.k] = one.v;
    double best = 1e9;
    for (int rep = 0; rep < 3; ++rep) {
        int n = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0.0;
        do {
            kxv_machine_array(one.m, 1, columns, &one.result, 1);
            ++n;
            elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } while (elapsed < 0.05);
        best = std::min(best, 1e6 * elapsed / n);
    }
    return best;
}

// The designs of the high generators a first user tries: refused before
// and after the searches that cannot succeed, against the worked design.
void refusals() {
    One rows[] = {
        {"single effect, worked design", KXV_SINGLE_EFFECT, -1, 0.0, {}},
        {"single effect, generator 143 C", KXV_SINGLE_EFFECT, 3, 143.0, {}},
        {"single effect, generator 300 C", KXV_SINGLE_EFFECT, 3, 300.0, {}},
        {"double effect, worked design", KXV_DOUBLE_EFFECT, -1, 0.0, {}},
        {"double effect, generator 225 C", KXV_DOUBLE_EFFECT, 3, 225.0, {}},
        {"double effect, generator 231 C", KXV_DOUBLE_EFFECT, 3, 231.0, {}},
        {"double effect, generator 240 C", KXV_DOUBLE_EFFECT, 3, 240.0, {}},
        {"double effect, generator 300 C", KXV_DOUBLE_EFFECT, 3, 300.0, {}},
    };
    std::printf("\n%-32s %10s %9s  %s\n", "design", "us/design", "/ worked", "reason");
    double worked = 0.0;
    for (One& one : rows) {
        const double us = microseconds(one);
        if (one.k < 0) worked = us;
        char text[400];
        kxv_machine_reason(&one.result, text, sizeof text);
        std::printf("%-32s %10.1f %9.2f  %.60s\n", one.what, us, us / worked,
                    one.result.reason ? text : "runs");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    std::printf("%-17s %7s %9s %10s %10s %7s %10s %7s\n", "machine", "designs", "calls/dsg",
                "study us", "calls us", "ratio", "2 thr us", "1/2 thr");
    for (kxv_machine m : {KXV_SINGLE_EFFECT, KXV_DOUBLE_EFFECT, KXV_HEAT_TRANSFORMER}) {
        kxv_machine_info info;
        kxv_machine_describe(m, &info);
        const std::vector<std::vector<double>> columns = grid(m, n);
        std::vector<const double*> in;
        for (const std::vector<double>& c : columns) in.push_back(c.data());
        std::vector<kxv_machine_result> results(n);

        // The property calls the designs make, recorded once.
        std::vector<Call> calls;
        Recording recording(&calls);
        std::size_t runs = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double d[KXV_MACHINE_INPUTS];
            for (int k = 0; k < info.inputs; ++k) d[k] = columns[k][i];
            kxv_machine_result r;
            mc::solve(recording, m, d, &r);
            runs += r.reason == KXV_RUNS;
        }

        // Best of three of each, interleaved.
        double study = 1e9, props = 1e9, two = 1e9, sink = 0.0;
        Study one_thread{m, n, in.data(), results.data(), 1};
        Study two_threads{m, n, in.data(), results.data(), 2};
        for (int rep = 0; rep < 3; ++rep) {
            study = std::min(study, seconds_of(run_study, &one_thread));
            const auto start = std::chrono::steady_clock::now();
            sink += replay(calls);
            props = std::min(
                props,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            two = std::min(two, seconds_of(run_study, &two_threads));
        }
        const double us = 1e6 / double(n);
        std::printf("%-17s %7zu %9.1f %10.2f %10.2f %7.3f %10.2f %7.2f   (%zu run%s)\n", info.name,
                    n, double(calls.size()) / double(n), study * us, props * us, study / props,
                    two * us, study / two, runs, sink == 0.5 ? " " : "");
    }
    refusals();
    return 0;
}
