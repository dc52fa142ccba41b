// What the module's exports and the C API share about one call: the range
// checks on its inputs and their texts, the flag values a result may be, and
// the record that states them for one property. The module's frame and the
// C API both run a state through run_checks() and the record's computing
// call, so they check, refuse and flag alike; the language packages reach
// them through the C API.
#pragma once

#include <cstdint>
#include <limits>

#include "correlations.hpp"

namespace kxv {

// ---- Range checks ------------------------------------------------------------

// The range checks an export may apply to one of its inputs. NaN passes
// every check; the bounds themselves pass.
enum class Check {
    XLow,    // X < 0: an error; ends a single-result call
    XHigh,   // X > 0.8; ends a single-result call
    Tc,      // Tc outside 0..300 degC; the call goes on
    P,       // P outside 0..500 kPa; the call goes on
    XSpan,   // X outside 0..0.8, one text for both sides; goes on
    XCryst,  // 100*X outside the crystallisation line's range; goes on
};

// Validated ranges.
inline constexpr double kXMax = 0.8;     // mass fraction
inline constexpr double kTcMax = 300.0;  // degC
inline constexpr double kPMax = 500.0;   // kPa

// True when the check rejects the value.
constexpr bool check_fails(Check c, double v) {
    switch (c) {
        case Check::XLow:
            return v < 0.0;
        case Check::XHigh:
            return v > kXMax;
        case Check::Tc:
            return v < 0.0 || v > kTcMax;
        case Check::P:
            return v < 0.0 || v > kPMax;
        case Check::XSpan:
            return v < 0.0 || v > kXMax;
        case Check::XCryst: {
            const double x = 100.0 * v;
            return x < kCrystallisationLineLow || x > kCrystallisationLineHigh;
        }
    }
    return false;
}

// The parts of a check's message: "<severity><name>: Input out of bounds: <range>".
struct CheckText {
    const char* severity;
    const char* range;  // Windows-1252: 0xB0 is the degree sign
    bool ends_function;
};

inline constexpr const char* kOutOfBounds = ": Input out of bounds: ";

constexpr CheckText check_text(Check c) {
    switch (c) {
        case Check::XLow:
            return {"Error: ", "0 <= X", true};
        case Check::XHigh:
            return {"Warning: ", "X <= 80 % LiBr", true};
        case Check::Tc:
            return {"Warning: ",
                    "0 < Tc < 300\xB0"
                    "C",
                    false};
        case Check::P:
            return {"Warning: ", "0 < P < 500 kPa", false};
        case Check::XSpan:
            return {"Warning: ", "0 < X < 80 % LiBr", false};
        case Check::XCryst:
            return {"Warning: ", "48.46908 < X < 71.90951 % LiBr", false};
    }
    return {"", "", false};
}

// True when a failing check ends a single-result call (its result is refused).
constexpr bool check_ends_function(Check c) { return check_text(c).ends_function; }

// ---- Status of one state -----------------------------------------------------
// The C API hands these bits out as they are (kxv.h states the same values).

using Status = std::uint32_t;

// One bit per check, in the order of Check.
constexpr Status status_bit(Check c) { return Status{1} << static_cast<int>(c); }
inline constexpr Status kStatusRefused = 0x0100;     // a single-result call refused
inline constexpr Status kStatusNotSettled = 0x0200;  // the result is a solve's flag
inline constexpr Status kStatusNoLine = 0x0400;      // no crystallisation line there
inline constexpr Status kStatusNoVapour = 0x0800;    // the flash formed no vapour

// A flag value one output may take in place of a property, the status it
// means and what it says. An empty rule has no output.
struct FlagRule {
    int output = -1;
    double value = 0.0;
    Status status = 0;
    const char* meaning = nullptr;
};

// ---- The record of one property ----------------------------------------------

// One check and the position of the input it looks at. A check on an input
// the caller did not pass (an optional pressure) is skipped.
struct InputCheck {
    Check check;
    int input = -1;  // -1: no check in this slot
};

inline constexpr int kMaxInputs = 3;
inline constexpr int kMaxOutputs = 5;
inline constexpr int kMaxChecks = 4;
inline constexpr int kMaxFlags = 3;

constexpr int text_length(const char* s) {
    int n = 0;
    if (s)
        while (s[n] != '\0') ++n;
    return n;
}

constexpr int max_of(int a, int b) { return a < b ? b : a; }

// Everything an export says and accepts, apart from what it computes; the
// last two fields follow from the others.
struct Export {
    const char* name;       // the name in the module's export table
    const char* msg_name;   // the name its messages use
    const char* call_text;  // answer to mode -1
    const char* in_units;   // answer to mode -2
    const char* out_units;  // answer to mode -3
    int min_inputs;
    int max_inputs;
    const char* count_message;
    int outputs;  // 0 for a single-result function
    const char* output_count_message;
    InputCheck checks[kMaxChecks];   // in the order they run
    FlagRule flags[kMaxFlags] = {};  // of the result or of the procedure's outputs

    int check_count = count_checks();
    int flag_count = count_flags();
    int longest_text = longest();  // bytes with the terminator, over every path

    constexpr int count_checks() const {
        int n = 0;
        while (n < kMaxChecks && checks[n].input >= 0) ++n;
        return n;
    }

    constexpr int count_flags() const {
        int n = 0;
        while (n < kMaxFlags && flags[n].output >= 0) ++n;
        return n;
    }

    constexpr int range_message_length(Check c) const {
        const CheckText t = check_text(c);
        return text_length(t.severity) + text_length(msg_name) + text_length(kOutOfBounds) +
               text_length(t.range);
    }

    constexpr int longest() const {
        int n = max_of(text_length(call_text), text_length(in_units));
        n = max_of(n, text_length(out_units));
        n = max_of(n, text_length(count_message));
        n = max_of(n, text_length(output_count_message));
        for (int i = 0; i < count_checks(); ++i)
            n = max_of(n, range_message_length(checks[i].check));
        return n + 1;
    }
};

// The computing call of a single-result function (given the number of inputs
// passed) and of a procedure (writing its outputs).
using FunctionBody = double (*)(const double* in, int count);
using ProcedureBody = void (*)(const double* in, double* out);

// ---- One state through a record ----------------------------------------------

// Runs the record's checks in their order on the inputs in[0..count) and
// calls fired(check) for each that fails. A single-result call stops at the
// first failing check that ends it and returns true: its result is refused.
// The checks are unrolled at compile time.
template <const Export& E, bool Single, int I = 0, typename Fired>
inline bool run_checks(const double* in, int count, Fired&& fired) {
    if constexpr (I == E.check_count) {
        return false;
    } else {
        constexpr InputCheck ic = E.checks[I];
        if (ic.input < count && check_fails(ic.check, in[ic.input])) {
            fired(ic.check);
            if constexpr (Single && check_ends_function(ic.check)) return true;
        }
        return run_checks<E, Single, I + 1>(in, count, fired);
    }
}

// The status the results out[] of one state bring with them: the bit of
// every flag an output holds.
template <const Export& E>
constexpr Status flag_status(const double* out) {
    Status status = 0;
    for (int i = 0; i < E.flag_count; ++i)
        if (out[E.flags[i].output] == E.flags[i].value) status |= E.flags[i].status;
    return status;
}

}  // namespace kxv
