// What the machines of machines.hpp share: the exports called the way the
// Python package calls them with strict=False (a flag value becomes NaN), the
// guarded secant search, the generator feed, crystallisation margins, the
// first reason a design cannot run, and the report's pieces.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "correlations.hpp"
#include "equilibrium.hpp"
#include "kxv_caller.hpp"

namespace kxvcaller {
namespace cycle {

constexpr double kTTolerance = 1e-9;  // K, a flash's temperature against its target
constexpr int kMaxSteps = 50;
constexpr int kHalvings = 30;
// The mass fractions the crystallisation line covers.
constexpr double kXCrystLow = kxv::kCrystallisationLineLow / 100;
constexpr double kXCrystHigh = kxv::kCrystallisationLineHigh / 100;

struct FlashState {
    double q, T, x, hl, hv;
};

class Exports {
  public:
    explicit Exports(const Module& m) : m_(m) {}
    double p_sat(double Tc, double X) { return f("LiBrKXVp", {Tc, X}); }
    double t_sat(double P, double X) { return f("LiBrKXVT", {P, X}); }
    double x_sat(double Tc, double P) { return f("LiBrKXVX", {Tc, P}); }
    double enthalpy(double Tc, double X, double P) { return f("LiBrKXVh", {Tc, X, P}); }
    double volume(double Tc, double X) { return f("LiBrKXVv", {Tc, X}); }
    double t_cryst(double X) { return f("LiBrKXVTCryst", {X}); }
    // The flash as the module answers it, flags as NaN.
    FlashState raw_flash(double h, double P, double x_in);
    // The same, all NaN where it ran away (x < 0, q outside 0 to 1).
    FlashState flash(double h, double P, double x_in);
    // The first error the module reported ("" while none).
    const std::string& problem() const { return problem_; }

  private:
    double f(const char* name, const std::vector<double>& in);
    const Module& m_;
    std::string problem_;
};

// Solves f(x) = target by secant steps from x_a and x_b (guarded: stopping
// at NaN, halving a step that lands on NaN); returns the last x.
template <class F>
double secant(F f, double x_a, double x_b, double target, double tolerance, bool guarded) {
    double y_a = f(x_a);
    double y_b = f(x_b);
    for (int n = 0; n < kMaxSteps; ++n) {
        bool stop = std::fabs(y_b - target) < tolerance || y_b == y_a;
        if (guarded) stop = stop || std::isnan(y_b);
        if (stop) break;
        double x_c = x_b - (y_b - target) * (x_b - x_a) / (y_b - y_a);
        double y_c = f(x_c);
        for (int k = 0; guarded && k < kHalvings && std::isnan(y_c); ++k) {
            x_c = x_b + 0.5 * (x_c - x_b);
            y_c = f(x_c);
        }
        x_a = x_b;
        y_a = y_b;
        x_b = x_c;
        y_b = y_c;
    }
    return x_b;
}

// The enthalpy of a solution whose flash at P ends at T: secant steps from
// two boiling feeds when T lies above the boiling point, else the liquid's.
double feed_enthalpy(Exports& e, double P, double X, double T);

// T - T_cryst(X); +inf below the line's mass fractions, NaN above them.
double crystallisation_margin(Exports& e, double T, double X);

// The first reason a design cannot run.
class Reasons {
  public:
    void add(bool where, const std::string& message) {
        if (where && text.empty()) text = message;
    }
    std::string text;
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

struct Stream {
    int number;
    const char* name;
    double T, P, X, h, q, m;
};

// A state that holds NaN has not settled.
void check_settled(Reasons& r, int number, const char* name, const std::vector<double>& values);

struct SolutionState {
    int number;
    const char* name;
    double T, x;  // the liquid's mass fraction
    double margin;
};
// The lowest margin (the first NaN if there is one) and its index.
std::size_t lowest_margin(const std::vector<SolutionState>& s);
void check_crystallisation(Reasons& r, const std::vector<SolutionState>& s);

struct Balance {
    const char* name;
    double mass, libr, energy;
};
// In minus out of one component: the streams of the state numbers (indices
// into rows, numbered from 1) and the heat it takes in.
Balance balance_row(const std::vector<Stream>& rows, const char* name, const std::vector<int>& into,
                    const std::vector<int>& out, double heat_in = 0.0);

void print_states(const std::vector<Stream>& rows, int width);
void print_balances(const std::vector<Balance>& rows);

}  // namespace cycle
}  // namespace kxvcaller
