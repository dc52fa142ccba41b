// The C API: every function of the description as one generic array call
// (kxv_call) and as its typed scalar and array calls, all over the same
// record and computing call as the module's export, so that the checks,
// flags and results are the export's, to the last bit. A state the export
// refuses gets NaN in place of the export's 0.0; every check that fired is
// kept in the state's status, not only the last one, and every flag an
// output holds is a status bit.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "calls.hpp"
#include "catalogue.hpp"
#include "checks.hpp"
#include "description.hpp"
#include "kxv.h"
#include "list.hpp"
#include "threads.hpp"

namespace {

using namespace kxv;
using api::Function;
using api::kFunctions;

static_assert(KXV_X_LOW == status_bit(Check::XLow) && KXV_X_HIGH == status_bit(Check::XHigh) &&
                  KXV_TC_RANGE == status_bit(Check::Tc) && KXV_P_RANGE == status_bit(Check::P) &&
                  KXV_X_SPAN == status_bit(Check::XSpan) &&
                  KXV_X_CRYST == status_bit(Check::XCryst),
              "kxv.h states the check bits of the shared layer");
static_assert(KXV_REFUSED == kStatusRefused && KXV_NOT_SETTLED == kStatusNotSettled &&
                  KXV_NO_LINE == kStatusNoLine && KXV_NO_VAPOUR == kStatusNoVapour,
              "kxv.h states the status bits of the shared layer");

static_assert(KXV_MAX_INPUTS == kMaxInputs && KXV_MAX_OUTPUTS == kMaxOutputs &&
                  KXV_MAX_FLAGS == kMaxFlags,
              "kxv.h states the sizes of the records");

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- One state -------------------------------------------------------------------

// A single-result function: the export's checks, then its computing call, or
// NaN where the export refuses the state. A procedure: its checks only
// report, it computes all the same. Then the flags its outputs hold.
template <int I>
Status state(const double* in, double* out) {
    constexpr const Function& F = kFunctions[I];
    constexpr const Export& E = *F.record;
    Status status = 0;
    if constexpr (E.outputs == 0) {
        if (run_checks<E, true>(in, F.inputs, [&](Check c) { status |= status_bit(c); })) {
            out[0] = kNaN;
            return status | kStatusRefused;
        }
        out[0] = F.body(in, F.inputs);
    } else {
        run_checks<E, false>(in, F.inputs, [&](Check c) { status |= status_bit(c); });
        F.procedure(in, out);
    }
    return status | flag_status<E>(out);
}

// ---- Scalar calls ---------------------------------------------------------------

template <int I, int NIn, int NOut>
kxv_status scalar_call(const double (&in)[NIn], double* const (&out)[NOut]) {
    static_assert(NIn == kFunctions[I].inputs && NOut == kFunctions[I].outputs);
    for (double* p : out)
        if (p == nullptr) return KXV_BAD_POINTER;
    double values[NOut];
    const Status status = state<I>(in, values);
    for (int k = 0; k < NOut; ++k) *out[k] = values[k];
    return status;
}

// ---- Array calls ----------------------------------------------------------------

bool overlap(const void* a, std::size_t a_bytes, const void* b, std::size_t b_bytes) {
    const auto pa = reinterpret_cast<std::uintptr_t>(a);
    const auto pb = reinterpret_cast<std::uintptr_t>(b);
    return pa < pb + b_bytes && pb < pa + a_bytes;
}

struct Arrays {
    const double* const* in;
    double* const* out;
    kxv_status* status;               // may be null
    double* const* slopes = nullptr;  // the slopes' arrays, for kxv_call_slopes
};

// States [begin, end) one after the other; returns the OR of their statuses.
template <int I>
Status run_states(const Arrays& a, std::size_t begin, std::size_t end) {
    constexpr int NIn = kFunctions[I].inputs, NOut = kFunctions[I].outputs;
    Status all = 0;
    for (std::size_t i = begin; i < end; ++i) {
        double in[NIn], out[NOut];
        for (int k = 0; k < NIn; ++k) in[k] = a.in[k][i];
        const Status s = state<I>(in, out);
        for (int k = 0; k < NOut; ++k) a.out[k][i] = out[k];
        if (a.status) a.status[i] = s;
        all |= s;
    }
    return all;
}

// One state with its slopes: the checks, then the sloped computing call,
// whose outputs have the bits of the plain one, then the flags. A state
// refused, failed (a solve's or the crystallisation line's flag), or with
// an input that is not a finite number has NaN slopes.
template <int I>
Status sloped_state(const double* in, double* out, double* d) {
    constexpr const Function& F = kFunctions[I];
    constexpr const Export& E = *F.record;
    constexpr int N = F.inputs * F.outputs;
    Status status = 0;
    const bool refused =
        run_checks<E, E.outputs == 0>(in, F.inputs, [&](Check c) { status |= status_bit(c); });
    bool finite = true;
    for (int k = 0; k < F.inputs; ++k) finite = finite && std::isfinite(in[k]);
    if (refused) {
        out[0] = kNaN;
        status |= kStatusRefused;
    } else {
        if constexpr (F.sloped.present) {
            F.sloped.call(in, out, d);
        } else {
            for (int k = 0; k < F.outputs; ++k) out[k] = kNaN;  // never called: no slopes
        }
        status |= flag_status<E>(out);
    }
    if (refused || !finite || (status & (kStatusNotSettled | kStatusNoLine)) != 0)
        for (int k = 0; k < N; ++k) d[k] = kNaN;
    return status;
}

// States [begin, end) with their slopes, one after the other.
template <int I>
Status run_sloped(const Arrays& a, std::size_t begin, std::size_t end) {
    constexpr int NIn = kFunctions[I].inputs, NOut = kFunctions[I].outputs;
    constexpr int N = NIn * NOut;
    Status all = 0;
    for (std::size_t i = begin; i < end; ++i) {
        double in[NIn], out[NOut], d[N];
        for (int k = 0; k < NIn; ++k) in[k] = a.in[k][i];
        const Status s = sloped_state<I>(in, out, d);
        for (int k = 0; k < NOut; ++k) a.out[k][i] = out[k];
        for (int k = 0; k < N; ++k) a.slopes[k][i] = d[k];
        if (a.status) a.status[i] = s;
        all |= s;
    }
    return all;
}

// States [begin, end) of a function whose solves run side by side, a block
// at a time: the checks of each state, then the solves of the states not
// refused, then the flags. Each state's results are the ones the scalar
// call gives.
//
// With slopes, each state's slopes follow from its outputs (the function's
// slopes at the root its solve returned, the bits the sloped call gives),
// NaN where the sloped call gives NaN.
template <int I, bool Sloped = false>
Status run_side_by_side(const Arrays& a, std::size_t begin, std::size_t end) {
    constexpr const Function& F = kFunctions[I];
    constexpr const Export& E = *F.record;
    constexpr int NIn = F.inputs, NOut = F.outputs;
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
                if constexpr (Sloped)
                    for (int k = 0; k < NIn * NOut; ++k) a.slopes[k][i] = kNaN;
            } else {
                for (int k = 0; k < NIn; ++k) in[k][m] = state[k];
                index[m++] = i;
            }
            if (a.status) a.status[i] = s;
            all |= s;
        }
        F.many.call(m, in_rows, out_rows);
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = index[j];
            double row[NOut];
            for (int k = 0; k < NOut; ++k) a.out[k][i] = row[k] = out[k][j];
            const Status flag = flag_status<E>(row);
            if (a.status) a.status[i] |= flag;
            all |= flag;
            if constexpr (Sloped && F.at.present) {
                constexpr int N = NIn * NOut;
                double state[NIn], d[N];
                bool finite = true;
                for (int k = 0; k < NIn; ++k) finite = finite && std::isfinite(state[k] = in[k][j]);
                if (finite && (flag & (kStatusNotSettled | kStatusNoLine)) == 0)
                    F.at.call(state, row, d);
                else
                    for (int k = 0; k < N; ++k) d[k] = kNaN;
                for (int k = 0; k < N; ++k) a.slopes[k][i] = d[k];
            }
        }
    }
    return all;
}

// Checks the call, then hands the states out in blocks, each to the next
// thread free for it, so that a slice of slow solves does not hold the
// others up; each state is computed exactly as the scalar call computes it.
template <int I>
kxv_status array_call(std::size_t n, const Arrays& a, int threads) {
    constexpr const Function& F = kFunctions[I];
    constexpr int NIn = F.inputs, NOut = F.outputs;
    if (n == 0) return KXV_OK;
    if (a.in == nullptr || a.out == nullptr) return KXV_BAD_POINTER;
    for (int k = 0; k < NIn; ++k)
        if (a.in[k] == nullptr) return KXV_BAD_POINTER;
    for (int k = 0; k < NOut; ++k)
        if (a.out[k] == nullptr) return KXV_BAD_POINTER;
    if (threads < 1) return KXV_BAD_THREADS;
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(double)) return KXV_BAD_POINTER;
    const std::size_t bytes = n * sizeof(double);
    for (int k = 0; k < NOut; ++k) {
        for (int j = 0; j < NIn; ++j)
            if (overlap(a.out[k], bytes, a.in[j], bytes)) return KXV_BAD_OVERLAP;
        for (int j = k + 1; j < NOut; ++j)
            if (overlap(a.out[k], bytes, a.out[j], bytes)) return KXV_BAD_OVERLAP;
        if (a.status && overlap(a.out[k], bytes, a.status, n * sizeof(kxv_status)))
            return KXV_BAD_OVERLAP;
    }
    if (a.status)
        for (int j = 0; j < NIn; ++j)
            if (overlap(a.status, n * sizeof(kxv_status), a.in[j], bytes)) return KXV_BAD_OVERLAP;
    constexpr int NSlopes = NIn * NOut;
    if (a.slopes) {
        for (int k = 0; k < NSlopes; ++k)
            if (a.slopes[k] == nullptr) return KXV_BAD_POINTER;
        for (int k = 0; k < NSlopes; ++k) {
            for (int j = 0; j < NIn; ++j)
                if (overlap(a.slopes[k], bytes, a.in[j], bytes)) return KXV_BAD_OVERLAP;
            for (int j = 0; j < NOut; ++j)
                if (overlap(a.slopes[k], bytes, a.out[j], bytes)) return KXV_BAD_OVERLAP;
            for (int j = k + 1; j < NSlopes; ++j)
                if (overlap(a.slopes[k], bytes, a.slopes[j], bytes)) return KXV_BAD_OVERLAP;
            if (a.status && overlap(a.slopes[k], bytes, a.status, n * sizeof(kxv_status)))
                return KXV_BAD_OVERLAP;
        }
    }

    constexpr auto plain = F.many.present ? run_side_by_side<I> : run_states<I>;
    constexpr auto sloped =
        F.many.present && F.at.present ? run_side_by_side<I, true> : run_sloped<I>;
    const auto run = a.slopes ? sloped : plain;
    constexpr std::size_t kBlock = 1024;
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    const std::size_t workers_wanted = api::threads_to_use(threads, blocks);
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

template <int I>
kxv_status array_of(std::size_t n, const double* const* in, double* const* out, kxv_status* status,
                    int threads) {
    return array_call<I>(n, {in, out, status}, threads);
}

template <int I>
kxv_status sloped_array_of(std::size_t n, const double* const* in, double* const* out,
                           double* const* slopes, kxv_status* status, int threads) {
    if (n > 0 && slopes == nullptr) return KXV_BAD_POINTER;
    return array_call<I>(n, {in, out, status, slopes}, threads);
}

using ArrayCall = kxv_status (*)(std::size_t n, const double* const* in, double* const* out,
                                 kxv_status* status, int threads);
using SlopedArrayCall = kxv_status (*)(std::size_t n, const double* const* in, double* const* out,
                                       double* const* slopes, kxv_status* status, int threads);

template <std::size_t... I>
constexpr auto array_calls(std::index_sequence<I...>) {
    return std::array<ArrayCall, sizeof...(I)>{array_of<static_cast<int>(I)>...};
}
constexpr auto kArrayCalls = array_calls(std::make_index_sequence<KXV_FUNCTION_COUNT>());

template <std::size_t... I>
constexpr auto sloped_array_calls(std::index_sequence<I...>) {
    return std::array<SlopedArrayCall, sizeof...(I)>{sloped_array_of<static_cast<int>(I)>...};
}
constexpr auto kSlopedArrayCalls =
    sloped_array_calls(std::make_index_sequence<KXV_FUNCTION_COUNT>());

const Function* function_of(kxv_function f) {
    const int i = static_cast<int>(f);
    return i >= 0 && i < KXV_FUNCTION_COUNT ? &kFunctions[i] : nullptr;
}

}  // namespace

// The typed calls, one pair (scalar, array) for each function of the list,
// their parameters named as the description names the inputs and outputs.
#define KXV_SCALAR_IN(a) double a
#define KXV_ARRAY_IN(a) const double* a
#define KXV_OUT(a) double* a
#define KXV_TYPED(ID, name, inputs, outputs, typical)                              \
    KXV_CAPI kxv_status kxv_##name(KXV_EACH_COMMA(KXV_SCALAR_IN, inputs),          \
                                   KXV_EACH_COMMA(KXV_OUT, outputs)) {             \
        return scalar_call<KXV_##ID>({KXV_UNPAREN inputs}, {KXV_UNPAREN outputs}); \
    }                                                                              \
    KXV_CAPI kxv_status kxv_##name##_array(                                        \
        std::size_t states, KXV_EACH_COMMA(KXV_ARRAY_IN, inputs),                  \
        KXV_EACH_COMMA(KXV_OUT, outputs), kxv_status* status, int threads) {       \
        const double* const in[] = {KXV_UNPAREN inputs};                           \
        double* const out[] = {KXV_UNPAREN outputs};                               \
        return array_call<KXV_##ID>(states, {in, out, status}, threads);           \
    }

extern "C" {

KXV_FUNCTION_LIST(KXV_TYPED)

KXV_CAPI kxv_status kxv_call(kxv_function f, std::size_t n, int inputs, const double* const* in,
                             int outputs, double* const* out, kxv_status* status, int threads) {
    const Function* fn = function_of(f);
    if (!fn) return KXV_BAD_FUNCTION;
    if (inputs != fn->inputs || outputs != fn->outputs) return KXV_BAD_ARITY;
    return kArrayCalls[static_cast<std::size_t>(f)](n, in, out, status, threads);
}

KXV_CAPI kxv_status kxv_call_slopes(kxv_function f, std::size_t n, int inputs,
                                    const double* const* in, int outputs, double* const* out,
                                    double* const* slopes, kxv_status* status, int threads) {
    const Function* fn = function_of(f);
    if (!fn || !fn->sloped.present) return KXV_BAD_FUNCTION;
    if (inputs != fn->inputs || outputs != fn->outputs) return KXV_BAD_ARITY;
    return kSlopedArrayCalls[static_cast<std::size_t>(f)](n, in, out, slopes, status, threads);
}

KXV_CAPI kxv_status kxv_describe(kxv_function f, kxv_info* info) {
    const Function* fn = function_of(f);
    if (!fn) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    const Export& e = *fn->record;
    kxv_info d{};
    const api::Names& names = api::kNames[fn->id];
    d.id = fn->id;
    d.name = names.name;
    d.export_name = e.name;
    d.summary = fn->summary;
    d.procedure = e.outputs != 0;
    d.inputs = fn->inputs;
    d.outputs = fn->outputs;
    for (int k = 0; k < fn->inputs; ++k) d.input[k] = {names.input[k], fn->input_unit[k]};
    for (int k = 0; k < fn->outputs; ++k) d.output[k] = {names.output[k], fn->output_unit[k]};
    d.result_name = fn->result_name;
    d.short_form = fn->short_form;
    d.long_form = fn->long_form;
    d.flags = e.flag_count;
    for (int k = 0; k < e.flag_count; ++k)
        d.flag[k] = {e.flags[k].output, e.flags[k].value, e.flags[k].status, e.flags[k].meaning};
    d.call_text = e.call_text;
    d.input_units = e.in_units;
    d.output_units = e.out_units;
    d.related = fn->related;
    for (int k = 0; k < e.check_count; ++k) {
        if (e.checks[k].input >= fn->inputs) continue;  // on an input this form has not
        d.checks |= status_bit(e.checks[k].check);
        if (!d.procedure && check_ends_function(e.checks[k].check))
            d.refusing |= status_bit(e.checks[k].check);
    }
    d.slopes = fn->sloped.present;
    *info = d;
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_typical_state(kxv_function f, double* inputs) {
    const Function* fn = function_of(f);
    if (!fn) return KXV_BAD_FUNCTION;
    if (!inputs) return KXV_BAD_POINTER;
    for (int k = 0; k < fn->inputs; ++k) inputs[k] = api::kNames[fn->id].typical[k];
    return KXV_OK;
}

KXV_CAPI kxv_status kxv_describe_names(kxv_name_list list, kxv_names_info* info) {
    const int i = static_cast<int>(list);
    if (i < 0 || i >= KXV_NAME_LIST_COUNT) return KXV_BAD_FUNCTION;
    if (!info) return KXV_BAD_POINTER;
    const api::NameList& l = api::kNameLists[i];
    const catalogue::Entry& e = api::name_list_entry(i);
    *info = {l.id, l.name, e.name, l.summary, e.text};
    return KXV_OK;
}

KXV_CAPI void kxv_crystallisation_range(double* low, double* high) {
    if (low) *low = kCrystallisationLineLow / 100;
    if (high) *high = kCrystallisationLineHigh / 100;
}

KXV_CAPI const char* kxv_export_name(kxv_function f) {
    const Function* fn = function_of(f);
    return fn ? fn->record->name : nullptr;
}

KXV_CAPI std::size_t kxv_message(kxv_function f, kxv_status status, char* text, std::size_t size) {
    const Function* fn = function_of(f);
    if (text && size > 0) text[0] = '\0';
    if (!fn) return 0;
    const Export* e = fn->record;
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
