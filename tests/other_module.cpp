// A module that is not KXVLiBr: one function and one procedure whose names,
// texts, units and counts are none of KXVLiBr's, for the tests that a host
// describes a module by the module's own answers.
#include <cstring>

#include "KXVLiBr.h"

namespace {

int count(const ValueNode* node) {
    int n = 0;
    for (; node; node = node->next) ++n;
    return n;
}

// Copies the answer to a query; false for a mode word that asks for none.
bool answer(char* text, int mode, const char* call, const char* in, const char* out) {
    const char* const texts[] = {call, in, out};
    if (mode > -1 || mode < -3) return false;
    std::strcpy(text, texts[-1 - mode]);
    return true;
}

}  // namespace

extern "C" {

KXV_API void DLFNames(char* text) { std::strcpy(text, "OtherSum"); }
KXV_API void DLPNames(char* text) { std::strcpy(text, "OtherSplit"); }
KXV_API void FDLNames(char* text) { std::strcpy(text, ""); }

// The sum of two or three lengths.
KXV_API double OtherSum(char* text, int* mode, ValueNode* in) {
    if (answer(text, *mode, "sum = OtherSum(a,b) or total = OtherSum(a,b,c)", "m,m,m", "furlong"))
        return 0.0;
    const int n = count(in);
    if (n < 2 || n > 3) {
        std::strcpy(text, "OtherSum expects two or three inputs");
        return 0.0;
    }
    double sum = 0.0;
    for (; in; in = in->next) sum += in->value;
    return sum;
}

// The difference and the sum of two masses.
KXV_API void OtherSplit(char* text, int* mode, ValueNode* in, ValueNode* out) {
    if (answer(text, *mode, "CALL OtherSplit(a, b : lo, hi)", "kg,kg", "lb,lb")) return;
    if (count(in) != 2 || count(out) != 2) {
        std::strcpy(text, "OtherSplit takes two inputs and two outputs");
        *mode = count(in) != 2 ? 1 : 2;
        return;
    }
    std::strcpy(text, "");
    out->value = in->value - in->next->value;
    out->next->value = in->value + in->next->value;
    *mode = 0;
}
}
