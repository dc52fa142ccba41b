// Adiabatic flash of a solution stream of enthalpy h and LiBr mass fraction
// x_in into a vessel at pressure P. If the feed holds more enthalpy than the
// feed solution at its equilibrium temperature, water evaporates until the
// remaining, richer liquid and the vapour share one equilibrium temperature;
// otherwise the feed stays liquid at the temperature that matches h. The
// vessel's pressure fixes the saturated vapour, computed once per flash for
// every temperature solve and vapour enthalpy; the concentration powers of a
// liquid serve both its temperature solve and its enthalpy.
//
// A flash is written as its state and one pass over it, a pass being one
// pass of the temperature solve it is in or one step of its own searches,
// so that one flash and many flashes side by side round alike.
#include <cmath>

#include "equilibrium.hpp"
#include "solve.hpp"

namespace kxv {
namespace {

constexpr double kEnergyTolerance = 1e-06;  // J/g
// Passes of the quality search and of the liquid's temperature search.
constexpr int kQualityPassLimit = 200;
constexpr int kTemperaturePassLimit = 20;

struct FlashSolve {
    enum class Stage { Equilibrium, TwoPhase, Liquid };

    double h, P, x_in;
    SaturatedVapour v;
    XPowers c;  // of the liquid whose temperature is being solved
    TsatSolve tsat;
    Stage stage = Stage::Equilibrium;
    Flash f{};
    double q = 0;  // the quality of the two-phase pass under way
    double Tc = 0, diff = 0;
    int n = 0;  // passes of the search that runs
    Flash result{};
    int passes = 0;

    FlashSolve() = default;
    FlashSolve(double h_, double P_, double x_in_)
        : h(h_),
          P(P_),
          x_in(x_in_),
          v(saturated_at(P_)),
          c(x_powers(x_in_)),
          tsat{water_brackets(c), v, P} {}

    bool pass() {
        switch (stage) {
            case Stage::Equilibrium:
                return tsat.pass() && after_equilibrium(tsat.result);
            case Stage::TwoPhase:
                return tsat.pass() && after_two_phase_pass(tsat.result);
            case Stage::Liquid:
                return liquid_pass();
        }
        return true;
    }

    bool finish(const Flash& r, int n_passes) {
        result = r;
        passes = n_passes;
        return true;
    }

    bool after_equilibrium(double T_eq) {
        const TPowers t = t_powers(T_eq);
        const double h_eq = h_at(c, t, std::log(t.T), P);
        if (h_eq < h) {
            stage = Stage::TwoPhase;
            f.q = 0.05;
            start_two_phase_pass();
            return false;
        }
        if (h_eq > h) {
            stage = Stage::Liquid;
            Tc = 25.0;
            return false;
        }
        // Equal, or not comparable: the feed is saturated liquid.
        return finish({0.0, T_eq, x_in, h, kNotSettled}, 0);
    }

    // The quality q solves h = q hv + (1 - q) hl with the liquid at
    // x_in/(1 - q) in equilibrium at P. Within a pass hl and hv are held
    // fixed, so the Newton update is the lever rule for the current liquid
    // and vapour: a successive substitution that converges linearly.
    void start_two_phase_pass() {
        q = f.q;
        f.x = x_in / (1 - q);
        c = x_powers(f.x);
        tsat = TsatSolve{water_brackets(c), v, P};
    }

    bool after_two_phase_pass(double T) {
        const double d = 0.0001;
        f.T = T;
        const TPowers t = t_powers(f.T);
        f.hl = h_at(c, t, std::log(t.T), P);
        f.hv = hv_at(v, f.T + kKelvin);
        const double E0 = h - (q * f.hv + (1 - q) * f.hl);
        const double E1 = h - ((q + d) * f.hv + (1 - (q + d)) * f.hl);
        f.q = q - E0 * d / (E1 - E0);
        ++n;
        if (std::fabs(E0) > kEnergyTolerance && n < kQualityPassLimit) {
            start_two_phase_pass();
            return false;
        }
        // A search that ran out of passes, or whose quality left (0, 1) so
        // that the residual became NaN, has not settled.
        if (!(std::fabs(E0) <= kEnergyTolerance)) f.q = kNotSettled;
        return finish(f, n);
    }

    // The temperature at which the feed solution has the enthalpy h.
    bool liquid_pass() {
        const double d = 0.01;
        const TPowers t0 = t_powers(Tc), t1 = t_powers(Tc + d);
        const double H0 = h_at(c, t0, std::log(t0.T), P);
        const double H1 = h_at(c, t1, std::log(t1.T), P);
        diff = h - H0;
        Tc = Tc + diff * d / (H1 - H0);
        ++n;
        if (std::fabs(diff) > kEnergyTolerance && n < kTemperaturePassLimit) return false;
        const double q_out = std::fabs(diff) <= kEnergyTolerance ? 0.0 : kNotSettled;
        return finish({q_out, Tc, x_in, h, kNotSettled}, n);
    }
};

}  // namespace

Flash flash_hPX(double h, double P, double x_in, int* passes) {
    FlashSolve s(h, P, x_in);
    while (!s.pass()) {
    }
    if (passes) *passes = s.passes;
    return s.result;
}

void flash_hPX(std::size_t n, const double* h, const double* P, const double* x_in, Flash* out) {
    solve_side_by_side(
        n, [&](std::size_t i) { return FlashSolve(h[i], P[i], x_in[i]); },
        [&](std::size_t i, const FlashSolve& s) { out[i] = s.result; });
}

}  // namespace kxv
