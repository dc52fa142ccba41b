#include "module_properties.hpp"

#include "correlations.hpp"
#include "equilibrium.hpp"

namespace kxvcaller {
namespace {

bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool is_error(const Call& c) { return c.text.rfind("Error: ", 0) == 0; }

// A range warning that ends a single-result call leaves no result.
bool refused(const Call& c) {
    return c.text.rfind("Warning: ", 0) == 0 &&
           (ends_with(c.text, ": Input out of bounds: 0 <= X") ||
            ends_with(c.text, ": Input out of bounds: X <= 80 % LiBr"));
}

}  // namespace

ModuleProperties::ModuleProperties(const Module& m)
    : p_(find(m, "LiBrKXVp")),
      T_(find(m, "LiBrKXVT")),
      X_(find(m, "LiBrKXVX")),
      h_(find(m, "LiBrKXVh")),
      v_(find(m, "LiBrKXVv")),
      cryst_(find(m, "LiBrKXVTCryst")),
      flash_(find(m, "LiBrKXVflash")) {}

void* ModuleProperties::find(const Module& m, const char* name) {
    void* fn = find_export(m, name);
    if (!fn && missing_.empty()) missing_ = name;
    return fn;
}

double ModuleProperties::f(void* fn, bool flagless, const std::vector<double>& in) {
    if (!fn) return NAN;
    const Call c = call_export(fn, false, in, 0, 0);
    if (is_error(c) || refused(c)) return NAN;
    return !flagless && c.result == kxv::kNotSettled ? NAN : c.result;
}

double ModuleProperties::t_cryst(double X) {
    if (!cryst_) return NAN;
    const Call c = call_export(cryst_, false, {X}, 0, 0);
    if (is_error(c) || refused(c)) return NAN;
    return c.result == kxv::kNoCrystallisationLine ? NAN : c.result;
}

kxv::machines::Flash ModuleProperties::raw_flash(double h, double P, double x_in) {
    if (!flash_) return kxv::machines::no_flash();
    const Call c = call_export(flash_, true, {h, P, x_in}, 5, 0);
    if (c.outputs.size() != 5 || c.mode != 0 || is_error(c)) return kxv::machines::no_flash();
    const std::vector<double>& o = c.outputs;
    if (o[0] == kxv::kNotSettled || o[1] == kxv::kNotSettled) return kxv::machines::no_flash();
    return {o[0], o[1], o[2], o[3], o[0] == 0.0 && o[4] == kxv::kNotSettled ? NAN : o[4]};
}

}  // namespace kxvcaller
