// The C API: each property as a scalar call and an array call over the same
// record and computing call as the module's export, so that the checks,
// flags and results are the export's, to the last bit. A state the export
// refuses gets NaN in place of the export's 0.0; every check that fired is
// kept in the state's status, not only the last one.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "calls.hpp"
#include "catalogue.hpp"
#include "checks.hpp"
#include "kxv.h"

namespace {

using namespace kxv;
namespace cat = kxv::catalogue;

static_assert(KXV_X_LOW == status_bit(Check::XLow) && KXV_X_HIGH == status_bit(Check::XHigh) &&
                  KXV_TC_RANGE == status_bit(Check::Tc) && KXV_P_RANGE == status_bit(Check::P) &&
                  KXV_X_SPAN == status_bit(Check::XSpan) &&
                  KXV_X_CRYST == status_bit(Check::XCryst),
              "kxv.h states the check bits of the shared layer");
static_assert(KXV_REFUSED == kStatusRefused && KXV_NOT_SETTLED == kStatusNotSettled &&
                  KXV_NO_LINE == kStatusNoLine,
              "kxv.h states the status bits of the shared layer");

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- One state -------------------------------------------------------------------

// A single-result function with `count` inputs: the export's checks, then
// its computing call, or NaN where the export refuses the state.
template <const Export& E, FunctionBody Body, int Count>
Status function_state(const double* in, double* out) {
    Status status = 0;
    if (run_checks<E, true>(in, Count, [&](Check c) { status |= status_bit(c); })) {
        out[0] = kNaN;
        return status | kStatusRefused;
    }
    out[0] = Body(in, Count);
    return status | flag_status<E>(out[0]);
}

// A procedure: its checks only report, it computes all the same.
template <const Export& E, ProcedureBody Body>
Status procedure_state(const double* in, double* out) {
    Status status = 0;
    run_checks<E, false>(in, E.max_inputs, [&](Check c) { status |= status_bit(c); });
    Body(in, out);
    return status | flag_status<E>(out[0]);
}

using StateCall = Status (*)(const double* in, double* out);

// ---- Scalar calls ---------------------------------------------------------------

template <int NIn, int NOut, StateCall state>
kxv_status scalar_call(const double (&in)[NIn], double* const (&out)[NOut]) {
    for (double* p : out)
        if (p == nullptr) return KXV_BAD_POINTER;
    double values[NOut];
    const Status status = state(in, values);
    for (int k = 0; k < NOut; ++k) *out[k] = values[k];
    return status;
}

// ---- Array calls ----------------------------------------------------------------

bool overlap(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + b_bytes && pb < pa + a_bytes;
}

template <int NIn, int NOut>
struct Arrays {
    const double* in[NIn];
    double* out[NOut];
    kxv_status* status;  // may be null
};

// States [begin, end) one after the other; returns the OR of their statuses.
template <int NIn, int NOut, StateCall state>
Status run_states(const Arrays<NIn, NOut>& a, std::size_t begin, std::size_t end) {
    Status all = 0;
    for (std::size_t i = begin; i < end; ++i) {
        double in[NIn], out[NOut];
        for (int k = 0; k < NIn; ++k) in[k] = a.in[k][i];
        const Status s = state(in, out);
        for (int k = 0; k < NOut; ++k) a.out[k][i] = out[k];
        if (a.status) a.status[i] = s;
        all |= s;
    }
    return all;
}

using ManyBody = void (*)(std::size_t m, const double* const* in, double* const* out);

// States [begin, end) of a property whose solves run side by side (Many), a
// block at a time: the checks of each state, then the solves of the states
// not refused, then the flags. Each state's results are the ones the
// scalar call gives.
template <const Export& E, int NIn, int NOut, ManyBody Many>
Status run_side_by_side(const Arrays<NIn, NOut>& a, std::size_t begin, std::size_t end) {
    constexpr bool single = E.outputs == 0;
    constexpr std::size_t kBlock = calls::kMany;
    double in[NIn][kBlock], out[NOut][kBlock];
    const double* in_rows[NIn];
    double* out_rows[NOut];
    for (int k = 0; k < NIn; ++k) in_rows[k] = in[k];
    for (int k = 0; k < NOut; ++k) out_rows[k] = out[k];
    std::size_t index[kBlock];
    Status all = 0;
    for (std::size_t first = begin; first < end; first += kBlock) {
        const std::size_t last = std::min(end, first + kBlock);
        std::size_t m = 0;
        for (std::size_t i = first; i < last; ++i) {
            double state[NIn];
            for (int k = 0; k < NIn; ++k) state[k] = a.in[k][i];
            Status s = 0;
            if (run_checks<E, single>(state, NIn, [&](Check c) { s |= status_bit(c); })) {
                a.out[0][i] = kNaN;
                s |= kStatusRefused;
            } else {
                for (int k = 0; k < NIn; ++k) in[k][m] = state[k];
                index[m++] = i;
            }
            if (a.status) a.status[i] = s;
            all |= s;
        }
        Many(m, in_rows, out_rows);
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = index[j];
            for (int k = 0; k < NOut; ++k) a.out[k][i] = out[k][j];
            const Status flag = flag_status<E>(out[0][j]);
            if (a.status) a.status[i] |= flag;
            all |= flag;
        }
    }
    return all;
}

template <int NIn, int NOut>
using Runner = Status (*)(const Arrays<NIn, NOut>& a, std::size_t begin, std::size_t end);

// Checks the call, then shares the states among the threads in contiguous
// slices; each state is computed exactly as the scalar call computes it.
template <int NIn, int NOut, Runner<NIn, NOut> run>
kxv_status array_call(std::size_t n, const Arrays<NIn, NOut>& a, int threads) {
    for (const double* p : a.in)
        if (p == nullptr) return KXV_BAD_POINTER;
    for (double* p : a.out)
        if (p == nullptr) return KXV_BAD_POINTER;
    if (threads < 1) return KXV_BAD_THREADS;
    if (n == 0) return KXV_OK;
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(double)) return KXV_BAD_POINTER;
    const std::size_t bytes = n * sizeof(double);
    for (int k = 0; k < NOut; ++k) {
        for (const double* p : a.in)
            if (overlap(a.out[k], bytes, p, bytes)) return KXV_BAD_OVERLAP;
        for (int j = k + 1; j < NOut; ++j)
            if (overlap(a.out[k], bytes, a.out[j], bytes)) return KXV_BAD_OVERLAP;
        if (a.status && overlap(a.out[k], bytes, a.status, n * sizeof(kxv_status)))
            return KXV_BAD_OVERLAP;
    }
    if (a.status)
        for (const double* p : a.in)
            if (overlap(a.status, n * sizeof(kxv_status), p, bytes)) return KXV_BAD_OVERLAP;

    // The states go out in blocks, each to the next thread free for it, so
    // that a slice of slow solves does not hold the others up.
    constexpr std::size_t kBlock = 1024;
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    const std::size_t workers_wanted =
        std::min<std::size_t>(static_cast<std::size_t>(threads), blocks);
    if (workers_wanted == 1) return run(a, 0, n);
    std::atomic<std::size_t> next_block{0};
    const auto work = [&]() {
        Status all = 0;
        for (std::size_t b; (b = next_block.fetch_add(1)) < blocks;)
            all |= run(a, b * kBlock, std::min(n, (b + 1) * kBlock));
        return all;
    };
    std::vector<Status> statuses(workers_wanted, 0);
    std::vector<std::thread> workers;
    try {
        workers.reserve(workers_wanted - 1);
        for (std::size_t w = 1; w < workers_wanted; ++w)
            workers.emplace_back([&, w] { statuses[w] = work(); });
    } catch (const std::exception&) {
        // No more threads to be had: those started and the caller's share
        // the blocks.
    }
    statuses[0] = work();
    for (std::thread& w : workers) w.join();
    Status all = 0;
    for (Status st : statuses) all |= st;
    return all;
}

// ---- Functions and their records ---------------------------------------------------

constexpr const Export* kRecords[KXV_FUNCTION_COUNT] = {
    &cat::uw,   &cat::us,   &cat::part_g,   &cat::h,      &cat::part_h,  &cat::s, &cat::part_s,
    &cat::Cp,   &cat::v,    &cat::part_v,   &cat::p,      &cat::T,       &cat::X, &cat::flash,
    &cat::Cond, &cat::Visc, &cat::RefIndex, &cat::TCryst, &cat::ActCoef,
};

const Export* record_of(kxv_function f) {
    const int i = static_cast<int>(f);
    return i >= 0 && i < KXV_FUNCTION_COUNT ? kRecords[i] : nullptr;
}

}  // namespace

// The definitions, one pair (scalar, array) a line: name, record, computing
// call, the names of the inputs and of the outputs.
#define KXV_F2(name, rec, a, b, r)                                                          \
    KXV_CAPI kxv_status kxv_##name(double a, double b, double* r) {                         \
        return scalar_call<2, 1, function_state<cat::rec, calls::rec, 2>>({a, b}, {r});     \
    }                                                                                       \
    KXV_CAPI kxv_status kxv_##name##_array(std::size_t n, const double* a, const double* b, \
                                           double* r, kxv_status* status, int threads) {    \
        return array_call<2, 1, run_states<2, 1, function_state<cat::rec, calls::rec, 2>>>( \
            n, {{a, b}, {r}, status}, threads);                                             \
    }

// Two inputs, the array call solving its states side by side.
#define KXV_S2(name, rec, many, a, b, r)                                                    \
    KXV_CAPI kxv_status kxv_##name(double a, double b, double* r) {                         \
        return scalar_call<2, 1, function_state<cat::rec, calls::rec, 2>>({a, b}, {r});     \
    }                                                                                       \
    KXV_CAPI kxv_status kxv_##name##_array(std::size_t n, const double* a, const double* b, \
                                           double* r, kxv_status* status, int threads) {    \
        return array_call<2, 1, run_side_by_side<cat::rec, 2, 1, calls::many>>(             \
            n, {{a, b}, {r}, status}, threads);                                             \
    }

#define KXV_F3(name, rec, a, b, c, r)                                                       \
    KXV_CAPI kxv_status kxv_##name(double a, double b, double c, double* r) {               \
        return scalar_call<3, 1, function_state<cat::rec, calls::rec, 3>>({a, b, c}, {r});  \
    }                                                                                       \
    KXV_CAPI kxv_status kxv_##name##_array(std::size_t n, const double* a, const double* b, \
                                           const double* c, double* r, kxv_status* status,  \
                                           int threads) {                                   \
        return array_call<3, 1, run_states<3, 1, function_state<cat::rec, calls::rec, 3>>>( \
            n, {{a, b, c}, {r}, status}, threads);                                          \
    }

#define KXV_P4(name, rec, a, b, c, r0, r1, r2, r3)                                              \
    KXV_CAPI kxv_status kxv_##name(double a, double b, double c, double* r0, double* r1,        \
                                   double* r2, double* r3) {                                    \
        return scalar_call<3, 4, procedure_state<cat::rec, calls::rec>>({a, b, c},              \
                                                                        {r0, r1, r2, r3});      \
    }                                                                                           \
    KXV_CAPI kxv_status kxv_##name##_array(std::size_t n, const double* a, const double* b,     \
                                           const double* c, double* r0, double* r1, double* r2, \
                                           double* r3, kxv_status* status, int threads) {       \
        return array_call<3, 4, run_states<3, 4, procedure_state<cat::rec, calls::rec>>>(       \
            n, {{a, b, c}, {r0, r1, r2, r3}, status}, threads);                                 \
    }

extern "C" {

KXV_F3(mu_water, uw, Tc, X, P, mu_w)
KXV_F3(mu_salt, us, Tc, X, P, mu_s)
KXV_P4(part_g, part_g, Tc, X, P, g, dgdx, mu_w, mu_s)
KXV_F3(enthalpy, h, Tc, X, P, h)
KXV_F3(entropy, s, Tc, X, P, s)
KXV_F3(cp, Cp, Tc, X, P, cp)
KXV_S2(enthalpy_sat, h, h_sat_many, Tc, X, h)
KXV_S2(entropy_sat, s, s_sat_many, Tc, X, s)
KXV_S2(cp_sat, Cp, Cp_sat_many, Tc, X, cp)
KXV_P4(part_h, part_h, Tc, X, P, h, dhdx, h_w, h_s)
KXV_P4(part_s, part_s, Tc, X, P, s, dsdx, s_w, s_s)
KXV_F2(volume, v, Tc, X, v)
KXV_S2(p_sat, p, p_many, Tc, X, P)
KXV_S2(t_sat, T, T_many, P, X, Tc)
KXV_S2(x_sat, X, X_many, Tc, P, X)
KXV_F2(conductivity, Cond, Tc, X, k)
KXV_F2(viscosity, Visc, Tc, X, mu)
KXV_F2(refractive_index, RefIndex, Tc, X, n_D)
KXV_F3(activity_coefficient, ActCoef, Tc, X, P, gamma)

// Two inputs and four outputs: the volume procedure.
KXV_CAPI kxv_status kxv_part_v(double Tc, double X, double* v, double* dvdx, double* v_w,
                               double* v_s) {
    return scalar_call<2, 4, procedure_state<cat::part_v, calls::part_v>>({Tc, X},
                                                                          {v, dvdx, v_w, v_s});
}
KXV_CAPI kxv_status kxv_part_v_array(std::size_t n, const double* Tc, const double* X, double* v,
                                     double* dvdx, double* v_w, double* v_s, kxv_status* status,
                                     int threads) {
    return array_call<2, 4, run_states<2, 4, procedure_state<cat::part_v, calls::part_v>>>(
        n, {{Tc, X}, {v, dvdx, v_w, v_s}, status}, threads);
}

// Three inputs and five outputs: the flash.
KXV_CAPI kxv_status kxv_flash(double h, double P, double x_in, double* q, double* T, double* x,
                              double* hl, double* hv) {
    return scalar_call<3, 5, procedure_state<cat::flash, calls::flash>>({h, P, x_in},
                                                                        {q, T, x, hl, hv});
}
KXV_CAPI kxv_status kxv_flash_array(std::size_t n, const double* h, const double* P,
                                    const double* x_in, double* q, double* T, double* x, double* hl,
                                    double* hv, kxv_status* status, int threads) {
    return array_call<3, 5, run_side_by_side<cat::flash, 3, 5, calls::flash_many>>(
        n, {{h, P, x_in}, {q, T, x, hl, hv}, status}, threads);
}

// One input: the crystallisation temperature.
KXV_CAPI kxv_status kxv_t_cryst(double X, double* Tc) {
    return scalar_call<1, 1, function_state<cat::TCryst, calls::TCryst, 1>>({X}, {Tc});
}
KXV_CAPI kxv_status kxv_t_cryst_array(std::size_t n, const double* X, double* Tc,
                                      kxv_status* status, int threads) {
    return array_call<1, 1, run_states<1, 1, function_state<cat::TCryst, calls::TCryst, 1>>>(
        n, {{X}, {Tc}, status}, threads);
}

KXV_CAPI const char* kxv_export_name(kxv_function f) {
    const Export* e = record_of(f);
    return e ? e->name : nullptr;
}

KXV_CAPI std::size_t kxv_message(kxv_function f, kxv_status status, char* text, std::size_t size) {
    const Export* e = record_of(f);
    if (text && size > 0) text[0] = '\0';
    if (!e) return 0;
    std::size_t length = 0;
    const auto put = [&](const char* s) {
        for (; *s != '\0'; ++s, ++length)
            if (text && length + 1 < size) {
                text[length] = *s;
                text[length + 1] = '\0';
            }
    };
    for (int i = 0; i < e->check_count; ++i) {
        const Check c = e->checks[i].check;
        if ((status & status_bit(c)) == 0) continue;
        if (length > 0) put("\n");
        const CheckText t = check_text(c);
        put(t.severity);
        put(e->msg_name);
        put(kOutOfBounds);
        put(t.range);
    }
    return length;
}
}
