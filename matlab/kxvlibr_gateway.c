/* The MEX gateway of the kxvlibr package for MATLAB and GNU Octave.
 *
 * One compiled function, kxvlibr.gateway(name, inputs..., ['strict', tf]),
 * behind every .m function of the package: it checks the call, expands
 * scalars against arrays, makes one array call of the C API over all states
 * and turns each state's status into MATLAB's terms:
 *   - the module's "Error: ..." text (X below 0): error kxvlibr:range;
 *   - a "Warning: ..." text: warning kxvlibr:range, once per distinct text
 *     and call, and the value is returned (NaN where a single-result
 *     function refuses the state);
 *   - a flag value: error kxvlibr:convergence, or NaN with 'strict', false;
 *   - a flash that forms no vapour: hv is NaN.
 * The text of a state is the one the module's export leaves in its buffer:
 * the last of the range texts, in the order the export checks them.
 *
 * Only the MEX interface that MATLAB and Octave share is used: build it with
 * "mkoctfile --mex" or with MATLAB's "mex", linked with the C API. */
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "kxv.h"
#include "mex.h"

#if defined(MX_HAS_INTERLEAVED_COMPLEX) && MX_HAS_INTERLEAVED_COMPLEX
#define KXV_DOUBLES(a) mxGetDoubles(a)
#else
#define KXV_DOUBLES(a) mxGetPr(a)
#endif

typedef kxv_status (*array_1_1)(size_t, const double*, double*, kxv_status*, int);
typedef kxv_status (*array_2_1)(size_t, const double*, const double*, double*, kxv_status*, int);
typedef kxv_status (*array_3_1)(size_t, const double*, const double*, const double*, double*,
                                kxv_status*, int);
typedef kxv_status (*array_2_4)(size_t, const double*, const double*, double*, double*, double*,
                                double*, kxv_status*, int);
typedef kxv_status (*array_3_4)(size_t, const double*, const double*, const double*, double*,
                                double*, double*, double*, kxv_status*, int);
typedef kxv_status (*array_3_5)(size_t, const double*, const double*, const double*, double*,
                                double*, double*, double*, double*, kxv_status*, int);

enum { MAX_INPUTS = 3, MAX_OUTPUTS = 5 };

/* One function of the package. A function with an optional last input has
 * min_inputs < max_inputs and an array call for each count. */
typedef struct Entry {
    const char* name;
    kxv_function function;
    int min_inputs, max_inputs, outputs;
    const char* inputs[MAX_INPUTS];
    const char* call; /* the calling sequence, in MATLAB's notation */
    int has_flag;
    double flag;
    const char* meaning; /* what the flag means */
    array_1_1 a11;
    array_2_1 a21;
    array_3_1 a31;
    array_2_4 a24;
    array_3_4 a34;
    array_3_5 a35;
} Entry;

static const char kNotSettled[] = "the equilibrium solve did not settle";

/* The functions, by their names in the package. */
#define TC_X_P \
    { "Tc", "X", "P" }
#define TC_X \
    { "Tc", "X", NULL }
// clang-format off
static const Entry kEntries[] = {
    {.name = "mu_water", .function = KXV_MU_WATER, .min_inputs = 3, .max_inputs = 3, .outputs = 1,
     .inputs = TC_X_P, .call = "mu_w = kxvlibr.mu_water(Tc, X, P)", .a31 = kxv_mu_water_array},
    {.name = "mu_salt", .function = KXV_MU_SALT, .min_inputs = 3, .max_inputs = 3, .outputs = 1,
     .inputs = TC_X_P, .call = "mu_s = kxvlibr.mu_salt(Tc, X, P)", .a31 = kxv_mu_salt_array},
    {.name = "part_g", .function = KXV_PART_G, .min_inputs = 3, .max_inputs = 3, .outputs = 4,
     .inputs = TC_X_P, .call = "[g, dgdx, mu_w, mu_s] = kxvlibr.part_g(Tc, X, P)",
     .a34 = kxv_part_g_array},
    {.name = "enthalpy", .function = KXV_ENTHALPY, .min_inputs = 2, .max_inputs = 3, .outputs = 1,
     .inputs = TC_X_P, .call = "h = kxvlibr.enthalpy(Tc, X, P) or h_sat = kxvlibr.enthalpy(Tc, X)",
     .has_flag = 1, .flag = 9999.0, .meaning = kNotSettled,
     .a21 = kxv_enthalpy_sat_array, .a31 = kxv_enthalpy_array},
    {.name = "part_h", .function = KXV_PART_H, .min_inputs = 3, .max_inputs = 3, .outputs = 4,
     .inputs = TC_X_P, .call = "[h, dhdx, h_w, h_s] = kxvlibr.part_h(Tc, X, P)",
     .a34 = kxv_part_h_array},
    {.name = "entropy", .function = KXV_ENTROPY, .min_inputs = 2, .max_inputs = 3, .outputs = 1,
     .inputs = TC_X_P, .call = "s = kxvlibr.entropy(Tc, X, P) or s_sat = kxvlibr.entropy(Tc, X)",
     .has_flag = 1, .flag = 9999.0, .meaning = kNotSettled,
     .a21 = kxv_entropy_sat_array, .a31 = kxv_entropy_array},
    {.name = "part_s", .function = KXV_PART_S, .min_inputs = 3, .max_inputs = 3, .outputs = 4,
     .inputs = TC_X_P, .call = "[s, dsdx, s_w, s_s] = kxvlibr.part_s(Tc, X, P)",
     .a34 = kxv_part_s_array},
    {.name = "cp", .function = KXV_CP, .min_inputs = 2, .max_inputs = 3, .outputs = 1,
     .inputs = TC_X_P, .call = "cp = kxvlibr.cp(Tc, X, P) or cp_sat = kxvlibr.cp(Tc, X)",
     .has_flag = 1, .flag = 9999.0, .meaning = kNotSettled,
     .a21 = kxv_cp_sat_array, .a31 = kxv_cp_array},
    {.name = "volume", .function = KXV_VOLUME, .min_inputs = 2, .max_inputs = 2, .outputs = 1,
     .inputs = TC_X, .call = "v = kxvlibr.volume(Tc, X)", .a21 = kxv_volume_array},
    {.name = "part_v", .function = KXV_PART_V, .min_inputs = 2, .max_inputs = 2, .outputs = 4,
     .inputs = TC_X, .call = "[v, dvdx, v_w, v_s] = kxvlibr.part_v(Tc, X)",
     .a24 = kxv_part_v_array},
    {.name = "p_sat", .function = KXV_P_SAT, .min_inputs = 2, .max_inputs = 2, .outputs = 1,
     .inputs = TC_X, .call = "P_sat = kxvlibr.p_sat(Tc, X)",
     .has_flag = 1, .flag = 9999.0, .meaning = kNotSettled, .a21 = kxv_p_sat_array},
    {.name = "t_sat", .function = KXV_T_SAT, .min_inputs = 2, .max_inputs = 2, .outputs = 1,
     .inputs = {"P", "X", NULL}, .call = "T_sat = kxvlibr.t_sat(P, X)",
     .has_flag = 1, .flag = 9999.0, .meaning = kNotSettled, .a21 = kxv_t_sat_array},
    {.name = "x_sat", .function = KXV_X_SAT, .min_inputs = 2, .max_inputs = 2, .outputs = 1,
     .inputs = {"Tc", "P", NULL}, .call = "X_sat = kxvlibr.x_sat(Tc, P)",
     .has_flag = 1, .flag = 9999.0, .meaning = kNotSettled, .a21 = kxv_x_sat_array},
    {.name = "flash", .function = KXV_FLASH, .min_inputs = 3, .max_inputs = 3, .outputs = 5,
     .inputs = {"h", "P", "x_in"}, .call = "[q, T, x, hl, hv] = kxvlibr.flash(h, P, x_in)",
     .has_flag = 1, .flag = 9999.0, .meaning = kNotSettled, .a35 = kxv_flash_array},
    {.name = "conductivity", .function = KXV_CONDUCTIVITY, .min_inputs = 2, .max_inputs = 2,
     .outputs = 1, .inputs = TC_X, .call = "k = kxvlibr.conductivity(Tc, X)",
     .a21 = kxv_conductivity_array},
    {.name = "viscosity", .function = KXV_VISCOSITY, .min_inputs = 2, .max_inputs = 2,
     .outputs = 1, .inputs = TC_X, .call = "mu = kxvlibr.viscosity(Tc, X)",
     .a21 = kxv_viscosity_array},
    {.name = "refractive_index", .function = KXV_REFRACTIVE_INDEX, .min_inputs = 2,
     .max_inputs = 2, .outputs = 1, .inputs = TC_X, .call = "n = kxvlibr.refractive_index(Tc, X)",
     .a21 = kxv_refractive_index_array},
    {.name = "t_cryst", .function = KXV_T_CRYST, .min_inputs = 1, .max_inputs = 1, .outputs = 1,
     .inputs = {"X", NULL, NULL}, .call = "T_cryst = kxvlibr.t_cryst(X)",
     .has_flag = 1, .flag = -9999.0, .meaning = "no crystallisation line at this mass fraction",
     .a11 = kxv_t_cryst_array},
    {.name = "activity_coefficient", .function = KXV_ACTIVITY_COEFFICIENT, .min_inputs = 3,
     .max_inputs = 3, .outputs = 1, .inputs = TC_X_P,
     .call = "gamma = kxvlibr.activity_coefficient(Tc, X, P)",
     .has_flag = 1, .flag = 999.0, .meaning = "the reference-density iteration did not settle",
     .a31 = kxv_activity_coefficient_array},
};
// clang-format on

/* ---- Errors and warnings --------------------------------------------------- */

/* error(id, '%s', text) and warning(id, '%s', text) as the interpreter's own
 * functions raise them: mexErrMsgIdAndTxt and mexWarnMsgIdAndTxt would put
 * the gateway's name before the text in Octave. */
static void raise_with(const char* function, const char* id, const char* text) {
    mxArray* args[3] = {mxCreateString(id), mxCreateString("%s"), mxCreateString(text)};
    mexCallMATLAB(0, NULL, 3, args, function);
    for (int i = 0; i < 3; ++i) mxDestroyArray(args[i]);
}

static void raise_error(const char* id, const char* text) {
    raise_with("error", id, text);
    mexErrMsgIdAndTxt(id, "%s", text); /* not reached: error() does not return */
}

static void argument_error(const Entry* e, const char* problem) {
    char text[768];
    snprintf(text, sizeof text, "kxvlibr.%s: %s.\nCall it as %s%s", e->name, problem, e->call,
             e->min_inputs < e->max_inputs || e->has_flag
                 ? ", optionally followed by 'strict', false"
                 : "");
    raise_error("kxvlibr:arguments", text);
}

static const char* count_words(int n) {
    static const char* const words[] = {"no", "one", "two", "three", "four", "five"};
    return n >= 0 && n <= 5 ? words[n] : "more";
}

/* ---- Texts --------------------------------------------------------------------- */

/* Windows-1252 to UTF-8: the module's texts are Windows-1252 (the degree
 * sign is the byte 0xB0); MATLAB and Octave take UTF-8. */
static void cp1252_to_utf8(const char* in, char* out, size_t size) {
    static const unsigned short k80[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    size_t k = 0;
    for (; *in != '\0'; ++in) {
        unsigned c = (unsigned char)*in;
        if (c >= 0x80 && c < 0xA0) c = k80[c - 0x80];
        char bytes[3];
        size_t len;
        if (c < 0x80) {
            bytes[0] = (char)c;
            len = 1;
        } else if (c < 0x800) {
            bytes[0] = (char)(0xC0 | (c >> 6));
            bytes[1] = (char)(0x80 | (c & 0x3F));
            len = 2;
        } else {
            bytes[0] = (char)(0xE0 | (c >> 12));
            bytes[1] = (char)(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = (char)(0x80 | (c & 0x3F));
            len = 3;
        }
        if (k + len >= size) break;
        memcpy(out + k, bytes, len);
        k += len;
    }
    out[k] = '\0';
}

enum { TEXT_SIZE = 512, MAX_TEXTS = 16 };

/* The text the module's export leaves for a state with these range bits:
 * the last one it copies. Empty for none. */
static void module_text(kxv_function f, kxv_status range, char* out) {
    char all[TEXT_SIZE];
    out[0] = '\0';
    if (range == 0 || kxv_message(f, range, all, sizeof all) == 0) return;
    const char* last = strrchr(all, '\n');
    cp1252_to_utf8(last ? last + 1 : all, out, TEXT_SIZE);
}

/* The distinct warning texts of one call, in the order they first appear. */
typedef struct Warnings {
    char text[MAX_TEXTS][TEXT_SIZE];
    int count;
} Warnings;

static void add_warning(Warnings* w, const char* text) {
    for (int i = 0; i < w->count; ++i) {
        if (strcmp(w->text[i], text) == 0) return;
    }
    if (w->count < MAX_TEXTS) strcpy(w->text[w->count++], text);
}

static void issue_warnings(const Warnings* w) {
    for (int i = 0; i < w->count; ++i) raise_with("warning", "kxvlibr:range", w->text[i]);
}

static int starts_with(const char* s, const char* prefix) {
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

/* ---- Inputs -------------------------------------------------------------------- */

/* The input as a full real double array: other real numeric and logical
 * arrays are converted, anything else is refused. */
static const mxArray* numeric_input(const Entry* e, const mxArray* a, int index) {
    char problem[256];
    const char* name = e->inputs[index];
    if (!(mxIsNumeric(a) || mxIsLogical(a))) {
        snprintf(problem, sizeof problem, "input %d (%s) must be numeric, not %s", index + 1, name,
                 mxGetClassName(a));
        argument_error(e, problem);
    }
    if (mxIsComplex(a)) {
        snprintf(problem, sizeof problem, "input %d (%s) must be real, not complex", index + 1,
                 name);
        argument_error(e, problem);
    }
    mxArray* converted = (mxArray*)a;
    if (mxIsSparse(converted)) {
        mxArray* in = converted;
        mexCallMATLAB(1, &converted, 1, &in, "full");
    }
    if (!mxIsDouble(converted)) {
        mxArray* in = converted;
        mexCallMATLAB(1, &converted, 1, &in, "double");
    }
    return converted;
}

/* mwSize is signed in Octave and unsigned in MATLAB: sizes here are size_t. */
static size_t ndims_of(const mxArray* a) { return (size_t)mxGetNumberOfDimensions(a); }

static size_t dim_of(const mxArray* a, size_t d) {
    return d < ndims_of(a) ? (size_t)mxGetDimensions(a)[d] : 1;
}

static void size_text(const mxArray* a, char* out, size_t size) {
    size_t k = 0;
    out[0] = '\0';
    for (size_t i = 0; i < ndims_of(a) && k < size; ++i) {
        k += (size_t)snprintf(out + k, size - k, i ? "x%lu" : "%lu", (unsigned long)dim_of(a, i));
    }
}

/* Copies src, of dims in_dims, expanded along its singleton dimensions to
 * the n elements of out_dims. */
static void expand(const double* src, const mxArray* a, const size_t* out_dims, size_t nd,
                   double* dst, size_t n) {
    size_t* stride = (size_t*)mxMalloc(nd * sizeof *stride);
    size_t* sub = (size_t*)mxCalloc(nd, sizeof *sub);
    size_t step = 1;
    for (size_t d = 0; d < nd; ++d) {
        const size_t m = dim_of(a, d);
        stride[d] = m == 1 ? 0 : step;
        step *= m;
    }
    size_t offset = 0;
    for (size_t k = 0; k < n; ++k) {
        dst[k] = src[offset];
        for (size_t d = 0; d < nd; ++d) {
            offset += stride[d];
            if (++sub[d] < out_dims[d]) break;
            offset -= stride[d] * out_dims[d];
            sub[d] = 0;
        }
    }
    mxFree(sub);
    mxFree(stride);
}

/* ---- The call ------------------------------------------------------------------- */

static void flag_error(const Entry* e, const double* const* in, int n_in, size_t i) {
    char args[256];
    size_t k = 0;
    args[0] = '\0';
    for (int j = 0; j < n_in && k < sizeof args; ++j) {
        k += (size_t)snprintf(args + k, sizeof args - k, j ? ", %g" : "%g", in[j][i]);
    }
    char text[512];
    snprintf(text, sizeof text, "%s(%s) returned the flag %g: %s", kxv_export_name(e->function),
             args, e->flag, e->meaning);
    raise_error("kxvlibr:convergence", text);
}

static kxv_status call_arrays(const Entry* e, int n_in, size_t n, const double* const* in,
                              double* const* out, kxv_status* status) {
    switch (n_in * 10 + e->outputs) {
        case 11:
            return e->a11(n, in[0], out[0], status, 1);
        case 21:
            return e->a21(n, in[0], in[1], out[0], status, 1);
        case 31:
            return e->a31(n, in[0], in[1], in[2], out[0], status, 1);
        case 24:
            return e->a24(n, in[0], in[1], out[0], out[1], out[2], out[3], status, 1);
        case 34:
            return e->a34(n, in[0], in[1], in[2], out[0], out[1], out[2], out[3], status, 1);
        case 35:
            return e->a35(n, in[0], in[1], in[2], out[0], out[1], out[2], out[3], out[4], status,
                          1);
        default:
            return KXV_BAD_FUNCTION;
    }
}

/* ---- The name lists ------------------------------------------------------------ */

/* The module's name list (0 DLFNames, 1 DLPNames, 2 FDLNames), comma-separated. */
extern const char* kxvlibr_name_list(int which);

static const char* const kNameLists[] = {"function_names", "procedure_names", "fdl_names"};

/* names = kxvlibr.function_names() and the others: the list as a 1-by-n cell
 * of names. */
static void name_list(int which, int nlhs, mxArray* plhs[], int n_in) {
    const char* name = kNameLists[which];
    char text[256];
    if (n_in != 0 || nlhs > 1) {
        snprintf(text, sizeof text,
                 "kxvlibr.%s: expects no inputs and gives one output.\n"
                 "Call it as names = kxvlibr.%s()",
                 name, name);
        raise_error("kxvlibr:arguments", text);
    }
    const char* list = kxvlibr_name_list(which);
    size_t count = 0;
    if (*list != '\0') {
        count = 1;
        for (const char* c = list; *c; ++c) count += *c == ',';
    }
    mxArray* names = mxCreateCellMatrix(1, (mwSize)count);
    for (size_t i = 0; i < count; ++i) {
        const char* end = strchr(list, ',');
        const size_t len = end ? (size_t)(end - list) : strlen(list);
        if (len >= sizeof text) raise_error("kxvlibr:internal", "a name longer than names are");
        memcpy(text, list, len);
        text[len] = '\0';
        mxSetCell(names, (mwIndex)i, mxCreateString(text));
        list += len + 1;
    }
    plhs[0] = names;
}

static const Entry* find_entry(const mxArray* a) {
    char name[64];
    if (!mxIsChar(a) || mxGetString(a, name, sizeof name) != 0) return NULL;
    for (size_t i = 0; i < sizeof kEntries / sizeof kEntries[0]; ++i) {
        if (strcmp(kEntries[i].name, name) == 0) return &kEntries[i];
    }
    return NULL;
}

/* A trailing 'strict', tf pair: removes it from the count and gives tf. */
static int strict_option(const Entry* e, const mxArray* const* args, int* n_args) {
    char word[16];
    if (*n_args < 2 || !mxIsChar(args[*n_args - 2])) return 1;
    if (mxGetString(args[*n_args - 2], word, sizeof word) != 0) return 1;
    for (char* c = word; *c; ++c) *c = (char)tolower((unsigned char)*c);
    if (strcmp(word, "strict") != 0) return 1; /* a text where a number belongs */
    const mxArray* v = args[*n_args - 1];
    if (!(mxIsNumeric(v) || mxIsLogical(v)) || mxIsComplex(v) || mxGetNumberOfElements(v) != 1) {
        argument_error(e, "'strict' takes true or false");
    }
    *n_args -= 2;
    return mxGetScalar(v) != 0.0;
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    char name[32];
    if (nrhs > 0 && mxIsChar(prhs[0]) && mxGetString(prhs[0], name, sizeof name) == 0) {
        for (int i = 0; i < 3; ++i) {
            if (strcmp(name, kNameLists[i]) == 0) {
                name_list(i, nlhs, plhs, nrhs - 1);
                return;
            }
        }
    }
    const Entry* e = nrhs > 0 ? find_entry(prhs[0]) : NULL;
    if (e == NULL) {
        raise_error("kxvlibr:arguments",
                    "kxvlibr.gateway serves the package's functions: call kxvlibr.enthalpy "
                    "and the others, not the gateway");
    }
    const mxArray* const* args = prhs + 1;
    int n_in = nrhs - 1;
    const int strict = strict_option(e, args, &n_in);
    char problem[256];

    if (n_in < e->min_inputs || n_in > e->max_inputs) {
        if (e->min_inputs == e->max_inputs) {
            snprintf(problem, sizeof problem, "expects %s input%s, not %d",
                     count_words(e->min_inputs), e->min_inputs == 1 ? "" : "s", n_in);
        } else {
            snprintf(problem, sizeof problem, "expects %s or %s inputs, not %d",
                     count_words(e->min_inputs), count_words(e->max_inputs), n_in);
        }
        argument_error(e, problem);
    }
    if (nlhs > e->outputs) {
        snprintf(problem, sizeof problem, "gives %s output%s, not %d", count_words(e->outputs),
                 e->outputs == 1 ? "" : "s", nlhs);
        argument_error(e, problem);
    }

    /* The inputs, as doubles, and the size they expand to. */
    const mxArray* a[MAX_INPUTS];
    size_t nd = 2;
    for (int j = 0; j < n_in; ++j) {
        a[j] = numeric_input(e, args[j], j);
        if (ndims_of(a[j]) > nd) nd = ndims_of(a[j]);
    }
    size_t* dims = (size_t*)mxMalloc(nd * sizeof *dims);
    for (size_t d = 0; d < nd; ++d) {
        dims[d] = 1;
        for (int j = 0; j < n_in; ++j) {
            const size_t m = dim_of(a[j], d);
            if (m == 1) continue;
            if (dims[d] == 1) {
                dims[d] = m;
            } else if (dims[d] != m) {
                char first[64], second[64];
                int other = 0;
                while (dim_of(a[other], d) != dims[d]) ++other;
                size_text(a[other], first, sizeof first);
                size_text(a[j], second, sizeof second);
                snprintf(problem, sizeof problem,
                         "inputs of sizes %s and %s do not match: give arrays of one size, "
                         "or scalars",
                         first, second);
                argument_error(e, problem);
            }
        }
    }
    size_t n = 1;
    mwSize* mx_dims = (mwSize*)mxMalloc(nd * sizeof *mx_dims);
    for (size_t d = 0; d < nd; ++d) {
        n *= dims[d];
        mx_dims[d] = (mwSize)dims[d];
    }

    const double* in[MAX_INPUTS];
    for (int j = 0; j < n_in; ++j) {
        if ((size_t)mxGetNumberOfElements(a[j]) == n) {
            in[j] = KXV_DOUBLES(a[j]);
        } else {
            double* x = (double*)mxMalloc((n ? n : 1) * sizeof *x);
            expand(KXV_DOUBLES(a[j]), a[j], dims, nd, x, n);
            in[j] = x;
        }
    }

    /* One call over all states. */
    mxArray* results[MAX_OUTPUTS];
    double* out[MAX_OUTPUTS];
    for (int k = 0; k < e->outputs; ++k) {
        results[k] = mxCreateNumericArray((mwSize)nd, mx_dims, mxDOUBLE_CLASS, mxREAL);
        out[k] = KXV_DOUBLES(results[k]);
    }
    kxv_status* status = (kxv_status*)mxMalloc((n ? n : 1) * sizeof *status);
    if (n > 0) {
        const kxv_status all = call_arrays(e, n_in, n, in, out, status);
        if (all & KXV_CALL_BITS) {
            char refused[128];
            snprintf(refused, sizeof refused, "kxvlibr.%s: the C API refused the call (0x%x)",
                     e->name, (unsigned)all);
            raise_error("kxvlibr:internal", refused);
        }
    }

    /* Each state's report, in order, as the Python package reads them. */
    Warnings* warnings = (Warnings*)mxMalloc(sizeof *warnings);
    warnings->count = 0;
    char text[TEXT_SIZE];
    kxv_status last_range = 0;
    text[0] = '\0';
    const int procedure = e->outputs > 1;
    for (size_t i = 0; i < n; ++i) {
        const kxv_status range = status[i] & KXV_RANGE_BITS;
        if (range != last_range) {
            module_text(e->function, range, text);
            last_range = range;
        }
        if (starts_with(text, "Error: ")) {
            issue_warnings(warnings);
            raise_error("kxvlibr:range", text);
        }
        if (starts_with(text, "Warning: ")) add_warning(warnings, text);
        if (!procedure && (status[i] & KXV_REFUSED)) continue;
        if (!e->has_flag) continue;
        int flagged = (status[i] & KXV_FAILED_BITS) != 0;
        flagged = flagged || out[0][i] == e->flag || (e->outputs == 5 && out[1][i] == e->flag);
        if (!flagged) {
            if (e->outputs == 5 && out[0][i] == 0.0 && out[4][i] == e->flag) out[4][i] = NAN;
            continue;
        }
        if (strict) {
            issue_warnings(warnings);
            flag_error(e, in, n_in, i);
        }
        for (int k = 0; k < e->outputs; ++k) out[k][i] = NAN;
    }
    issue_warnings(warnings);

    const int returned = nlhs > 1 ? nlhs : 1;
    for (int k = 0; k < e->outputs; ++k) {
        if (k < returned) {
            plhs[k] = results[k];
        } else {
            mxDestroyArray(results[k]);
        }
    }
    mxFree(warnings);
    mxFree(status);
    for (int j = 0; j < n_in; ++j) {
        if (in[j] != KXV_DOUBLES(a[j])) mxFree((void*)in[j]);
    }
    mxFree(mx_dims);
    mxFree(dims);
}
