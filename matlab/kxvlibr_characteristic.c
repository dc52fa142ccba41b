/* kxvlibr.characteristic_machinery: the characteristic equation's fit and
 * its application, of the C API, for MATLAB and GNU Octave. It moves arrays
 * in and the C API's results out; it computes nothing and lists nothing: the
 * fit's fields are those the C API describes
 * (kxv_characteristic_field_describe).
 *
 *   [fit, text] = kxvlibr.characteristic_machinery(t_G, t_AC, t_E, Q_E, Q_G)
 *   [ddT, Q_E, Q_G] = kxvlibr.characteristic_machinery(fit, t_G, t_AC, t_E)
 *
 * The first: kxv_characteristic_fit of n rows (real double arrays of n
 * values each); fit, a struct of each field of kxv_characteristic by its
 * name, each a double; text, why the fit has no result ('' where it has
 * one). The second: kxv_characteristic_apply of a fit so written (every
 * field a real double number) at n rows of temperatures; each output of the
 * size of t_G. kxvlibr.characteristic and kxvlibr.characteristic_apply
 * check the inputs and call it. */
#include <stddef.h>
#include <string.h>

#include "kxv.h"
#include "mex.h"

static void fail(const char* text) {
    mxArray* args[3] = {mxCreateString("kxvlibr:arguments"), mxCreateString("%s"),
                        mxCreateString(text)};
    mexCallMATLAB(0, NULL, 3, args, "error");
}

static const char usage[] =
    "kxvlibr.characteristic_machinery serves kxvlibr.characteristic and "
    "kxvlibr.characteristic_apply: call them";

/* A real double array (asked first whether it is numeric: Octave's MEX
 * interface cannot answer the other questions of a function handle). */
static int is_array(const mxArray* a) {
    return mxIsNumeric(a) && mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

/* The arrays prhs[0..count) as n values each, or a failure. */
static void columns(int count, const mxArray* const* prhs, const double** in, size_t* n) {
    *n = count > 0 ? mxGetNumberOfElements(prhs[0]) : 0;
    for (int k = 0; k < count; ++k) {
        if (!is_array(prhs[k]) || mxGetNumberOfElements(prhs[k]) != *n) fail(usage);
        in[k] = mxGetPr(prhs[k]);
    }
}

/* The fit's record as a struct of its described fields, each a double. */
static mxArray* fit_struct(const kxv_characteristic* fit) {
    const int count = kxv_characteristic_field_count();
    const char** names = (const char**)mxMalloc((size_t)(count ? count : 1) * sizeof *names);
    kxv_machine_field* fields = (kxv_machine_field*)mxMalloc((size_t)count * sizeof *fields);
    for (int k = 0; k < count; ++k) {
        kxv_characteristic_field_describe(k, &fields[k]);
        names[k] = fields[k].name;
    }
    mxArray* s = mxCreateStructMatrix(1, 1, count, names);
    const char* base = (const char*)fit;
    for (int k = 0; k < count; ++k) {
        const char* at = base + fields[k].offset;
        double v;
        if (fields[k].type == KXV_FIELD_INT) {
            int i;
            memcpy(&i, at, sizeof i);
            v = i;
        } else if (fields[k].type == KXV_FIELD_SIZE) {
            size_t z;
            memcpy(&z, at, sizeof z);
            v = (double)z;
        } else {
            memcpy(&v, at, sizeof v);
        }
        mxSetField(s, 0, fields[k].name, mxCreateDoubleScalar(v));
    }
    mxFree(fields);
    mxFree(names);
    return s;
}

/* The record from a struct of the described fields, or a failure: a field
 * missing, or not a real double number, or one of whole numbers that is
 * not one. */
static void fit_record(const mxArray* s, kxv_characteristic* fit) {
    if (!mxIsStruct(s) || mxGetNumberOfElements(s) != 1) fail(usage);
    memset(fit, 0, sizeof *fit);
    char* base = (char*)fit;
    for (int k = 0; k < kxv_characteristic_field_count(); ++k) {
        kxv_machine_field f;
        kxv_characteristic_field_describe(k, &f);
        const mxArray* a = mxGetField(s, 0, f.name);
        if (a == NULL || !is_array(a) || mxGetNumberOfElements(a) != 1) {
            fail(
                "kxvlibr.characteristic_apply takes a fit of kxvlibr.characteristic: "
                "a field of it is missing or not a real number");
        }
        const double v = mxGetScalar(a);
        if (f.type == KXV_FIELD_INT || f.type == KXV_FIELD_SIZE) {
            const double top = f.type == KXV_FIELD_INT ? 2147483647.0 : 9007199254740992.0;
            if (!(v >= 0 && v <= top && v == (double)(long long)v)) {
                fail(
                    "kxvlibr.characteristic_apply takes a fit of kxvlibr.characteristic: "
                    "its counts and reason are whole numbers from 0");
            }
            if (f.type == KXV_FIELD_INT) {
                const int i = (int)v;
                memcpy(base + f.offset, &i, sizeof i);
            } else {
                const size_t z = (size_t)v;
                memcpy(base + f.offset, &z, sizeof z);
            }
        } else {
            memcpy(base + f.offset, &v, sizeof v);
        }
    }
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    const double* in[5];
    size_t n;
    if (nrhs == 5 && nlhs <= 2) {
        columns(5, prhs, in, &n);
        kxv_characteristic fit;
        if (kxv_characteristic_fit(n, in[0], in[1], in[2], in[3], in[4], &fit) & KXV_CALL_BITS) {
            fail("kxvlibr.characteristic_machinery: the C API refused the call");
        }
        plhs[0] = fit_struct(&fit);
        if (nlhs > 1) {
            const size_t size = kxv_fit_reason_text(&fit, NULL, 0) + 1;
            char* text = (char*)mxMalloc(size);
            kxv_fit_reason_text(&fit, text, size);
            plhs[1] = mxCreateString(text);
            mxFree(text);
        }
        return;
    }
    if (nrhs != 4 || nlhs > 3 || !mxIsStruct(prhs[0])) fail(usage);
    kxv_characteristic fit;
    fit_record(prhs[0], &fit);
    columns(3, prhs + 1, in, &n);
    const mwSize dims = mxGetNumberOfDimensions(prhs[1]);
    mxArray* made[3];
    double* out[3];
    for (int k = 0; k < 3; ++k) {
        made[k] = mxCreateNumericArray(dims, mxGetDimensions(prhs[1]), mxDOUBLE_CLASS, mxREAL);
        out[k] = mxGetPr(made[k]);
    }
    if (kxv_characteristic_apply(&fit, n, in[0], in[1], in[2], out[0], out[1], out[2]) &
        KXV_CALL_BITS) {
        fail("kxvlibr.characteristic_machinery: the C API refused the call");
    }
    /* Those asked for (always the first: ans). */
    for (int k = 0; k < 3; ++k) {
        if (k < (nlhs > 1 ? nlhs : 1)) {
            plhs[k] = made[k];
        } else {
            mxDestroyArray(made[k]);
        }
    }
}
