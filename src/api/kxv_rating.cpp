// The C API of the single effect's sizings and ratings from its water
// circuits: arrays of rows, each computed by the one implementation over
// the library's calls, shared among threads; each row's result is the one
// it gives alone.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "kxv.h"
#include "library_properties.hpp"
#include "rating.hpp"
#include "threads.hpp"

namespace {

namespace mc = kxv::machines;

bool overlaps(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + b_bytes && pb < pa + a_bytes;
}

// Rows [begin, end); true when any has no result.
bool run_rows(int kind, const double* const* inputs, const double* defaults,
              kxv_rating_result* results, std::size_t begin, std::size_t end) {
    mc::LibraryProperties p;
    bool refused = false;
    for (std::size_t i = begin; i < end; ++i) {
        double row[KXV_RATING_INPUTS];
        for (int k = 0; k < KXV_RATING_INPUTS; ++k)
            row[k] = inputs && inputs[k] ? inputs[k][i] : defaults[k];
        const double* circuits = row + mc::kColumnHot;
        if (kind == KXV_SIZING)
            mc::size_single_effect(p, row, circuits, mc::kPanels, &results[i]);
        else if (kind == KXV_CAPACITY)
            mc::capacity_single_effect(p, row, row[5], circuits, mc::kPanels, &results[i]);
        else
            mc::rate_single_effect(p, row, row[5], circuits, mc::kPanels, &results[i]);
        refused = refused || results[i].reason != KXV_RATED;
    }
    return refused;
}

}  // namespace

static_assert(KXV_RATING_INPUTS == 6 + mc::kRatingCircuitColumns, "a row's columns");

extern "C" {

KXV_CAPI kxv_status kxv_single_effect_rating_array(int kind, size_t n, const double* const* inputs,
                                                   kxv_rating_result* results, int threads) {
    if (kind != KXV_SIZING && kind != KXV_RATING && kind != KXV_CAPACITY) return KXV_BAD_FUNCTION;
    if (threads < 1) return KXV_BAD_THREADS;
    if (n == 0) return KXV_OK;
    if (!results) return KXV_BAD_POINTER;
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(kxv_rating_result))
        return KXV_BAD_POINTER;
    const std::size_t bytes = n * sizeof(kxv_rating_result);
    if (inputs)
        for (int k = 0; k < KXV_RATING_INPUTS; ++k)
            if (inputs[k] && overlaps(results, bytes, inputs[k], n * sizeof(double)))
                return KXV_BAD_OVERLAP;
    double defaults[KXV_RATING_INPUTS];
    for (int k = 0; k < KXV_RATING_INPUTS; ++k)
        defaults[k] = mc::rating_input(kind, k).default_value;

    // Rows go out one by one: a rating near a limit takes many more steps
    // than the others.
    const bool refused = kxv::api::share_blocks(threads, n, [&](std::size_t i) {
        return run_rows(kind, inputs, defaults, results, i, i + 1);
    });
    return refused ? KXV_INFEASIBLE : KXV_OK;
}

KXV_CAPI kxv_status kxv_rating_input_describe(int kind, int k, kxv_machine_input* input) {
    if ((kind != KXV_SIZING && kind != KXV_RATING && kind != KXV_CAPACITY) || k < 0 ||
        k >= KXV_RATING_INPUTS)
        return KXV_BAD_FUNCTION;
    if (!input) return KXV_BAD_POINTER;
    *input = mc::rating_input(kind, k);
    return KXV_OK;
}

KXV_CAPI int kxv_rating_field_count(void) { return mc::rating_field_count(); }

KXV_CAPI kxv_status kxv_rating_field_describe(int k, kxv_machine_field* field) {
    if (k < 0 || k >= mc::rating_field_count()) return KXV_BAD_FUNCTION;
    if (!field) return KXV_BAD_POINTER;
    *field = mc::rating_field(k);
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_rating_reason_describe(kxv_rating_reason r, kxv_reason_info* info) {
    if (r < 0 || r >= KXV_RATING_REASON_COUNT) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    *info = mc::rating_reason(r);
    return KXV_OK;
}

KXV_CAPI size_t kxv_rating_reason_text(const kxv_rating_result* result, char* text, size_t size) {
    const std::string s = result ? mc::rating_reason_text(*result) : std::string();
    if (text && size > 0) {
        const size_t n = std::min(s.size(), size - 1);
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
    }
    return s.size();
}

}  // extern "C"
