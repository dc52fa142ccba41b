// The C API of the absorption machines: arrays of designs, each computed by
// the one implementation of its machine over the library's calls, shared
// among threads; each design's result is the one it gives alone.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "kxv.h"
#include "library_properties.hpp"
#include "machines.hpp"
#include "solve.hpp"
#include "threads.hpp"

namespace {

namespace mc = kxv::machines;

// Results are compared byte for byte: the record has no padding.
static_assert(sizeof(kxv_machine_result) == 10 * sizeof(int) + 188 * sizeof(double),
              "kxv_machine_result is packed");

// True when the byte ranges [a, a+a_bytes) and [b, b+b_bytes) share at least one byte; ranges that
// only touch do not count. Example: a at 100 with 16 bytes and b at 116 gives 100 < 116+b_bytes
// true but 116 < 116 false, so no overlap.
bool overlaps(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + b_bytes && pb < pa + a_bytes;
}

// Designs [begin, end); true when any cannot run.
bool run_designs(kxv_machine m, const double* const* design, const double* defaults, int inputs,
                 kxv_machine_result* results, std::size_t begin, std::size_t end) {
    // Each call, and so each block, builds its own property object and reuses it for every design
    // of the block.
    mc::LibraryProperties p;
    bool refused = false;
    for (std::size_t i = begin; i < end; ++i) {
        double row[KXV_MACHINE_INPUTS];
        // A column that is absent, because the whole design array or that column pointer is null,
        // takes the machine's default for that input, so a caller may pass only the columns it
        // varies.
        for (int k = 0; k < inputs; ++k) row[k] = design && design[k] ? design[k][i] : defaults[k];
        mc::solve(p, m, row, &results[i]);
        // Later designs are still solved after a refusal; the flag only records that some result
        // carries a reason other than KXV_RUNS.
        refused = refused || results[i].reason != KXV_RUNS;
    }
    return refused;
}

// Copies at most size-1 bytes, terminates, and returns the full length, so a return of size or
// more means the text was cut. Example: "abcdef" with size 4 writes "abc" and returns 6. A null
// text or a size of 0 writes nothing but still reports the length.
size_t write_text(const std::string& s, char* text, size_t size) {
    if (text && size > 0) {
        const size_t n = std::min(s.size(), size - 1);
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
    }
    return s.size();
}

// A named machine's array call: every one of its design columns is given.
template <std::size_t N>
kxv_status every_column(kxv_machine m, std::size_t n, const double* const (&design)[N],
                        kxv_machine_result* results, int threads) {
    // The generic array call fills null columns with defaults, but the named calls require every
    // column; with n == 0 nulls pass because nothing is read.
    for (const double* d : design)
        if (n > 0 && !d) return KXV_BAD_POINTER;
    // The array decays to a pointer to its first column, so each caller's initialiser must list
    // the columns in the machine's input order.
    return kxv_machine_array(m, n, design, results, threads);
}

}  // namespace

extern "C" {

KXV_CAPI kxv_status kxv_machine_describe(kxv_machine m, kxv_machine_info* info) {
    // The machine index is checked before the pointer, so a bad machine reports KXV_BAD_FUNCTION
    // even when info is null.
    if (m < 0 || m >= KXV_MACHINE_COUNT) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    *info = mc::describe(m);
    return KXV_OK;
}

KXV_CAPI const char* kxv_machine_alias(kxv_machine m) {
    return m < 0 || m >= KXV_MACHINE_COUNT ? nullptr : mc::alias(m);
}

KXV_CAPI kxv_status kxv_machine_input_describe(kxv_machine m, int k, kxv_machine_input* input) {
    // k is bounded by this machine's own input count from describe, so the valid indices differ
    // from machine to machine.
    if (m < 0 || m >= KXV_MACHINE_COUNT || k < 0 || k >= mc::describe(m).inputs)
        return KXV_BAD_FUNCTION;
    if (!input) return KXV_BAD_POINTER;
    *input = mc::input(m, k);
    return KXV_OK;
}

KXV_CAPI int kxv_machine_field_count(void) { return mc::field_count(); }

KXV_CAPI kxv_status kxv_machine_field_describe(kxv_machine m, int k, kxv_machine_field* field) {
    // The field count takes no machine, so every valid machine accepts the same range of k.
    if (m < 0 || m >= KXV_MACHINE_COUNT || k < 0 || k >= mc::field_count()) return KXV_BAD_FUNCTION;
    if (!field) return KXV_BAD_POINTER;
    *field = mc::field(m, k);
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_reason_describe(kxv_reason r, kxv_reason_info* info) {
    if (r < 0 || r >= KXV_REASON_COUNT) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    *info = mc::reason(r);
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_machine_array(kxv_machine m, size_t n, const double* const* design,
                                      kxv_machine_result* results, int threads) {
    // The checks run in this order: machine, threads, an empty array, results, size overflow,
    // overlap. An n of 0 therefore succeeds even when results or design is null.
    if (m < 0 || m >= KXV_MACHINE_COUNT) return KXV_BAD_FUNCTION;
    if (threads < 1) return KXV_BAD_THREADS;
    if (n == 0) return KXV_OK;
    if (!results) return KXV_BAD_POINTER;
    const kxv_machine_info& info = mc::describe(m);
    // Guards n * sizeof(kxv_machine_result) against wrapping; a count that large cannot describe a
    // real buffer, so it is reported as a bad pointer.
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(kxv_machine_result))
        return KXV_BAD_POINTER;
    const std::size_t bytes = n * sizeof(kxv_machine_result);
    // Only the columns given are checked. The results must share no byte with any design column,
    // or a result written for one design could change an input that a later design reads.
    if (design)
        for (int k = 0; k < info.inputs; ++k)
            if (design[k] && overlaps(results, bytes, design[k], n * sizeof(double)))
                return KXV_BAD_OVERLAP;

    // Designs go out in small blocks.
    constexpr std::size_t kBlock = 16;
    // The block count rounds up. Example: n = 40 gives (40+15)/16 = 3 blocks, [0,16), [16,32) and
    // [32,40), with the last one cut by std::min. Each block hands its refusal flag back through
    // the lambda.
    const bool refused =
        kxv::api::share_blocks(threads, (n + kBlock - 1) / kBlock, [&](std::size_t b) {
            return run_designs(m, design, info.defaults, info.inputs, results, b * kBlock,
                               std::min(n, (b + 1) * kBlock));
        });
    // A refusal turns the whole call into KXV_INFEASIBLE; each design's own reason says which
    // designs ran.
    return refused ? KXV_INFEASIBLE : KXV_OK;
}

KXV_CAPI kxv_status kxv_single_effect_array(size_t n, const double* T_evap, const double* T_abs,
                                            const double* T_cond, const double* T_gen,
                                            const double* effectiveness, const double* m_pump,
                                            kxv_machine_result* results, int threads) {
    const double* design[] = {T_evap, T_abs, T_cond, T_gen, effectiveness, m_pump};
    return every_column(KXV_SINGLE_EFFECT, n, design, results, threads);
}

KXV_CAPI kxv_status kxv_double_effect_array(size_t n, const double* T_evap, const double* T_abs,
                                            const double* T_cond, const double* T_gen,
                                            const double* eff_low, const double* eff_high,
                                            const double* m_pump, const double* approach,
                                            kxv_machine_result* results, int threads) {
    const double* design[] = {T_evap, T_abs, T_cond, T_gen, eff_low, eff_high, m_pump, approach};
    return every_column(KXV_DOUBLE_EFFECT, n, design, results, threads);
}

KXV_CAPI kxv_status kxv_heat_transformer_array(size_t n, const double* T_evap, const double* T_gen,
                                               const double* T_cond, const double* T_abs,
                                               const double* effectiveness, const double* m_pump,
                                               kxv_machine_result* results, int threads) {
    // In the heat transformer the generator column comes second and the absorber column fourth,
    // which is not the order of the single effect.
    const double* design[] = {T_evap, T_gen, T_cond, T_abs, effectiveness, m_pump};
    return every_column(KXV_HEAT_TRANSFORMER, n, design, results, threads);
}

KXV_CAPI size_t kxv_machine_reason(const kxv_machine_result* result, char* text, size_t size) {
    // A null result reports the empty text: the buffer is still terminated when size > 0, and the
    // return is 0.
    return result ? write_text(mc::reason_text(*result), text, size) : write_text("", text, size);
}

KXV_CAPI size_t kxv_machine_report(const kxv_machine_result* result, char* text, size_t size) {
    return result ? write_text(mc::report_text(*result), text, size) : write_text("", text, size);
}

}  // extern "C"
