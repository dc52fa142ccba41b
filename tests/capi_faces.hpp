// Every function of the C API as a uniform pair of calls: the scalar call
// and the array call, over input and output arrays indexed by position, so
// that tests and the fuzzer can go through them in one loop.
#pragma once

#include <cstddef>
#include <functional>

#include "kxv.h"

namespace kxvtest {

using Scalar = std::function<kxv_status(const double* in, double* out)>;
using Array = std::function<kxv_status(std::size_t n, const double* const* in, double* const* out,
                                       kxv_status* status, int threads)>;

struct Face {
    const char* name;
    kxv_function f;
    const char* export_name;
    int inputs, outputs;  // outputs 0: a single-result function
    Scalar scalar;
    Array array;
};

// clang-format off
inline const Face kFaces[] = {
    {"mu_water", KXV_MU_WATER, "LiBrKXVuw", 3, 0,
     [](const double* i, double* o) { return kxv_mu_water(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_mu_water_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {"mu_salt", KXV_MU_SALT, "LiBrKXVus", 3, 0,
     [](const double* i, double* o) { return kxv_mu_salt(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_mu_salt_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {"part_g", KXV_PART_G, "LibrKXVpart_g", 3, 4,
     [](const double* i, double* o) { return kxv_part_g(i[0], i[1], i[2], o, o + 1, o + 2, o + 3); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_part_g_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], s, t); }},
    {"enthalpy", KXV_ENTHALPY, "LiBrKXVh", 3, 0,
     [](const double* i, double* o) { return kxv_enthalpy(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_enthalpy_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {"enthalpy_sat", KXV_ENTHALPY, "LiBrKXVh", 2, 0,
     [](const double* i, double* o) { return kxv_enthalpy_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_enthalpy_sat_array(n, i[0], i[1], o[0], s, t); }},
    {"part_h", KXV_PART_H, "LibrKXVpart_h", 3, 4,
     [](const double* i, double* o) { return kxv_part_h(i[0], i[1], i[2], o, o + 1, o + 2, o + 3); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_part_h_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], s, t); }},
    {"entropy", KXV_ENTROPY, "LiBrKXVs", 3, 0,
     [](const double* i, double* o) { return kxv_entropy(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_entropy_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {"entropy_sat", KXV_ENTROPY, "LiBrKXVs", 2, 0,
     [](const double* i, double* o) { return kxv_entropy_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_entropy_sat_array(n, i[0], i[1], o[0], s, t); }},
    {"part_s", KXV_PART_S, "LibrKXVpart_s", 3, 4,
     [](const double* i, double* o) { return kxv_part_s(i[0], i[1], i[2], o, o + 1, o + 2, o + 3); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_part_s_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], s, t); }},
    {"cp", KXV_CP, "LiBrKXVCp", 3, 0,
     [](const double* i, double* o) { return kxv_cp(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_cp_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {"cp_sat", KXV_CP, "LiBrKXVCp", 2, 0,
     [](const double* i, double* o) { return kxv_cp_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_cp_sat_array(n, i[0], i[1], o[0], s, t); }},
    {"volume", KXV_VOLUME, "LiBrKXVv", 2, 0,
     [](const double* i, double* o) { return kxv_volume(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_volume_array(n, i[0], i[1], o[0], s, t); }},
    {"part_v", KXV_PART_V, "LibrKXVpart_v", 2, 4,
     [](const double* i, double* o) { return kxv_part_v(i[0], i[1], o, o + 1, o + 2, o + 3); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_part_v_array(n, i[0], i[1], o[0], o[1], o[2], o[3], s, t); }},
    {"p_sat", KXV_P_SAT, "LiBrKXVp", 2, 0,
     [](const double* i, double* o) { return kxv_p_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_p_sat_array(n, i[0], i[1], o[0], s, t); }},
    {"t_sat", KXV_T_SAT, "LiBrKXVT", 2, 0,
     [](const double* i, double* o) { return kxv_t_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_t_sat_array(n, i[0], i[1], o[0], s, t); }},
    {"x_sat", KXV_X_SAT, "LiBrKXVX", 2, 0,
     [](const double* i, double* o) { return kxv_x_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_x_sat_array(n, i[0], i[1], o[0], s, t); }},
    {"flash", KXV_FLASH, "LiBrKXVflash", 3, 5,
     [](const double* i, double* o) { return kxv_flash(i[0], i[1], i[2], o, o + 1, o + 2, o + 3, o + 4); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_flash_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], o[4], s, t); }},
    {"conductivity", KXV_CONDUCTIVITY, "LiBrKXVCond", 2, 0,
     [](const double* i, double* o) { return kxv_conductivity(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_conductivity_array(n, i[0], i[1], o[0], s, t); }},
    {"viscosity", KXV_VISCOSITY, "LiBrKXVVisc", 2, 0,
     [](const double* i, double* o) { return kxv_viscosity(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_viscosity_array(n, i[0], i[1], o[0], s, t); }},
    {"refractive_index", KXV_REFRACTIVE_INDEX, "LiBrKXVRefIndex", 2, 0,
     [](const double* i, double* o) { return kxv_refractive_index(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_refractive_index_array(n, i[0], i[1], o[0], s, t); }},
    {"t_cryst", KXV_T_CRYST, "LiBrKXVTCryst", 1, 0,
     [](const double* i, double* o) { return kxv_t_cryst(i[0], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_t_cryst_array(n, i[0], o[0], s, t); }},
    {"activity_coefficient", KXV_ACTIVITY_COEFFICIENT, "LiBrKXVActCoef", 3, 0,
     [](const double* i, double* o) { return kxv_activity_coefficient(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_activity_coefficient_array(n, i[0], i[1], i[2], o[0], s, t); }},
};
// clang-format on

}  // namespace kxvtest
