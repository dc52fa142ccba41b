// The machines' property source over the C API's scalar calls: NaN where a
// state's status says it has no result (an error, a refusal, a flag that is
// a failure), and the flash's hv where no vapour forms, as kxvhost's source
// reads a module's exports by the same bits.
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
        if (s & kNoResult) return no_flash();
        if (s & KXV_NO_VAPOUR) f.hv = std::numeric_limits<double>::quiet_NaN();
        return f;
    }

  private:
    // A state in error, refused, or whose result is a solve's or the
    // crystallisation line's flag has no value.
    static constexpr kxv_status kNoResult = KXV_ERROR_BITS | KXV_REFUSED | KXV_FAILED_BITS;
    double value(kxv_status s) const {
        return s & kNoResult ? std::numeric_limits<double>::quiet_NaN() : v_;
    }
    double v_ = 0.0;
};

}  // namespace kxv::machines
