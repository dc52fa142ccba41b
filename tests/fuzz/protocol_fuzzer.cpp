// Calls the module's exports with whatever a host might hand over: any
// export, any mode word, no list or lists of up to eight nodes (sometimes
// linked back into themselves), any doubles. After every call it checks what
// the host can see: the text written, the mode word, the lists.
// Inputs whose first byte is 0xC0 or above call the C API's array calls
// instead: up to 16 states of any doubles in arrays of their exact size,
// with or without statuses, on any thread count, sometimes a null or an
// overlapping array; every state must match the scalar call bit for bit
// (a NaN as a NaN: which operand's NaN an operation passes on depends on the
// registers the compiler picks for each path). From 0xE0 they call
// kxv_call_slopes instead, whose outputs must be kxv_call's and whose slopes
// those of the one-state call; from 0xF0 the machines' array calls, each
// design's result the one it gives alone, with its texts into buffers of
// any size; from 0xF8 the single effect's sizings and ratings from its water
// circuits, and their descriptions.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "capi_faces.hpp"
#include "catalogue.hpp"
#include "frame.hpp"
#include "kxv_caller.hpp"

namespace {

namespace cat = kxv::catalogue;

constexpr int kMaxNodes = 8;
constexpr unsigned char kFresh = 0xA5;  // the buffer's bytes before a call

// Reads the fuzz input front to back; zeros once it runs out.
struct Reader {
    const std::uint8_t* p;
    std::size_t left;

    std::uint8_t byte() {
        if (left == 0) return 0;
        --left;
        return *p++;
    }
    template <class T>
    T raw() {
        unsigned char b[sizeof(T)];
        for (unsigned char& c : b) c = byte();
        T v;
        std::memcpy(&v, b, sizeof v);
        return v;
    }
};

double pick_value(Reader& r) {
    static const double special[] = {
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        0.0,
        -0.0,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        DBL_MAX,
        -DBL_MAX,
        DBL_MIN,
        1e300,
        300.0,
        500.0,
        0.8,
        0.4846908,
    };
    const std::uint8_t kind = r.byte();
    if (kind < 16) return special[kind];
    // Mostly plausible states, so that the solvers get to iterate.
    if (kind < 160) return -50.0 + 1550.0 * (r.raw<std::uint16_t>() / 65535.0);
    if (kind < 208) return r.raw<std::uint16_t>() / 65535.0;
    return r.raw<double>();
}

int pick_mode(Reader& r) {
    static const int modes[] = {-1, -2, -3, 0, -5, 1, 2, -4};
    const std::uint8_t k = r.byte() % 10;
    return k < 8 ? modes[k] : r.raw<std::int32_t>();
}

// A host's list: none, or 1 to 8 nodes; a cyclic one links its last node back.
struct List {
    ValueNode nodes[kMaxNodes];
    int count = 0;
    bool cyclic = false;

    void fill(Reader& r, bool values) {
        const std::uint8_t b = r.byte();
        count = b % (kMaxNodes + 1);
        cyclic = count > 0 && (b & 0x80) != 0;
        for (int i = 0; i < count; ++i) {
            nodes[i].value = values ? pick_value(r) : kxvcaller::kUnwritten;
            nodes[i].next = i + 1 < count ? &nodes[i + 1] : nullptr;
        }
        if (cyclic) nodes[count - 1].next = &nodes[r.byte() % count];
    }
    ValueNode* head() { return count == 0 ? nullptr : nodes; }
    // The count an export sees: a cycle is longer than any export takes.
    int seen_count() const { return cyclic ? kxv::kMaxListNodes + 1 : count; }
};

[[noreturn]] void fail(const char* name, const char* what) {
    std::fprintf(stderr, "%s: %s\n", name, what);
    std::abort();
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A node list compared with a copy taken before the call (whose links
// still point into the live list).
bool same_nodes(const List& now, const List& before, bool values) {
    for (int i = 0; i < now.count; ++i) {
        if (now.nodes[i].next != before.nodes[i].next) return false;
        if (values && !same_bits(now.nodes[i].value, before.nodes[i].value)) return false;
    }
    return true;
}

// Range messages the export may write, one per check.
bool is_range_message(const kxv::Export& e, const std::string& text) {
    char message[256];
    for (int i = 0; i < e.check_count; ++i) {
        kxv::copy_range_message(message, e, e.checks[i].check);
        if (text == message) return true;
    }
    return false;
}

bool any_check_fails(const kxv::Export& e, const List& in) {
    for (int i = 0; i < e.check_count; ++i) {
        const kxv::InputCheck& c = e.checks[i];
        if (c.input < in.count && kxv::check_fails(c.check, in.nodes[c.input].value)) return true;
    }
    return false;
}

// The buffer sits at the very end of its allocation, sized to the longest
// text the export can write: one byte more is an overflow the address
// sanitizer reports.
struct Buffer {
    char* bytes;
    std::size_t size;

    explicit Buffer(std::size_t n) : bytes(static_cast<char*>(std::malloc(n))), size(n) {
        std::memset(bytes, kFresh, n);
    }
    ~Buffer() { std::free(bytes); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    bool untouched() const {
        for (std::size_t i = 0; i < size; ++i)
            if (static_cast<unsigned char>(bytes[i]) != kFresh) return false;
        return true;
    }
    // The zero-terminated text written; fails when there is no terminator.
    std::string text(const char* name) const {
        const void* end = std::memchr(bytes, 0, size);
        if (!end) fail(name, "text without a terminator");
        return std::string(bytes, static_cast<std::size_t>(static_cast<const char*>(end) - bytes));
    }
};

void check_name_list(const cat::Entry& entry, void* fn) {
    const char* expected = entry.text;
    Buffer buffer(std::strlen(expected) + 1);
    reinterpret_cast<kxvcaller::NameListFn>(fn)(buffer.bytes);
    if (buffer.text(entry.name) != expected) fail(entry.name, "name list text differs");
}

void check_call(const cat::Entry& entry, void* fn, Reader& r) {
    const kxv::Export& e = *entry.record;
    const bool procedure = entry.kind == cat::Kind::Procedure;
    const int mode_in = pick_mode(r);
    List in, out;
    in.fill(r, true);
    if (procedure) out.fill(r, false);
    const List in_before = in, out_before = out;

    Buffer buffer(static_cast<std::size_t>(e.longest_text));
    int mode = mode_in;
    double result = 0.0;
    if (procedure)
        reinterpret_cast<kxvcaller::ProcedureFn>(fn)(buffer.bytes, &mode, in.head(), out.head());
    else
        result = reinterpret_cast<kxvcaller::FunctionFn>(fn)(buffer.bytes, &mode, in.head());

    if (!same_nodes(in, in_before, true)) fail(e.name, "input list changed");
    if (!same_nodes(out, out_before, false)) fail(e.name, "output links changed");
    const bool outputs_kept = same_nodes(out, out_before, true);

    const bool query = mode_in == -1 || mode_in == -2 || mode_in == -3;
    const int n_in = in.seen_count();
    const bool count_ok = n_in >= e.min_inputs && n_in <= e.max_inputs;
    if (query) {
        const char* answer = mode_in == -1 ? e.call_text : mode_in == -2 ? e.in_units : e.out_units;
        if (buffer.text(e.name) != answer) fail(e.name, "query answer differs");
        if (mode != mode_in || result != 0.0 || !outputs_kept) fail(e.name, "query computed");
        return;
    }
    if (!count_ok) {
        if (buffer.text(e.name) != e.count_message) fail(e.name, "count message differs");
        if (mode != (procedure ? 1 : mode_in) || result != 0.0 || !outputs_kept)
            fail(e.name, "refused count computed or set the wrong mode");
        return;
    }
    if (procedure) {
        if (out.seen_count() != e.outputs) {
            if (buffer.text(e.name) != e.output_count_message) fail(e.name, "output message");
            if (mode != 2 || !outputs_kept) fail(e.name, "refused outputs written");
            return;
        }
        const std::string text = buffer.text(e.name);
        if (mode != 0) fail(e.name, "procedure did not report success");
        if (!(text.empty() || is_range_message(e, text))) fail(e.name, "unknown text");
        if (text.empty() == any_check_fails(e, in)) fail(e.name, "range text and checks disagree");
        return;
    }
    if (any_check_fails(e, in)) {
        if (mode != -5 || !is_range_message(e, buffer.text(e.name)))
            fail(e.name, "failed check not reported");
    } else if (mode != mode_in || !buffer.untouched()) {
        fail(e.name, "clean call touched the buffer or the mode word");
    }
}

// An array of exactly n doubles (one byte for n = 0), each filled with fill.
double* make_array(std::size_t n, double fill) {
    double* p = static_cast<double*>(std::malloc(n ? n * sizeof(double) : 1));
    for (std::size_t i = 0; i < n; ++i) p[i] = fill;
    return p;
}

// One call of kxv_call: a function picked by the input (now and then an id
// that has none, or one array too many), n states of picked values, with or
// without statuses, on -1 to 4 threads, and sometimes a null input array or
// an output laid over an input. A refused call writes nothing; a call
// carried out gives each state the scalar call's status and bits.
void check_array_call(Reader& r) {
    const std::size_t faces = kxvtest::kFaces.size();
    const std::size_t pick = r.byte() % (faces + 2);
    const kxvtest::Face* f = pick < faces ? &kxvtest::kFaces[pick] : nullptr;
    // (An id past the last, not a negative one: an enum holds no value
    // outside the range its ids span.)
    const auto id =
        f ? f->f : static_cast<kxv_function>(KXV_FUNCTION_COUNT + static_cast<int>(pick - faces));
    const char* name = f ? f->name.c_str() : "kxv_call";
    const std::size_t n = r.byte() % 17;
    const int threads = static_cast<int>(r.byte() % 6) - 1;
    const std::uint8_t shape = r.byte();
    const bool with_status = (shape & 3) != 0;
    const bool null_input = (shape & 0x3C) == 0x04;
    const bool overlapping = (shape & 0x3C) == 0x08 && n > 0;
    const bool extra_input = f && (shape & 0xC0) == 0xC0;
    const int inputs = f ? f->inputs : 3;
    const int outs = f ? (f->outputs == 0 ? 1 : f->outputs) : 5;
    constexpr double kBefore = -8.25;
    constexpr kxv_status kStatusBefore = 0xDEADBEEF;

    double* in[4] = {};
    for (int k = 0; k < inputs + extra_input; ++k) {
        in[k] = make_array(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) in[k][i] = pick_value(r);
    }
    double* out[5] = {};
    for (int k = 0; k < outs; ++k) out[k] = make_array(n, kBefore);
    kxv_status* status = nullptr;
    if (with_status) {
        status = static_cast<kxv_status*>(std::malloc(n ? n * sizeof(kxv_status) : 1));
        for (std::size_t i = 0; i < n; ++i) status[i] = kStatusBefore;
    }
    const double* in_args[4] = {in[0], in[1], in[2], in[3]};
    double* out_args[5] = {out[0], out[1], out[2], out[3], out[4]};
    if (null_input) in_args[inputs - 1] = nullptr;
    if (overlapping) out_args[outs - 1] = in[0];
    // The inputs as they were, to compute the expected states after the call.
    double copy[4][16];
    for (int k = 0; k < inputs; ++k)
        for (std::size_t i = 0; i < n; ++i) copy[k][i] = in[k][i];

    const kxv_status got =
        kxv_call(id, n, inputs + extra_input, in_args, outs, out_args, status, threads);
    const kxv_status refused = !f            ? KXV_BAD_FUNCTION
                               : extra_input ? KXV_BAD_ARITY
                               : n == 0      ? KXV_OK
                               : null_input  ? KXV_BAD_POINTER
                               : threads < 1 ? KXV_BAD_THREADS
                               : overlapping ? KXV_BAD_OVERLAP
                                             : 0xFFFFFFFF;
    for (int k = 0; k < inputs; ++k)
        for (std::size_t i = 0; i < n; ++i)
            if (!same_bits(in[k][i], copy[k][i]) && !(overlapping && k == 0))
                fail(name, "an array call changed its inputs");
    if (refused != 0xFFFFFFFF) {
        if (got != refused) fail(name, "a refused array call gave another status");
        for (int k = 0; k < outs; ++k)
            for (std::size_t i = 0; i < n; ++i)
                if (!same_bits(out[k][i], kBefore) && !(overlapping && k == outs - 1))
                    fail(name, "a refused array call wrote a result");
        for (std::size_t i = 0; status && i < n; ++i)
            if (status[i] != kStatusBefore) fail(name, "a refused array call wrote a status");
    } else {
        kxv_status all = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double one_in[3], one_out[5];
            for (int k = 0; k < inputs; ++k) one_in[k] = copy[k][i];
            const kxv_status s = f->scalar(one_in, one_out);
            all |= s;
            if (status && status[i] != s) fail(name, "a state's status differs from the scalar");
            for (int k = 0; k < outs; ++k)
                if (!same_bits(out[k][i], one_out[k]) &&
                    !(std::isnan(out[k][i]) && std::isnan(one_out[k])))
                    fail(name, "a state's result differs from the scalar call");
        }
        if (got != all) fail(name, "the array's status is not the OR of its states'");
    }
    for (double* p : in) std::free(p);
    for (double* p : out) std::free(p);
    std::free(status);
}

bool same_or_both_nan(double a, double b) {
    return same_bits(a, b) || (std::isnan(a) && std::isnan(b));
}

// One call of kxv_call_slopes: any function (those without slopes and an
// id past the last are refused), n states of picked values on 1 to 4
// threads, and at most one fault: a null input, slopes or slope array, a
// slope array laid over an input, an output or another slope array, one
// input or output too many or too few, or no thread. A refused call writes
// nothing; a call carried out gives kxv_call's outputs and statuses, and for
// each state the slopes of the one-state call.
void check_slopes_call(Reader& r) {
    const std::size_t faces = kxvtest::kFaces.size();
    const std::size_t pick = r.byte() % (faces + 1);
    const kxvtest::Face* f = pick < faces ? &kxvtest::kFaces[pick] : nullptr;
    const auto id = f ? f->f : KXV_FUNCTION_COUNT;
    const char* name = f ? f->name.c_str() : "kxv_call_slopes";
    kxv_info d{};
    const bool sloped = f && kxv_describe(id, &d) == KXV_OK && d.slopes;
    const int ins = f ? d.inputs : 2, outs = f ? d.outputs : 1;
    const std::size_t n = r.byte() % 9;
    int threads = 1 + r.byte() % 4;
    const std::uint8_t fault = r.byte() % 16;  // 0 to 7: none
    const std::uint8_t which = r.byte();
    int in_count = ins, out_count = outs;
    if (fault == 8) in_count += (which & 1) ? 1 : -1;
    if (fault == 9) out_count += (which & 1) ? 1 : -1;
    if (fault == 10) threads = -(which % 2);
    constexpr double kBefore = -8.25;
    constexpr kxv_status kStatusBefore = 0xDEADBEEF;
    const int slope_count = ins * outs;

    double* in[KXV_MAX_INPUTS + 1] = {};
    for (int k = 0; k < ins; ++k) {
        in[k] = make_array(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) in[k][i] = pick_value(r);
    }
    double* out[KXV_MAX_OUTPUTS + 1] = {};
    for (int k = 0; k < outs; ++k) out[k] = make_array(n, kBefore);
    std::vector<double*> slope(static_cast<std::size_t>(slope_count));
    for (double*& a : slope) a = make_array(n, kBefore);
    auto* status = static_cast<kxv_status*>(std::malloc(n ? n * sizeof(kxv_status) : 1));
    for (std::size_t i = 0; i < n; ++i) status[i] = kStatusBefore;

    const double* in_args[KXV_MAX_INPUTS + 1] = {in[0], in[1], in[2], in[3]};
    double* out_args[KXV_MAX_OUTPUTS + 1] = {out[0], out[1], out[2], out[3], out[4], out[5]};
    std::vector<double*> slope_args(slope.begin(), slope.end());
    const int lay = slope_count ? static_cast<int>(which % slope_count) : 0;
    if (fault == 11) in_args[which % ins] = nullptr;
    if (fault == 12 && slope_count) slope_args[lay] = nullptr;
    if (fault == 13 && slope_count) slope_args[lay] = in[which % ins];
    if (fault == 14 && slope_count) slope_args[lay] = out[which % outs];
    if (fault == 15 && slope_count > 1) slope_args[lay] = slope[(lay + 1) % slope_count];
    const bool no_slopes = fault == 7 && (which & 1);  // a null slopes, now and then
    double copy[KXV_MAX_INPUTS][8];
    for (int k = 0; k < ins; ++k)
        for (std::size_t i = 0; i < n; ++i) copy[k][i] = in[k][i];

    const kxv_status got =
        kxv_call_slopes(id, n, in_count, in_args, out_count, out_args,
                        no_slopes ? nullptr : slope_args.data(), status, threads);
    const bool laid =
        slope_count && (fault == 13 || fault == 14 || (fault == 15 && slope_count > 1));
    const kxv_status refused = !sloped                                       ? KXV_BAD_FUNCTION
                               : fault == 8 || fault == 9                    ? KXV_BAD_ARITY
                               : n == 0                                      ? KXV_OK
                               : fault == 11 || (fault == 12 && slope_count) ? KXV_BAD_POINTER
                               : no_slopes                                   ? KXV_BAD_POINTER
                               : fault == 10                                 ? KXV_BAD_THREADS
                               : laid                                        ? KXV_BAD_OVERLAP
                                                                             : 0xFFFFFFFF;
    for (int k = 0; k < ins; ++k)
        for (std::size_t i = 0; i < n; ++i)
            if (!same_bits(in[k][i], copy[k][i])) fail(name, "kxv_call_slopes changed an input");
    if (refused != 0xFFFFFFFF) {
        if (got != refused) fail(name, "a refused slopes call gave another status");
        for (std::size_t i = 0; i < n; ++i) {
            for (int k = 0; k < outs; ++k)
                if (!same_bits(out[k][i], kBefore)) fail(name, "a refused slopes call wrote");
            for (double* a : slope)
                if (!same_bits(a[i], kBefore)) fail(name, "a refused slopes call wrote a slope");
            if (status[i] != kStatusBefore) fail(name, "a refused slopes call wrote a status");
        }
    } else {
        // kxv_call's outputs and statuses over the same states.
        std::vector<double> plain(static_cast<std::size_t>(outs) * (n ? n : 1));
        std::vector<kxv_status> plain_status(n ? n : 1);
        double* plain_out[KXV_MAX_OUTPUTS];
        for (int k = 0; k < outs; ++k)
            plain_out[k] = plain.data() + static_cast<std::size_t>(k) * n;
        const double* copy_rows[KXV_MAX_INPUTS];
        for (int k = 0; k < ins; ++k) copy_rows[k] = copy[k];
        const kxv_status plain_got =
            kxv_call(id, n, ins, copy_rows, outs, plain_out, plain_status.data(), 1);
        if (got != plain_got) fail(name, "kxv_call_slopes' status is not kxv_call's");
        for (std::size_t i = 0; i < n; ++i) {
            if (status[i] != plain_status[i]) fail(name, "a state's status is not kxv_call's");
            for (int k = 0; k < outs; ++k)
                if (!same_or_both_nan(out[k][i], plain_out[k][i]))
                    fail(name, "a state's output is not kxv_call's");
            // The same state alone.
            double one_in[KXV_MAX_INPUTS], one_out[KXV_MAX_OUTPUTS];
            std::vector<double> one_d(static_cast<std::size_t>(slope_count));
            const double* one_in_rows[KXV_MAX_INPUTS];
            double* one_out_rows[KXV_MAX_OUTPUTS];
            std::vector<double*> one_d_rows(static_cast<std::size_t>(slope_count));
            for (int k = 0; k < ins; ++k) one_in_rows[k] = &(one_in[k] = copy[k][i]);
            for (int k = 0; k < outs; ++k) one_out_rows[k] = &one_out[k];
            for (int k = 0; k < slope_count; ++k) one_d_rows[k] = &one_d[k];
            kxv_status one_status = 0;
            kxv_call_slopes(id, 1, ins, one_in_rows, outs, one_out_rows, one_d_rows.data(),
                            &one_status, 1);
            bool finite = true;
            for (int k = 0; k < ins; ++k) finite = finite && std::isfinite(copy[k][i]);
            const bool no_slope = !finite || (one_status & (KXV_REFUSED | KXV_FAILED_BITS)) != 0;
            for (int k = 0; k < slope_count; ++k) {
                if (!same_or_both_nan(slope[k][i], one_d[k]))
                    fail(name, "a state's slope differs from the one-state call");
                if (no_slope && !std::isnan(slope[k][i]))
                    fail(name, "a refused, failed or non-finite state has a slope");
            }
        }
    }
    for (double* p : in) std::free(p);
    for (double* p : out) std::free(p);
    for (double* p : slope) std::free(p);
    std::free(status);
}

// What every array call of records does with a call it refuses: the status
// of the first fault (no such machine or kind, threads below 1, no designs,
// no results, a column inside the results), and not a byte of the records
// written. True, with the block freed, when the call was to be refused.
constexpr unsigned char kFreshResult = 0x5A;

bool refused_as_it_should(const char* name, kxv_status got, bool known, int threads, std::size_t n,
                          bool no_results, bool inside, unsigned char* block, std::size_t bytes) {
    const kxv_status refused = !known        ? KXV_BAD_FUNCTION
                               : threads < 1 ? KXV_BAD_THREADS
                               : n == 0      ? KXV_OK
                               : no_results  ? KXV_BAD_POINTER
                               : inside      ? KXV_BAD_OVERLAP
                                             : 0xFFFFFFFF;
    if (refused == 0xFFFFFFFF) return false;
    if (got != refused) fail(name, "a refused call gave another status");
    for (std::size_t b = 0; b < bytes; ++b)
        if (block[b] != kFreshResult) fail(name, "a refused call wrote a result");
    std::free(block);
    return true;
}

// A design input: mostly near the machine's default (so that designs run,
// or fail near their limits), now and then any picked value.
double pick_design(Reader& r, double fallback) {
    if (r.byte() < 208) return fallback * (0.6 + 0.8 * (r.raw<std::uint16_t>() / 65535.0));
    return pick_value(r);
}

// Writes a result's text into a buffer of a picked size that ends its
// allocation: it must give the whole text's length, write a prefix of it
// and its terminator, and nothing past the buffer.
void check_machine_text(Reader& r, const kxv_machine_result& result, bool report) {
    const auto write = report ? kxv_machine_report : kxv_machine_reason;
    const char* name = report ? "kxv_machine_report" : "kxv_machine_reason";
    const std::size_t whole = write(&result, nullptr, 0);
    std::string full(whole + 1, '\0');
    if (write(&result, &full[0], full.size()) != whole || full[whole] != '\0')
        fail(name, "the whole text is not its length");
    const std::size_t size = r.byte() % (whole + 2);
    Buffer buffer(size ? size : 1);
    if (write(&result, size ? buffer.bytes : nullptr, size) != whole)
        fail(name, "a short buffer changed the length");
    if (size == 0) {
        if (!buffer.untouched()) fail(name, "an empty buffer was written");
        return;
    }
    const std::string text = buffer.text(name);
    if (text.size() != std::min(whole, size - 1) || full.compare(0, text.size(), text) != 0)
        fail(name, "the text is not the prefix that fits");
}

// One call of kxv_machine_array: a machine (or an id past the last), n
// designs with each input's column given or left to its default, on -1 to
// 3 threads, and now and then no result array, a design column inside the
// results or one right after them (adjacent, not overlapping). Each
// design's result must be the one it gives alone, the status KXV_INFEASIBLE
// exactly when one cannot run, and the machine's named array call the same;
// a refused call writes nothing.
void check_machine_call(Reader& r) {
    const auto m = static_cast<kxv_machine>(r.byte() % (KXV_MACHINE_COUNT + 1));
    kxv_machine_info info{};
    const bool known = kxv_machine_describe(m, &info) == KXV_OK;
    const int inputs = known ? info.inputs : KXV_MACHINE_INPUTS;
    const std::size_t n = r.byte() % 5;
    const int threads = static_cast<int>(r.byte() % 5) - 1;
    const std::uint8_t fault = r.byte() % 8;  // 0 to 4: none
    const std::uint8_t which = r.byte();
    const bool no_design = fault == 4 && (which & 1);

    // The results, then room for one design column right after them.
    const std::size_t record = sizeof(kxv_machine_result);
    auto* block = static_cast<unsigned char*>(std::malloc(n * record + n * sizeof(double) + 1));
    std::memset(block, kFreshResult, n * record);
    auto* results = reinterpret_cast<kxv_machine_result*>(block);
    auto* after = reinterpret_cast<double*>(block + n * record);
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(inputs));
    const double* design[KXV_MACHINE_INPUTS] = {};
    for (int k = 0; k < inputs; ++k) {
        if (r.byte() < 48) continue;  // its default
        const double fallback = known ? info.defaults[k] : 1.0;
        auto& c = columns[static_cast<std::size_t>(k)];
        c.resize(n ? n : 1);
        for (std::size_t i = 0; i < n; ++i) c[i] = pick_design(r, fallback);
        design[k] = c.data();
    }
    const int lay = static_cast<int>(which % inputs);
    const bool inside = fault == 6 && n > 0;
    if (inside) design[lay] = reinterpret_cast<const double*>(block) + which % (n * 24);
    if (fault == 7 && n > 0) {
        const double fallback = known ? info.defaults[lay] : 1.0;
        for (std::size_t i = 0; i < n; ++i) after[i] = fallback;
        design[lay] = after;
    }
    const bool no_results = fault == 5;

    const kxv_status got = kxv_machine_array(m, n, no_design ? nullptr : design,
                                             no_results ? nullptr : results, threads);
    const char* name = "kxv_machine_array";
    if (refused_as_it_should(name, got, known, threads, n, no_results, inside, block, n * record))
        return;
    bool any_refused = false;
    for (std::size_t i = 0; i < n; ++i) {
        double row[KXV_MACHINE_INPUTS];
        const double* one[KXV_MACHINE_INPUTS] = {};
        for (int k = 0; k < inputs; ++k)
            if (!no_design && design[k]) one[k] = &(row[k] = design[k][i]);
        kxv_machine_result alone;
        const kxv_status s = kxv_machine_array(m, 1, one, &alone, 1);
        if (s != (alone.reason == KXV_RUNS ? KXV_OK : KXV_INFEASIBLE))
            fail(name, "a design's status is not its reason's");
        if (std::memcmp(&alone, &results[i], record) != 0)
            fail(name, "a design's result is not the one it gives alone");
        any_refused = any_refused || alone.reason != KXV_RUNS;
    }
    if (got != (any_refused ? KXV_INFEASIBLE : KXV_OK))
        fail(name, "the status does not tell a design that cannot run");

    // The named call, every column given (the defaults where none was).
    std::vector<std::vector<double>> full(static_cast<std::size_t>(inputs));
    const double* c[KXV_MACHINE_INPUTS] = {};
    for (int k = 0; k < inputs; ++k) {
        auto& v = full[static_cast<std::size_t>(k)];
        v.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = !no_design && design[k] ? design[k][i] : info.defaults[k];
        c[k] = v.data();
    }
    std::vector<kxv_machine_result> named(n);
    const int t = threads;
    const kxv_status named_got =
        m == KXV_SINGLE_EFFECT
            ? kxv_single_effect_array(n, c[0], c[1], c[2], c[3], c[4], c[5], named.data(), t)
        : m == KXV_DOUBLE_EFFECT
            ? kxv_double_effect_array(n, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                                      named.data(), t)
            : kxv_heat_transformer_array(n, c[0], c[1], c[2], c[3], c[4], c[5], named.data(), t);
    if (named_got != got) fail(name, "the named call's status differs");
    for (std::size_t i = 0; i < n; ++i)
        if (std::memcmp(&named[i], &results[i], record) != 0)
            fail(name, "the named call's result differs");

    if (n > 0) {
        const kxv_machine_result& one = results[which % n];
        check_machine_text(r, one, false);
        check_machine_text(r, one, true);
    }
    std::free(block);
}

// Writes a rating's reason into a buffer of a picked size that ends its
// allocation, as check_machine_text does; returns the whole text.
std::string check_rating_text(Reader& r, const kxv_rating_result& result) {
    const char* name = "kxv_rating_reason_text";
    const std::size_t whole = kxv_rating_reason_text(&result, nullptr, 0);
    std::string full(whole + 1, '\0');
    if (kxv_rating_reason_text(&result, &full[0], full.size()) != whole || full[whole] != '\0')
        fail(name, "the whole text is not its length");
    full.resize(whole);
    const std::size_t size = r.byte() % (whole + 2);
    Buffer buffer(size ? size : 1);
    if (kxv_rating_reason_text(&result, size ? buffer.bytes : nullptr, size) != whole)
        fail(name, "a short buffer changed the length");
    if (size == 0) {
        if (!buffer.untouched()) fail(name, "an empty buffer was written");
        return full;
    }
    const std::string text = buffer.text(name);
    if (text.size() != std::min(whole, size - 1) || full.compare(0, text.size(), text) != 0)
        fail(name, "the text is not the prefix that fits");
    return full;
}

// Writes a row's report into a buffer of a picked size that ends its
// allocation, as check_rating_text does: a row without a result reports its
// reason, one with a result begins with its machine's title.
void check_rating_report(Reader& r, const kxv_rating_result& result, int kind, const double* row,
                         const std::string& reason) {
    const char* name = "kxv_rating_report";
    const std::size_t whole = kxv_rating_report(&result, kind, row, nullptr, 0);
    std::string full(whole + 1, '\0');
    if (kxv_rating_report(&result, kind, row, &full[0], full.size()) != whole ||
        full[whole] != '\0')
        fail(name, "the whole text is not its length");
    full.resize(whole);
    kxv_machine_info machine{};
    const bool described =
        kxv_machine_describe(static_cast<kxv_machine>(result.machine.machine), &machine) == KXV_OK;
    if (result.reason != KXV_RATED && whole && full != reason)
        fail(name, "a row without a result reports other than its reason");
    if (result.reason == KXV_RATED && whole && (!described || full.rfind(machine.title, 0) != 0))
        fail(name, "a report does not begin with its machine");
    const std::size_t size = r.byte() % (whole + 2);
    Buffer buffer(size ? size : 1);
    if (kxv_rating_report(&result, kind, row, size ? buffer.bytes : nullptr, size) != whole)
        fail(name, "a short buffer changed the length");
    if (size == 0) {
        if (!buffer.untouched()) fail(name, "an empty buffer was written");
        return;
    }
    const std::string text = buffer.text(name);
    if (text.size() != std::min(whole, size - 1) || full.compare(0, text.size(), text) != 0)
        fail(name, "the text is not the prefix that fits");
}

// The rating's descriptions at picked indices, in range or not, with or
// without somewhere to write: each answers KXV_OK exactly for an index it
// has and a place to write, and writes nothing otherwise.
void check_rating_describe(Reader& r) {
    const char* name = "kxv_rating_describe";
    // (One past the last machine is no machine: an enum holds no value
    // outside the range its ids span.)
    const auto machine = static_cast<kxv_machine>(r.byte() % (KXV_MACHINE_COUNT + 1));
    const int kind = static_cast<int>(r.byte() % 5) - 1;
    const int k = static_cast<int>(r.byte() % (KXV_RATING_COLUMNS + 3)) - 1;
    const bool null = (r.byte() & 7) == 0;
    kxv_rating_info rating{};
    const bool rated = kxv_rating_describe(machine, &rating) == KXV_OK;
    if (rated && (rating.machine != machine || rating.inputs > KXV_RATING_COLUMNS ||
                  rating.exchangers > KXV_RATING_EXCHANGERS || rating.outlets > KXV_RATING_OUTLETS))
        fail(name, "a machine's rating description is not its own");
    kxv_machine_input in;
    std::memset(&in, 0x5A, sizeof in);
    const kxv_machine_input before = in;
    const bool known = rated &&
                       (kind == KXV_SIZING || kind == KXV_RATING || kind == KXV_CAPACITY) &&
                       k >= 0 && k < rating.inputs;
    const kxv_status s = kxv_rating_input_describe(machine, kind, k, null ? nullptr : &in);
    if (s != (!known ? KXV_BAD_FUNCTION : null ? KXV_BAD_POINTER : KXV_OK))
        fail(name, "an input's description gave the wrong status");
    if (s != KXV_OK && std::memcmp(&in, &before, sizeof in) != 0)
        fail(name, "a refused input's description wrote");
    if (s == KXV_OK && !(in.name && in.unit && in.words && in.meaning && in.option))
        fail(name, "an input's description lacks a text");
    const int count = kxv_rating_field_count();
    kxv_machine_field f{};
    const kxv_status fs = kxv_rating_field_describe(machine, k, null ? nullptr : &f);
    if (fs != (!rated || k < 0 || k >= count ? KXV_BAD_FUNCTION : null ? KXV_BAD_POINTER : KXV_OK))
        fail(name, "a field's description gave the wrong status");
    if (fs == KXV_OK && f.offset + sizeof(int) > sizeof(kxv_rating_result))
        fail(name, "a field lies outside the result");
    // (Ids past the last up to the enum's span, not beyond: an enum holds no
    // value outside the range its ids span.)
    const int id = r.byte() % 16;
    kxv_reason_info info{};
    const kxv_status rs =
        kxv_rating_reason_describe(static_cast<kxv_rating_reason>(id), null ? nullptr : &info);
    const bool reason = id < KXV_RATING_REASON_COUNT;
    if (rs != (!reason ? KXV_BAD_FUNCTION : null ? KXV_BAD_POINTER : KXV_OK))
        fail(name, "a reason's description gave the wrong status");
    if (rs == KXV_OK && (info.id != id || !info.name || !info.meaning))
        fail(name, "a reason's description is not its own");
}

// A rating's column: mostly near its default, now and then any picked value.
double pick_rating_column(Reader& r, double fallback) {
    const std::uint8_t b = r.byte();
    if (b < 64) return fallback;
    if (b < 192) return fallback * (0.8 + 0.4 * (r.raw<std::uint16_t>() / 65535.0));
    return pick_value(r);
}

// One call of kxv_rating_array: a machine and a kind (or ones that are none),
// 0 to 3 rows with each column given or left to its default, on -1 to 3
// threads, and now and then no columns, no results, a column inside the
// results or one right after them (adjacent, not overlapping). A refused
// call writes nothing; otherwise each row's result is the one it gives
// alone, the status tells a row without a result, a row has a result or a
// reason whose text holds no NaN the row did not give, and a row rated
// keeps every exchanger's streams apart. Then the texts of a result, and
// of the same result with its reason, place and values mangled.
void check_rating_call(Reader& r) {
    const char* name = "kxv_rating_array";
    // (One past the last machine is no machine: an enum holds no value
    // outside the range its ids span.)
    const auto machine = static_cast<kxv_machine>(r.byte() % (KXV_MACHINE_COUNT + 1));
    kxv_rating_info rating{};
    const bool rated = kxv_rating_describe(machine, &rating) == KXV_OK;
    const int columns_count = rated ? rating.inputs : KXV_RATING_COLUMNS;
    const std::uint8_t k_byte = r.byte();
    // (Capacity targets, a score of ratings each, now and then.)
    const int kind = k_byte % 4 == 3   ? static_cast<int>(k_byte) - 200
                     : k_byte % 4 == 2 ? (k_byte < 128 ? KXV_CAPACITY : KXV_RATING)
                                       : k_byte % 2;
    const bool known = rated && (kind == KXV_SIZING || kind == KXV_RATING || kind == KXV_CAPACITY);
    const std::size_t n = r.byte() % 4;
    const int threads = static_cast<int>(r.byte() % 5) - 1;
    const std::uint8_t fault = r.byte() % 10;  // 0 to 5: none
    const std::uint8_t which = r.byte();
    const bool no_columns = fault == 6;
    const bool no_results = fault == 7;

    const std::size_t record = sizeof(kxv_rating_result);
    auto* block = static_cast<unsigned char*>(std::malloc(n * record + n * sizeof(double) + 1));
    std::memset(block, kFreshResult, n * record);
    auto* results = reinterpret_cast<kxv_rating_result*>(block);
    auto* after = reinterpret_cast<double*>(block + n * record);
    std::vector<std::vector<double>> columns(KXV_RATING_COLUMNS);
    const double* in[KXV_RATING_COLUMNS] = {};
    for (int k = 0; k < columns_count; ++k) {
        if (r.byte() < 96) continue;  // its default
        kxv_machine_input d{};
        const double fallback =
            kxv_rating_input_describe(machine, known ? kind : KXV_RATING, k, &d) == KXV_OK
                ? d.default_value
                : 1.0;
        auto& c = columns[static_cast<std::size_t>(k)];
        c.resize(n ? n : 1);
        for (std::size_t i = 0; i < n; ++i) c[i] = pick_rating_column(r, fallback);
        in[k] = c.data();
    }
    const int lay = which % columns_count;
    const bool inside = fault == 8 && n > 0;
    if (inside) in[lay] = reinterpret_cast<const double*>(block) + which % (n * 24);
    if (fault == 9 && n > 0) {
        kxv_machine_input d{};
        kxv_rating_input_describe(machine, KXV_RATING, lay, &d);
        for (std::size_t i = 0; i < n; ++i) after[i] = d.default_value;
        in[lay] = after;
    }

    const kxv_status got = kxv_rating_array(machine, kind, n, no_columns ? nullptr : in,
                                            no_results ? nullptr : results, threads);
    if (refused_as_it_should(name, got, known, threads, n, no_results, inside, block, n * record))
        return;
    bool any_refused = false;
    for (std::size_t i = 0; i < n; ++i) {
        double row[KXV_RATING_COLUMNS];
        const double* one[KXV_RATING_COLUMNS] = {};
        bool nan_given = false;
        for (int k = 0; k < columns_count; ++k)
            if (!no_columns && in[k]) {
                one[k] = &(row[k] = in[k][i]);
                nan_given = nan_given || std::isnan(row[k]);
            }
        kxv_rating_result alone;
        const kxv_status s = kxv_rating_array(machine, kind, 1, one, &alone, 1);
        const kxv_rating_result& x = results[i];
        if (s != (alone.reason == KXV_RATED ? KXV_OK : KXV_INFEASIBLE))
            fail(name, "a row's status is not its reason's");
        if (std::memcmp(&alone, &x, record) != 0)
            fail(name, "a row's result is not the one it gives alone");
        if (x.reason < 0 || x.reason >= KXV_RATING_REASON_COUNT) fail(name, "no such reason");
        any_refused = any_refused || x.reason != KXV_RATED;
        const std::string text = check_rating_text(r, x);
        if (text.empty() != (x.reason == KXV_RATED)) fail(name, "a text without a reason");
        // The report of the whole row: the columns not given at their defaults.
        for (int k = 0; k < columns_count; ++k) {
            kxv_machine_input d{};
            if (!one[k])
                row[k] = kxv_rating_input_describe(machine, kind, k, &d) == KXV_OK ? d.default_value
                                                                                   : 0.0;
        }
        check_rating_report(r, x, kind, row, text);
        if (!nan_given && text.find("nan") != std::string::npos)
            fail(name, "a reason's text holds a NaN the row did not give");
        if (x.reason == KXV_RATED) {
            for (int e = 0; e < rating.exchangers; ++e)
                if (!(x.pinch[e] > 0.0)) fail(name, "a row rated with streams that meet");
            if (!(x.machine.capacity > 0.0 && x.machine.COP > 0.0))
                fail(name, "a row rated without its capacity");
        }
    }
    if (got != (any_refused ? KXV_INFEASIBLE : KXV_OK))
        fail(name, "the status does not tell a row without a result");
    if (n > 0) {
        kxv_rating_result mangled = results[which % n];
        mangled.reason = static_cast<int>(r.byte() % (KXV_RATING_REASON_COUNT + 2)) - 1;
        mangled.where = static_cast<int>(r.raw<std::int8_t>());
        for (double& v : mangled.value) v = pick_value(r);
        const std::string text = check_rating_text(r, mangled);
        // A result no call gives (any values where the numbers go), reported
        // from any row of doubles or none.
        for (double& v : mangled.UA) v = pick_value(r);
        for (double& v : mangled.T_out) v = pick_value(r);
        double row[KXV_RATING_COLUMNS];
        for (double& v : row) v = pick_value(r);
        check_rating_report(r, mangled, kind, r.byte() < 128 ? row : nullptr, text);
    }
    std::free(block);
}

void* exports[cat::all.size()];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* env = std::getenv("KXVLIBR_MODULE");
    std::string error;
    const kxvcaller::Module m = kxvcaller::load_module(env ? env : KXVLIBR_MODULE_PATH, &error);
    if (!m.handle) {
        std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
        std::exit(1);
    }
    for (std::size_t i = 0; i < cat::all.size(); ++i) {
        exports[i] = kxvcaller::find_export(m, cat::all[i].name);
        if (!exports[i]) {
            std::fprintf(stderr, "the module has no export %s\n", cat::all[i].name);
            std::exit(1);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader r{data, size};
    const std::size_t n = cat::all.size();
    const std::uint8_t first = r.byte();
    if (first >= 0xF8) {
        if (first == 0xF8)
            check_rating_describe(r);
        else
            check_rating_call(r);
        return 0;
    }
    if (first >= 0xF0) {
        check_machine_call(r);
        return 0;
    }
    if (first >= 0xE0) {
        check_slopes_call(r);
        return 0;
    }
    if (first >= 0xC0) {
        check_array_call(r);
        return 0;
    }
    const std::size_t k = first % n;
    if (cat::all[k].kind == cat::Kind::NameList)
        check_name_list(cat::all[k], exports[k]);
    else
        check_call(cat::all[k], exports[k], r);
    return 0;
}
