// The machines' property source over the C API's scalar calls: NaN where a
// call refuses the state or returns a flag, as the module's exports answer
// a host that reads their texts and flags.
#pragma once

#include <limits>

#include "cycle.hpp"
#include "kxv.h"

namespace kxv::machines {

class LibraryProperties {
  public:
    double p_sat(double T, double X) { return value(kxv_p_sat(T, X, &v_)); }
    double t_sat(double P, double X) { return value(kxv_t_sat(P, X, &v_)); }
    double x_sat(double T, double P) { return value(kxv_x_sat(T, P, &v_)); }
    double enthalpy(double T, double X, double P) { return value(kxv_enthalpy(T, X, P, &v_)); }
    double volume(double T, double X) { return value(kxv_volume(T, X, &v_)); }
    double t_cryst(double X) { return value(kxv_t_cryst(X, &v_)); }
    Flash raw_flash(double h, double P, double x_in) {
        Flash f;
        const kxv_status s = kxv_flash(h, P, x_in, &f.q, &f.T, &f.x, &f.hl, &f.hv);
        // An X below 0 is an error of the export: no result.
        if ((s & KXV_X_LOW) || f.q == kNotSettled || f.T == kNotSettled) return no_flash();
        if (f.q == 0.0 && f.hv == kNotSettled) f.hv = std::numeric_limits<double>::quiet_NaN();
        return f;
    }

  private:
    static constexpr double kNotSettled = 9999.0;
    double value(kxv_status s) const {
        return s & KXV_FLAG_BITS ? std::numeric_limits<double>::quiet_NaN() : v_;
    }
    double v_ = 0.0;
};

}  // namespace kxv::machines
