// The absorption machines: their descriptions, the checks of a design's
// inputs, the rule that decides why a design cannot run, the balances and
// the texts of a result. The machines themselves are templates over a
// property source (cycle.hpp, single_effect.hpp, double_effect.hpp,
// heat_transformer.hpp); solve.hpp runs one design of any of them.
#pragma once

#include <cstddef>
#include <string>

#include "correlations.hpp"
#include "kxv.h"

namespace kxv::machines {

// The mass fractions the crystallisation line covers.
constexpr double kXCrystLow = kCrystallisationLineLow / 100;
constexpr double kXCrystHigh = kCrystallisationLineHigh / 100;

// The description of machine m (a valid machine), its design input k
// (0 <= k < inputs), field k of its result (0 <= k < field_count()) and
// reason r (a valid reason).
const kxv_machine_info& describe(kxv_machine m);
const char* alias(kxv_machine m);  // null: none
const kxv_machine_input& input(kxv_machine m, int k);
int field_count();
kxv_machine_field field(kxv_machine m, int k);
const kxv_reason_info& reason(kxv_reason r);

// The checks of a design's inputs a caller may leave out: a search through
// the internal temperatures (the rating's) passes through evaporators at or
// below 0 degC on its way, and refuses an operating point there itself.
enum class Checks { kEvery, kWaterMayFreeze };

// Starts the result of a design: every value NaN, the design copied, its
// inputs checked. False, with the reason, when the inputs refuse it.
bool begin(kxv_machine m, const double* design, kxv_machine_result* r,
           Checks checks = Checks::kEvery);

// Gives the design the reason, unless it has one already.
void refuse(kxv_machine_result* r, kxv_reason reason, int where = 0, double v0 = 0.0,
            double v1 = 0.0, double v2 = 0.0);

// State `number` has not settled where any of its values, or its liquid's
// mass fraction, is NaN; `all` false: its enthalpy alone (a vapour).
void check_settled(kxv_machine_result* r, int number, bool all = true);

// A solution state beyond the crystallisation line's mass fractions.
void check_beyond_line(kxv_machine_result* r, int solution_states);
// The same, else the state of the lowest margin when that lies below 0
// crosses the line.
void check_crystallisation(kxv_machine_result* r, int solution_states);

// The machines compute their cycle for a unit pump flow: the states do not
// depend on the flow. This scales the flows, duties and balances to the
// design's pump flow m, and refuses a design whose flows or duties the
// doubles do not hold.
void scale_flows(kxv_machine_result* r, double m);

// In minus out of one component: the streams of the state numbers (ending
// at 0) and the heat it takes in; stored as balance k.
void balance_row(kxv_machine_result* r, int k, const int (&into)[4], const int (&out)[4],
                 double heat_in = 0.0);

// Ends the result: the range warnings of its states; a design that cannot
// run keeps its states and margins, its duties, COP and capacity become NaN.
void finish(kxv_machine_result* r);

// Why the design cannot run ("" when it runs), and its report.
std::string reason_text(const kxv_machine_result& r);
std::string report_text(const kxv_machine_result& r);

}  // namespace kxv::machines
