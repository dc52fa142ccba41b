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

    // The same values with their slopes (kxv_call_slopes: the bits of the
    // plain calls above), d[j] = d value / d input j, per K, per kPa, per
    // J/g and per unit mass fraction of an X input; NaN slopes where the
    // value has none. The flash's d[3 * i + k]: output i (q, T, x, hl, hv)
    // by input k (h, P, x_in).
    double p_sat(double T, double X, double (&d)[2]) { return sloped(KXV_P_SAT, {T, X}, d); }
    double t_sat(double P, double X, double (&d)[2]) { return sloped(KXV_T_SAT, {P, X}, d); }
    double x_sat(double T, double P, double (&d)[2]) { return sloped(KXV_X_SAT, {T, P}, d); }
    double enthalpy(double T, double X, double P, double (&d)[3]) {
        return sloped(KXV_ENTHALPY, {T, X, P}, d);
    }
    double volume(double T, double X, double (&d)[2]) { return sloped(KXV_VOLUME, {T, X}, d); }
    Flash raw_flash(double h, double P, double x_in, double (&d)[15]) {
        const double in[3] = {h, P, x_in};
        double out[5];
        const kxv_status s = call_slopes(KXV_FLASH, in, out, d);
        for (int i = 0; i < 5; ++i) d[3 * i + 2] *= 100.0;  // per mass percent of x_in
        if (s & kNoResult) return no_flash();
        Flash f = {out[0], out[1], out[2], out[3], out[4]};
        if (s & KXV_NO_VAPOUR) f.hv = std::numeric_limits<double>::quiet_NaN();
        return f;
    }

  private:
    template <int NIn, int NOut>
    static kxv_status call_slopes(kxv_function f, const double (&in)[NIn], double (&out)[NOut],
                                  double (&d)[NIn * NOut]) {
        const double* in_rows[NIn];
        double* out_rows[NOut];
        double* d_rows[NIn * NOut];
        for (int k = 0; k < NIn; ++k) in_rows[k] = &in[k];
        for (int k = 0; k < NOut; ++k) out_rows[k] = &out[k];
        for (int k = 0; k < NIn * NOut; ++k) d_rows[k] = &d[k];
        kxv_status s = 0;
        kxv_call_slopes(f, 1, NIn, in_rows, NOut, out_rows, d_rows, &s, 1);
        return s;
    }
    // One output; the inputs' mass fractions (X of every function here but
    // x_sat, whose second input is a pressure) per unit, not per percent.
    template <int NIn>
    double sloped(kxv_function f, const double (&in)[NIn], double (&d)[NIn]) {
        double out[1];
        const kxv_status s = call_slopes(f, in, out, d);
        if (f != KXV_X_SAT) d[1] *= 100.0;
        return s & kNoResult ? std::numeric_limits<double>::quiet_NaN() : out[0];
    }

    // A state in error, refused, or whose result is a solve's or the
    // crystallisation line's flag has no value.
    static constexpr kxv_status kNoResult = KXV_ERROR_BITS | KXV_REFUSED | KXV_FAILED_BITS;
    double value(kxv_status s) const {
        return s & kNoResult ? std::numeric_limits<double>::quiet_NaN() : v_;
    }
    double v_ = 0.0;
};

}  // namespace kxv::machines
