/* KXVLiBr C API: properties of aqueous lithium bromide solutions for C, C++
 * and every language that calls C (Fortran, Julia, R, MATLAB, Python).
 *
 * The same checks, flags and results, to the last bit, as the module's
 * exports, without the host protocol: plain doubles in, results through
 * pointers, a status word out. Each property has a scalar function and an
 * array form over n states that may run on several threads.
 *
 * Units: Tc in degC, X the LiBr mass fraction (kg/kg), P in kPa; enthalpy
 * and chemical potentials in J/g, entropy and heat capacity in J/g-K, volume
 * in m^3/kg. Concentration derivatives are per mass percent.
 *
 * Status: each bit below that is set tells one thing about a state. The
 * range bits are the module's range checks (every one that fired, in any
 * order); kxv_message() gives the module's text for them. The flag bits say
 * the result is a flag value, not a property: the value itself is the
 * module's flag (9999.0, -9999.0 or 999.0), to the bit. A single-result
 * function whose state the module refuses (X below 0 or above 0.8) gives
 * NaN with KXV_REFUSED; a procedure computes all the same, as the module's
 * procedures do. The call bits (KXV_BAD_*) report a call that was not
 * carried out: nothing is written then. */
#ifndef KXV_H
#define KXV_H

#include <stddef.h>
#include <stdint.h>

#if defined(KXV_STATIC) && !defined(KXV_API_BUILD)
#define KXV_CAPI /* linked from the static library into the program */
#elif defined(_WIN32)
#if defined(KXV_API_BUILD)
#define KXV_CAPI __declspec(dllexport)
#else
#define KXV_CAPI __declspec(dllimport)
#endif
#elif defined(KXV_API_BUILD)
#define KXV_CAPI __attribute__((visibility("default")))
#else
#define KXV_CAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t kxv_status;

#define KXV_OK 0x0000u /* a clean state */

/* Range checks, as the module's exports make them (bounds included pass;
 * NaN passes every check). */
#define KXV_X_LOW 0x0001u    /* X below 0: "Error: ...: 0 <= X" */
#define KXV_X_HIGH 0x0002u   /* X above 0.8: "Warning: ...: X <= 80 % LiBr" */
#define KXV_TC_RANGE 0x0004u /* Tc outside 0..300 degC */
#define KXV_P_RANGE 0x0008u  /* P outside 0..500 kPa */
#define KXV_X_SPAN 0x0010u   /* X outside 0..0.8 (conductivity, viscosity) */
#define KXV_X_CRYST 0x0020u  /* X outside the crystallisation line's range */
#define KXV_RANGE_BITS 0x003Fu

/* The state was refused: a single-result function whose X check ends the
 * call. The result is NaN (the module returns 0.0 and its message). */
#define KXV_REFUSED 0x0100u

/* Flags: the result is the module's flag value, not a property.
 * KXV_NOT_SETTLED: 9999.0, an equilibrium solve or the flash did not settle
 * (or no root below X = 1); 999.0, the activity coefficient's density
 * iteration did not settle. KXV_NO_LINE: -9999.0, no crystallisation line
 * at this X. */
#define KXV_NOT_SETTLED 0x0200u
#define KXV_NO_LINE 0x0400u
/* KXV_NO_VAPOUR: the flash's hv is 9999.0 because no vapour forms (q = 0);
 * the other results are values. */
#define KXV_NO_VAPOUR 0x0800u
#define KXV_FLAG_BITS 0x0E00u

/* What a state's status means to a caller, one rule for every function:
 * - KXV_ERROR_BITS: the inputs are in error (X below 0); report the error
 *   whatever else is set;
 * - KXV_WARNING_BITS: inputs outside the validated ranges; the results are
 *   returned (NaN where KXV_REFUSED is set), each fired check one warning;
 * - KXV_FAILED_BITS: the result is a flag, not a property (a solve or a
 *   search that did not settle, no crystallisation line): a failure, or NaN
 *   for a caller who asks for NaN in place of failures;
 * - KXV_NO_VAPOUR: the flash formed no vapour; hv is no value (NaN to a
 *   caller), the rest stands. */
#define KXV_ERROR_BITS KXV_X_LOW
#define KXV_WARNING_BITS (KXV_RANGE_BITS & ~KXV_ERROR_BITS)
#define KXV_FAILED_BITS (KXV_NOT_SETTLED | KXV_NO_LINE)

/* Calls that were not carried out; nothing is written. */
#define KXV_BAD_POINTER 0x10000u  /* a null pointer where an array or result is needed */
#define KXV_BAD_OVERLAP 0x20000u  /* an output array overlaps an input or another output */
#define KXV_BAD_THREADS 0x40000u  /* a thread count below 1 */
#define KXV_BAD_FUNCTION 0x80000u /* no such function (or no such form of it) */
#define KXV_BAD_ARITY 0x100000u   /* kxv_call: not the function's number of arrays */
#define KXV_CALL_BITS 0x1F0000u

/* The functions, by id: kxv_describe() tells each one's names, inputs,
 * outputs, units, flags and help; kxv_call() computes any of them. */
typedef enum kxv_function {
    KXV_MU_WATER = 0,
    KXV_MU_SALT,
    KXV_PART_G,
    KXV_ENTHALPY,
    KXV_PART_H,
    KXV_ENTROPY,
    KXV_PART_S,
    KXV_CP,
    KXV_VOLUME,
    KXV_PART_V,
    KXV_P_SAT,
    KXV_T_SAT,
    KXV_X_SAT,
    KXV_FLASH,
    KXV_CONDUCTIVITY,
    KXV_VISCOSITY,
    KXV_REFRACTIVE_INDEX,
    KXV_T_CRYST,
    KXV_ACTIVITY_COEFFICIENT,
    /* h, s and cp at the solution's equilibrium pressure: the two-input
     * forms of LiBrKXVh, LiBrKXVs and LiBrKXVCp. */
    KXV_ENTHALPY_SAT,
    KXV_ENTROPY_SAT,
    KXV_CP_SAT,
    /* Functions of the C API alone, which no export of the module computes
     * (kxv_info.export_name is NULL): the differential heat of absorption
     * at the equilibrium pressure, J per g of water absorbed, and the same
     * quantity from the Clapeyron form. */
    KXV_HEAT_OF_ABSORPTION,
    KXV_HEAT_OF_ABSORPTION_CLAPEYRON,
    KXV_FUNCTION_COUNT
} kxv_function;

/* The module's text for one range bit of a state of function f, as the
 * module's export would copy it into the host's buffer ("Warning: LiBrKXVh:
 * Input out of bounds: 0 < Tc < 300\xB0C", Windows-1252). With several range
 * bits set, the texts of each, in the order the export checks them, one per
 * line. Writes at most size bytes, always zero-terminated when size > 0, and
 * returns the length of the whole text (without the terminator), or 0 when
 * no range bit is set or f is no function. */
KXV_CAPI size_t kxv_message(kxv_function f, kxv_status status, char* text, size_t size);

/* The export of the module that function f stands for ("LiBrKXVh"); NULL for
 * no function and for a function of the C API alone (the heat of absorption). */
KXV_CAPI const char* kxv_export_name(kxv_function f);

/* ---- The description of every function -------------------------------------
 * Everything a language's face needs to offer a function without a table of
 * its own: the names, the inputs and outputs with their units, the flags a
 * result may carry and the export's own answers to the host's queries. The
 * texts are the module's (Windows-1252: 0xB0 is the degree sign) and live
 * as long as the library. */

#define KXV_MAX_INPUTS 3
#define KXV_MAX_OUTPUTS 5
#define KXV_MAX_FLAGS 3

/* One input or output: its name in the calling sequence and its unit as the
 * module's unit texts state it ("C", "-", "kPa", "J/g", "J/g-K", "m^3/kg"). */
typedef struct kxv_quantity {
    const char* name;
    const char* unit;
} kxv_quantity;

/* A flag value one output may take in place of a property: when output
 * `output` equals `value`, the state's status carries `bit`. */
typedef struct kxv_flag {
    int output;
    double value;
    kxv_status bit;
    const char* meaning; /* "the equilibrium solve did not settle" */
} kxv_flag;

typedef struct kxv_info {
    kxv_function id;
    const char* name; /* the faces' name: "enthalpy", "enthalpy_sat" */
    /* The module's export: "LiBrKXVh"; NULL for a function of the C API
     * alone, which no export computes (KXV_HEAT_OF_ABSORPTION and
     * KXV_HEAT_OF_ABSORPTION_CLAPEYRON): its checks, flags and texts are
     * stated in the export's form all the same, and its messages carry its
     * name ("Warning: heat_of_absorption: Input out of bounds: ..."). */
    const char* export_name;
    const char* summary; /* one sentence on what it computes */
    /* 1: a procedure of the module: every check only reports and all
     * outputs are computed; 0: a single-result function, whose X checks
     * refuse the state (NaN and KXV_REFUSED). */
    int procedure;
    int inputs;
    int outputs;
    kxv_quantity input[KXV_MAX_INPUTS];
    kxv_quantity output[KXV_MAX_OUTPUTS];
    /* The name of a procedure's record of results ("Flash"); NULL for one result. */
    const char* result_name;
    /* The same function called without its last input (enthalpy without P
     * is enthalpy_sat), or -1. */
    int short_form;
    /* The long form of a short form (enthalpy for enthalpy_sat), or -1. */
    int long_form;
    int flags;
    kxv_flag flag[KXV_MAX_FLAGS];
    /* The export's answers to the host's queries -1, -2 and -3: its calling
     * sequence ("h = LiBrKXVh(Tc,X,P) or h_sat = LiBrKXVh(Tc,X) "), its
     * input units ("C,-,kPa") and its output units ("J/g"); for a function
     * of the C API alone, the same texts of its own ("dh_abs =
     * heat_of_absorption(Tc,X)", "C,-", "J/g"). */
    const char* call_text;
    const char* input_units;
    const char* output_units;
    /* Other functions a reader of this one may want, as faces' names
     * separated by spaces. */
    const char* related;
    /* The range bits the function's checks may set, and those of them that
     * refuse a state (KXV_REFUSED, NaN): none for a procedure. */
    kxv_status checks;
    kxv_status refusing;
    /* 1 when kxv_call_slopes() gives the partial derivatives of the outputs. */
    int slopes;
} kxv_info;

/* Fills *info for function f. KXV_OK, or KXV_BAD_FUNCTION for no such
 * function (ids run from 0 to KXV_FUNCTION_COUNT - 1) or KXV_BAD_POINTER for
 * a null info; then nothing is written. */
KXV_CAPI kxv_status kxv_describe(kxv_function f, kxv_info* info);

/* A typical state for function f: inputs an absorption machine meets
 * (kxvhost's table, the faces' examples), info.inputs values written to
 * inputs in the calling sequence's order. KXV_OK, KXV_BAD_FUNCTION for no
 * function, KXV_BAD_POINTER for a null inputs (nothing written). */
KXV_CAPI kxv_status kxv_typical_state(kxv_function f, double* inputs);

/* Any function over n states: in[0 .. inputs) are the input arrays and
 * out[0 .. outputs) the output arrays of n values each, in the order
 * kxv_describe() gives; status and threads as for the array calls below.
 * The results are those of the function's scalar call, to the bit. The call
 * is not carried out, and nothing is written, for an unknown f
 * (KXV_BAD_FUNCTION), inputs or outputs other than the function's
 * (KXV_BAD_ARITY), a null in or out or a null array in them
 * (KXV_BAD_POINTER), overlapping outputs (KXV_BAD_OVERLAP) or threads < 1
 * (KXV_BAD_THREADS). n = 0 is an empty call: KXV_OK for a known f and its
 * counts, nothing touched. */
KXV_CAPI kxv_status kxv_call(kxv_function f, size_t n, int inputs, const double* const* in,
                             int outputs, double* const* out, kxv_status* status, int threads);

/* As kxv_call(), and the partial derivatives of each output with respect
 * to each input at the state the function returns: slopes[k * inputs + j]
 * (an array of n) receives d out[k] / d in[j] for each state. The outputs
 * and statuses are kxv_call()'s, to the bit (a NaN is a NaN: its sign may
 * differ).
 *
 * The slopes are exact for the formulas the library evaluates: closed forms
 * of the free energy and the correlations; for p_sat, t_sat, x_sat and the
 * saturated forms the implicit-function theorem at the returned root (one
 * evaluation after the solve, no new solve), so that the three solvers'
 * slopes are reciprocal to round-off; along the equilibrium, the saturated
 * forms' slopes include the pressure's. On the vapour curve's joint (p_sat
 * giving 0.6108 kPa in the band where the residual steps across zero, see
 * kxv_p_sat) the pressure stays at the joint over the band about the
 * state: its slopes in Tc and X are 0, the derivatives of the value given
 * there (not the implicit-function ratio of either row, whose root lies
 * outside its own row), so the saturated forms' slopes are their partial
 * derivatives at fixed P, and the Clapeyron heat of absorption, which is
 * proportional to dP/dT, is 0 there. Units: per K of a temperature, per
 * kPa of a pressure, per J/g of an enthalpy, and per mass PERCENT of a mass
 * fraction input (X, x_in), as dgdx and the other concentration derivatives;
 * a mass-fraction output (X_sat, the flash's x) keeps its unit.
 *
 * The flash: two phases, the slopes of the outlet that holds its balances
 * and the liquid's equilibrium; liquid only, T from h(T, x_in, P) = h, the
 * constant slopes of q, x and hl, and NaN slopes of hv (no vapour). At the
 * bubble point, where the quality has a kink, the liquid side's slopes (the
 * branch the flash returns). The activity coefficient's slope in Tc is that
 * of its reference density iteration's fixed point.
 *
 * Every slope of a state is NaN when the state is refused (KXV_REFUSED),
 * an output is a solve's or the crystallisation line's flag
 * (KXV_FAILED_BITS), or an input is not a finite number. KXV_BAD_FUNCTION
 * for a function whose description has no slopes (the part_ procedures and
 * the heat of absorption); otherwise the call's errors are kxv_call()'s, the
 * slopes' arrays checked as outputs (KXV_BAD_POINTER, KXV_BAD_OVERLAP). */
KXV_CAPI kxv_status kxv_call_slopes(kxv_function f, size_t n, int inputs, const double* const* in,
                                    int outputs, double* const* out, double* const* slopes,
                                    kxv_status* status, int threads);

/* The module's name-list exports. */
typedef enum kxv_name_list {
    KXV_FUNCTION_NAMES = 0, /* DLFNames: the single-result functions */
    KXV_PROCEDURE_NAMES,    /* DLPNames: the procedures */
    KXV_FDL_NAMES,          /* FDLNames: the third list (empty) */
    KXV_NAME_LIST_COUNT
} kxv_name_list;

typedef struct kxv_names_info {
    kxv_name_list id;
    const char* name;        /* the faces' name: "function_names" */
    const char* export_name; /* "DLFNames" */
    const char* summary;
    const char* text; /* the export's comma-separated text, as it gives it */
} kxv_names_info;

/* Fills *info for name list `list`; KXV_BAD_FUNCTION for no such list,
 * KXV_BAD_POINTER for a null info (nothing written). */
KXV_CAPI kxv_status kxv_describe_names(kxv_name_list list, kxv_names_info* info);

/* The mass fractions, both included, between which the crystallisation line
 * is defined (outside, LiBrKXVTCryst warns, KXV_X_CRYST). */
KXV_CAPI void kxv_crystallisation_range(double* low, double* high);

/* ---- The rules, for every face ------------------------------------------------
 * What a face needs to read statuses, texts and units the one way the
 * library means them, without a copy of its own. Texts written into a
 * buffer are written as kxv_message writes (at most size bytes, always
 * zero-terminated when size > 0) and the call returns the length of the
 * whole text, without the terminator. */

/* What a status bit, or a mask of bits, is to a caller. */
typedef enum kxv_bit_kind {
    KXV_KIND_ERROR = 0,  /* a range check whose state is in error (X below 0) */
    KXV_KIND_WARNING,    /* a range check outside the validated ranges */
    KXV_KIND_REFUSED,    /* the state was refused: its result is NaN */
    KXV_KIND_FAILED,     /* a flag that is a failure (KXV_FAILED_BITS) */
    KXV_KIND_NO_VALUE,   /* a flag of one output that has no value (KXV_NO_VAPOUR) */
    KXV_KIND_INFEASIBLE, /* a machine's design, a rating or a fit has no result */
    KXV_KIND_CALL,       /* the call was not carried out (KXV_BAD_*) */
    KXV_KIND_MASK        /* several bits: a mask one of the rules above reads */
} kxv_bit_kind;

typedef struct kxv_bit_info {
    const char* name; /* as kxv.h names it: "KXV_X_LOW", "KXV_FAILED_BITS" */
    kxv_status value;
    int kind;            /* a kxv_bit_kind */
    const char* meaning; /* a sentence for people */
} kxv_bit_info;

/* Entry k of the status bits and masks kxv.h defines: every single bit
 * first, in increasing value, then the masks (KXV_RANGE_BITS,
 * KXV_FLAG_BITS, KXV_ERROR_BITS, KXV_WARNING_BITS, KXV_FAILED_BITS,
 * KXV_CALL_BITS). KXV_BAD_FUNCTION past the last entry (read from k = 0
 * until then), KXV_BAD_POINTER for a null info; nothing written then. */
KXV_CAPI kxv_status kxv_status_describe(int k, kxv_bit_info* info);

/* The status a module's answer text stands for: the text the export of
 * function f left in the host's buffer, read into the range bits whose
 * texts it holds (one per line, as kxv_message writes them), and
 * KXV_REFUSED where one of them refuses the state (a single-result
 * function's X checks). KXV_OK for NULL or an empty text; KXV_BAD_FUNCTION
 * for no function; KXV_BAD_ARITY for a text that is none of f's range
 * texts (the export's message on a wrong number of inputs or outputs).
 * The flags an output holds are not in the text: kxv_info.flag has them. */
KXV_CAPI kxv_status kxv_status_of_text(kxv_function f, const char* text);

/* The unit of the slope d out[k] / d in[j] of function f, as kxv_call_slopes
 * gives it: the output's unit per the input's, a temperature difference in
 * K and a mass fraction input per mass percent ("J/g per K", "K per kPa",
 * "per mass %" for an output without a unit). 0 and an empty text for no
 * function, a function without slopes, or no such output or input. */
KXV_CAPI size_t kxv_slope_unit(kxv_function f, int k, int j, char* text, size_t size);

/* Texts for people in UTF-8. The exports and kxv_info keep the module's
 * Windows-1252 (0xB0 is the degree sign); kxv_text_utf8 writes any such
 * text in UTF-8 (the code points 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which
 * Windows-1252 leaves undefined, as U+FFFD), and kxv_message_utf8 is
 * kxv_message in UTF-8. A NULL text reads as empty; a text cut short at
 * size ends before the first character that does not fit whole. */
KXV_CAPI size_t kxv_text_utf8(const char* in, char* out, size_t size);
KXV_CAPI size_t kxv_message_utf8(kxv_function f, kxv_status status, char* text, size_t size);

/* A unit text as people read it, in UTF-8: each unit of the C API's unit
 * texts (a function's or a machine's; several units separated by spaces
 * or commas keep their separators) with degrees Celsius, "C", written with
 * the degree sign (U+00B0) before the C; every other unit as it is. */
KXV_CAPI size_t kxv_unit_for_people(const char* unit, char* out, size_t size);

/* Paragraphs of help on function f, in UTF-8, one paragraph without line
 * breaks for the face to wrap, in the words of the library rather than a
 * face's (an "error", a "warning", a "failure"; each face says how it
 * reports them and how a caller asks for the derivatives). */
typedef enum kxv_help_part {
    /* What the function's checks and flags make of a state: the error, the
     * warnings, the refusal, and each flag (a failure, or an output without
     * a value). Empty for a function without checks or flags. */
    KXV_HELP_STATUS = 0,
    /* What kxv_call_slopes gives: the order, how exact, the units per
     * input, and the states whose derivatives are NaN. Empty for a
     * function without slopes. */
    KXV_HELP_SLOPES,
    KXV_HELP_PART_COUNT
} kxv_help_part;

/* 0 and an empty text for no function or no such part. */
KXV_CAPI size_t kxv_help(kxv_function f, kxv_help_part part, char* text, size_t size);

/* ---- Scalar calls -------------------------------------------------------------
 * Each returns the state's status; a null result pointer gives
 * KXV_BAD_POINTER. */

/* Chemical potentials, J/g. */
KXV_CAPI kxv_status kxv_mu_water(double Tc, double X, double P, double* mu_w);
KXV_CAPI kxv_status kxv_mu_salt(double Tc, double X, double P, double* mu_s);
/* Gibbs free energy, its derivative per mass percent and the chemical potentials. */
KXV_CAPI kxv_status kxv_part_g(double Tc, double X, double P, double* g, double* dgdx, double* mu_w,
                               double* mu_s);
/* Enthalpy J/g, entropy and isobaric heat capacity J/g-K at P ... */
KXV_CAPI kxv_status kxv_enthalpy(double Tc, double X, double P, double* h);
KXV_CAPI kxv_status kxv_entropy(double Tc, double X, double P, double* s);
KXV_CAPI kxv_status kxv_cp(double Tc, double X, double P, double* cp);
/* ... and at the solution's equilibrium pressure (9999.0 and KXV_NOT_SETTLED
 * where that solve does not settle). */
KXV_CAPI kxv_status kxv_enthalpy_sat(double Tc, double X, double* h_sat);
KXV_CAPI kxv_status kxv_entropy_sat(double Tc, double X, double* s_sat);
KXV_CAPI kxv_status kxv_cp_sat(double Tc, double X, double* cp_sat);
/* The property, its derivative per mass percent and the partial values of
 * water and LiBr. */
KXV_CAPI kxv_status kxv_part_h(double Tc, double X, double P, double* h, double* dhdx, double* h_w,
                               double* h_s);
KXV_CAPI kxv_status kxv_part_s(double Tc, double X, double P, double* s, double* dsdx, double* s_w,
                               double* s_s);
/* Specific volume, m^3/kg. */
KXV_CAPI kxv_status kxv_volume(double Tc, double X, double* v);
KXV_CAPI kxv_status kxv_part_v(double Tc, double X, double* v, double* dvdx, double* v_w,
                               double* v_s);
/* Equilibrium pressure kPa, temperature degC, mass fraction.
 *
 * The vapour's saturation curve changes rows at 0.6108 kPa, and the rows do
 * not meet: the row below puts water's saturation about 0.01 K lower than
 * the row above. In a band of states about 0.01 K wide at every X (20.745
 * to 20.756 degC at X = 0.5, 0.2229 to 0.2323 degC for water) the
 * equilibrium residual has no root but steps across zero at 0.6108 kPa;
 * there kxv_p_sat gives 0.6108 exactly, with a clean status (the pressure
 * is continuous through the band, which it spans flat). kxv_t_sat and
 * kxv_x_sat, which take P, keep one row at a given pressure: at 0.6108 they
 * give the band's lower end in T (and the X there), just above it its upper
 * end. The same at 101.33 kPa, the other change of rows, should the
 * residual step across zero there (no state of 0 to 180 degC and X up to
 * 0.7 does). */
KXV_CAPI kxv_status kxv_p_sat(double Tc, double X, double* P_sat);
KXV_CAPI kxv_status kxv_t_sat(double P, double X, double* T_sat);
KXV_CAPI kxv_status kxv_x_sat(double Tc, double P, double* X_sat);
/* Adiabatic flash of a feed (h J/g, x_in) at P: quality, temperature degC,
 * liquid mass fraction, liquid and vapour enthalpy (hv = 9999.0 when no
 * vapour forms, q = 0; q = 9999.0 and KXV_NOT_SETTLED when the search does
 * not settle, the others then hold its last state). */
KXV_CAPI kxv_status kxv_flash(double h, double P, double x_in, double* q, double* T, double* x,
                              double* hl, double* hv);
/* Thermal conductivity W/m-K, viscosity cP, refractive index. */
KXV_CAPI kxv_status kxv_conductivity(double Tc, double X, double* k);
KXV_CAPI kxv_status kxv_viscosity(double Tc, double X, double* mu);
KXV_CAPI kxv_status kxv_refractive_index(double Tc, double X, double* n);
/* Crystallisation temperature, degC. */
KXV_CAPI kxv_status kxv_t_cryst(double X, double* T_cryst);
/* Differential heat of absorption at the equilibrium pressure, J per g of
 * water absorbed: h_v(T, P_sat) - h_w, the vapour's enthalpy at the
 * solution's temperature less the partial enthalpy of water h - x dh/dx
 * (x in mass percent). Beside it the same quantity from the Clapeyron form
 * T (v_v - v_w) dP_sat/dT, with the ideal-gas volume of the vapour and the
 * partial volume of water: the two differ where the vapour correlations
 * and the solution's free energy are not exactly consistent. The checks of
 * kxv_p_sat; 9999.0 and KXV_NOT_SETTLED where its solve does not settle. */
KXV_CAPI kxv_status kxv_heat_of_absorption(double Tc, double X, double* dh_abs);
KXV_CAPI kxv_status kxv_heat_of_absorption_clapeyron(double Tc, double X, double* dh_clapeyron);
/* Activity coefficient of LiBr against the 1 mol/l solution. */
KXV_CAPI kxv_status kxv_activity_coefficient(double Tc, double X, double P, double* gamma);

/* ---- Array calls --------------------------------------------------------------
 * n states from contiguous input arrays into output arrays of n; status, when
 * not NULL, receives each state's status. threads >= 1 is the number of
 * threads to share the states among, in blocks of 1024 (1: the caller's
 * thread alone); the results do not depend on it. Returns the bitwise OR of every state's
 * status, or a KXV_BAD_* bit when the call was not carried out (a null
 * array, an output overlapping an input or another output, threads < 1).
 * n = 0 is an empty call: KXV_OK whatever the pointers, nothing touched. */
KXV_CAPI kxv_status kxv_mu_water_array(size_t n, const double* Tc, const double* X, const double* P,
                                       double* mu_w, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_mu_salt_array(size_t n, const double* Tc, const double* X, const double* P,
                                      double* mu_s, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_part_g_array(size_t n, const double* Tc, const double* X, const double* P,
                                     double* g, double* dgdx, double* mu_w, double* mu_s,
                                     kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_enthalpy_array(size_t n, const double* Tc, const double* X, const double* P,
                                       double* h, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_entropy_array(size_t n, const double* Tc, const double* X, const double* P,
                                      double* s, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_cp_array(size_t n, const double* Tc, const double* X, const double* P,
                                 double* cp, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_enthalpy_sat_array(size_t n, const double* Tc, const double* X,
                                           double* h_sat, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_entropy_sat_array(size_t n, const double* Tc, const double* X,
                                          double* s_sat, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_cp_sat_array(size_t n, const double* Tc, const double* X, double* cp_sat,
                                     kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_part_h_array(size_t n, const double* Tc, const double* X, const double* P,
                                     double* h, double* dhdx, double* h_w, double* h_s,
                                     kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_part_s_array(size_t n, const double* Tc, const double* X, const double* P,
                                     double* s, double* dsdx, double* s_w, double* s_s,
                                     kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_volume_array(size_t n, const double* Tc, const double* X, double* v,
                                     kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_part_v_array(size_t n, const double* Tc, const double* X, double* v,
                                     double* dvdx, double* v_w, double* v_s, kxv_status* status,
                                     int threads);
KXV_CAPI kxv_status kxv_p_sat_array(size_t n, const double* Tc, const double* X, double* P_sat,
                                    kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_t_sat_array(size_t n, const double* P, const double* X, double* T_sat,
                                    kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_x_sat_array(size_t n, const double* Tc, const double* P, double* X_sat,
                                    kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_flash_array(size_t n, const double* h, const double* P, const double* x_in,
                                    double* q, double* T, double* x, double* hl, double* hv,
                                    kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_conductivity_array(size_t n, const double* Tc, const double* X, double* k,
                                           kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_viscosity_array(size_t n, const double* Tc, const double* X, double* mu,
                                        kxv_status* status, int threads);
/* (n is the index here: the number of states is `count`.) */
KXV_CAPI kxv_status kxv_refractive_index_array(size_t count, const double* Tc, const double* X,
                                               double* n, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_t_cryst_array(size_t n, const double* X, double* T_cryst,
                                      kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_activity_coefficient_array(size_t n, const double* Tc, const double* X,
                                                   const double* P, double* gamma,
                                                   kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_heat_of_absorption_array(size_t n, const double* Tc, const double* X,
                                                 double* dh_abs, kxv_status* status, int threads);
KXV_CAPI kxv_status kxv_heat_of_absorption_clapeyron_array(size_t n, const double* Tc,
                                                           const double* X, double* dh_clapeyron,
                                                           kxv_status* status, int threads);

/* ---- Absorption machines ------------------------------------------------------
 * The single-effect chiller, the series-flow double-effect chiller and the
 * single-effect heat transformer, each computed state by state from the
 * calls above. A design is a row of inputs in the machine's order (see
 * kxv_machine_describe); its result holds every state, duty and balance,
 * the lowest crystallisation margin and, for a design that cannot run, the
 * reason and the values its message names. Texts are UTF-8. */

typedef enum kxv_machine {
    KXV_SINGLE_EFFECT = 0, /* T_evap, T_abs, T_cond, T_gen, effectiveness, m_pump */
    KXV_DOUBLE_EFFECT,     /* T_evap, T_abs, T_cond, T_gen, eff_low, eff_high, m_pump, approach */
    KXV_HEAT_TRANSFORMER,  /* T_evap, T_gen, T_cond, T_abs, effectiveness, m_pump */
    KXV_MACHINE_COUNT
} kxv_machine;

/* Why a design cannot run; KXV_RUNS when it can. The first five and
 * KXV_REASON_FREEZES refuse the design before any state is computed
 * (kxv_reason_describe's `input`). */
typedef enum kxv_reason {
    KXV_RUNS = 0,
    KXV_REASON_NOT_FINITE,    /* an input is NaN or infinite (where[0]: the input) */
    KXV_REASON_EFFECTIVENESS, /* an effectiveness outside 0 to 1 (where[0]: the input) */
    KXV_REASON_PUMP,          /* the pump flow is not above 0 (where[0]: the input) */
    KXV_REASON_APPROACH,      /* a negative approach (where[0]: the input) */
    KXV_REASON_ORDER,         /* input where[0] must lie above input where[1] */
    KXV_REASON_NO_BOIL,       /* the (high-pressure) generator does not boil */
    KXV_REASON_LOW_NO_BOIL,   /* the low-pressure generator does not boil */
    KXV_REASON_PRESSURE,      /* the double effect's high pressure does not settle */
    KXV_REASON_NO_DELIVERY,   /* the heat transformer's absorber delivers no heat */
    KXV_REASON_NO_HEAT_IN,    /* the heat transformer's generator takes no heat */
    KXV_REASON_NOT_SETTLED,   /* a flash or a search of state where[0] found no result */
    KXV_REASON_BEYOND_LINE,   /* state where[0] lies beyond the crystallisation line's X
                                 (value[0]; value[1] 1: X unknown, above value[0]) */
    KXV_REASON_CRYSTALLISES,  /* state where[0] lies below the crystallisation line */
    KXV_REASON_FREEZES,       /* the refrigerant's coldest water at or below 0 degC: it would
                                 freeze (where[0]: the input) */
    KXV_REASON_OVERFLOW,      /* a flow or a duty beyond the largest double (the pump flow
                                 too large) */
    KXV_REASON_COUNT
} kxv_reason;

#define KXV_MACHINE_INPUTS 8
#define KXV_MACHINE_STATES 17
#define KXV_MACHINE_BALANCES 8

/* A stream: degC, kPa, LiBr mass fraction of the stream (0 for water), J/g,
 * vapour mass fraction, kg/s. */
typedef struct kxv_stream {
    double T, P, X, h, q, m;
} kxv_stream;

/* In minus out of one component: kg/s, kg/s of LiBr, kW. */
typedef struct kxv_balance {
    double mass, libr, energy;
} kxv_balance;

typedef struct kxv_machine_result {
    int machine;         /* a kxv_machine */
    int reason;          /* a kxv_reason */
    int where[2];        /* the state or the inputs the reason names */
    int states;          /* the machine's number of states */
    int solution_states; /* states 1 to this one are solution */
    int lowest_state;    /* the state of the lowest margin (0: none) */
    int balances;        /* the number of balances */
    int warnings;        /* the properties' range-warning status bits (KXV_WARNING_BITS) of the
                            states: a state outside the correlations' ranges */
    int warned_states;   /* bit n - 1 set: state n lies outside a range */
    double value[3];     /* the values the reason's message names */
    double design[KXV_MACHINE_INPUTS];          /* the inputs, in the machine's order */
    kxv_stream state[KXV_MACHINE_STATES];       /* state n at index n - 1 */
    double x_liquid[KXV_MACHINE_STATES];        /* the liquid's mass fraction of each state */
    double margin[KXV_MACHINE_STATES];          /* K above the crystallisation line (solution
                                                   states; +inf below the line's X, NaN else) */
    double lowest_margin;                       /* the lowest of them, K */
    double P_low, P_mid, P_high;                /* kPa (P_mid: the double effect's only) */
    double T_c;                                 /* degC, the double effect's condensing vapour */
    double Q_gen, Q_low, Q_cond, Q_evap, Q_abs; /* kW, heat into or out of each component */
    double Q_shx, Q_htx;                        /* kW, solution heat exchangers (Q_shx: the only
                                                   one, or the low-temperature one) */
    double W_pump, W_water;                     /* kW, solution and condensate pumps */
    double COP;                                 /* Q_evap / Q_gen; Q_abs / (Q_gen + Q_evap) */
    double capacity;                            /* kW: Q_evap of a chiller, Q_abs of a heat
                                                   transformer */
    double water_balance;                       /* kg/s, water in minus out of the machine */
    kxv_balance balance[KXV_MACHINE_BALANCES];  /* each component's, the machine last */
} kxv_machine_result;

/* What a machine takes and gives: names for programs, words for people. */
typedef struct kxv_machine_info {
    const char* name;  /* "single_effect" */
    const char* title; /* the report's first line */
    int inputs;
    const char* const* input_names;   /* "T_evap", ... */
    const char* const* input_options; /* "evaporator", ... (kxvhost: --evaporator) */
    const char* const* input_words;   /* "evaporator temperature", ... */
    const char* const* input_units;   /* "C", "-", "kg/s", "K" */
    const double* defaults;           /* the worked design */
    int states;
    const char* const* state_names; /* state n at index n - 1 */
    int solution_states;            /* states 1 to this one are solution */
    int balances;
    const char* const* balance_names;
    const char* capacity_name; /* "Q_evap" or "Q_abs" */
} kxv_machine_info;

/* The description of machine m; KXV_BAD_FUNCTION for no machine,
 * KXV_BAD_POINTER for a null info. */
KXV_CAPI kxv_status kxv_machine_describe(kxv_machine m, kxv_machine_info* info);

/* Another name people call machine m by, which every face takes as well as
 * the machine's own ("chiller" for the single effect, written the same on
 * every face), or NULL: none, or no such machine. */
KXV_CAPI const char* kxv_machine_alias(kxv_machine m);

/* ---- What a machine takes, gives and refuses, item by item --------------------
 * Enough for a face to offer every machine, its inputs, its results and its
 * reasons without a list of its own. Names are the C API's; a face whose
 * names cannot hold '_' (a command line's options) writes '-' in its place
 * ("single_effect" is kxvhost's "single-effect"). Units are the functions'
 * unit texts ("C", "K", "-", "kPa", "J/g", "kg/s", "kW", "W", ""). */

/* Design input k of machine m (0 <= k < info.inputs). A design is refused
 * (its reason `reason`) when the input lies outside [low, high] (a bound
 * excluded where its flag is 0), and with KXV_REASON_ORDER when it does not
 * lie strictly above each input its `above` names; NaN and infinities are
 * refused first (KXV_REASON_NOT_FINITE). The checks run input by input in
 * this order, bounds before order, and the first that fails gives the
 * reason. */
typedef struct kxv_machine_input {
    const char* name;     /* "T_evap" */
    const char* option;   /* kxvhost's option: "evaporator" (--evaporator) */
    const char* words;    /* "evaporator temperature" */
    const char* unit;     /* "C" */
    const char* meaning;  /* a sentence on what it is */
    double default_value; /* the worked design's */
    double low, high;     /* the bounds; -infinity, +infinity: none */
    int low_included;     /* 1: low itself is allowed */
    int high_included;    /* 1: high itself is allowed */
    int bound_reason;     /* the kxv_reason of a value outside the bounds */
    int above[2];         /* inputs this one must lie above; -1: none */
} kxv_machine_input;

/* KXV_BAD_FUNCTION for no machine or no such input, KXV_BAD_POINTER for a
 * null input (nothing written). */
KXV_CAPI kxv_status kxv_machine_input_describe(kxv_machine m, int k, kxv_machine_input* input);

/* The kinds of a result field's values. */
#define KXV_FIELD_INT 0    /* int */
#define KXV_FIELD_DOUBLE 1 /* double */

/* Field k of kxv_machine_result (0 <= k < kxv_machine_field_count()), in
 * the record's order, as machine m fills it. Every machine's record has
 * the same layout: offset, type and the declared shape rows x columns
 * (1 x 1 for a single value; state: KXV_MACHINE_STATES x 6, the stream's
 * T P X h q m; balance: KXV_MACHINE_BALANCES x 3, mass libr energy) are
 * the machine's and the record's alike; `used` rows of them hold the
 * machine's values (0 for a field the machine leaves NaN or 0, such as the
 * single effect's P_mid), and the meaning is the machine's own (Q_gen is
 * waste heat in a heat transformer). */
typedef struct kxv_machine_field {
    const char* name;    /* "Q_evap", the member's name */
    const char* unit;    /* "kW"; for a record of columns, the columns' units
                          * separated by spaces */
    const char* meaning; /* "heat taken in by the evaporator: the cooling" */
    size_t offset;       /* bytes from the start of kxv_machine_result */
    int type;            /* KXV_FIELD_INT or KXV_FIELD_DOUBLE */
    int rows, columns;   /* the declared shape */
    int used;            /* the rows this machine fills (0: none) */
    /* The columns' names separated by spaces ("T P X h q m"), or NULL for
     * a field of one column. */
    const char* column_names;
} kxv_machine_field;

/* The number of fields; field k of machine m (KXV_BAD_FUNCTION for no
 * machine or no such field, KXV_BAD_POINTER for a null field). */
KXV_CAPI int kxv_machine_field_count(void);
KXV_CAPI kxv_status kxv_machine_field_describe(kxv_machine m, int k, kxv_machine_field* field);

/* A reason a design cannot run (KXV_RUNS included, as "runs"). */
typedef struct kxv_reason_info {
    int id;              /* the kxv_reason */
    const char* name;    /* "crystallises" */
    const char* meaning; /* a sentence for people */
    /* What result.where[0] names: 0 nothing, 1 an input (index into the
     * machine's inputs), 2 a state (its number, from 1). */
    int where;
    int values;          /* how many of result.value the message uses */
    int input;           /* 1: refused on its inputs, before any state is computed */
    int crystallisation; /* 1: the design's solution would crystallise */
} kxv_reason_info;

/* KXV_BAD_FUNCTION for no such reason, KXV_BAD_POINTER for a null info. */
KXV_CAPI kxv_status kxv_reason_describe(kxv_reason r, kxv_reason_info* info);

/* n designs of machine m: design[k] is the array of n values of input k
 * (NULL: its default for every design). Each result is the one the design
 * gives alone, to the bit, whatever the thread count (threads as for the
 * array calls above). Returns KXV_OK, KXV_INFEASIBLE when a design cannot run
 * (its result's reason says why; its duties and COP are NaN), or a KXV_BAD_*
 * bit when the call was not carried out. n = 0 is an empty call. */
#define KXV_INFEASIBLE 0x1000u
KXV_CAPI kxv_status kxv_machine_array(kxv_machine m, size_t n, const double* const* design,
                                      kxv_machine_result* results, int threads);

/* The same, one call per machine with the inputs by name. */
KXV_CAPI kxv_status kxv_single_effect_array(size_t n, const double* T_evap, const double* T_abs,
                                            const double* T_cond, const double* T_gen,
                                            const double* effectiveness, const double* m_pump,
                                            kxv_machine_result* results, int threads);
KXV_CAPI kxv_status kxv_double_effect_array(size_t n, const double* T_evap, const double* T_abs,
                                            const double* T_cond, const double* T_gen,
                                            const double* eff_low, const double* eff_high,
                                            const double* m_pump, const double* approach,
                                            kxv_machine_result* results, int threads);
KXV_CAPI kxv_status kxv_heat_transformer_array(size_t n, const double* T_evap, const double* T_gen,
                                               const double* T_cond, const double* T_abs,
                                               const double* effectiveness, const double* m_pump,
                                               kxv_machine_result* results, int threads);

/* Texts of a result, written as kxv_message writes (at most size bytes,
 * zero-terminated when size > 0; returns the whole text's length): why the
 * design cannot run ("" when it runs), and the report kxvhost prints (for a
 * design that cannot run, its reason). */
KXV_CAPI size_t kxv_machine_reason(const kxv_machine_result* result, char* text, size_t size);
KXV_CAPI size_t kxv_machine_report(const kxv_machine_result* result, char* text, size_t size);

/* ---- The machines from their water circuits: sizing and rating ---------------
 * Each machine's duties go to or come from water circuits (an inlet
 * temperature, a mass flow, a constant heat capacity each) through
 * counterflow exchangers of conductance UA (kW/K), the solution heat
 * exchangers too. The single effect: hot water heats the generator; cooling
 * water runs through the absorber and then the condenser (or is split
 * between them); chilled water is cooled in the evaporator. The double
 * effect: the same circuits, its high-pressure generator heated by hot
 * water or by steam condensing at its inlet temperature (the column
 * "steam": 0 hot water, any other value steam), its low-pressure generator
 * by the high one's vapour condensing at T_c, by its conductance too. A
 * circuit's fluid has a constant heat capacity, one of its inputs: its
 * temperature runs linear in the duty. kxv_rating_describe tells each
 * machine's exchangers and circuits' outlets. */

typedef struct kxv_circuit {
    double T_in; /* degC, the inlet temperature */
    double m;    /* kg/s */
    double cp;   /* J/(g K), constant along the circuit (water: 4.18 to 4.21 from
                    5 to 95 degC, kxv_cp(T, 0, P)) */
} kxv_circuit;

typedef struct kxv_chiller_circuits {
    kxv_circuit hot;       /* into the generator */
    kxv_circuit cooling;   /* into the absorber (series: then the condenser) */
    kxv_circuit chilled;   /* into the evaporator */
    int parallel;          /* 0: series, absorber then condenser; 1: split between them */
    double absorber_share; /* parallel: the cooling water's share through the absorber */
} kxv_chiller_circuits;

/* The single effect's exchangers, in the order of its results' UA and pinch. */
#define KXV_HX_GENERATOR 0
#define KXV_HX_ABSORBER 1
#define KXV_HX_CONDENSER 2
#define KXV_HX_EVAPORATOR 3
#define KXV_HX_SOLUTION 4
#define KXV_HX_COUNT 5

/* The most exchangers a machine has, the most circuit temperatures a result
 * gives, the most columns a row has. */
#define KXV_RATING_EXCHANGERS 8
#define KXV_RATING_OUTLETS 8
#define KXV_RATING_COLUMNS 32

/* Why a sizing or a rating has no result; KXV_RATED when it has one. */
typedef enum kxv_rating_reason {
    KXV_RATED = 0,
    KXV_RATING_NOT_FINITE,   /* an input is NaN or infinite (where: its column; value: it) */
    KXV_RATING_UA,           /* a conductance not above 0 (where: the exchanger, which is
                                its column) */
    KXV_RATING_CIRCUIT,      /* a circuit's flow or heat capacity not above 0, an inlet
                                outside its bounds, or a split cooling water's absorber
                                share outside 0 to 1 (where: the column; value: it) */
    KXV_RATING_CHILLED_COLD, /* the chilled water at or below 0 degC, or colder than the
                                cooling water lets the evaporator go without the
                                absorber's solution crystallising (where: the chilled
                                water's inlet column; value: the inlets) */
    KXV_RATING_HOT_COLD,     /* the driving heat does not boil the weak solution even
                                through exchangers without limit (where: its inlet
                                column; value: its temperature, the boiling point) */
    KXV_RATING_CROSSES,      /* an exchanger's streams' temperatures meet or cross
                                (where: the exchanger; value: the closest difference, K) */
    KXV_RATING_FREEZES,      /* the operating point's evaporator at or below 0 degC: its
                                water would freeze (value: its temperature) */
    KXV_RATING_MACHINE,      /* the machine cannot run (machine.reason says why) */
    KXV_RATING_NO_SOLUTION,  /* the rating's solve found no operating point */
    KXV_RATING_CAPACITY,     /* a capacity target not above 0, or out of reach at any pump
                                flow (where: its column; value: the target, kW, the
                                most or least found and the pump flow giving it) */
    KXV_RATING_NO_LIFT,      /* the heat transformer's waste heat not above the cooling
                                water (where: its inlet column; value: it, the cooling
                                water), or the absorber's solution not above the process
                                stream's inlet even through exchangers without limit
                                (where: that column; value: it, the highest reached) */
    KXV_RATING_REASON_COUNT
} kxv_rating_reason;

typedef struct kxv_rating_result {
    int reason;      /* a kxv_rating_reason */
    int where;       /* the column or the exchanger the reason names */
    int passes;      /* the rating's Newton passes (0 for a sizing) */
    int evaluations; /* machines computed in the solve */
    double value[3]; /* the values the reason names */
    /* kW/K, each exchanger's conductance in the machine's order: a sizing's
     * result, a rating's input (NaN beyond the machine's exchangers) */
    double UA[KXV_RATING_EXCHANGERS];
    double pinch[KXV_RATING_EXCHANGERS]; /* K, the closest the two streams come in each */
    /* degC, the circuits where they leave an exchanger or the machine, in the
     * machine's order of outlets (NaN beyond them) */
    double T_out[KXV_RATING_OUTLETS];
    kxv_machine_result machine; /* the machine at its operating point; its design row
                                   holds the internal temperatures, effectiveness and
                                   pump flow */
} kxv_rating_result;

/* What a machine's sizing and rating take and give. */
typedef struct kxv_rating_info {
    int machine;                        /* the kxv_machine */
    int exchangers;                     /* its exchangers: UA and pinch use as many */
    const char* const* exchanger_names; /* "generator", ... */
    const char* const* exchanger_words; /* "solution heat exchanger", ... */
    int outlets;                        /* T_out uses as many */
    const char* const* outlet_names;    /* "T_hot_out", ... */
    const char* const* outlet_words;    /* "the hot water leaving the generator", ... */
    int inputs;                         /* the columns of a row, every kind */
    int machine_inputs;                 /* the first ones: a sizing's design, a rating's
                                           conductances and pump flow */
} kxv_rating_info;

/* The machines that can be sized and rated: KXV_BAD_FUNCTION for one that
 * cannot, KXV_BAD_POINTER for a null info. */
KXV_CAPI kxv_status kxv_rating_describe(kxv_machine m, kxv_rating_info* info);

/* ---- Sizings and ratings in arrays ----------------------------------------------
 * A row of kxv_rating_info.inputs columns: a sizing's first ones are the
 * machine's design (its inputs, in its order), a rating's the conductances
 * in the exchangers' order and the pump flow; both end with the circuits'
 * columns (the single effect's eleven: T_hot, m_hot, cp_hot, T_cooling,
 * m_cooling, cp_cooling, T_chilled, m_chilled, cp_chilled, parallel (0 or
 * -0: series; any other finite value: split), absorber_share (unused in
 * series)). kxv_rating_input_describe tells each column (the
 * kxv_machine_input's bound_reason a kxv_rating_reason, or for the
 * machine's own columns a kxv_reason). */
#define KXV_SIZING 0
#define KXV_RATING 1
/* The capacity target: a rating's row whose pump-flow column is the
 * capacity asked for (kW) in place of the pump flow; the result is the
 * rating at the least pump flow that gives it (machine.design's pump flow),
 * to 1e-11 of itself, bit for bit the KXV_RATING row with that flow. */
#define KXV_CAPACITY 2

/* n sizings or ratings (kind) of machine m: inputs[k] is the array of n
 * values of column k (NULL: its default for every row). Each result is the
 * one its row gives alone, to the bit, whatever the thread count. KXV_OK,
 * KXV_INFEASIBLE when a row has no result (its reason says why), or a
 * KXV_BAD_* bit (no such machine or kind: KXV_BAD_FUNCTION). */
KXV_CAPI kxv_status kxv_rating_array(kxv_machine m, int kind, size_t n, const double* const* inputs,
                                     kxv_rating_result* results, int threads);

/* Column k of a kind's rows of machine m; KXV_BAD_FUNCTION for no such
 * machine, kind or column, KXV_BAD_POINTER for a null input. */
KXV_CAPI kxv_status kxv_rating_input_describe(kxv_machine m, int kind, int k,
                                              kxv_machine_input* input);

/* A field of kxv_rating_result whose value is a whole kxv_machine_result
 * (described by kxv_machine_field_describe). */
#define KXV_FIELD_MACHINE 2

/* The fields of kxv_rating_result in its order, as for the machines' result:
 * UA and pinch of KXV_RATING_EXCHANGERS rows (used: the machine's
 * exchangers), T_out of KXV_RATING_OUTLETS (used: its outlets), their rows'
 * names in kxv_rating_describe. KXV_BAD_FUNCTION for a machine not rated or
 * no such field. */
KXV_CAPI int kxv_rating_field_count(void);
KXV_CAPI kxv_status kxv_rating_field_describe(kxv_machine m, int k, kxv_machine_field* field);

/* A rating's reason. where: 0 nothing; 1 a column of the row (as
 * kxv_rating_input_describe numbers them); 4 an exchanger. input: refused on
 * its inputs, before any machine is computed. A row without an operating
 * point holds NaN for its internal temperatures and effectiveness. */
KXV_CAPI kxv_status kxv_rating_reason_describe(kxv_rating_reason r, kxv_reason_info* info);

/* Why a sizing or a rating has no result ("" when it has one), written as
 * kxv_message writes. */
KXV_CAPI size_t kxv_rating_reason_text(const kxv_rating_result* result, char* text, size_t size);

/* A kind of row (KXV_SIZING, KXV_RATING, KXV_CAPACITY): its name, the
 * option a command line asks for it by (kxvhost single-effect --rate), its
 * name for people and what it finds, in words. KXV_BAD_FUNCTION for no such kind (the kinds
 * run from 0), KXV_BAD_POINTER for a null info. */
typedef struct kxv_rating_kind_info {
    int id;             /* KXV_SIZING, ... */
    const char* name;   /* "sizing", "rating", "capacity" */
    const char* option; /* "size", "rate", "capacity" */
    const char* title;  /* "Sizing", "Rating", "Capacity target" */
    const char* words;  /* "the conductance UA of every exchanger a design needs ..." */
} kxv_rating_kind_info;
KXV_CAPI kxv_status kxv_rating_kind_describe(int kind, kxv_rating_kind_info* info);

/* The report of a row's result as kxvhost prints it, in UTF-8, written as
 * kxv_message writes: the machine, the kind and its own columns (a rating's
 * pump flow; the capacity asked for and the pump flow found); the circuits
 * as they enter and leave; each exchanger's conductance and closest
 * approach; the Newton passes; then the machine's report at its operating
 * point (kxv_machine_report). For a row without a result, its reason
 * (kxv_rating_reason_text). row: the kind's kxv_rating_info.inputs columns
 * the result was computed from (NULL: their defaults). "" for no such kind,
 * or one the machine is not computed in. */
KXV_CAPI size_t kxv_rating_report(const kxv_rating_result* result, int kind, const double* row,
                                  char* text, size_t size);

/* ---- The characteristic equation ---------------------------------------------
 * The form energy-system tools take a sorption machine in: over the mean
 * temperatures (inlet + outlet) / 2, degC, of the circuits through the
 * generator (t_G), the absorber and the condenser (t_AC) and the evaporator
 * (t_E), the characteristic temperature difference
 *     ddT = t_G - a t_AC + e t_E    (K)
 * and the duties linear in it:
 *     Q_E = s_E ddT + r_E,   Q_G = s_G ddT + r_G    (kW).
 * Q_E is linear in (t_G, t_AC, t_E, 1), its coefficients s_E, -s_E a, s_E e
 * and r_E: they are fitted by least squares, by Givens rotations of the
 * rows (a QR factorisation that never forms the normal equations) over
 * columns centred on their means and scaled to unit spread; Q_G is then
 * fitted on ddT the same way. */

/* Why a fit has no result; KXV_FITTED when it has one. */
typedef enum kxv_fit_reason {
    KXV_FITTED = 0,
    KXV_FIT_TOO_FEW,  /* fewer than 4 rows with every value finite */
    KXV_FIT_SINGULAR, /* the rows do not determine the coefficients: a temperature
                         that does not vary, temperatures that vary together (their
                         columns within 1e-8 of dependent), a ddT that does not vary,
                         or a Q_E whose part from t_G lies within 1e-8 of its
                         largest part (s_E = 0) */
    KXV_FIT_OVERFLOW, /* the rows' values lie too far apart for doubles: a sum over
                         them, a coefficient or a residual would overflow */
    KXV_FIT_REASON_COUNT
} kxv_fit_reason;

typedef struct kxv_characteristic {
    int reason;     /* a kxv_fit_reason */
    size_t rows;    /* the rows fitted */
    size_t skipped; /* rows left out: a value NaN or infinite (a refused rating) */
    double a, e;    /* ddT = t_G - a t_AC + e t_E */
    double s_E;     /* kW/K */
    double r_E;     /* kW */
    double s_G;     /* kW/K */
    double r_G;     /* kW */
    double rms_E;   /* kW, the root mean square of Q_E - (s_E ddT + r_E) over the rows */
    double max_E;   /* kW, its largest magnitude */
    double rms_G;   /* kW, the same for Q_G */
    double max_G;
} kxv_characteristic;

/* The characteristic of n rows (t_G, t_AC, t_E in degC, Q_E, Q_G in kW).
 * KXV_OK; KXV_INFEASIBLE when the fit has no result (fit->reason says why,
 * its numbers NaN, rows and skipped counted); KXV_BAD_POINTER for a null
 * fit or a null array with n > 0, KXV_BAD_OVERLAP for a fit overlapping an
 * array (nothing written then). */
KXV_CAPI kxv_status kxv_characteristic_fit(size_t n, const double* t_G, const double* t_AC,
                                           const double* t_E, const double* Q_E, const double* Q_G,
                                           kxv_characteristic* fit);

/* A fit applied to n rows of temperatures: each row's ddT, and the duties
 * the characteristic gives there (each output may be NULL: not wanted), by
 * the very expressions the fit's residuals were taken with. KXV_OK;
 * KXV_INFEASIBLE for a fit without a result (the outputs NaN);
 * KXV_BAD_POINTER for a null fit or a null input with n > 0,
 * KXV_BAD_OVERLAP for outputs overlapping the inputs, the fit or each
 * other (nothing written then). */
KXV_CAPI kxv_status kxv_characteristic_apply(const kxv_characteristic* fit, size_t n,
                                             const double* t_G, const double* t_AC,
                                             const double* t_E, double* ddT, double* Q_E,
                                             double* Q_G);

/* The characteristic's rows of n sizings or ratings of machine m (the
 * kind, inputs and results of a kxv_rating_array call): each row's mean
 * temperatures, (inlet + outlet) / 2, of the circuits through the
 * generator (t_G), the absorber and the condenser (t_AC: the cooling water
 * from its inlet to where it leaves the machine) and the evaporator (t_E),
 * and its duties Q_E (the capacity) and Q_G (the driving heat); NaN for a
 * row without a result. Any output may be NULL (not wanted).
 * KXV_BAD_FUNCTION for a machine or kind without such rows (the single and
 * the double effect have them; for the double effect t_G is the heat
 * source's, into the high-pressure generator), KXV_BAD_POINTER for null results with n > 0,
 * KXV_BAD_OVERLAP for outputs overlapping the inputs, the results or each other (nothing written
 * then). */
KXV_CAPI kxv_status kxv_rating_characteristic_rows(kxv_machine m, int kind, size_t n,
                                                   const double* const* inputs,
                                                   const kxv_rating_result* results, double* t_G,
                                                   double* t_AC, double* t_E, double* Q_E,
                                                   double* Q_G);

/* Quantity k of machine m's characteristic: k = 0 to 4 its rows' t_G, t_AC,
 * t_E, Q_E, Q_G, k = 5 ddT; name, words, unit and meaning filled (bounds
 * unbounded, no default: NaN). KXV_BAD_FUNCTION for no such machine (as
 * kxv_rating_characteristic_rows) or k, KXV_BAD_POINTER for a null
 * quantity. */
#define KXV_CHARACTERISTIC_QUANTITIES 6
KXV_CAPI kxv_status kxv_rating_characteristic_describe(kxv_machine m, int k,
                                                       kxv_machine_input* quantity);

/* The fields of kxv_characteristic in its order, as for the machines'
 * result (KXV_FIELD_INT for reason, KXV_FIELD_SIZE for the counts). */
#define KXV_FIELD_SIZE 3
KXV_CAPI int kxv_characteristic_field_count(void);
KXV_CAPI kxv_status kxv_characteristic_field_describe(int k, kxv_machine_field* field);

/* A fit's reason (where and values 0). */
KXV_CAPI kxv_status kxv_fit_reason_describe(kxv_fit_reason r, kxv_reason_info* info);

/* Why a fit has no result ("" when it has one), written as kxv_message
 * writes. */
KXV_CAPI size_t kxv_fit_reason_text(const kxv_characteristic* fit, char* text, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* KXV_H */
