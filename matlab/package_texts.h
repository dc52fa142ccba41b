/* What the MEX gateway and the writer of the package's .m files both say
 * about a function of the kxvlibr package, read from the C API's
 * description: which functions the package has, how each is called, and
 * the module's texts as MATLAB takes them (UTF-8). */
#ifndef KXVLIBR_PACKAGE_TEXTS_H
#define KXVLIBR_PACKAGE_TEXTS_H

#include <stddef.h>

#include "kxv.h"

/* The functions of the package are the functions of the description that
 * are no short form of another; a short form (enthalpy_sat) is its long
 * form called without its last input. Fills *info with the package function
 * called `name` and returns 1, or returns 0. */
int kxvm_find_function(const char* name, kxv_info* info);

/* The short form of f: 1 and *form filled, or 0 when f has none. */
int kxvm_short_form(const kxv_info* f, kxv_info* form);

/* The name list of the package called `name`: 1 and *info filled, or 0. */
int kxvm_find_names(const char* name, kxv_names_info* info);

/* How a form of the package function `name` is called, in MATLAB's
 * notation: "h = kxvlibr.enthalpy(Tc, X, P)",
 * "[q, T, x, hl, hv] = kxvlibr.flash(h, P, x_in)". */
void kxvm_calling_form(const char* name, const kxv_info* form, char* out, size_t size);

/* The name of the partial derivative of output k of a form with respect to
 * its input j: "dh_dTc", "dP_sat_dX", "dq_dx_in". */
void kxvm_slope_name(const kxv_info* form, int k, int j, char* out, size_t size);

/* A form called with every partial derivative as an extra output, after
 * the results, output by output and within each input by input:
 * "[h, dh_dTc, dh_dX, dh_dP] = kxvlibr.enthalpy(Tc, X, P)"; the plain
 * calling form for a form that has no slopes. */
void kxvm_slopes_form(const char* name, const kxv_info* form, char* out, size_t size);

/* The calling sequence of package function f: its form, and " or " its
 * short form when it has one. */
void kxvm_calling_sequence(const kxv_info* f, char* out, size_t size);

/* 1 when a state of f (or of its short form) may be failed by a flag (a
 * status bit of KXV_FAILED_BITS): the calls that take 'strict', false. */
int kxvm_may_fail(const kxv_info* f);

/* 1 when function f has the range check of status bit `bit`. */
int kxvm_has_check(kxv_function f, kxv_status bit);

/* The module's text (Windows-1252) in UTF-8, cut to fit size bytes. */
void kxvm_to_utf8(const char* in, char* out, size_t size);

#endif /* KXVLIBR_PACKAGE_TEXTS_H */
