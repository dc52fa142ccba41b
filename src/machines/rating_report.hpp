// The kinds of a machine's rows from its water circuits (a sizing, a
// rating, a capacity target) and the report of a row's result, which every
// face prints.
#pragma once

#include <string>

#include "kxv.h"

namespace kxv::machines {

// The kind's description; nullptr for no such kind.
const kxv_rating_kind_info* rating_kind(int kind);

// The report of a row's result (the row: the kind's columns as the result
// was computed from, nullptr: their defaults): for a row without a result,
// its reason; "" for a machine that is not rated or no such kind.
std::string rating_report_text(const kxv_rating_result& r, int kind, const double* row);

}  // namespace kxv::machines
