// The machines' property source over a module's exports, called through the
// host protocol as an equation-solving host calls them: NaN where an export
// reports an error, refuses the state or returns its flag, read from its
// text and results as the C API describes the function. The machines give
// the same bits over it as over the library's own calls.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "cycle.hpp"
#include "kxv.h"
#include "kxv_caller.hpp"

namespace kxvcaller {

class ModuleProperties {
  public:
    explicit ModuleProperties(const Module& m);
    // The first export the module lacks ("" when it has them all).
    const std::string& missing() const { return missing_; }

    double p_sat(double T, double X) { return f(p_, KXV_P_SAT, {T, X}); }
    double t_sat(double P, double X) { return f(T_, KXV_T_SAT, {P, X}); }
    double x_sat(double T, double P) { return f(X_, KXV_X_SAT, {T, P}); }
    double enthalpy(double T, double X, double P) { return f(h_, KXV_ENTHALPY, {T, X, P}); }
    double volume(double T, double X) { return f(v_, KXV_VOLUME, {T, X}); }
    double t_cryst(double X) { return f(cryst_, KXV_T_CRYST, {X}); }
    kxv::machines::Flash raw_flash(double h, double P, double x_in);

  private:
    void* find(const Module& m, const char* name);
    double f(void* fn, kxv_function id, const std::vector<double>& in);
    void *p_, *T_, *X_, *h_, *v_, *cryst_, *flash_;
    std::string missing_;
};

}  // namespace kxvcaller
