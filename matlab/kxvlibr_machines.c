/* kxvlibr.machinery: the absorption machines of the C API for MATLAB and
 * GNU Octave. It moves arrays of designs in and the C API's results out; it
 * computes nothing and lists nothing: the result's fields are those the C
 * API describes (kxv_machine_field_describe).
 *
 *   [r, reasons, reports] = kxvlibr.machinery(m, threads, in1, ..., inK)
 *
 * m: the machine's id; threads: a whole number from 1; in1..inK: the
 * machine's design inputs, real double arrays of n values each. r holds
 * each field the machine fills, by its name in kxv_machine_result, as a
 * rows-by-columns-by-n array (design i in page i: one design's result is
 * the record's own shape); reasons
 * is an n-by-1 cell of why each design cannot run ('' where it runs), and
 * reports, asked for, one of the reports kxvhost prints. kxvlibr.machine and
 * kxvlibr.study check the designs and call it. */
#include <limits.h>
#include <string.h>

#include "kxv.h"
#include "mex.h"

static void fail(const char* text) {
    mxArray* args[3] = {mxCreateString("kxvlibr:arguments"), mxCreateString("%s"),
                        mxCreateString(text)};
    mexCallMATLAB(0, NULL, 3, args, "error");
}

/* A real double array (asked first whether it is numeric: Octave's MEX
 * interface cannot answer the other questions of a function handle). */
static int is_array(const mxArray* a) {
    return mxIsNumeric(a) && mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

static int whole_number(const mxArray* a, double low, double high) {
    if (!is_array(a) || mxGetNumberOfElements(a) != 1) return 0;
    const double v = mxGetScalar(a);
    return v >= low && v <= high && v == (double)(long)v;
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    kxv_machine_info info;
    if (nrhs < 2 || !whole_number(prhs[0], 0, INT_MAX) || !whole_number(prhs[1], 1, INT_MAX) ||
        kxv_machine_describe((kxv_machine)(int)mxGetScalar(prhs[0]), &info) != KXV_OK ||
        nrhs != 2 + info.inputs || nlhs > 3) {
        fail("kxvlibr.machinery serves kxvlibr.study and the machines: call them");
    }
    const kxv_machine m = (kxv_machine)(int)mxGetScalar(prhs[0]);
    const size_t n = mxGetNumberOfElements(prhs[2]);
    const double* design[KXV_MACHINE_INPUTS];
    for (int k = 0; k < info.inputs; ++k) {
        const mxArray* a = prhs[2 + k];
        if (!is_array(a) || mxGetNumberOfElements(a) != n) {
            fail("kxvlibr.machinery takes the designs as real double arrays of one size");
        }
        design[k] = mxGetPr(a);
    }
    kxv_machine_result* r = (kxv_machine_result*)mxMalloc((n ? n : 1) * sizeof *r);
    if (kxv_machine_array(m, n, design, r, (int)mxGetScalar(prhs[1])) & KXV_CALL_BITS) {
        fail("kxvlibr.machinery: the C API refused the call");
    }

    /* Each field the machine fills, design by design. */
    const int count = kxv_machine_field_count();
    kxv_machine_field* fields = (kxv_machine_field*)mxMalloc((size_t)count * sizeof *fields);
    const char** names = (const char**)mxMalloc((size_t)count * sizeof *names);
    int used = 0;
    for (int k = 0; k < count; ++k) {
        kxv_machine_field_describe(m, k, &fields[used]);
        if (fields[used].used > 0) names[used] = fields[used].name, ++used;
    }
    plhs[0] = mxCreateStructMatrix(1, 1, used, names);
    for (int k = 0; k < used; ++k) {
        const kxv_machine_field* f = &fields[k];
        const mwSize dims[3] = {(mwSize)f->used, (mwSize)f->columns, (mwSize)n};
        mxArray* a = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
        double* v = mxGetPr(a);
        for (size_t i = 0; i < n; ++i) {
            const char* at = (const char*)&r[i] + f->offset;
            for (int e = 0; e < f->used * f->columns; ++e) {
                /* element e of the record's rows x columns is row e / columns */
                const size_t to = (size_t)(e / f->columns + f->used * (e % f->columns)) +
                                  (size_t)(f->used * f->columns) * i;
                v[to] = f->type == KXV_FIELD_INT ? ((const int*)at)[e] : ((const double*)at)[e];
            }
        }
        mxSetField(plhs[0], 0, f->name, a);
    }
    for (int t = 1; t < nlhs; ++t) {
        plhs[t] = mxCreateCellMatrix((mwSize)n, 1);
        for (size_t i = 0; i < n; ++i) {
            size_t (*text_of)(const kxv_machine_result*, char*, size_t) =
                t == 1 ? kxv_machine_reason : kxv_machine_report;
            char* text = (char*)mxMalloc(text_of(&r[i], NULL, 0) + 1);
            text_of(&r[i], text, text_of(&r[i], NULL, 0) + 1);
            mxSetCell(plhs[t], (mwIndex)i, mxCreateString(text));
            mxFree(text);
        }
    }
    mxFree(names);
    mxFree(fields);
    mxFree(r);
}
