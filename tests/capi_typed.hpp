// The typed calls of the C API (kxv_enthalpy, kxv_enthalpy_array, ...) by
// function id, each as a uniform pair over input and output arrays indexed
// by position, so that one test can hold every one of them against the
// generic call of the same id. Made from the library's list of functions:
// a typed call the list names but kxv.h does not declare does not compile.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "kxv.h"
#include "list.hpp"

namespace kxvtest {

using Scalar = std::function<kxv_status(const double* in, double* out)>;
using Array = std::function<kxv_status(std::size_t n, const double* const* in, double* const* out,
                                       kxv_status* status, int threads)>;

struct Typed {
    kxv_function f;
    Scalar scalar;
    Array array;
};

template <typename F, std::size_t... I, std::size_t... J>
Scalar scalar_of(F f, std::index_sequence<I...>, std::index_sequence<J...>) {
    return [f](const double* in, double* out) { return f(in[I]..., out + J...); };
}

template <typename F, std::size_t... I, std::size_t... J>
Array array_of(F f, std::index_sequence<I...>, std::index_sequence<J...>) {
    return [f](std::size_t n, const double* const* in, double* const* out, kxv_status* s, int t) {
        return f(n, in[I]..., out[J]..., s, t);
    };
}

#define KXV_TYPED_PAIR(ID, name, inputs, outputs, typical)                      \
    {KXV_##ID,                                                                  \
     scalar_of(kxv_##name, std::make_index_sequence<KXV_COUNT inputs>(),        \
               std::make_index_sequence<KXV_COUNT outputs>()),                  \
     array_of(kxv_##name##_array, std::make_index_sequence<KXV_COUNT inputs>(), \
              std::make_index_sequence<KXV_COUNT outputs>())},

inline const Typed kTyped[] = {KXV_FUNCTION_LIST(KXV_TYPED_PAIR)};

#undef KXV_TYPED_PAIR

}  // namespace kxvtest
