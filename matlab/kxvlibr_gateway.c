/* The MEX gateway of the kxvlibr package for MATLAB and GNU Octave.
 *
 * One compiled function, kxvlibr.gateway(name, inputs..., ['strict', tf]),
 * behind every .m function of the package. It knows no function of its
 * own: it finds `name` in the C API's description (kxv_describe), checks
 * the call against it, expands scalars against arrays, makes one kxv_call
 * over all states and turns each state's status bits into MATLAB's terms,
 * by one rule for every function:
 *   - KXV_ERROR_BITS (X below 0): error kxvlibr:range with the module's
 *     text for them, whatever else the state fails;
 *   - each fired bit of KXV_WARNING_BITS: warning kxvlibr:range with the
 *     module's text for it, once per distinct text and call; the values are
 *     returned (NaN where a single-result function refused the state);
 *   - KXV_FAILED_BITS: error kxvlibr:convergence, or NaN in every output of
 *     the state with 'strict', false;
 *   - KXV_NO_VAPOUR: the output whose flag it is (the flash's hv) is NaN.
 * Warnings met before an error are issued before it.
 *
 * Asked for more outputs than a function has results, and when the
 * description gives it slopes, it returns after the results their partial
 * derivatives with respect to each input (kxv_call_slopes: output by output,
 * input by input), under the same rule: a refused or flagged state has NaN
 * derivatives.
 *
 * kxvlibr.gateway('-describe') gives the description itself as a struct,
 * for the package's tests; the name lists are served under their names.
 *
 * Only the MEX interface that MATLAB and Octave share is used: build it with
 * "mkoctfile --mex" or with MATLAB's "mex", with package_texts.c, linked
 * with the C API. */
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "kxv.h"
#include "mex.h"
#include "package_texts.h"

#if defined(MX_HAS_INTERLEAVED_COMPLEX) && MX_HAS_INTERLEAVED_COMPLEX
#define KXV_DOUBLES(a) mxGetDoubles(a)
#else
#define KXV_DOUBLES(a) mxGetPr(a)
#endif

enum { TEXT_SIZE = 512, CALL_SIZE = 256, MAX_TEXTS = 16 };

/* The query for the description; no function of the package can have this
 * name, as no MATLAB name starts with '-'. */
static const char kDescribe[] = "-describe";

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

static void argument_error(const kxv_info* f, const char* problem) {
    char call[CALL_SIZE], text[768];
    kxvm_calling_sequence(f, call, sizeof call);
    snprintf(text, sizeof text, "kxvlibr.%s: %s.\nCall it as %s%s", f->name, problem, call,
             kxvm_may_fail(f) ? ", optionally followed by 'strict', false" : "");
    raise_error("kxvlibr:arguments", text);
}

static const char* count_words(int n) {
    static const char* const words[] = {"no", "one", "two", "three", "four", "five"};
    return n >= 0 && n <= 5 ? words[n] : "more";
}

/* ---- The module's texts ------------------------------------------------------ */

/* The texts of the range bits `bits` of function f, one per fired check in
 * the order the export makes them, in UTF-8. Returns their count. */
static int range_texts(kxv_function f, kxv_status bits, char texts[][TEXT_SIZE], int max) {
    char all[4 * TEXT_SIZE];
    if (bits == 0 || kxv_message(f, bits, all, sizeof all) == 0) return 0;
    int count = 0;
    for (char* line = all; line != NULL && count < max;) {
        char* end = strchr(line, '\n');
        if (end) *end = '\0';
        kxvm_to_utf8(line, texts[count++], TEXT_SIZE);
        line = end ? end + 1 : NULL;
    }
    return count;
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

/* ---- Inputs -------------------------------------------------------------------- */

/* The input as a full real double array: other real numeric and logical
 * arrays are converted, anything else is refused. */
static const mxArray* numeric_input(const kxv_info* f, const mxArray* a, int index) {
    char problem[256];
    const char* name = f->input[index].name;
    if (!(mxIsNumeric(a) || mxIsLogical(a))) {
        snprintf(problem, sizeof problem, "input %d (%s) must be numeric, not %s", index + 1, name,
                 mxGetClassName(a));
        argument_error(f, problem);
    }
    if (mxIsComplex(a)) {
        snprintf(problem, sizeof problem, "input %d (%s) must be real, not complex", index + 1,
                 name);
        argument_error(f, problem);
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

/* ---- The status rule ------------------------------------------------------------ */

/* The error of a state that a flag failed: the export, the state's inputs,
 * the flag and what it means, from the first flag of f whose bit the state
 * carries. */
static void flag_error(const kxv_info* f, kxv_status status, const double* const* in, size_t i) {
    const kxv_flag* flag = NULL;
    for (int k = 0; k < f->flags && flag == NULL; ++k) {
        if (f->flag[k].bit & status & KXV_FAILED_BITS) flag = &f->flag[k];
    }
    char args[256];
    size_t k = 0;
    args[0] = '\0';
    for (int j = 0; j < f->inputs && k < sizeof args; ++j) {
        k += (size_t)snprintf(args + k, sizeof args - k, j ? ", %g" : "%g", in[j][i]);
    }
    /* The export that gave the flag; a function of the C API alone, which
     * no export computes, by its package name. */
    char who[128];
    if (f->export_name != NULL) {
        snprintf(who, sizeof who, "%s", f->export_name);
    } else {
        snprintf(who, sizeof who, "kxvlibr.%s", f->name);
    }
    char text[TEXT_SIZE];
    if (flag != NULL) {
        snprintf(text, sizeof text, "%s(%s) returned the flag %g: %s", who, args, flag->value,
                 flag->meaning);
    } else {
        snprintf(text, sizeof text, "%s(%s) failed (status 0x%x)", who, args, (unsigned)status);
    }
    raise_error("kxvlibr:convergence", text);
}

/* Turns the states' statuses into errors, warnings and NaN, state by state
 * in order. */
static void report(const kxv_info* f, size_t n, const double* const* in, double* const* out,
                   const kxv_status* status, int strict) {
    Warnings* warnings = (Warnings*)mxMalloc(sizeof *warnings);
    warnings->count = 0;
    char(*texts)[TEXT_SIZE] = (char(*)[TEXT_SIZE])mxMalloc(MAX_TEXTS * TEXT_SIZE);
    int text_count = 0;
    kxv_status texts_of = 0;
    for (size_t i = 0; i < n; ++i) {
        const kxv_status s = status[i];
        const kxv_status warned = s & KXV_WARNING_BITS;
        if (warned != texts_of) {
            text_count = range_texts(f->id, warned, texts, MAX_TEXTS);
            texts_of = warned;
        }
        for (int t = 0; t < text_count; ++t) add_warning(warnings, texts[t]);
        if (s & KXV_ERROR_BITS) {
            char error[MAX_TEXTS][TEXT_SIZE];
            const int errors = range_texts(f->id, s & KXV_ERROR_BITS, error, MAX_TEXTS);
            for (int t = 1; t < errors; ++t) {
                strncat(error[0], "\n", TEXT_SIZE - strlen(error[0]) - 1);
                strncat(error[0], error[t], TEXT_SIZE - strlen(error[0]) - 1);
            }
            issue_warnings(warnings);
            raise_error("kxvlibr:range", error[0]);
        }
        if (s & KXV_FAILED_BITS) {
            if (strict) {
                issue_warnings(warnings);
                flag_error(f, s, in, i);
            }
            for (int k = 0; k < f->outputs; ++k) out[k][i] = NAN;
            continue;
        }
        if (s & KXV_NO_VAPOUR) {
            for (int k = 0; k < f->flags; ++k) {
                if (f->flag[k].bit & KXV_NO_VAPOUR) out[f->flag[k].output][i] = NAN;
            }
        }
    }
    issue_warnings(warnings);
    mxFree(texts);
    mxFree(warnings);
}

/* ---- The description, for the package's tests -------------------------------- */

static mxArray* names_cell(const kxv_quantity* q, int n, int units) {
    mxArray* c = mxCreateCellMatrix(1, (mwSize)n);
    for (int k = 0; k < n; ++k) {
        mxSetCell(c, (mwIndex)k, mxCreateString(units ? q[k].unit : q[k].name));
    }
    return c;
}

static mxArray* words_cell(const char* text) {
    size_t count = 0;
    for (const char* c = text; *c != '\0';) {
        while (*c == ' ') ++c;
        if (*c == '\0') break;
        ++count;
        while (*c != ' ' && *c != '\0') ++c;
    }
    mxArray* cell = mxCreateCellMatrix(1, (mwSize)count);
    char word[64];
    size_t i = 0;
    for (const char* c = text; *c != '\0';) {
        while (*c == ' ') ++c;
        if (*c == '\0') break;
        size_t len = 0;
        while (c[len] != ' ' && c[len] != '\0') ++len;
        const size_t kept = len < sizeof word ? len : sizeof word - 1;
        memcpy(word, c, kept);
        word[kept] = '\0';
        mxSetCell(cell, (mwIndex)i++, mxCreateString(word));
        c += len;
    }
    return cell;
}

static mxArray* scalar_bits(kxv_status bits) {
    mxArray* a = mxCreateNumericMatrix(1, 1, mxUINT32_CLASS, mxREAL);
    *(kxv_status*)mxGetData(a) = bits;
    return a;
}

static const char* name_of(int id) {
    kxv_info other;
    return id >= 0 && kxv_describe((kxv_function)id, &other) == KXV_OK ? other.name : "";
}

static const char* const kFunctionFields[] = {
    "name",        "export",  "summary",      "procedure",        "inputs",
    "input_units", "outputs", "output_units", "result_name",      "short_form",
    "long_form",   "flags",   "call_text",    "input_units_text", "output_units_text",
    "related",     "checks",  "calling",      "slopes",           "slopes_calling"};

/* Element i of the struct array s: function f. */
static void describe_function(mxArray* s, mwIndex i, const kxv_info* f) {
    char text[TEXT_SIZE];
    mxSetField(s, i, "name", mxCreateString(f->name));
    mxSetField(s, i, "export", mxCreateString(f->export_name ? f->export_name : ""));
    mxSetField(s, i, "summary", mxCreateString(f->summary));
    mxSetField(s, i, "procedure", mxCreateLogicalScalar(f->procedure != 0));
    mxSetField(s, i, "inputs", names_cell(f->input, f->inputs, 0));
    mxSetField(s, i, "input_units", names_cell(f->input, f->inputs, 1));
    mxSetField(s, i, "outputs", names_cell(f->output, f->outputs, 0));
    mxSetField(s, i, "output_units", names_cell(f->output, f->outputs, 1));
    mxSetField(s, i, "result_name", mxCreateString(f->result_name ? f->result_name : ""));
    mxSetField(s, i, "short_form", mxCreateString(name_of(f->short_form)));
    mxSetField(s, i, "long_form", mxCreateString(name_of(f->long_form)));

    static const char* const flag_fields[] = {"output", "value", "bit", "meaning"};
    mxArray* flags = mxCreateStructMatrix(1, (mwSize)f->flags, 4, (const char**)flag_fields);
    for (int k = 0; k < f->flags; ++k) {
        mxSetField(flags, (mwIndex)k, "output", mxCreateDoubleScalar(f->flag[k].output + 1));
        mxSetField(flags, (mwIndex)k, "value", mxCreateDoubleScalar(f->flag[k].value));
        mxSetField(flags, (mwIndex)k, "bit", scalar_bits(f->flag[k].bit));
        mxSetField(flags, (mwIndex)k, "meaning", mxCreateString(f->flag[k].meaning));
    }
    mxSetField(s, i, "flags", flags);
    kxvm_to_utf8(f->call_text, text, sizeof text);
    mxSetField(s, i, "call_text", mxCreateString(text));
    kxvm_to_utf8(f->input_units, text, sizeof text);
    mxSetField(s, i, "input_units_text", mxCreateString(text));
    kxvm_to_utf8(f->output_units, text, sizeof text);
    mxSetField(s, i, "output_units_text", mxCreateString(text));
    mxSetField(s, i, "related", words_cell(f->related ? f->related : ""));

    /* Each range check of the function: its bit and the module's text. */
    static const char* const check_fields[] = {"bit", "text"};
    kxv_status bits[32];
    int count = 0;
    for (kxv_status bit = 1; bit & KXV_RANGE_BITS; bit <<= 1) {
        if (kxvm_has_check(f->id, bit)) bits[count++] = bit;
    }
    mxArray* checks = mxCreateStructMatrix(1, (mwSize)count, 2, (const char**)check_fields);
    for (int k = 0; k < count; ++k) {
        char one[1][TEXT_SIZE];
        range_texts(f->id, bits[k], one, 1);
        mxSetField(checks, (mwIndex)k, "bit", scalar_bits(bits[k]));
        mxSetField(checks, (mwIndex)k, "text", mxCreateString(one[0]));
    }
    mxSetField(s, i, "checks", checks);

    /* How the package calls it: a short form through its long form's name. */
    const char* package_name = f->long_form >= 0 ? name_of(f->long_form) : f->name;
    kxvm_calling_form(package_name, f, text, sizeof text);
    mxSetField(s, i, "calling", mxCreateString(text));

    /* The names of its partial derivatives, in the order of the extra
     * outputs (none when it has no slopes), and the call that asks for them. */
    const int slope_count = f->slopes ? f->inputs * f->outputs : 0;
    mxArray* slopes = mxCreateCellMatrix(1, (mwSize)slope_count);
    for (int k = 0; k < slope_count; ++k) {
        kxvm_slope_name(f, k / f->inputs, k % f->inputs, text, sizeof text);
        mxSetCell(slopes, (mwIndex)k, mxCreateString(text));
    }
    mxSetField(s, i, "slopes", slopes);
    kxvm_slopes_form(package_name, f, text, sizeof text);
    mxSetField(s, i, "slopes_calling", mxCreateString(text));
}

/* d = kxvlibr.gateway('-describe'): every function of the description (the
 * short forms too), the name lists, the status masks of the rule above and
 * the crystallisation line's range. */
static mxArray* describe(void) {
    static const char* const fields[] = {"functions", "name_lists", "bits",
                                         "crystallisation_range"};
    mxArray* d = mxCreateStructMatrix(1, 1, 4, (const char**)fields);

    const int n_fields = (int)(sizeof kFunctionFields / sizeof kFunctionFields[0]);
    mxArray* functions = mxCreateStructMatrix(1, (mwSize)KXV_FUNCTION_COUNT, n_fields,
                                              (const char**)kFunctionFields);
    for (int i = 0; i < KXV_FUNCTION_COUNT; ++i) {
        kxv_info f;
        if (kxv_describe((kxv_function)i, &f) != KXV_OK) {
            raise_error("kxvlibr:internal", "the C API does not describe one of its functions");
        }
        describe_function(functions, (mwIndex)i, &f);
    }
    mxSetField(d, 0, "functions", functions);

    static const char* const list_fields[] = {"name", "export", "summary", "text"};
    mxArray* lists =
        mxCreateStructMatrix(1, (mwSize)KXV_NAME_LIST_COUNT, 4, (const char**)list_fields);
    for (int i = 0; i < KXV_NAME_LIST_COUNT; ++i) {
        kxv_names_info l;
        if (kxv_describe_names((kxv_name_list)i, &l) != KXV_OK) continue;
        mxSetField(lists, (mwIndex)i, "name", mxCreateString(l.name));
        mxSetField(lists, (mwIndex)i, "export", mxCreateString(l.export_name));
        mxSetField(lists, (mwIndex)i, "summary", mxCreateString(l.summary));
        mxSetField(lists, (mwIndex)i, "text", mxCreateString(l.text));
    }
    mxSetField(d, 0, "name_lists", lists);

    static const char* const bit_fields[] = {"error", "warning", "failed", "no_vapour", "refused"};
    mxArray* bits = mxCreateStructMatrix(1, 1, 5, (const char**)bit_fields);
    mxSetField(bits, 0, "error", scalar_bits(KXV_ERROR_BITS));
    mxSetField(bits, 0, "warning", scalar_bits(KXV_WARNING_BITS));
    mxSetField(bits, 0, "failed", scalar_bits(KXV_FAILED_BITS));
    mxSetField(bits, 0, "no_vapour", scalar_bits(KXV_NO_VAPOUR));
    mxSetField(bits, 0, "refused", scalar_bits(KXV_REFUSED));
    mxSetField(d, 0, "bits", bits);

    mxArray* range = mxCreateDoubleMatrix(1, 2, mxREAL);
    kxv_crystallisation_range(&KXV_DOUBLES(range)[0], &KXV_DOUBLES(range)[1]);
    mxSetField(d, 0, "crystallisation_range", range);
    return d;
}

/* ---- The name lists ------------------------------------------------------------ */

/* names = kxvlibr.function_names() and the others: the list as a 1-by-n cell
 * of names. */
static void name_list(const kxv_names_info* l, int nlhs, mxArray* plhs[], int n_in) {
    char text[256];
    if (n_in != 0 || nlhs > 1) {
        snprintf(text, sizeof text,
                 "kxvlibr.%s: expects no inputs and gives one output.\n"
                 "Call it as names = kxvlibr.%s()",
                 l->name, l->name);
        raise_error("kxvlibr:arguments", text);
    }
    const char* list = l->text;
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

/* ---- The call ------------------------------------------------------------------- */

/* A trailing 'strict', tf pair: removes it from the count and gives tf. */
static int strict_option(const kxv_info* f, const mxArray* const* args, int* n_args) {
    char word[16];
    if (*n_args < 2 || !mxIsChar(args[*n_args - 2])) return 1;
    if (mxGetString(args[*n_args - 2], word, sizeof word) != 0) return 1;
    for (char* c = word; *c; ++c) *c = (char)tolower((unsigned char)*c);
    if (strcmp(word, "strict") != 0) return 1; /* a text where a number belongs */
    const mxArray* v = args[*n_args - 1];
    if (!(mxIsNumeric(v) || mxIsLogical(v)) || mxIsComplex(v) || mxGetNumberOfElements(v) != 1) {
        argument_error(f, "'strict' takes true or false");
    }
    *n_args -= 2;
    return mxGetScalar(v) != 0.0;
}

/* kxvlibr.<name>(inputs...): the form of the package function f that takes
 * n_in inputs, over all states of the expanded inputs. */
static void call(const kxv_info* package, int nlhs, mxArray* plhs[], int nrhs,
                 const mxArray* prhs[]) {
    const mxArray* const* args = prhs;
    int n_in = nrhs;
    const int strict = strict_option(package, args, &n_in);
    char problem[256];

    kxv_info form = *package;
    kxv_info short_form;
    const int has_short = kxvm_short_form(package, &short_form);
    const int fewest = has_short ? short_form.inputs : package->inputs;
    if (n_in < fewest || n_in > package->inputs) {
        if (fewest == package->inputs) {
            snprintf(problem, sizeof problem, "expects %s input%s, not %d", count_words(fewest),
                     fewest == 1 ? "" : "s", n_in);
        } else {
            snprintf(problem, sizeof problem, "expects %s or %s inputs, not %d",
                     count_words(fewest), count_words(package->inputs), n_in);
        }
        argument_error(package, problem);
    }
    if (has_short && n_in == short_form.inputs) form = short_form;
    const kxv_info* f = &form;
    /* Past the results, the partial derivatives of each, input by input. */
    const int slope_count = f->slopes ? f->inputs * f->outputs : 0;
    if (nlhs > f->outputs + slope_count) {
        if (slope_count > 0) {
            char slopes_text[16];
            snprintf(slopes_text, sizeof slopes_text, "%d", slope_count);
            snprintf(problem, sizeof problem,
                     "gives %s output%s and %s %s partial derivatives, not %d",
                     count_words(f->outputs), f->outputs == 1 ? "" : "s",
                     f->outputs == 1 ? "its" : "their",
                     slope_count <= 5 ? count_words(slope_count) : slopes_text, nlhs);
        } else {
            snprintf(problem, sizeof problem, "gives %s output%s, not %d", count_words(f->outputs),
                     f->outputs == 1 ? "" : "s", nlhs);
        }
        argument_error(package, problem);
    }
    const int with_slopes = nlhs > f->outputs;

    /* The inputs, as doubles, and the size they expand to. */
    const mxArray* a[KXV_MAX_INPUTS];
    size_t nd = 2;
    for (int j = 0; j < n_in; ++j) {
        a[j] = numeric_input(package, args[j], j);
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
                argument_error(package, problem);
            }
        }
    }
    size_t n = 1;
    mwSize* mx_dims = (mwSize*)mxMalloc(nd * sizeof *mx_dims);
    for (size_t d = 0; d < nd; ++d) {
        n *= dims[d];
        mx_dims[d] = (mwSize)dims[d];
    }

    const double* in[KXV_MAX_INPUTS];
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
    mxArray* results[KXV_MAX_OUTPUTS];
    double* out[KXV_MAX_OUTPUTS];
    for (int k = 0; k < f->outputs; ++k) {
        results[k] = mxCreateNumericArray((mwSize)nd, mx_dims, mxDOUBLE_CLASS, mxREAL);
        out[k] = KXV_DOUBLES(results[k]);
    }
    mxArray* slope_results[KXV_MAX_INPUTS * KXV_MAX_OUTPUTS];
    double* slopes[KXV_MAX_INPUTS * KXV_MAX_OUTPUTS];
    for (int k = 0; with_slopes && k < slope_count; ++k) {
        slope_results[k] = mxCreateNumericArray((mwSize)nd, mx_dims, mxDOUBLE_CLASS, mxREAL);
        slopes[k] = KXV_DOUBLES(slope_results[k]);
    }
    kxv_status* status = (kxv_status*)mxMalloc((n ? n : 1) * sizeof *status);
    const kxv_status all =
        with_slopes ? kxv_call_slopes(f->id, n, f->inputs, in, f->outputs, out, slopes, status, 1)
                    : kxv_call(f->id, n, f->inputs, in, f->outputs, out, status, 1);
    if (all & KXV_CALL_BITS) {
        char refused[128];
        snprintf(refused, sizeof refused, "kxvlibr.%s: the C API refused the call (0x%x)",
                 package->name, (unsigned)all);
        raise_error("kxvlibr:internal", refused);
    }
    report(f, n, in, out, status, strict);

    const int returned = nlhs > 1 ? nlhs : 1;
    for (int k = 0; k < f->outputs; ++k) {
        if (k < returned) {
            plhs[k] = results[k];
        } else {
            mxDestroyArray(results[k]);
        }
    }
    for (int k = 0; with_slopes && k < slope_count; ++k) {
        if (f->outputs + k < returned) {
            plhs[f->outputs + k] = slope_results[k];
        } else {
            mxDestroyArray(slope_results[k]);
        }
    }
    mxFree(status);
    for (int j = 0; j < n_in; ++j) {
        if (in[j] != KXV_DOUBLES(a[j])) mxFree((void*)in[j]);
    }
    mxFree(mx_dims);
    mxFree(dims);
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    char name[64];
    const int named = nrhs > 0 && mxIsChar(prhs[0]) && mxGetString(prhs[0], name, sizeof name) == 0;
    if (named && strcmp(name, kDescribe) == 0 && nrhs == 1 && nlhs <= 1) {
        plhs[0] = describe();
        return;
    }
    kxv_names_info list;
    if (named && kxvm_find_names(name, &list)) {
        name_list(&list, nlhs, plhs, nrhs - 1);
        return;
    }
    kxv_info f;
    if (named && kxvm_find_function(name, &f)) {
        call(&f, nlhs, plhs, nrhs - 1, prhs + 1);
        return;
    }
    char text[256];
    if (named) {
        snprintf(text, sizeof text,
                 "kxvlibr.gateway serves the package's functions, and the C API describes no "
                 "function %s: call kxvlibr.enthalpy and the others, not the gateway",
                 name);
    } else {
        snprintf(text, sizeof text,
                 "kxvlibr.gateway serves the package's functions: call kxvlibr.enthalpy and the "
                 "others, not the gateway");
    }
    raise_error("kxvlibr:arguments", text);
}
