// Exports of the stand-alone correlations: each is its catalogue record plus
// one computing call.
#include "calls.hpp"
#include "catalogue.hpp"
#include "frame.hpp"

using namespace kxv;
namespace cat = kxv::catalogue;

extern "C" {

// Cond's record checks X with XSpan and Tc, which only warn, so the result is still computed.
KXV_API double LiBrKXVCond(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::Cond, calls::Cond>(text, mode, inputs);
}

KXV_API double LiBrKXVVisc(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::Visc, calls::Visc>(text, mode, inputs);
}

KXV_API double LiBrKXVRefIndex(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::RefIndex, calls::RefIndex>(text, mode, inputs);
}

// Outside 48.46908 to 71.90951 % the result is -9999, which the record's flag marks as no line.
KXV_API double LiBrKXVTCryst(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::TCryst, calls::TCryst>(text, mode, inputs);
}

// No range checks run here; 999 flags a reference iteration that did not settle.
KXV_API double LiBrKXVActCoef(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::ActCoef, calls::ActCoef>(text, mode, inputs);
}
}
