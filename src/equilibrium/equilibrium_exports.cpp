// Exports of the equilibrium solvers and the flash: each is its catalogue
// record plus one computing call.
#include "calls.hpp"
#include "catalogue.hpp"
#include "frame.hpp"

using namespace kxv;
namespace cat = kxv::catalogue;

extern "C" {

KXV_API double LiBrKXVp(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::p, calls::p>(text, mode, inputs);
}

KXV_API double LiBrKXVT(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::T, calls::T>(text, mode, inputs);
}

KXV_API double LiBrKXVX(char* text, int* mode, ValueNode* inputs) {
    return call_function<cat::X, calls::X>(text, mode, inputs);
}

KXV_API void LiBrKXVflash(char* text, int* mode, ValueNode* inputs, ValueNode* outputs) {
    call_procedure<cat::flash, calls::flash>(text, mode, inputs, outputs);
}
}
