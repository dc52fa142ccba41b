// The calling frame every export shares: query answers, counting, reading
// inputs, the range checks with their messages, and writing outputs. It is
// a template over the export's record and its computing call, so that each
// export is compiled with its own counts and checks unrolled.
#pragma once

#include <cstddef>

#include "KXVLiBr.h"
#include "checks.hpp"

// The host shares this layout: the double first, the link right after it.
static_assert(offsetof(ValueNode, value) == 0, "value leads the node");
static_assert(offsetof(ValueNode, next) == 8, "next follows the 8-byte value");
static_assert(sizeof(void*) != 8 || sizeof(ValueNode) == 16, "64-bit node is 16 bytes");
#if defined(_WIN32)
static_assert(sizeof(ValueNode) == 16, "Windows aligns the double to 8 bytes: 16-byte node");
#else
static_assert(sizeof(void*) != 4 || sizeof(ValueNode) == 12 || sizeof(ValueNode) == 16,
              "32-bit node is 12 or 16 bytes, as the platform aligns a double");
#endif

namespace kxv {

// Mode-word values the frame reads or writes.
constexpr int kQueryCall = -1;
constexpr int kQueryInputUnits = -2;
constexpr int kQueryOutputUnits = -3;
constexpr int kRangeFailed = -5;
constexpr int kWrongInputCount = 1;
constexpr int kWrongOutputCount = 2;
constexpr int kProcedureDone = 0;

// The longest text any export writes, with its terminator: the size of the
// host's buffer that the interface documents.
constexpr int kLongestText = 138;

// Lists are counted up to this many nodes: a longer list, or one whose last
// node links back into it, counts as kMaxListNodes + 1 and so as too long for
// every export, instead of holding the caller in an endless walk.
constexpr int kMaxListNodes = 1024;

inline int count_nodes(const ValueNode* head) {
    int n = 0;
    for (; head != nullptr && n <= kMaxListNodes; head = head->next) ++n;
    return n;
}

// Copies a zero-terminated text into the host's buffer.
void copy_text(char* text, const char* s);

// Writes the range message of a check for the export into the buffer.
void copy_range_message(char* text, const Export& e, Check c);

// Answers mode -1, -2 and -3; true when the call was a query.
bool answer_query(const Export& e, char* text, int mode);

inline bool is_query(int mode) { return mode <= kQueryCall && mode >= kQueryOutputUnits; }

// A single-result call some of whose checks fail, kept out of the way of
// the clean call: the messages, and the result unless a check refuses it.
template <const Export& E, FunctionBody Body>
__attribute__((noinline, cold)) double function_with_failed_checks(char* text, int* mode, double a,
                                                                   double b, double c, int count) {
    const double in[kMaxInputs] = {a, b, c};
    const bool refused = run_checks<E, true>(in, count, [&](Check ch) {
        *mode = kRangeFailed;
        copy_range_message(text, E, ch);
    });
    return refused ? 0.0 : Body(in, count);
}

template <const Export& E, FunctionBody Body>
double call_function(char* text, int* mode, const ValueNode* inputs) {
    static_assert(E.outputs == 0 && E.longest_text <= kLongestText);
    if (is_query(*mode)) return answer_query(E, text, *mode), 0.0;
    const int count = count_nodes(inputs);
    if (count < E.min_inputs || count > E.max_inputs) {
        copy_text(text, E.count_message);
        return 0.0;
    }
    double in[kMaxInputs] = {};
    for (int i = 0; i < count; ++i, inputs = inputs->next) in[i] = inputs->value;
    bool failed = false;
    run_checks<E, false>(in, count, [&](Check) { failed = true; });
    if (failed) return function_with_failed_checks<E, Body>(text, mode, in[0], in[1], in[2], count);
    return Body(in, count);
}

template <const Export& E, ProcedureBody Body>
void call_procedure(char* text, int* mode, const ValueNode* inputs, ValueNode* outputs) {
    static_assert(E.outputs > 0 && E.outputs <= kMaxOutputs && E.longest_text <= kLongestText);
    static_assert(E.min_inputs == E.max_inputs, "a procedure takes a fixed number of inputs");
    if (is_query(*mode)) {
        answer_query(E, text, *mode);
        return;
    }
    const int count = count_nodes(inputs);
    if (count != E.max_inputs) {
        copy_text(text, E.count_message);
        *mode = kWrongInputCount;
        return;
    }
    if (count_nodes(outputs) != E.outputs) {
        copy_text(text, E.output_count_message);
        *mode = kWrongOutputCount;
        return;
    }
    text[0] = '\0';
    double in[kMaxInputs];
    for (int i = 0; i < count; ++i, inputs = inputs->next) in[i] = inputs->value;
    run_checks<E, false>(in, count, [&](Check c) { copy_range_message(text, E, c); });
    double out[kMaxOutputs];
    Body(in, out);
    for (int i = 0; i < E.outputs; ++i, outputs = outputs->next) outputs->value = out[i];
    *mode = kProcedureDone;
}

}  // namespace kxv
