// log(1 + x) and exp(x) - 1 from the C library's log and exp alone, so that
// they give the same bits wherever log and exp do. The C libraries' own
// log1p and expm1 differ in their last bits from one library to another
// (glibc's and the WebAssembly build's musl: about one argument in 2500 for
// log1p), where their exp and log agree, and a rating's Newton path would
// follow the difference.
#pragma once

#include <cmath>
#include <limits>

namespace kxv::machines {

// log(1 + x), within a few ulps: the rounding of 1 + x corrected by the
// ratio x / (u - 1) (Goldberg, 1991).
inline double log_one_plus(double x) {
    const double u = 1.0 + x;
    if (u == 1.0) return x;
    if (!(u < std::numeric_limits<double>::infinity())) return std::log(u);
    return std::log(u) * (x / (u - 1.0));
}

// exp(x) - 1, within a few ulps: u - 1 corrected by x / log(u) (Kahan).
inline double exp_minus_one(double x) {
    const double u = std::exp(x);
    if (u == 1.0) return x;
    const double um = u - 1.0;
    if (um == -1.0 || !(u < std::numeric_limits<double>::infinity())) return um;
    return um * (x / std::log(u));
}

}  // namespace kxv::machines
