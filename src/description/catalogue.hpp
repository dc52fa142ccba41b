// The catalogue: every export's texts, accepted counts, range checks and
// flag. Each export's definition refers to its record here and adds one
// computing call (calls.hpp); the C API runs the same record and call.
#pragma once

#include <array>
#include <cstddef>

#include "checks.hpp"
#include "correlations.hpp"
#include "equilibrium.hpp"
#include "list.hpp"

namespace kxv::catalogue {

using C = Check;

// The flags a result may take, and what each says.
inline constexpr const char* kSolveMeaning = "the equilibrium solve did not settle";
inline constexpr FlagRule kSolveFlag{0, kNotSettled, kStatusNotSettled, kSolveMeaning};
inline constexpr FlagRule kLineFlag{0, kNoCrystallisationLine, kStatusNoLine,
                                    "no crystallisation line at this mass fraction"};
inline constexpr FlagRule kActivityFlag{0, kActivityNotSettled, kStatusNotSettled,
                                        "the reference-density iteration did not settle"};
// The flash: q when the quality search does not settle, T when the
// equilibrium solve of its feed or of its liquid does not, hv when no
// vapour forms.
inline constexpr FlagRule kFlashQualityFlag = kSolveFlag;
inline constexpr FlagRule kFlashTemperatureFlag{1, kNotSettled, kStatusNotSettled, kSolveMeaning};
inline constexpr FlagRule kNoVapourFlag{4, kNotSettled, kStatusNoVapour, "no vapour forms"};

// clang-format off
// Fields: export name, message name; answers to modes -1, -2, -3; accepted
// input counts and their message; outputs and their message; range checks
// (check, input position) in order; the flag of the result (or of the first
// output), if any.

// ---- Free-energy model ------------------------------------------------------

inline constexpr Export uw{"LiBrKXVuw", "LiBrKXVuw",
    "mu_w = LiBrKXVuw(Tc,X, P)", "C,-,kPa", "J/g",
    3, 3, "LiBrKXVuw expects three inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}, {C::P, 2}}};

inline constexpr Export us{"LiBrKXVus", "LiBrKXVus",
    "mu_libr = LiBrKXVus(Tc,X, P)", "C,-,kPa", "J/g",
    3, 3, "LiBrKXVus expects three inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}, {C::P, 2}}};

inline constexpr Export part_g{"LibrKXVpart_g", "LiBrKXVpart_g",
    "CALL LiBrKXVpart_g(Tc, X, P : g, dgdx, mu_w, mu_s)", "C,-,kPa", "J/g,J/g,J/g,J/g",
    3, 3, "LiBrKXVpart_g expects three inputs", 4, "LiBrKXVpart_g requires 4 outputs",
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}, {C::P, 2}}};

inline constexpr Export h{"LiBrKXVh", "LiBrKXVh",
    "h = LiBrKXVh(Tc,X,P) or h_sat = LiBrKXVh(Tc,X) ", "C,-,kPa", "J/g",
    2, 3, "LiBrKXVh expects two or three inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}, {C::P, 2}}, {kSolveFlag}};

inline constexpr Export part_h{"LibrKXVpart_h", "LiBrKXVpart_h",
    "CALL LiBrKXVpart_h(Tc, X, P : h, dhdx, h_w, h_s)", "C,-,kPa", "J/g,J/g,J/g,J/g",
    3, 3, "LiBrKXVpart_h expects three inputs", 4, "LiBrKXVpart_h requires 4 outputs",
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}, {C::P, 2}}};

inline constexpr Export s{"LiBrKXVs", "LiBrKXVs",
    "s = LiBrKXVs(Tc,X,P) or s_sat = LiBrKXVs(Tc,X)", "C,-,kPa", "J/g-K",
    2, 3, "LiBrKXVs expects two or three inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}, {C::P, 2}}, {kSolveFlag}};

inline constexpr Export part_s{"LibrKXVpart_s", "LiBrKXVpart_s",
    "CALL LiBrKXVpart_s(Tc, X, P : s, dsdx, s_w, s_s)", "C,-,kPa", "J/g-K,J/g-K,J/g-K,J/g-K",
    3, 3, "LiBrKXVpart_s expects three inputs", 4, "LiBrKXVpart_s requires 4 outputs",
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}, {C::P, 2}}};

inline constexpr Export Cp{"LiBrKXVCp", "LiBrKXVCp",
    "cp = LiBrKXVCp(Tc,X,P) or cp_sat = LiBrKXVCp(Tc,X)", "C,-,kPa", "J/g-K",
    2, 3, "LiBrKXVCp expects two or three inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}, {C::P, 2}}, {kSolveFlag}};

inline constexpr Export v{"LiBrKXVv", "LiBrKXVv",
    "v = LiBrKXVv(Tc,X)", "C,-", "m^3/kg",
    2, 2, "LiBrKXVv expects two inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}}};

inline constexpr Export part_v{"LibrKXVpart_v", "LiBrKXVpart_v",
    "CALL LiBrKXVpart_v(Tc, X : v, dvdx, v_w, v_s)", "C,-", "m^3/kg,m^3/kg,m^3/kg,m^3/kg",
    2, 2, "LiBrKXVpart_v expects two inputs", 4, "LiBrKXVpart_v requires 4 outputs",
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}}};

// ---- Vapour-liquid equilibrium ---------------------------------------------

inline constexpr Export p{"LiBrKXVp", "LiBrKXVp",
    "P_sat = LiBrKXVp(Tc,X)", "C,-", "kPa",
    2, 2, "LiBrKXVp expects two inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}}, {kSolveFlag}};

inline constexpr Export T{"LiBrKXVT", "LiBrKXVT",
    "T_sat = LiBrKXVT(P,X)", "kPa,-", "C",
    2, 2, "LiBrKXVT expects two inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::P, 0}}, {kSolveFlag}};

inline constexpr Export X{"LiBrKXVX", "LiBrKXVX",
    "X_sat = LiBrKXVX(T, P)", "C,kPa", "-",
    2, 2, "LiBrKXVX expects two inputs", 0, nullptr,
    {{C::Tc, 0}, {C::P, 1}}, {kSolveFlag}};

// The output-count message doubles its verb ("requires requires"): hosts
// that compare the module's texts meet it so, and it stays to the letter.
inline constexpr Export flash{"LiBrKXVflash", "LiBrKXVflash",
    "CALL LiBrKXVflash(h, P, x_in : q, T, x, hl, hv)", "J/g,kPa,-", "-,C,-,J/g,J/g",
    3, 3, "LiBrKXVflash expects three inputs", 5, "LiBrKXVflash requires requires 5 outputs",
    {{C::XLow, 2}, {C::XHigh, 2}, {C::P, 1}},
    {kFlashQualityFlag, kFlashTemperatureFlag, kNoVapourFlag}};

// ---- Auxiliary correlations --------------------------------------------------

inline constexpr Export Cond{"LiBrKXVCond", "LiBrKXVCond",
    "k = LiBrKXVCond(Tc,X)", "C,-", "W/m-K",
    2, 2, "LiBrKXVCond expects two inputs", 0, nullptr,
    {{C::XSpan, 1}, {C::Tc, 0}}};

inline constexpr Export Visc{"LiBrKXVVisc", "LiBrKXVVisc",
    "mu = LiBrKXVVisc(Tc,X)", "C,-", "cP",
    2, 2, "LiBrKXVVisc expects two inputs", 0, nullptr,
    {{C::XSpan, 1}, {C::Tc, 0}}};

inline constexpr Export RefIndex{"LiBrKXVRefIndex", "LiBrKXVRefIndex",
    "N = LiBrKXVRefIndex(Tc,X)", "C,-", "-",
    2, 2, "LiBrKXVRefIndex expects two inputs", 0, nullptr,
    {{C::XLow, 1}, {C::XHigh, 1}, {C::Tc, 0}}};

inline constexpr Export TCryst{"LiBrKXVTCryst", "LiBrKXVTCryst",
    "T_cryst = LiBrKXVTCryst(X)", "-", "C",
    1, 1, "LiBrKXVTCryst expects one input", 0, nullptr,
    {{C::XCryst, 0}}, {kLineFlag}};

inline constexpr Export ActCoef{"LiBrKXVActCoef", "LiBrKXVActCoef",
    "N = LiBrKXVActCoef(Tc,X,P)", "C,-,kPa", "-",
    3, 3, "LiBrKXVActCoef expects three inputs", 0, nullptr,
    {}, {kActivityFlag}};

// Texts of the name-list exports.
inline constexpr const char* function_names =
    "LiBrKXVCond,LiBrKXVVisc,LiBrKXVCp,LiBrKXVT,LiBrKXVX,LiBrKXVh,LiBrKXVuw,LiBrKXVus,"
    "LiBrKXVv,LiBrKXVs,LiBrKXVp,LiBrKXVTCryst,LiBrKXVRefIndex";
inline constexpr const char* procedure_names =
    "LibrKXVpart_g,LibrKXVpart_h,LibrKXVpart_s,LibrKXVpart_v,LiBrKXVflash";
inline constexpr const char* fdl_names = "";

// clang-format on

// ---- The whole module, in ordinal order ------------------------------------

enum class Kind { NameList, Function, Procedure };

struct Entry {
    const char* name;
    Kind kind;
    const Export* record;  // null for the name lists
    const char* text;      // a name list's text; null for the others
    int ordinal = 0;       // from 1, the place in the list
};

#define KXV_CATALOGUE_NameList(text) nullptr, text
#define KXV_CATALOGUE_Function(record) &record, nullptr
#define KXV_CATALOGUE_Procedure(record) &record, nullptr
#define KXV_CATALOGUE_ENTRY(name, kind, what) {#name, Kind::kind, KXV_CATALOGUE_##kind(what)},

inline constexpr Entry kListed[] = {KXV_EXPORT_LIST(KXV_CATALOGUE_ENTRY)};

#undef KXV_CATALOGUE_ENTRY
#undef KXV_CATALOGUE_Procedure
#undef KXV_CATALOGUE_Function
#undef KXV_CATALOGUE_NameList

template <std::size_t N>
constexpr std::array<Entry, N> numbered(const Entry (&listed)[N]) {
    std::array<Entry, N> entries{};
    for (std::size_t i = 0; i < N; ++i) {
        entries[i] = listed[i];
        entries[i].ordinal = static_cast<int>(i) + 1;
    }
    return entries;
}

inline constexpr auto all = numbered(kListed);

constexpr bool before(const char* a, const char* b) {
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

constexpr bool in_byte_order() {
    for (std::size_t i = 1; i < all.size(); ++i)
        if (!before(all[i - 1].name, all[i].name)) return false;
    return true;
}
static_assert(in_byte_order(), "the exports' ordinals are the byte order of their names");

// Finds an export by its exact name; null when there is none.
const Entry* find(const char* name);

}  // namespace kxv::catalogue
