/*
 * Writes into the host's buffer: a plain copy, a range message made of severity, export name,
 * out-of-bounds text and range in that order, or the answer to a query mode.
 */
#include "frame.hpp"

namespace kxv {
namespace {

// Leaves dst at the copied text's end, unterminated, so pieces chain.
char* append(char* dst, const char* s) {
    while (*s != '\0') *dst++ = *s++;
    return dst;
}

}  // namespace

void copy_text(char* text, const char* s) { *append(text, s) = '\0'; }

void copy_range_message(char* text, const Export& e, Check c) {
    const CheckText t = check_text(c);
    char* p = append(text, t.severity);
    p = append(p, e.msg_name);
    p = append(p, kOutOfBounds);
    *append(p, t.range) = '\0';
}

bool answer_query(const Export& e, char* text, int mode) {
    switch (mode) {
        case kQueryCall:
            copy_text(text, e.call_text);
            return true;
        case kQueryInputUnits:
            copy_text(text, e.in_units);
            return true;
        case kQueryOutputUnits:
            copy_text(text, e.out_units);
            return true;
        default:
            return false;
    }
}

}  // namespace kxv
