#include "module_properties.hpp"

#include <string>

#include "kxv.h"

namespace kxvcaller {
namespace {

// The status the module's answer stands for: the range check whose text the
// host's buffer holds (the export keeps the last that fired) and a refusal,
// as the C API reads the text, and the flags the results hold, as it
// describes function f.
kxv_status status_of(kxv_function f, const std::string& text, const double* out) {
    kxv_info d;
    if (kxv_describe(f, &d) != KXV_OK) return KXV_BAD_FUNCTION;
    kxv_status s = kxv_status_of_text(f, text.c_str());
    for (int k = 0; k < d.flags; ++k)
        if (out[d.flag[k].output] == d.flag[k].value) s |= d.flag[k].bit;
    return s;
}

constexpr kxv_status kNoResult = KXV_ERROR_BITS | KXV_REFUSED | KXV_FAILED_BITS | KXV_CALL_BITS;

}  // namespace

ModuleProperties::ModuleProperties(const Module& m)
    : p_(find(m, kxv_export_name(KXV_P_SAT))),
      T_(find(m, kxv_export_name(KXV_T_SAT))),
      X_(find(m, kxv_export_name(KXV_X_SAT))),
      h_(find(m, kxv_export_name(KXV_ENTHALPY))),
      v_(find(m, kxv_export_name(KXV_VOLUME))),
      cryst_(find(m, kxv_export_name(KXV_T_CRYST))),
      flash_(find(m, kxv_export_name(KXV_FLASH))) {}

void* ModuleProperties::find(const Module& m, const char* name) {
    void* fn = find_export(m, name);
    if (!fn && missing_.empty()) missing_ = name;
    return fn;
}

double ModuleProperties::f(void* fn, kxv_function id, const std::vector<double>& in) {
    if (!fn) return NAN;
    const Call c = call_export(fn, false, in, 0, 0);
    return status_of(id, c.text, &c.result) & kNoResult ? NAN : c.result;
}

kxv::machines::Flash ModuleProperties::raw_flash(double h, double P, double x_in) {
    if (!flash_) return kxv::machines::no_flash();
    const Call c = call_export(flash_, true, {h, P, x_in}, 5, 0);
    if (c.outputs.size() != 5 || c.mode != 0) return kxv::machines::no_flash();
    const std::vector<double>& o = c.outputs;
    const kxv_status s = status_of(KXV_FLASH, c.text, o.data());
    if (s & kNoResult) return kxv::machines::no_flash();
    return {o[0], o[1], o[2], o[3], (s & KXV_NO_VAPOUR) ? NAN : o[4]};
}

}  // namespace kxvcaller
