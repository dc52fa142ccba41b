/*
 * Gives the test suites their shared helpers: a check that a double rounds to reference digits
 * written as text, one lazily loaded module under test, and callers that run an export by name
 * through the kxvcaller host protocol. fn and proc both go through module(), so the first test
 * that calls either one triggers the load and reports any load failure. Later calls then find no
 * exports and report each missing name.
 */
#include "test_support.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kxvtest {

::testing::AssertionResult matches_quoted(double actual, const char* quoted) {
    const std::string q = quoted;
    if (q == "nan")
        return std::isnan(actual) ? ::testing::AssertionSuccess()
                                  : ::testing::AssertionFailure() << actual << " is not NaN";
    if (q == "inf" || q == "-inf") {
        const bool ok = std::isinf(actual) && ((actual > 0) == (q == "inf"));
        return ok ? ::testing::AssertionSuccess()
                  : ::testing::AssertionFailure() << actual << " is not " << q;
    }
    const double expected = std::strtod(quoted, nullptr);
    // Place of the last quoted digit: digits after the point, less the exponent.
    const std::size_t e = q.find_first_of("eE");
    const std::string mantissa = q.substr(0, e);
    const std::size_t point = mantissa.find('.');
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(q.c_str() + e + 1);
    // Example: "1.25e3" gives mantissa "1.25", decimals 2 and exponent 3, so half_unit = 0.5 ×
    // 10^1 = 5, and anything within 5 of 1250 passes; "12" allows 0.5.
    const double half_unit = 0.5 * std::pow(10.0, exponent - decimals);
    const double diff = std::fabs(actual - expected);
    // The tiny relative slack keeps a value lying exactly half a unit away from failing on the
    // rounding in strtod and pow.
    if (diff <= half_unit * (1 + 1e-9)) return ::testing::AssertionSuccess();
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.17g does not round to %s (off by %.3g, allowed %.3g)", actual,
                  quoted, diff, half_unit);
    return ::testing::AssertionFailure() << buf;
}

const kxvcaller::Module& module() {
    // A function-local static, so the load runs once, on first use, and its result (even a null
    // handle) serves every later test.
    static const kxvcaller::Module m = [] {
        const char* env = std::getenv("KXVLIBR_MODULE");
        const std::string path = env ? env : KXVLIBR_MODULE_PATH;
        std::string error;
        kxvcaller::Module loaded = kxvcaller::load_module(path, &error);
        if (!loaded.handle) ADD_FAILURE() << "cannot load the module: " << error;
        return loaded;
    }();
    return m;
}

kxvcaller::Call fn(const char* name, const std::vector<double>& in, int mode,
                   const std::string& before) {
    void* f = kxvcaller::find_export(module(), name);
    if (!f) {
        ADD_FAILURE() << "the module has no export " << name;
        // The default Call has a zero result and all its flags true, so the recorded failure is
        // what marks the test.
        return {};
    }
    return kxvcaller::call_function(reinterpret_cast<kxvcaller::FunctionFn>(f), in, mode, before);
}

kxvcaller::Call proc(const char* name, const std::vector<double>& in, std::size_t outputs, int mode,
                     const std::string& before) {
    void* f = kxvcaller::find_export(module(), name);
    if (!f) {
        ADD_FAILURE() << "the module has no export " << name;
        return {};
    }
    return kxvcaller::call_procedure(reinterpret_cast<kxvcaller::ProcedureFn>(f), in, outputs, mode,
                                     before);
}

std::string read_text(const char* path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string tc_message(const std::string& msg_name) {
    return "Warning: " + msg_name +
           ": Input out of bounds: 0 < Tc < 300\xB0"
           "C";
}

}  // namespace kxvtest
