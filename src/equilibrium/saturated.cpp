// The solution's enthalpy, entropy and specific heat at its equilibrium
// pressure: the concentration powers, the temperature powers and ln T of
// the pressure solve are the ones the property takes. Where the pressure
// solve does not settle there is no saturated state to describe, and its
// flag is the result: a property at a "pressure" of 9999 kPa would look
// like a real one.
#include <cmath>

#include "equilibrium.hpp"
#include "solve.hpp"

namespace kxv {
namespace {

using Property = double (*)(const XPowers& c, const TPowers& t, double L, double P);

// cp takes no ln T of its own; the solve does.
double cp_with_log(const XPowers& c, const TPowers& t, double, double P) { return cp_at(c, t, P); }

// The pressure solve of a state and, once it has settled, the property z
// there, from the solve's own concentration powers, temperature powers and
// ln T.
template <Property z>
struct AtEquilibrium {
    XPowers c;
    TPowers t;
    double L;
    PsatSolve solve;
    int n = 0;
    double result = 0;

    AtEquilibrium() = default;
    AtEquilibrium(double Tc, double X)
        : c(x_powers(X)),
          t(t_powers(Tc)),
          L(std::log(t.T)),
          solve{water_at_TX(water_brackets(c), water_at_T(t, L)), t.T} {}

    bool pass() {
        if (!solve.pass()) return false;
        n = solve.n;
        const double P = solve.result;
        result = P == kNotSettled ? kNotSettled : z(c, t, L, P);
        return true;
    }
};

template <Property z>
double at_equilibrium(double Tc, double X) {
    return solve_alone(AtEquilibrium<z>(Tc, X), nullptr);
}

// The same over n states, their pressure solves side by side.
template <Property z>
void at_equilibrium(std::size_t n, const double* Tc, const double* X, double* out) {
    solve_side_by_side(n, out, [&](std::size_t i) { return AtEquilibrium<z>(Tc[i], X[i]); });
}

}  // namespace

double h_sat_TX(double Tc, double X) { return at_equilibrium<h_at>(Tc, X); }
double s_sat_TX(double Tc, double X) { return at_equilibrium<s_at>(Tc, X); }
double cp_sat_TX(double Tc, double X) { return at_equilibrium<cp_with_log>(Tc, X); }

void h_sat_TX(std::size_t n, const double* Tc, const double* X, double* h) {
    at_equilibrium<h_at>(n, Tc, X, h);
}
void s_sat_TX(std::size_t n, const double* Tc, const double* X, double* s) {
    at_equilibrium<s_at>(n, Tc, X, s);
}
void cp_sat_TX(std::size_t n, const double* Tc, const double* X, double* cp) {
    at_equilibrium<cp_with_log>(n, Tc, X, cp);
}

}  // namespace kxv
