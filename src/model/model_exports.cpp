// Exports of the free-energy model: each is its catalogue record plus one
// computing call.
#include "calls.hpp"
#include "catalogue.hpp"
#include "frame.hpp"

using namespace kxv;
namespace cat = kxv::catalogue;

extern "C" {

// Each function export pairs its catalogue record with its computing call through call_function;
// the bad-input table expects the host's text left as passed unless a range check fails, which
// writes "Severity: name: Input out of bounds: range".
KXV_API double LiBrKXVuw(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::uw, calls::uw>(text, mode, inputs);
}

KXV_API double LiBrKXVus(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::us, calls::us>(text, mode, inputs);
}

// With two inputs (Tc, X), h takes its pressure from the pressure solve and passes on its 9999
// flag when that solve does not settle.
KXV_API double LiBrKXVh(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::h, calls::h>(text, mode, inputs);
}

KXV_API double LiBrKXVs(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::s, calls::s>(text, mode, inputs);
}

KXV_API double LiBrKXVCp(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::Cp, calls::Cp>(text, mode, inputs);
}

KXV_API double LiBrKXVv(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::v, calls::v>(text, mode, inputs);
}

// Procedures write their results to outputs (four for part_h) and empty the text unless a check
// failed; messages spell the name LiBrKXVpart_h.
KXV_API void LibrKXVpart_g(char* text, int* mode, ValueNode* inputs, ValueNode* outputs) {
    call_procedure<cat::part_g, calls::part_g>(text, mode, inputs, outputs);
}

KXV_API void LibrKXVpart_h(char* text, int* mode, ValueNode* inputs, ValueNode* outputs) {
    call_procedure<cat::part_h, calls::part_h>(text, mode, inputs, outputs);
}

KXV_API void LibrKXVpart_s(char* text, int* mode, ValueNode* inputs, ValueNode* outputs) {
    call_procedure<cat::part_s, calls::part_s>(text, mode, inputs, outputs);
}

KXV_API void LibrKXVpart_v(char* text, int* mode, ValueNode* inputs, ValueNode* outputs) {
    call_procedure<cat::part_v, calls::part_v>(text, mode, inputs, outputs);
}
}
