// The C API of the machines' sizings and ratings from their water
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
#include "rating_double_effect.hpp"
#include "rating_heat_transformer.hpp"
#include "rating_report.hpp"
#include "threads.hpp"

namespace {

namespace mc = kxv::machines;

// The same half-open byte-range test as in the machines API.
bool overlaps(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + b_bytes && pb < pa + a_bytes;
}

// How a machine is sized, rated and brought to a capacity, over the
// library's properties.
struct Kinds {
    // Each of the three entries fills the result from one row of inputs laid out in the machine's
    // own column order.
    void (*size)(mc::LibraryProperties&, const double* row, kxv_rating_result*);
    void (*rate)(mc::LibraryProperties&, const double* row, kxv_rating_result*);
    void (*capacity)(mc::LibraryProperties&, const double* row, kxv_rating_result*);
};

// row + mc::kColumnHot passes the tail of the row from that column on. Rating and capacity also
// take row[5] on its own.
const Kinds kSingleEffect = {
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        mc::size_single_effect(p, row, row + mc::kColumnHot, mc::kPanels, r);
    },
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        mc::rate_single_effect(p, row, row[5], row + mc::kColumnHot, mc::kPanels, r);
    },
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        mc::capacity_single_effect(p, row, row[5], row + mc::kColumnHot, mc::kPanels, r);
    }};

const Kinds kDoubleEffect = {
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        // The double effect finds its separate column at mc::kDePump rather than at index 5.
        mc::size_double_effect(p, row, row + mc::kDeColumnHot, mc::kPanels, r);
    },
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        mc::rate_double_effect(p, row, row[mc::kDePump], row + mc::kDeColumnHot, mc::kPanels, r);
    },
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        mc::capacity_double_effect(p, row, row[mc::kDePump], row + mc::kDeColumnHot, mc::kPanels,
                                   r);
    }};

const Kinds kHeatTransformer = {
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        // The heat transformer's tail begins at mc::kColumnWasteGen; rating and capacity take
        // row[5] as the single effect does.
        mc::size_heat_transformer(p, row, row + mc::kColumnWasteGen, mc::kPanels, r);
    },
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        mc::rate_heat_transformer(p, row, row[5], row + mc::kColumnWasteGen, mc::kPanels, r);
    },
    [](mc::LibraryProperties& p, const double* row, kxv_rating_result* r) {
        mc::capacity_heat_transformer(p, row, row[5], row + mc::kColumnWasteGen, mc::kPanels, r);
    }};

// Any machine without a table gets null, which every caller turns into KXV_BAD_FUNCTION.
const Kinds* kinds_of(int m) {
    return m == KXV_SINGLE_EFFECT      ? &kSingleEffect
           : m == KXV_DOUBLE_EFFECT    ? &kDoubleEffect
           : m == KXV_HEAT_TRANSFORMER ? &kHeatTransformer
                                       : nullptr;
}

bool kind_ok(int kind) { return kind == KXV_SIZING || kind == KXV_RATING || kind == KXV_CAPACITY; }

// A machine may lack the capacity target.
bool offers(const Kinds* how, int kind) {
    // A kind is offered only when it is one of the three kinds and, for KXV_CAPACITY, the table's
    // capacity pointer is not null. A null table offers nothing.
    return how && kind_ok(kind) && (kind != KXV_CAPACITY || how->capacity);
}

// Rows [begin, end); true when any has no result.
bool run_rows(const mc::RatingMachine& m, const Kinds& how, int kind, const double* const* inputs,
              const double* defaults, kxv_rating_result* results, std::size_t begin,
              std::size_t end) {
    // Each call builds its own property object, so each thread's row gets a separate one.
    mc::LibraryProperties p;
    bool refused = false;
    const int columns = m.info.inputs;
    for (std::size_t i = begin; i < end; ++i) {
        double row[KXV_RATING_COLUMNS];
        // A missing column takes defaults[k], which the caller has already worked out for this
        // kind.
        for (int k = 0; k < columns; ++k) row[k] = inputs && inputs[k] ? inputs[k][i] : defaults[k];
        (kind == KXV_SIZING     ? how.size
         : kind == KXV_CAPACITY ? how.capacity
                                : how.rate)(p, row, &results[i]);
        // Every row is still computed; the flag records any reason other than KXV_RATED.
        refused = refused || results[i].reason != KXV_RATED;
    }
    return refused;
}

}  // namespace

extern "C" {

KXV_CAPI kxv_status kxv_rating_describe(kxv_machine m, kxv_rating_info* info) {
    const mc::RatingMachine* r = mc::rating_machine(m);
    // The machine needs both a rating description and a function table; having only one of them is
    // KXV_BAD_FUNCTION.
    if (!r || !kinds_of(m)) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    *info = r->info;
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_rating_array(kxv_machine machine, int kind, size_t n,
                                     const double* const* inputs, kxv_rating_result* results,
                                     int threads) {
    const mc::RatingMachine* m = mc::rating_machine(machine);
    const Kinds* how = kinds_of(machine);
    // The kind is validated here, before any default is read for it.
    if (!m || !offers(how, kind)) return KXV_BAD_FUNCTION;
    if (threads < 1) return KXV_BAD_THREADS;
    if (n == 0) return KXV_OK;
    if (!results) return KXV_BAD_POINTER;
    // Guards the byte count below against wrapping.
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(kxv_rating_result))
        return KXV_BAD_POINTER;
    const std::size_t bytes = n * sizeof(kxv_rating_result);
    const int columns = m->info.inputs;
    // The results must not share bytes with any given column, or a written result could change an
    // input of a later row.
    if (inputs)
        for (int k = 0; k < columns; ++k)
            if (inputs[k] && overlaps(results, bytes, inputs[k], n * sizeof(double)))
                return KXV_BAD_OVERLAP;
    // Defaults depend on the kind as well as the machine. They are worked out once, before the
    // threads start, and the rows only read them.
    double defaults[KXV_RATING_COLUMNS];
    for (int k = 0; k < columns; ++k) defaults[k] = mc::rating_input(*m, kind, k).default_value;

    // Rows go out one by one: a rating near a limit takes many more steps
    // than the others.
    const bool refused = kxv::api::share_blocks(threads, n, [&](std::size_t i) {
        // Each index is a one-row range [i, i+1), so a slow row holds up only its own share.
        return run_rows(*m, *how, kind, inputs, defaults, results, i, i + 1);
    });
    // A refusal of any row makes the call KXV_INFEASIBLE; each row's reason says which rows were
    // rated.
    return refused ? KXV_INFEASIBLE : KXV_OK;
}

KXV_CAPI kxv_status kxv_rating_input_describe(kxv_machine machine, int kind, int k,
                                              kxv_machine_input* input) {
    const mc::RatingMachine* m = mc::rating_machine(machine);
    // The kind must be offered for this machine, and k is bounded by the machine's own input
    // count.
    if (!m || !offers(kinds_of(machine), kind) || k < 0 || k >= m->info.inputs)
        return KXV_BAD_FUNCTION;
    if (!input) return KXV_BAD_POINTER;
    *input = mc::rating_input(*m, kind, k);
    return KXV_OK;
}

KXV_CAPI int kxv_rating_field_count(void) { return mc::rating_field_count(); }

KXV_CAPI kxv_status kxv_rating_field_describe(kxv_machine machine, int k,
                                              kxv_machine_field* field) {
    const mc::RatingMachine* m = mc::rating_machine(machine);
    // The field count is shared by all machines, so k has the same range for each.
    if (!m || !kinds_of(machine) || k < 0 || k >= mc::rating_field_count()) return KXV_BAD_FUNCTION;
    if (!field) return KXV_BAD_POINTER;
    *field = mc::rating_field(*m, k);
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_rating_reason_describe(kxv_rating_reason r, kxv_reason_info* info) {
    if (r < 0 || r >= KXV_RATING_REASON_COUNT) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    *info = mc::rating_reason(r);
    return KXV_OK;
}

KXV_CAPI size_t kxv_rating_reason_text(const kxv_rating_result* result, char* text, size_t size) {
    // A null result gives the empty text. Copying follows the same rule as elsewhere: at most
    // size-1 bytes, always terminated, and the full length returned.
    const std::string s = result ? mc::rating_reason_text(*result) : std::string();
    if (text && size > 0) {
        const size_t n = std::min(s.size(), size - 1);
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
    }
    return s.size();
}

}  // extern "C"

extern "C" {

KXV_CAPI kxv_status kxv_rating_kind_describe(int kind, kxv_rating_kind_info* info) {
    // A kind that rating_kind does not know gives null and so KXV_BAD_FUNCTION.
    const kxv_rating_kind_info* k = mc::rating_kind(kind);
    if (!k) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    *info = *k;
    return KXV_OK;
}

KXV_CAPI size_t kxv_rating_report(const kxv_rating_result* result, int kind, const double* row,
                                  char* text, size_t size) {
    // A report is written only when the result's own machine offers this kind; otherwise the text
    // is empty and the return is 0. The row is passed through unchanged to the report.
    const bool rated = result && offers(kinds_of(result->machine.machine), kind);
    const std::string s = rated ? mc::rating_report_text(*result, kind, row) : std::string();
    if (text && size > 0) {
        const size_t n = std::min(s.size(), size - 1);
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
    }
    return s.size();
}

}  // extern "C"
