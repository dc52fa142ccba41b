// The typed calls of the C API (kxv_enthalpy, kxv_enthalpy_array, ...) by
// function id, each as a uniform pair over input and output arrays indexed
// by position, so that one test can hold every one of them against the
// generic call of the same id.
#pragma once

#include <cstddef>
#include <functional>

#include "kxv.h"

namespace kxvtest {

using Scalar = std::function<kxv_status(const double* in, double* out)>;
using Array = std::function<kxv_status(std::size_t n, const double* const* in, double* const* out,
                                       kxv_status* status, int threads)>;

struct Typed {
    kxv_function f;
    Scalar scalar;
    Array array;
};

// clang-format off
inline const Typed kTyped[] = {
    {KXV_MU_WATER,
     [](const double* i, double* o) { return kxv_mu_water(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_mu_water_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {KXV_MU_SALT,
     [](const double* i, double* o) { return kxv_mu_salt(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_mu_salt_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {KXV_PART_G,
     [](const double* i, double* o) { return kxv_part_g(i[0], i[1], i[2], o, o + 1, o + 2, o + 3); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_part_g_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], s, t); }},
    {KXV_ENTHALPY,
     [](const double* i, double* o) { return kxv_enthalpy(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_enthalpy_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {KXV_ENTHALPY_SAT,
     [](const double* i, double* o) { return kxv_enthalpy_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_enthalpy_sat_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_PART_H,
     [](const double* i, double* o) { return kxv_part_h(i[0], i[1], i[2], o, o + 1, o + 2, o + 3); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_part_h_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], s, t); }},
    {KXV_ENTROPY,
     [](const double* i, double* o) { return kxv_entropy(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_entropy_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {KXV_ENTROPY_SAT,
     [](const double* i, double* o) { return kxv_entropy_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_entropy_sat_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_PART_S,
     [](const double* i, double* o) { return kxv_part_s(i[0], i[1], i[2], o, o + 1, o + 2, o + 3); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_part_s_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], s, t); }},
    {KXV_CP,
     [](const double* i, double* o) { return kxv_cp(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_cp_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {KXV_CP_SAT,
     [](const double* i, double* o) { return kxv_cp_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_cp_sat_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_VOLUME,
     [](const double* i, double* o) { return kxv_volume(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_volume_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_PART_V,
     [](const double* i, double* o) { return kxv_part_v(i[0], i[1], o, o + 1, o + 2, o + 3); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_part_v_array(n, i[0], i[1], o[0], o[1], o[2], o[3], s, t); }},
    {KXV_P_SAT,
     [](const double* i, double* o) { return kxv_p_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_p_sat_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_T_SAT,
     [](const double* i, double* o) { return kxv_t_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_t_sat_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_X_SAT,
     [](const double* i, double* o) { return kxv_x_sat(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_x_sat_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_FLASH,
     [](const double* i, double* o) { return kxv_flash(i[0], i[1], i[2], o, o + 1, o + 2, o + 3, o + 4); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_flash_array(n, i[0], i[1], i[2], o[0], o[1], o[2], o[3], o[4], s, t); }},
    {KXV_CONDUCTIVITY,
     [](const double* i, double* o) { return kxv_conductivity(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_conductivity_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_VISCOSITY,
     [](const double* i, double* o) { return kxv_viscosity(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_viscosity_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_REFRACTIVE_INDEX,
     [](const double* i, double* o) { return kxv_refractive_index(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_refractive_index_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_T_CRYST,
     [](const double* i, double* o) { return kxv_t_cryst(i[0], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_t_cryst_array(n, i[0], o[0], s, t); }},
    {KXV_ACTIVITY_COEFFICIENT,
     [](const double* i, double* o) { return kxv_activity_coefficient(i[0], i[1], i[2], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_activity_coefficient_array(n, i[0], i[1], i[2], o[0], s, t); }},
    {KXV_HEAT_OF_ABSORPTION,
     [](const double* i, double* o) { return kxv_heat_of_absorption(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_heat_of_absorption_array(n, i[0], i[1], o[0], s, t); }},
    {KXV_HEAT_OF_ABSORPTION_CLAPEYRON,
     [](const double* i, double* o) { return kxv_heat_of_absorption_clapeyron(i[0], i[1], o); },
     [](std::size_t n, const double* const* i, double* const* o, kxv_status* s, int t) {
         return kxv_heat_of_absorption_clapeyron_array(n, i[0], i[1], o[0], s, t); }},
};
// clang-format on

}  // namespace kxvtest
