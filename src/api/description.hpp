// The description of every function of the C API: one record each, naming
// the function for the faces, its inputs and outputs with their units, and
// the export's record and computing call it runs. kxv_describe() hands it
// out; kxv_call() and the typed calls compute from it. A function is added
// by one record here (and its computing call in calls.hpp). A function of
// the C API alone has a record of its own below, stated as an export's
// would be but with no name in the module's table.
#pragma once

#include <cstddef>

#include "calls.hpp"
#include "catalogue.hpp"
#include "checks.hpp"
#include "kxv.h"
#include "sloped_calls.hpp"

namespace kxv::api {

struct Quantity {
    const char* name = nullptr;
    const char* unit = nullptr;
};

// The solves of m states side by side (calls.hpp): in[k][j] is input k of state j.
using ManyBody = void (*)(std::size_t m, const double* const* in, double* const* out);

// The number of named quantities at the start of q.
template <std::size_t N>
constexpr int count_named(const Quantity (&q)[N]) {
    int n = 0;
    while (n < static_cast<int>(N) && q[n].name != nullptr) ++n;
    return n;
}

// A computing call a function may have or not. Whether it has one is a
// flag of its own, not a comparison of the call with null: a build with the
// sanitizers does not take a function's address as a constant.
template <typename Call>
struct Maybe {
    Call call = nullptr;
    bool present = false;
    constexpr Maybe() = default;
    constexpr Maybe(std::nullptr_t) {}
    constexpr Maybe(Call c) : call(c), present(true) {}
};

struct Function {
    kxv_function id;
    const char* name;  // the faces' name
    const Export* record;
    const char* summary;
    Quantity input[kMaxInputs];
    Quantity output[kMaxOutputs];
    const char* result_name;  // a procedure's record of results
    int short_form;           // the function without its last input, or -1
    int long_form;            // the function with it, or -1
    const char* related;
    FunctionBody body = nullptr;        // a single-result function
    ProcedureBody procedure = nullptr;  // a procedure
    Maybe<ManyBody> many = {};          // its solves side by side, if any
    Maybe<sloped::Body> sloped = {};    // its outputs and their slopes, if it has them
    Maybe<sloped::At> at = {};          // its slopes at outputs its solves side by side gave

    int inputs = count_named(input);
    int outputs = count_named(output);
};

constexpr bool same_text(const char* a, const char* b, int length) {
    for (int i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Whether the comma-separated units of a query answer are the units of the
// quantities q[0..n), in order; a short form states the first n of its
// export's units.
constexpr bool units_agree(const char* list, const Quantity* q, int n, bool prefix) {
    int at = 0;
    for (int k = 0; k < n; ++k) {
        const int length = text_length(q[k].unit);
        if (!same_text(list + at, q[k].unit, length)) return false;
        at += length;
        const char next = list[at];
        if (k + 1 < n ? next != ',' : !(next == '\0' || (prefix && next == ','))) return false;
        ++at;
    }
    return true;
}

constexpr bool agrees_with_record(const Function& f) {
    const Export& e = *f.record;
    const bool short_form = f.long_form >= 0;
    const int outputs = e.outputs == 0 ? 1 : e.outputs;
    return f.outputs == outputs &&
           (short_form ? f.inputs == e.min_inputs : f.inputs == e.max_inputs) &&
           units_agree(e.in_units, f.input, f.inputs, short_form) &&
           units_agree(e.out_units, f.output, f.outputs, false);
}

namespace cat = kxv::catalogue;

// ---- Records of the functions no export of the module stands for: their
// checks, flag and texts, as the module's own (Tc, X) functions state
// theirs; the name is null, as kxv_describe() hands it out, and the
// messages carry the faces' name.
namespace own {

using C = Check;

// clang-format off
inline constexpr Export heat_of_absorption{nullptr, "heat_of_absorption",
    "dh_abs = heat_of_absorption(Tc,X)", "C,-", "J/g",
    2, 2, "heat_of_absorption expects two inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}}, {cat::kSolveFlag}};

inline constexpr Export heat_of_absorption_clapeyron{nullptr, "heat_of_absorption_clapeyron",
    "dh_clapeyron = heat_of_absorption_clapeyron(Tc,X)", "C,-", "J/g",
    2, 2, "heat_of_absorption_clapeyron expects two inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}}, {cat::kSolveFlag}};
// clang-format on

}  // namespace own

// clang-format off
inline constexpr Function kFunctions[] = {
    {KXV_MU_WATER, "mu_water", &cat::uw,
     "Chemical potential of water in the solution.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}}, {{"mu_w", "J/g"}}, nullptr, -1, -1,
     "mu_salt part_g", calls::uw, nullptr, nullptr, sloped::uw},
    {KXV_MU_SALT, "mu_salt", &cat::us,
     "Chemical potential of LiBr in the solution.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}}, {{"mu_s", "J/g"}}, nullptr, -1, -1,
     "mu_water part_g", calls::us, nullptr, nullptr, sloped::us},
    {KXV_PART_G, "part_g", &cat::part_g,
     "Gibbs free energy, its derivative per mass percent, and the chemical potentials of "
     "water and LiBr.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}},
     {{"g", "J/g"}, {"dgdx", "J/g"}, {"mu_w", "J/g"}, {"mu_s", "J/g"}}, "PartG", -1, -1,
     "mu_water mu_salt", nullptr, calls::part_g},
    {KXV_ENTHALPY, "enthalpy", &cat::h,
     "Enthalpy of the solution; without P at its equilibrium pressure.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}}, {{"h", "J/g"}}, nullptr, KXV_ENTHALPY_SAT, -1,
     "part_h entropy cp", calls::h, nullptr, nullptr, sloped::h},
    {KXV_PART_H, "part_h", &cat::part_h,
     "Enthalpy, its derivative per mass percent, and the partial enthalpies of water and "
     "LiBr.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}},
     {{"h", "J/g"}, {"dhdx", "J/g"}, {"h_w", "J/g"}, {"h_s", "J/g"}}, "PartH", -1, -1,
     "enthalpy", nullptr, calls::part_h},
    {KXV_ENTROPY, "entropy", &cat::s,
     "Entropy of the solution; without P at its equilibrium pressure.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}}, {{"s", "J/g-K"}}, nullptr, KXV_ENTROPY_SAT, -1,
     "part_s enthalpy", calls::s, nullptr, nullptr, sloped::s},
    {KXV_PART_S, "part_s", &cat::part_s,
     "Entropy, its derivative per mass percent, and the partial entropies of water and LiBr.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}},
     {{"s", "J/g-K"}, {"dsdx", "J/g-K"}, {"s_w", "J/g-K"}, {"s_s", "J/g-K"}}, "PartS", -1, -1,
     "entropy", nullptr, calls::part_s},
    {KXV_CP, "cp", &cat::Cp,
     "Isobaric specific heat of the solution; without P at the equilibrium pressure.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}}, {{"cp", "J/g-K"}}, nullptr, KXV_CP_SAT, -1,
     "enthalpy", calls::Cp, nullptr, nullptr, sloped::Cp},
    {KXV_VOLUME, "volume", &cat::v,
     "Specific volume of the solution.",
     {{"Tc", "C"}, {"X", "-"}}, {{"v", "m^3/kg"}}, nullptr, -1, -1,
     "part_v", calls::v, nullptr, nullptr, sloped::v},
    {KXV_PART_V, "part_v", &cat::part_v,
     "Specific volume, its derivative per mass percent, and the partial volumes of water "
     "and LiBr.",
     {{"Tc", "C"}, {"X", "-"}},
     {{"v", "m^3/kg"}, {"dvdx", "m^3/kg"}, {"v_w", "m^3/kg"}, {"v_s", "m^3/kg"}}, "PartV", -1,
     -1, "volume", nullptr, calls::part_v},
    {KXV_P_SAT, "p_sat", &cat::p,
     "Equilibrium (vapour) pressure of the solution.",
     {{"Tc", "C"}, {"X", "-"}}, {{"P_sat", "kPa"}}, nullptr, -1, -1,
     "t_sat x_sat", calls::p, nullptr, calls::p_many, sloped::p, sloped::p_at},
    {KXV_T_SAT, "t_sat", &cat::T,
     "Equilibrium temperature of the solution at P.",
     {{"P", "kPa"}, {"X", "-"}}, {{"T_sat", "C"}}, nullptr, -1, -1,
     "p_sat x_sat", calls::T, nullptr, calls::T_many, sloped::T, sloped::T_at},
    {KXV_X_SAT, "x_sat", &cat::X,
     "Equilibrium LiBr mass fraction at Tc and P.",
     {{"Tc", "C"}, {"P", "kPa"}}, {{"X_sat", "-"}}, nullptr, -1, -1,
     "p_sat t_sat", calls::X, nullptr, calls::X_many, sloped::X, sloped::X_at},
    {KXV_FLASH, "flash", &cat::flash,
     "Adiabatic flash of a feed of enthalpy h and mass fraction x_in at P into liquid and "
     "vapour: quality q, temperature T, liquid mass fraction x, liquid and vapour enthalpies "
     "hl, hv (hv is NaN when no vapour forms).",
     {{"h", "J/g"}, {"P", "kPa"}, {"x_in", "-"}},
     {{"q", "-"}, {"T", "C"}, {"x", "-"}, {"hl", "J/g"}, {"hv", "J/g"}}, "Flash", -1, -1,
     "t_sat enthalpy", nullptr, calls::flash, calls::flash_many, sloped::flash, sloped::flash_at},
    {KXV_CONDUCTIVITY, "conductivity", &cat::Cond,
     "Thermal conductivity of the solution.",
     {{"Tc", "C"}, {"X", "-"}}, {{"k", "W/m-K"}}, nullptr, -1, -1,
     "viscosity", calls::Cond, nullptr, nullptr, sloped::Cond},
    {KXV_VISCOSITY, "viscosity", &cat::Visc,
     "Dynamic viscosity of the solution.",
     {{"Tc", "C"}, {"X", "-"}}, {{"mu", "cP"}}, nullptr, -1, -1,
     "conductivity", calls::Visc, nullptr, nullptr, sloped::Visc},
    {KXV_REFRACTIVE_INDEX, "refractive_index", &cat::RefIndex,
     "Refractive index of the solution.",
     {{"Tc", "C"}, {"X", "-"}}, {{"n", "-"}}, nullptr, -1, -1,
     "", calls::RefIndex, nullptr, nullptr, sloped::RefIndex},
    {KXV_T_CRYST, "t_cryst", &cat::TCryst,
     "Crystallisation temperature (the solubility line).",
     {{"X", "-"}}, {{"T_cryst", "C"}}, nullptr, -1, -1,
     "t_sat", calls::TCryst, nullptr, nullptr, sloped::TCryst},
    {KXV_ACTIVITY_COEFFICIENT, "activity_coefficient", &cat::ActCoef,
     "Activity coefficient of LiBr against the 1 mol/l solution.",
     {{"Tc", "C"}, {"X", "-"}, {"P", "kPa"}}, {{"gamma", "-"}}, nullptr, -1, -1,
     "mu_salt", calls::ActCoef, nullptr, nullptr, sloped::ActCoef},
    {KXV_ENTHALPY_SAT, "enthalpy_sat", &cat::h,
     "Enthalpy of the solution at its equilibrium pressure.",
     {{"Tc", "C"}, {"X", "-"}}, {{"h_sat", "J/g"}}, nullptr, -1, KXV_ENTHALPY,
     "enthalpy p_sat", calls::h, nullptr, calls::h_sat_many, sloped::h_sat},
    {KXV_ENTROPY_SAT, "entropy_sat", &cat::s,
     "Entropy of the solution at its equilibrium pressure.",
     {{"Tc", "C"}, {"X", "-"}}, {{"s_sat", "J/g-K"}}, nullptr, -1, KXV_ENTROPY,
     "entropy p_sat", calls::s, nullptr, calls::s_sat_many, sloped::s_sat},
    {KXV_CP_SAT, "cp_sat", &cat::Cp,
     "Isobaric specific heat of the solution at its equilibrium pressure.",
     {{"Tc", "C"}, {"X", "-"}}, {{"cp_sat", "J/g-K"}}, nullptr, -1, KXV_CP,
     "cp p_sat", calls::Cp, nullptr, calls::Cp_sat_many, sloped::Cp_sat},
    {KXV_HEAT_OF_ABSORPTION, "heat_of_absorption", &own::heat_of_absorption,
     "Differential heat of absorption at the equilibrium pressure, J per g of water "
     "absorbed: the vapour's enthalpy at the solution's temperature less the partial "
     "enthalpy of water in the solution.",
     {{"Tc", "C"}, {"X", "-"}}, {{"dh_abs", "J/g"}}, nullptr, -1, -1,
     "heat_of_absorption_clapeyron p_sat part_h", calls::heat_of_absorption},
    {KXV_HEAT_OF_ABSORPTION_CLAPEYRON, "heat_of_absorption_clapeyron",
     &own::heat_of_absorption_clapeyron,
     "Differential heat of absorption from the Clapeyron form T (v_v - v_w) dP/dT, J per g "
     "of water absorbed: the ideal-gas volume of the vapour, the partial volume of water "
     "and the slope of the equilibrium pressure.",
     {{"Tc", "C"}, {"X", "-"}}, {{"dh_clapeyron", "J/g"}}, nullptr, -1, -1,
     "heat_of_absorption p_sat part_v", calls::clapeyron_heat},
};
// clang-format on

constexpr bool described_in_order() {
    int i = 0;
    for (const Function& f : kFunctions)
        if (f.id != i++ || !agrees_with_record(f)) return false;
    return i == KXV_FUNCTION_COUNT;
}
static_assert(described_in_order(),
              "one record per function id, in id order, each agreeing with its export's counts "
              "and unit texts");

// The name-list exports.
struct NameList {
    kxv_name_list id;
    const char* name;
    const char* export_name;
    const char* summary;
    const char* text;
};

inline constexpr NameList kNameLists[] = {
    {KXV_FUNCTION_NAMES, "function_names", "DLFNames",
     "The single-result functions the module lists.", cat::function_names},
    {KXV_PROCEDURE_NAMES, "procedure_names", "DLPNames", "The procedures the module lists.",
     cat::procedure_names},
    {KXV_FDL_NAMES, "fdl_names", "FDLNames", "The third name list (empty).", cat::fdl_names},
};
static_assert(sizeof kNameLists / sizeof kNameLists[0] == KXV_NAME_LIST_COUNT,
              "one record per name list");

}  // namespace kxv::api
