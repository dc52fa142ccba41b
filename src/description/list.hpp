// The one list of what the library offers: the module's exports and the C
// API's functions. Everything that names them is made from these lists: the
// catalogue's table of exports and the exports themselves, the module
// definition file and the list of exported symbols (read from this file by
// the build), the C API's typed calls and the description's names of each
// function's inputs and outputs. kxv.h and KXVLiBr.h, the headers people
// read, are written out by hand and held against the lists: the compiler
// refuses a typed call whose declaration differs from its definition here,
// and the tests read both headers against the lists.
//
// A new export is one line in KXV_EXPORT_LIST, its record in catalogue.hpp
// and its computing call in calls.hpp; a new function of the C API one line
// in KXV_FUNCTION_LIST, its record in description.hpp and its declarations
// in kxv.h.
#pragma once

// The module's exports in ordinal order, the byte order of their names (a
// DLL's ordinal is the place in this list, from 1):
//   ITEM(export name, kind, the catalogue's record or name-list text)
// kind: NameList (the host's lists of names), Function (a single result)
// or Procedure (a list of outputs).
// clang-format off
#define KXV_EXPORT_LIST(ITEM)                                                                \
    ITEM(DLFNames,        NameList,  function_names)                                         \
    ITEM(DLPNames,        NameList,  procedure_names)                                        \
    ITEM(FDLNames,        NameList,  fdl_names)                                              \
    ITEM(LiBrKXVActCoef,  Function,  ActCoef)                                                \
    ITEM(LiBrKXVCond,     Function,  Cond)                                                   \
    ITEM(LiBrKXVCp,       Function,  Cp)                                                     \
    ITEM(LiBrKXVRefIndex, Function,  RefIndex)                                               \
    ITEM(LiBrKXVT,        Function,  T)                                                      \
    ITEM(LiBrKXVTCryst,   Function,  TCryst)                                                 \
    ITEM(LiBrKXVVisc,     Function,  Visc)                                                   \
    ITEM(LiBrKXVX,        Function,  X)                                                      \
    ITEM(LiBrKXVflash,    Procedure, flash)                                                  \
    ITEM(LiBrKXVh,        Function,  h)                                                      \
    ITEM(LiBrKXVp,        Function,  p)                                                      \
    ITEM(LiBrKXVs,        Function,  s)                                                      \
    ITEM(LiBrKXVus,       Function,  us)                                                     \
    ITEM(LiBrKXVuw,       Function,  uw)                                                     \
    ITEM(LiBrKXVv,        Function,  v)                                                      \
    ITEM(LibrKXVpart_g,   Procedure, part_g)                                                 \
    ITEM(LibrKXVpart_h,   Procedure, part_h)                                                 \
    ITEM(LibrKXVpart_s,   Procedure, part_s)                                                 \
    ITEM(LibrKXVpart_v,   Procedure, part_v)

// The C API's functions in the order of their ids (KXV_<ID>), each with its
// typed calls kxv_<name> and kxv_<name>_array:
//   ITEM(ID, name, (inputs), (outputs), (a typical state))
// the inputs and outputs named as in the calling sequence, which the
// description hands out and the typed calls take as their parameters; the
// typical state, inputs an absorption machine meets, is kxv_typical_state's.
#define KXV_FUNCTION_LIST(ITEM)                                                                    \
    ITEM(MU_WATER, mu_water, (Tc, X, P), (mu_w), (50, 0.5, 10))                                    \
    ITEM(MU_SALT, mu_salt, (Tc, X, P), (mu_s), (50, 0.5, 10))                                      \
    ITEM(PART_G, part_g, (Tc, X, P), (g, dgdx, mu_w, mu_s), (50, 0.5, 10))                         \
    ITEM(ENTHALPY, enthalpy, (Tc, X, P), (h), (50, 0.5, 10))                                       \
    ITEM(PART_H, part_h, (Tc, X, P), (h, dhdx, h_w, h_s), (50, 0.5, 10))                           \
    ITEM(ENTROPY, entropy, (Tc, X, P), (s), (50, 0.5, 10))                                         \
    ITEM(PART_S, part_s, (Tc, X, P), (s, dsdx, s_w, s_s), (50, 0.5, 10))                           \
    ITEM(CP, cp, (Tc, X, P), (cp), (50, 0.5, 10))                                                  \
    ITEM(VOLUME, volume, (Tc, X), (v), (25, 0.5))                                                  \
    ITEM(PART_V, part_v, (Tc, X), (v, dvdx, v_w, v_s), (25, 0.5))                                  \
    ITEM(P_SAT, p_sat, (Tc, X), (P_sat), (40, 0.5))                                                \
    ITEM(T_SAT, t_sat, (P, X), (T_sat), (0.87, 0.55))                                              \
    ITEM(X_SAT, x_sat, (Tc, P), (X_sat), (40, 2))                                                  \
    ITEM(FLASH, flash, (h, P, x_in), (q, T, x, hl, hv), (200, 5, 0.5))                             \
    ITEM(CONDUCTIVITY, conductivity, (Tc, X), (k), (25, 0.5))                                      \
    ITEM(VISCOSITY, viscosity, (Tc, X), (mu), (25, 0.5))                                           \
    ITEM(REFRACTIVE_INDEX, refractive_index, (Tc, X), (n), (20, 0.5))                              \
    ITEM(T_CRYST, t_cryst, (X), (T_cryst), (0.65))                                                 \
    ITEM(ACTIVITY_COEFFICIENT, activity_coefficient, (Tc, X, P), (gamma), (25, 0.5, 10))           \
    ITEM(ENTHALPY_SAT, enthalpy_sat, (Tc, X), (h_sat), (50, 0.5))                                  \
    ITEM(ENTROPY_SAT, entropy_sat, (Tc, X), (s_sat), (50, 0.5))                                    \
    ITEM(CP_SAT, cp_sat, (Tc, X), (cp_sat), (50, 0.5))                                             \
    ITEM(HEAT_OF_ABSORPTION, heat_of_absorption, (Tc, X), (dh_abs), (50, 0.5))                     \
    ITEM(HEAT_OF_ABSORPTION_CLAPEYRON, heat_of_absorption_clapeyron, (Tc, X), (dh_clapeyron),      \
         (50, 0.5))
// clang-format on

// ---- Taking the lists apart -----------------------------------------------------

// The items of a parenthesised list, one to five: KXV_EACH(F, (a, b)) is F(a) F(b),
// KXV_EACH_COMMA separates them by commas.
#define KXV_COUNT(...) KXV_COUNT_(__VA_ARGS__, 5, 4, 3, 2, 1, 0)
#define KXV_COUNT_(a, b, c, d, e, n, ...) n
#define KXV_CAT(a, b) KXV_CAT_(a, b)
#define KXV_CAT_(a, b) a##b
#define KXV_UNPAREN(...) __VA_ARGS__
#define KXV_APPLY(macro, arguments) macro arguments
#define KXV_EACH_COMMA(F, list) \
    KXV_APPLY(KXV_CAT(KXV_EACH_COMMA_, KXV_COUNT list), (F, KXV_UNPAREN list))
#define KXV_EACH_COMMA_1(F, a) F(a)
#define KXV_EACH_COMMA_2(F, a, b) F(a), F(b)
#define KXV_EACH_COMMA_3(F, a, b, c) F(a), F(b), F(c)
#define KXV_EACH_COMMA_4(F, a, b, c, d) F(a), F(b), F(c), F(d)
#define KXV_EACH_COMMA_5(F, a, b, c, d, e) F(a), F(b), F(c), F(d), F(e)
#define KXV_STRING(a) #a
