// The description of every function of the C API: one record each, with
// the units of its inputs and outputs, and the export's record and
// computing call it runs; the names of the function, its inputs and its
// outputs are the list's (list.hpp). kxv_describe() hands it out;
// kxv_call() and the typed calls compute from it. A function is added by
// its line in the list, one record here and its computing call in
// calls.hpp. A function of the C API alone has a record of its own below,
// stated as an export's would be but with no name in the module's table.
#pragma once

#include <cstddef>

#include "calls.hpp"
#include "catalogue.hpp"
#include "checks.hpp"
#include "kxv.h"
#include "list.hpp"
#include "sloped_calls.hpp"

namespace kxv::api {

// The names of each function, its inputs and its outputs, from the list,
// in the order of the ids.
struct Names {
    const char* name;
    const char* input[kMaxInputs];
    const char* output[kMaxOutputs];
    double typical[kMaxInputs];  // a typical state: inputs an absorption machine meets
    int typical_inputs;
};

#define KXV_NAMES(ID, name, inputs, outputs, typical) \
    {#name,                                           \
     {KXV_EACH_COMMA(KXV_STRING, inputs)},            \
     {KXV_EACH_COMMA(KXV_STRING, outputs)},           \
     {KXV_UNPAREN typical},                           \
     KXV_COUNT typical},
inline constexpr Names kNames[] = {KXV_FUNCTION_LIST(KXV_NAMES)};
#undef KXV_NAMES

#define KXV_ID(ID, name, inputs, outputs, typical) KXV_##ID,
inline constexpr kxv_function kIds[] = {KXV_FUNCTION_LIST(KXV_ID)};
#undef KXV_ID

constexpr bool ids_in_order() {
    int i = 0;
    for (kxv_function id : kIds)
        if (id != i++) return false;
    return i == KXV_FUNCTION_COUNT;
}
static_assert(ids_in_order(), "the list holds every function of kxv.h, in the order of its ids");

// The solves of m states side by side (calls.hpp): in[k][j] is input k of state j.
using ManyBody = void (*)(std::size_t m, const double* const* in, double* const* out);

// The number of units given at the start of u.
template <std::size_t N>
constexpr int count_given(const char* const (&u)[N]) {
    int n = 0;
    while (n < static_cast<int>(N) && u[n] != nullptr) ++n;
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
    const Export* record;
    const char* summary;
    const char* input_unit[kMaxInputs];
    const char* output_unit[kMaxOutputs];
    const char* result_name;  // a procedure's record of results
    int short_form;           // the function without its last input, or -1
    int long_form;            // the function with it, or -1
    const char* related;
    FunctionBody body = nullptr;        // a single-result function
    ProcedureBody procedure = nullptr;  // a procedure
    Maybe<ManyBody> many = {};          // its solves side by side, if any
    Maybe<sloped::Body> sloped = {};    // its outputs and their slopes, if it has them
    Maybe<sloped::At> at = {};          // its slopes at outputs its solves side by side gave

    int inputs = count_given(input_unit);
    int outputs = count_given(output_unit);
};

constexpr bool same_text(const char* a, const char* b, int length) {
    for (int i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Whether the comma-separated units of a query answer are the units of the
// quantities q[0..n), in order; a short form states the first n of its
// export's units.
constexpr bool units_agree(const char* list, const char* const* unit, int n, bool prefix) {
    int at = 0;
    for (int k = 0; k < n; ++k) {
        const int length = text_length(unit[k]);
        if (!same_text(list + at, unit[k], length)) return false;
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
           units_agree(e.in_units, f.input_unit, f.inputs, short_form) &&
           units_agree(e.out_units, f.output_unit, f.outputs, false);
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
    {KXV_MU_WATER, &cat::uw,
     "Chemical potential of water in the solution.",
     {"C", "-", "kPa"}, {"J/g"}, nullptr, -1, -1,
     "mu_salt part_g", calls::uw, nullptr, nullptr, sloped::uw},
    {KXV_MU_SALT, &cat::us,
     "Chemical potential of LiBr in the solution.",
     {"C", "-", "kPa"}, {"J/g"}, nullptr, -1, -1,
     "mu_water part_g", calls::us, nullptr, nullptr, sloped::us},
    {KXV_PART_G, &cat::part_g,
     "Gibbs free energy, its derivative per mass percent, and the chemical potentials of "
     "water and LiBr.",
     {"C", "-", "kPa"},
     {"J/g", "J/g", "J/g", "J/g"}, "PartG", -1, -1,
     "mu_water mu_salt", nullptr, calls::part_g},
    {KXV_ENTHALPY, &cat::h,
     "Enthalpy of the solution; without P at its equilibrium pressure.",
     {"C", "-", "kPa"}, {"J/g"}, nullptr, KXV_ENTHALPY_SAT, -1,
     "part_h entropy cp", calls::h, nullptr, nullptr, sloped::h},
    {KXV_PART_H, &cat::part_h,
     "Enthalpy, its derivative per mass percent, and the partial enthalpies of water and "
     "LiBr.",
     {"C", "-", "kPa"},
     {"J/g", "J/g", "J/g", "J/g"}, "PartH", -1, -1,
     "enthalpy", nullptr, calls::part_h},
    {KXV_ENTROPY, &cat::s,
     "Entropy of the solution; without P at its equilibrium pressure.",
     {"C", "-", "kPa"}, {"J/g-K"}, nullptr, KXV_ENTROPY_SAT, -1,
     "part_s enthalpy", calls::s, nullptr, nullptr, sloped::s},
    {KXV_PART_S, &cat::part_s,
     "Entropy, its derivative per mass percent, and the partial entropies of water and LiBr.",
     {"C", "-", "kPa"},
     {"J/g-K", "J/g-K", "J/g-K", "J/g-K"}, "PartS", -1, -1,
     "entropy", nullptr, calls::part_s},
    {KXV_CP, &cat::Cp,
     "Isobaric specific heat of the solution; without P at the equilibrium pressure.",
     {"C", "-", "kPa"}, {"J/g-K"}, nullptr, KXV_CP_SAT, -1,
     "enthalpy", calls::Cp, nullptr, nullptr, sloped::Cp},
    {KXV_VOLUME, &cat::v,
     "Specific volume of the solution.",
     {"C", "-"}, {"m^3/kg"}, nullptr, -1, -1,
     "part_v", calls::v, nullptr, nullptr, sloped::v},
    {KXV_PART_V, &cat::part_v,
     "Specific volume, its derivative per mass percent, and the partial volumes of water "
     "and LiBr.",
     {"C", "-"},
     {"m^3/kg", "m^3/kg", "m^3/kg", "m^3/kg"}, "PartV", -1,
     -1, "volume", nullptr, calls::part_v},
    {KXV_P_SAT, &cat::p,
     "Equilibrium (vapour) pressure of the solution.",
     {"C", "-"}, {"kPa"}, nullptr, -1, -1,
     "t_sat x_sat", calls::p, nullptr, calls::p_many, sloped::p, sloped::p_at},
    {KXV_T_SAT, &cat::T,
     "Equilibrium temperature of the solution at P.",
     {"kPa", "-"}, {"C"}, nullptr, -1, -1,
     "p_sat x_sat", calls::T, nullptr, calls::T_many, sloped::T, sloped::T_at},
    {KXV_X_SAT, &cat::X,
     "Equilibrium LiBr mass fraction at Tc and P.",
     {"C", "kPa"}, {"-"}, nullptr, -1, -1,
     "p_sat t_sat", calls::X, nullptr, calls::X_many, sloped::X, sloped::X_at},
    {KXV_FLASH, &cat::flash,
     "Adiabatic flash of a feed of enthalpy h and mass fraction x_in at P into liquid and "
     "vapour: quality q, temperature T, liquid mass fraction x, liquid and vapour enthalpies "
     "hl, hv (hv is NaN when no vapour forms).",
     {"J/g", "kPa", "-"},
     {"-", "C", "-", "J/g", "J/g"}, "Flash", -1, -1,
     "t_sat enthalpy", nullptr, calls::flash, calls::flash_many, sloped::flash, sloped::flash_at},
    {KXV_CONDUCTIVITY, &cat::Cond,
     "Thermal conductivity of the solution.",
     {"C", "-"}, {"W/m-K"}, nullptr, -1, -1,
     "viscosity", calls::Cond, nullptr, nullptr, sloped::Cond},
    {KXV_VISCOSITY, &cat::Visc,
     "Dynamic viscosity of the solution.",
     {"C", "-"}, {"cP"}, nullptr, -1, -1,
     "conductivity", calls::Visc, nullptr, nullptr, sloped::Visc},
    {KXV_REFRACTIVE_INDEX, &cat::RefIndex,
     "Refractive index of the solution.",
     {"C", "-"}, {"-"}, nullptr, -1, -1,
     "", calls::RefIndex, nullptr, nullptr, sloped::RefIndex},
    {KXV_T_CRYST, &cat::TCryst,
     "Crystallisation temperature (the solubility line).",
     {"-"}, {"C"}, nullptr, -1, -1,
     "t_sat", calls::TCryst, nullptr, nullptr, sloped::TCryst},
    {KXV_ACTIVITY_COEFFICIENT, &cat::ActCoef,
     "Activity coefficient of LiBr against the 1 mol/l solution.",
     {"C", "-", "kPa"}, {"-"}, nullptr, -1, -1,
     "mu_salt", calls::ActCoef, nullptr, nullptr, sloped::ActCoef},
    {KXV_ENTHALPY_SAT, &cat::h,
     "Enthalpy of the solution at its equilibrium pressure.",
     {"C", "-"}, {"J/g"}, nullptr, -1, KXV_ENTHALPY,
     "enthalpy p_sat", calls::h, nullptr, calls::h_sat_many, sloped::h_sat},
    {KXV_ENTROPY_SAT, &cat::s,
     "Entropy of the solution at its equilibrium pressure.",
     {"C", "-"}, {"J/g-K"}, nullptr, -1, KXV_ENTROPY,
     "entropy p_sat", calls::s, nullptr, calls::s_sat_many, sloped::s_sat},
    {KXV_CP_SAT, &cat::Cp,
     "Isobaric specific heat of the solution at its equilibrium pressure.",
     {"C", "-"}, {"J/g-K"}, nullptr, -1, KXV_CP,
     "cp p_sat", calls::Cp, nullptr, calls::Cp_sat_many, sloped::Cp_sat},
    {KXV_HEAT_OF_ABSORPTION, &own::heat_of_absorption,
     "Differential heat of absorption at the equilibrium pressure, J per g of water "
     "absorbed: the vapour's enthalpy at the solution's temperature less the partial "
     "enthalpy of water in the solution.",
     {"C", "-"}, {"J/g"}, nullptr, -1, -1,
     "heat_of_absorption_clapeyron p_sat part_h", calls::heat_of_absorption},
    {KXV_HEAT_OF_ABSORPTION_CLAPEYRON,
     &own::heat_of_absorption_clapeyron,
     "Differential heat of absorption from the Clapeyron form T (v_v - v_w) dP/dT, J per g "
     "of water absorbed: the ideal-gas volume of the vapour, the partial volume of water "
     "and the slope of the equilibrium pressure.",
     {"C", "-"}, {"J/g"}, nullptr, -1, -1,
     "heat_of_absorption p_sat part_v", calls::clapeyron_heat},
};
// clang-format on

constexpr int count_names(const char* const* names, int most) {
    int n = 0;
    while (n < most && names[n] != nullptr) ++n;
    return n;
}

constexpr bool described_in_order() {
    int i = 0;
    for (const Function& f : kFunctions) {
        const Names& n = kNames[i];
        if (f.id != i++ || !agrees_with_record(f) || count_names(n.input, kMaxInputs) != f.inputs ||
            count_names(n.output, kMaxOutputs) != f.outputs)
            return false;
    }
    return i == KXV_FUNCTION_COUNT;
}
static_assert(described_in_order(),
              "one record per function id, in id order, each with the list's number of inputs "
              "(and of values in its typical state) and outputs, and agreeing with its export's "
              "counts and unit texts");

// The name-list exports, in the order of kxv_name_list: the faces' name and
// a summary; the export's name and text are the catalogue's, whose name
// lists stand in the same order.
struct NameList {
    kxv_name_list id;
    const char* name;
    const char* summary;
};

inline constexpr NameList kNameLists[] = {
    {KXV_FUNCTION_NAMES, "function_names", "The single-result functions the module lists."},
    {KXV_PROCEDURE_NAMES, "procedure_names", "The procedures the module lists."},
    {KXV_FDL_NAMES, "fdl_names", "The third name list (empty)."},
};
static_assert(sizeof kNameLists / sizeof kNameLists[0] == KXV_NAME_LIST_COUNT,
              "one record per name list");

// The catalogue's entry of name list `list`: the list-th of the exports of
// that kind.
constexpr const cat::Entry& name_list_entry(int list) {
    int seen = 0;
    for (const cat::Entry& e : cat::all)
        if (e.kind == cat::Kind::NameList && seen++ == list) return e;
    return cat::all[0];  // never: every list has its export (asserted below)
}

constexpr bool name_lists_listed() {
    int lists = 0;
    for (const cat::Entry& e : cat::all) lists += e.kind == cat::Kind::NameList;
    return lists == KXV_NAME_LIST_COUNT;
}
static_assert(name_lists_listed(), "an export for each name list");

}  // namespace kxv::api
