// The characteristic equation of a sorption machine fitted to rows of its
// circuits' mean temperatures and its duties:
//     ddT = t_G - a t_AC + e t_E,  Q_E = s_E ddT + r_E,  Q_G = s_G ddT + r_G.
// Q_E is linear in (t_G, t_AC, t_E, 1); its least-squares coefficients come
// from a QR factorisation of the rows built by Givens rotations, one row at
// a time, over columns centred on their means and scaled to unit spread:
// no matrix is held but the small triangle, and the normal equations (which
// square the columns' condition) are never formed. Q_G is then fitted on
// ddT the same way.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "kxv.h"
#include "rating.hpp"
#include "rating_double_effect.hpp"

namespace {

// The columns' dependence below which a fit is refused: the part of a
// scaled column the ones before it do not explain, against the column's own
// size (a condition number above 1e8).
constexpr double kSingular = 1e-8;

// The rows: t_G, t_AC, t_E, Q_E, Q_G. A row is fitted when its five values
// are finite (a refused rating holds NaN).
struct Table {
    std::size_t n;
    const double* column[5];
    bool used(std::size_t i) const {
        for (const double* c : column)
            if (!std::isfinite(c[i])) return false;
        return true;
    }
};

// Least squares over the m rows in use of y(i) on (x(0, i) .. x(K-1, i), 1):
// the slopes b and the intercept c: KXV_FITTED; KXV_FIT_SINGULAR when the
// columns do not determine them (a column without spread, or within
// kSingular of the span of the ones before it); KXV_FIT_OVERFLOW when a
// sum over the rows or a coefficient lies beyond the doubles. spread: each
// column's root mean square about its mean.
template <int K, typename X, typename Y>
int least_squares(const Table& t, std::size_t m, X x, Y y, double (&b)[K], double& c,
                  double (&spread)[K]) {
    // The means and the spreads (root mean square about the mean).
    double mean[K + 1], scale[K + 1];
    auto value = [&](int j, std::size_t i) { return j < K ? x(j, i) : y(i); };
    for (int j = 0; j <= K; ++j) {
        double s = 0.0;
        for (std::size_t i = 0; i < t.n; ++i)
            if (t.used(i)) s += value(j, i);
        mean[j] = s / static_cast<double>(m);
        double q = 0.0;
        for (std::size_t i = 0; i < t.n; ++i)
            if (t.used(i)) {
                const double d = value(j, i) - mean[j];
                q += d * d;
            }
        scale[j] = std::sqrt(q / static_cast<double>(m));
    }
    for (int j = 0; j <= K; ++j)
        if (!std::isfinite(mean[j]) || !std::isfinite(scale[j])) return KXV_FIT_OVERFLOW;
    for (int j = 0; j < K; ++j) {
        spread[j] = scale[j];
        if (!(scale[j] > 0.0)) return KXV_FIT_SINGULAR;
    }
    const double y_scale = scale[K] > 0.0 ? scale[K] : 1.0;

    // R, upper triangular; its last column the rotated right-hand side.
    double R[K][K + 1] = {};
    for (std::size_t i = 0; i < t.n; ++i) {
        if (!t.used(i)) continue;
        double v[K + 1];
        for (int j = 0; j < K; ++j) v[j] = (x(j, i) - mean[j]) / scale[j];
        v[K] = (y(i) - mean[K]) / y_scale;
        for (int p = 0; p < K; ++p) {
            if (v[p] == 0.0) continue;
            const double h = std::hypot(R[p][p], v[p]);
            const double cs = R[p][p] / h, sn = v[p] / h;
            for (int j = p; j <= K; ++j) {
                const double r = cs * R[p][j] + sn * v[j];
                v[j] = cs * v[j] - sn * R[p][j];
                R[p][j] = r;
            }
        }
    }
    // Each scaled column has the norm sqrt(m); R's diagonal holds the part
    // of it the columns before it do not explain.
    const double size = std::sqrt(static_cast<double>(m));
    for (int p = 0; p < K; ++p)
        if (!(std::fabs(R[p][p]) > kSingular * size)) return KXV_FIT_SINGULAR;
    double z[K];
    for (int p = K - 1; p >= 0; --p) {
        double s = R[p][K];
        for (int j = p + 1; j < K; ++j) s -= R[p][j] * z[j];
        z[p] = s / R[p][p];
    }
    c = mean[K];
    for (int j = 0; j < K; ++j) {
        b[j] = z[j] * y_scale / scale[j];
        c -= b[j] * mean[j];
        if (!std::isfinite(b[j])) return KXV_FIT_OVERFLOW;
    }
    return std::isfinite(c) ? KXV_FITTED : KXV_FIT_OVERFLOW;
}

// The root mean square and the largest magnitude of y(i) - fit(i) over the
// m rows in use.
template <typename Y, typename Fit>
void residuals(const Table& t, std::size_t m, Y y, Fit fit, double& rms, double& largest) {
    double q = 0.0;
    largest = 0.0;
    for (std::size_t i = 0; i < t.n; ++i) {
        if (!t.used(i)) continue;
        const double d = y(i) - fit(i);
        q += d * d;
        largest = std::fmax(largest, std::fabs(d));
    }
    rms = std::sqrt(q / static_cast<double>(m));
}

// The characteristic temperature difference, the one expression the fit
// and its applications use.
inline double characteristic_ddT(double a, double e, double t_G, double t_AC, double t_E) {
    return t_G - a * t_AC + e * t_E;
}

// A fit without a result: its reason, every number NaN, the rows counted.
kxv_characteristic& refuse(kxv_characteristic& f, int reason) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    f.reason = reason;
    f.a = f.e = f.s_E = f.r_E = f.s_G = f.r_G = kNaN;
    f.rms_E = f.max_E = f.rms_G = f.max_G = kNaN;
    return f;
}

kxv_characteristic fit_rows(const Table& t) {
    kxv_characteristic f;
    f.reason = KXV_FITTED;
    f.rows = 0;
    f.skipped = 0;
    for (std::size_t i = 0; i < t.n; ++i) ++(t.used(i) ? f.rows : f.skipped);
    if (f.rows < 4) return refuse(f, KXV_FIT_TOO_FEW);
    const std::size_t m = f.rows;
    const double* const* c = t.column;

    // Q_E = b0 t_G + b1 t_AC + b2 t_E + r_E, b0 = s_E, b1 = -s_E a, b2 = s_E e.
    // A Q_E without t_G (its part, t_G's slope times its spread, within
    // kSingular of the largest part) has no characteristic of this form.
    double b[3], r_E, spread[3];
    const auto temperature = [c](int j, std::size_t i) { return c[j][i]; };
    const auto Q_E = [c](std::size_t i) { return c[3][i]; };
    const int fitted_E = least_squares<3>(t, m, temperature, Q_E, b, r_E, spread);
    if (fitted_E != KXV_FITTED) return refuse(f, fitted_E);
    double largest = 0.0;
    for (int j = 0; j < 3; ++j) largest = std::fmax(largest, std::fabs(b[j]) * spread[j]);
    if (!(std::fabs(b[0]) * spread[0] > kSingular * largest)) return refuse(f, KXV_FIT_SINGULAR);
    const double s_E = b[0], a = -b[1] / s_E, e = b[2] / s_E;
    if (!std::isfinite(a) || !std::isfinite(e)) return refuse(f, KXV_FIT_OVERFLOW);
    const auto ddT = [c, a, e](std::size_t i) {
        return characteristic_ddT(a, e, c[0][i], c[1][i], c[2][i]);
    };

    // Q_G = s_G ddT + r_G.
    double g[1], r_G, ddT_spread[1];
    const auto Q_G = [c](std::size_t i) { return c[4][i]; };
    const auto ddT_column = [&](int, std::size_t i) { return ddT(i); };
    const int fitted_G = least_squares<1>(t, m, ddT_column, Q_G, g, r_G, ddT_spread);
    if (fitted_G != KXV_FITTED) return refuse(f, fitted_G);
    f.a = a;
    f.e = e;
    f.s_E = s_E;
    f.r_E = r_E;
    f.s_G = g[0];
    f.r_G = r_G;
    residuals(
        t, m, Q_E, [&](std::size_t i) { return s_E * ddT(i) + r_E; }, f.rms_E, f.max_E);
    residuals(
        t, m, Q_G, [&](std::size_t i) { return f.s_G * ddT(i) + r_G; }, f.rms_G, f.max_G);
    for (double v : {f.rms_E, f.max_E, f.rms_G, f.max_G})
        if (!std::isfinite(v)) return refuse(f, KXV_FIT_OVERFLOW);
    return f;
}

bool overlaps(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + b_bytes && pb < pa + a_bytes;
}

struct Field {
    const char* name;
    const char* unit;
    const char* meaning;
    std::size_t offset;
    int type;
};

#define KXV_FIT_FIELD(member, type, unit, meaning) \
    { #member, unit, meaning, offsetof(kxv_characteristic, member), type }
constexpr Field kFields[] = {
    KXV_FIT_FIELD(reason, KXV_FIELD_INT, "", "why the fit has no result (0: it has one)"),
    KXV_FIT_FIELD(rows, KXV_FIELD_SIZE, "", "the rows fitted"),
    KXV_FIT_FIELD(skipped, KXV_FIELD_SIZE, "",
                  "the rows left out: a value NaN or infinite (a refused rating)"),
    KXV_FIT_FIELD(a, KXV_FIELD_DOUBLE, "-",
                  "the absorber's and condenser's weight in ddT = t_G - a t_AC + e t_E"),
    KXV_FIT_FIELD(e, KXV_FIELD_DOUBLE, "-", "the evaporator's weight in ddT"),
    KXV_FIT_FIELD(s_E, KXV_FIELD_DOUBLE, "kW/K", "the slope of Q_E = s_E ddT + r_E"),
    KXV_FIT_FIELD(r_E, KXV_FIELD_DOUBLE, "kW", "the offset of Q_E = s_E ddT + r_E"),
    KXV_FIT_FIELD(s_G, KXV_FIELD_DOUBLE, "kW/K", "the slope of Q_G = s_G ddT + r_G"),
    KXV_FIT_FIELD(r_G, KXV_FIELD_DOUBLE, "kW", "the offset of Q_G = s_G ddT + r_G"),
    KXV_FIT_FIELD(rms_E, KXV_FIELD_DOUBLE, "kW",
                  "the root mean square of Q_E less its fit over the rows fitted"),
    KXV_FIT_FIELD(max_E, KXV_FIELD_DOUBLE, "kW", "the largest magnitude of Q_E less its fit"),
    KXV_FIT_FIELD(rms_G, KXV_FIELD_DOUBLE, "kW",
                  "the root mean square of Q_G less its fit over the rows fitted"),
    KXV_FIT_FIELD(max_G, KXV_FIELD_DOUBLE, "kW", "the largest magnitude of Q_G less its fit"),
};
#undef KXV_FIT_FIELD
constexpr int kFieldCount = static_cast<int>(sizeof kFields / sizeof *kFields);

// Every member described, in order: each field starts where the one before
// it ends, but for the padding before a member of wider alignment, and the
// last one ends the record.
constexpr bool every_field_described() {
    std::size_t end = 0;
    for (const Field& f : kFields) {
        const std::size_t size = f.type == KXV_FIELD_INT    ? sizeof(int)
                                 : f.type == KXV_FIELD_SIZE ? sizeof(std::size_t)
                                                            : sizeof(double);
        if (f.offset < end || f.offset - end >= size) return false;
        end = f.offset + size;
    }
    return end == sizeof(kxv_characteristic);
}
static_assert(every_field_described(), "every field is described");

// id, name, meaning, where, values, input, crystallisation.
constexpr kxv_reason_info kReasons[KXV_FIT_REASON_COUNT] = {
    {KXV_FITTED, "fitted", "the characteristic has been fitted", 0, 0, 0, 0},
    {KXV_FIT_TOO_FEW, "too_few", "fewer than 4 rows with every value finite", 0, 0, 1, 0},
    {KXV_FIT_SINGULAR, "singular",
     "the rows do not determine the characteristic: a temperature or ddT that does not vary, "
     "temperatures that vary together, or a capacity that does not depend on t_G",
     0, 0, 1, 0},
    {KXV_FIT_OVERFLOW, "overflow",
     "the rows' values lie too far apart for doubles: a sum over them, a coefficient or a "
     "residual would overflow",
     0, 0, 1, 0},
};

// ---- The rows of a machine's ratings -------------------------------------------

namespace mc = kxv::machines;

// The circuits the characteristic of a machine's ratings is taken over:
// for the generator, the absorber and condenser, and the evaporator, the
// column of the circuit's inlet temperature in a row and the row of
// T_out where it leaves the machine; the driving heat among the machine's
// duties; each quantity in words.
struct Circuits {
    int inlet[3], outlet[3];
    double kxv_machine_result::*driving;
    const char* words[KXV_CHARACTERISTIC_QUANTITIES];
};

constexpr Circuits kSingleEffect = {
    {mc::kColumnHot, mc::kColumnCooling, mc::kColumnChilled},
    {mc::kOutHot, mc::kOutCoolingOut, mc::kOutChilled},
    &kxv_machine_result::Q_gen,
    {"the hot water's mean temperature in the generator",
     "the cooling water's mean temperature through the absorber and the condenser",
     "the chilled water's mean temperature in the evaporator", "the cooling capacity",
     "the driving heat, into the generator", "the characteristic temperature difference"}};

// The heat source into the high-pressure generator drives the double
// effect (steam condenses at its inlet temperature: its mean).
constexpr Circuits kDoubleEffect = {
    {mc::kDeColumnHot, mc::kDeColumnCooling, mc::kDeColumnChilled},
    {mc::kDeHotOut, mc::kDeCoolingOut, mc::kDeChilledOut},
    &kxv_machine_result::Q_gen,
    {"the heat source's mean temperature in the high-pressure generator",
     "the cooling water's mean temperature through the absorber and the condenser",
     "the chilled water's mean temperature in the evaporator", "the cooling capacity",
     "the driving heat, into the high-pressure generator",
     "the characteristic temperature difference"}};

// A heat transformer's driving heat enters at the middle level and its
// useful heat leaves at the top: its characteristic takes other circuits.
const Circuits* circuits_of(int m) {
    return m == KXV_SINGLE_EFFECT   ? &kSingleEffect
           : m == KXV_DOUBLE_EFFECT ? &kDoubleEffect
                                    : nullptr;
}

// The quantities' names, units and what they are, whatever the machine.
constexpr const char* kNames[KXV_CHARACTERISTIC_QUANTITIES] = {"t_G", "t_AC", "t_E",
                                                               "Q_E", "Q_G",  "ddT"};
constexpr const char* kUnits[KXV_CHARACTERISTIC_QUANTITIES] = {"C", "C", "C", "kW", "kW", "K"};
constexpr const char* kMeanings[KXV_CHARACTERISTIC_QUANTITIES] = {
    "(inlet + outlet) / 2 of the circuit through the generator",
    "(inlet + outlet) / 2 of the circuit through the absorber and the condenser",
    "(inlet + outlet) / 2 of the circuit through the evaporator",
    "the capacity: Q_E = s_E ddT + r_E",
    "the driving heat: Q_G = s_G ddT + r_G",
    "t_G - a t_AC + e t_E"};

}  // namespace

extern "C" {

KXV_CAPI kxv_status kxv_rating_characteristic_rows(kxv_machine machine, int kind, size_t n,
                                                   const double* const* inputs,
                                                   const kxv_rating_result* results, double* t_G,
                                                   double* t_AC, double* t_E, double* Q_E,
                                                   double* Q_G) {
    const mc::RatingMachine* m = mc::rating_machine(machine);
    const Circuits* c = circuits_of(machine);
    kxv_rating_info info;
    if (!m || !c || kxv_rating_describe(machine, &info) != KXV_OK ||
        (kind != KXV_SIZING && kind != KXV_RATING && kind != KXV_CAPACITY))
        return KXV_BAD_FUNCTION;
    if (n == 0) return KXV_OK;
    if (!results) return KXV_BAD_POINTER;
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(kxv_rating_result))
        return KXV_BAD_OVERLAP;
    const std::size_t bytes = n * sizeof(double);
    double* const out[5] = {t_G, t_AC, t_E, Q_E, Q_G};
    for (int k = 0; k < 5; ++k) {
        if (!out[k]) continue;
        if (overlaps(out[k], bytes, results, n * sizeof *results)) return KXV_BAD_OVERLAP;
        if (inputs)
            for (int j = 0; j < info.inputs; ++j)
                if (inputs[j] && overlaps(out[k], bytes, inputs[j], bytes)) return KXV_BAD_OVERLAP;
        for (int j = 0; j < k; ++j)
            if (out[j] && overlaps(out[k], bytes, out[j], bytes)) return KXV_BAD_OVERLAP;
    }
    double defaults[3];
    const double* inlet[3];
    for (int k = 0; k < 3; ++k) {
        defaults[k] = mc::rating_input(*m, kind, c->inlet[k]).default_value;
        inlet[k] = inputs ? inputs[c->inlet[k]] : nullptr;
    }
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < n; ++i) {
        const kxv_rating_result& r = results[i];
        const bool rated = r.reason == KXV_RATED;
        for (int k = 0; k < 3; ++k) {
            if (!out[k]) continue;
            const double T_in = inlet[k] ? inlet[k][i] : defaults[k];
            out[k][i] = rated ? (T_in + r.T_out[c->outlet[k]]) / 2.0 : kNaN;
        }
        if (Q_E) Q_E[i] = rated ? r.machine.capacity : kNaN;
        if (Q_G) Q_G[i] = rated ? r.machine.*(c->driving) : kNaN;
    }
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_rating_characteristic_describe(kxv_machine machine, int k,
                                                       kxv_machine_input* quantity) {
    const Circuits* c = circuits_of(machine);
    if (!c || !mc::rating_machine(machine) || k < 0 || k >= KXV_CHARACTERISTIC_QUANTITIES)
        return KXV_BAD_FUNCTION;
    if (!quantity) return KXV_BAD_POINTER;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    *quantity = {kNames[k],
                 kNames[k],
                 c->words[k],
                 kUnits[k],
                 kMeanings[k],
                 std::numeric_limits<double>::quiet_NaN(),
                 -kInf,
                 kInf,
                 0,
                 0,
                 0,
                 {-1, -1}};
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_characteristic_fit(size_t n, const double* t_G, const double* t_AC,
                                           const double* t_E, const double* Q_E, const double* Q_G,
                                           kxv_characteristic* fit) {
    if (!fit) return KXV_BAD_POINTER;
    const Table t = {n, {t_G, t_AC, t_E, Q_E, Q_G}};
    if (n > 0)
        for (const double* c : t.column) {
            if (!c) return KXV_BAD_POINTER;
            if (n > std::numeric_limits<std::size_t>::max() / sizeof(double) ||
                overlaps(fit, sizeof *fit, c, n * sizeof(double)))
                return KXV_BAD_OVERLAP;
        }
    *fit = fit_rows(t);
    return fit->reason == KXV_FITTED ? KXV_OK : KXV_INFEASIBLE;
}

KXV_CAPI kxv_status kxv_characteristic_apply(const kxv_characteristic* fit, size_t n,
                                             const double* t_G, const double* t_AC,
                                             const double* t_E, double* ddT, double* Q_E,
                                             double* Q_G) {
    if (!fit) return KXV_BAD_POINTER;
    if (n == 0) return fit->reason == KXV_FITTED ? KXV_OK : KXV_INFEASIBLE;
    if (!t_G || !t_AC || !t_E) return KXV_BAD_POINTER;
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(double)) return KXV_BAD_OVERLAP;
    const std::size_t bytes = n * sizeof(double);
    const double* in[3] = {t_G, t_AC, t_E};
    double* out[3] = {ddT, Q_E, Q_G};
    for (int k = 0; k < 3; ++k) {
        if (!out[k]) continue;
        if (overlaps(out[k], bytes, fit, sizeof *fit)) return KXV_BAD_OVERLAP;
        for (const double* c : in)
            if (overlaps(out[k], bytes, c, bytes)) return KXV_BAD_OVERLAP;
        for (int j = 0; j < k; ++j)
            if (out[j] && overlaps(out[k], bytes, out[j], bytes)) return KXV_BAD_OVERLAP;
    }
    const kxv_characteristic f = *fit;
    const bool fitted = f.reason == KXV_FITTED;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = 0; i < n; ++i) {
        const double d = fitted ? characteristic_ddT(f.a, f.e, t_G[i], t_AC[i], t_E[i]) : kNaN;
        if (ddT) ddT[i] = d;
        if (Q_E) Q_E[i] = f.s_E * d + f.r_E;
        if (Q_G) Q_G[i] = f.s_G * d + f.r_G;
    }
    return fitted ? KXV_OK : KXV_INFEASIBLE;
}

KXV_CAPI int kxv_characteristic_field_count(void) { return kFieldCount; }

KXV_CAPI kxv_status kxv_characteristic_field_describe(int k, kxv_machine_field* field) {
    if (k < 0 || k >= kFieldCount) return KXV_BAD_FUNCTION;
    if (!field) return KXV_BAD_POINTER;
    const Field& f = kFields[k];
    *field = {f.name, f.unit, f.meaning, f.offset, f.type, 1, 1, 1, nullptr};
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_fit_reason_describe(kxv_fit_reason r, kxv_reason_info* info) {
    if (r < 0 || r >= KXV_FIT_REASON_COUNT) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    *info = kReasons[r];
    return KXV_OK;
}

KXV_CAPI size_t kxv_fit_reason_text(const kxv_characteristic* fit, char* text, size_t size) {
    std::string s;
    if (fit && fit->reason == KXV_FIT_TOO_FEW) {
        s = "the characteristic needs at least 4 rows with every value finite: " +
            std::to_string(fit->rows) + " of " + std::to_string(fit->rows + fit->skipped) +
            " have them";
    } else if (fit && fit->reason == KXV_FIT_SINGULAR) {
        s = "the " + std::to_string(fit->rows) +
            " rows do not determine the characteristic: a temperature or ddT that does not vary, "
            "temperatures that vary together, or a capacity that does not depend on t_G";
    } else if (fit && fit->reason == KXV_FIT_OVERFLOW) {
        s = "the " + std::to_string(fit->rows) +
            " rows' values lie too far apart for doubles: a sum over them, a coefficient or a "
            "residual of the characteristic would overflow";
    }
    if (text && size > 0) {
        const size_t k = s.size() < size - 1 ? s.size() : size - 1;
        std::memcpy(text, s.data(), k);
        text[k] = '\0';
    }
    return s.size();
}

}  // extern "C"
