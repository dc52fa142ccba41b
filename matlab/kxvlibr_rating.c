/* kxvlibr.rating_machinery: the machines' sizings and ratings of the C API
 * for MATLAB and GNU Octave. It moves arrays of rows in and the C API's
 * results out; it computes nothing and lists nothing: the result's fields
 * are those the C API describes (kxv_rating_field_describe, and
 * kxv_machine_field_describe for the machine at its operating point).
 *
 *   [r, reasons, rows] = kxvlibr.rating_machinery(m, kind, threads, in1, ..., inK)
 *   [fit, reason] = kxvlibr.rating_machinery('fit', t_G, t_AC, t_E, Q_E, Q_G)
 *   [ddT, Q_E, Q_G] = kxvlibr.rating_machinery('apply', fit, t_G, t_AC, t_E)
 *
 * m: the machine's id; kind: the kind of row (KXV_SIZING, ...); threads: a
 * whole number from 1; in1..inK: the row's columns, real double arrays of n
 * values each. r holds each field of kxv_rating_result the machine fills,
 * by its name, as a (rows used)-by-columns-by-n array (row i in page i),
 * and the machine's record as a struct of the fields it fills, alike;
 * reasons is an n-by-1 cell of why each row has no result ('' where it
 * has one); rows, the rows' characteristic quantities (a struct of n-by-1
 * arrays by the names kxv_rating_characteristic_describe gives; empty for
 * a machine without them). With 'fit': the characteristic of rows of
 * t_G, t_AC, t_E, Q_E and Q_G (arrays of n values), each field of
 * kxv_characteristic by its name, and the reason's text. With 'apply':
 * kxv_characteristic_apply of a fit so written (every field a real double
 * number) at n rows of temperatures, each output of the size of t_G.
 * kxvlibr.rating, kxvlibr.characteristic and kxvlibr.characteristic_apply
 * check their inputs and call it. */
#include <limits.h>
#include <stddef.h>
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

/* The fields a record of machine m describes (those it fills), each as a
 * rows x columns x n array of the n records at base, stride bytes apart; a
 * field that is a machine's record, as a struct of its own fields. */
static mxArray* fields_of(kxv_machine m, const kxv_machine_field* fields, int count,
                          const char* base, size_t stride, size_t n) {
    const char** names = (const char**)mxMalloc((size_t)(count ? count : 1) * sizeof *names);
    int used = 0;
    for (int k = 0; k < count; ++k)
        if (fields[k].used > 0) names[used++] = fields[k].name;
    mxArray* s = mxCreateStructMatrix(1, 1, used, names);
    for (int k = 0; k < count; ++k) {
        const kxv_machine_field* f = &fields[k];
        if (f->used == 0) continue;
        if (f->type == KXV_FIELD_MACHINE) {
            const int machine_count = kxv_machine_field_count();
            kxv_machine_field* nested =
                (kxv_machine_field*)mxMalloc((size_t)machine_count * sizeof *nested);
            for (int j = 0; j < machine_count; ++j) kxv_machine_field_describe(m, j, &nested[j]);
            mxSetField(s, 0, f->name,
                       fields_of(m, nested, machine_count, base + f->offset, stride, n));
            mxFree(nested);
            continue;
        }
        const mwSize dims[3] = {(mwSize)f->used, (mwSize)f->columns, (mwSize)n};
        mxArray* a = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
        double* v = mxGetPr(a);
        for (size_t i = 0; i < n; ++i) {
            const char* at = base + stride * i + f->offset;
            for (int e = 0; e < f->used * f->columns; ++e) {
                /* element e of the record's rows x columns is row e / columns */
                const size_t to = (size_t)(e / f->columns + f->used * (e % f->columns)) +
                                  (size_t)(f->used * f->columns) * i;
                v[to] = f->type == KXV_FIELD_INT    ? ((const int*)at)[e]
                        : f->type == KXV_FIELD_SIZE ? (double)((const size_t*)at)[e]
                                                    : ((const double*)at)[e];
            }
        }
        mxSetField(s, 0, f->name, a);
    }
    mxFree(names);
    return s;
}

/* The characteristic of rows: the fit's fields and its reason's text. */
static void fit(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 6 || nlhs > 2)
        fail("kxvlibr.rating_machinery serves kxvlibr.characteristic: call it");
    const size_t n = mxGetNumberOfElements(prhs[1]);
    const double* q[5];
    for (int k = 0; k < 5; ++k) {
        if (!is_array(prhs[1 + k]) || mxGetNumberOfElements(prhs[1 + k]) != n)
            fail("kxvlibr.rating_machinery takes the rows as real double arrays of one size");
        q[k] = mxGetPr(prhs[1 + k]);
    }
    kxv_characteristic c;
    if (kxv_characteristic_fit(n, q[0], q[1], q[2], q[3], q[4], &c) & KXV_CALL_BITS)
        fail("kxvlibr.rating_machinery: the C API refused the call");
    const int count = kxv_characteristic_field_count();
    kxv_machine_field* fields = (kxv_machine_field*)mxMalloc((size_t)count * sizeof *fields);
    for (int k = 0; k < count; ++k) kxv_characteristic_field_describe(k, &fields[k]);
    plhs[0] = fields_of(KXV_SINGLE_EFFECT, fields, count, (const char*)&c, sizeof c, 1);
    mxFree(fields);
    if (nlhs > 1) {
        char text[1024];
        kxv_fit_reason_text(&c, text, sizeof text);
        plhs[1] = mxCreateString(text);
    }
}

/* The record from a struct of the fields kxv_characteristic_field_describe
 * tells, or a failure: a field missing, or not a real double number, or a
 * count or reason that is not a whole number from 0. */
static void fit_record(const mxArray* s, kxv_characteristic* c) {
    static const char what[] = "kxvlibr.characteristic_apply takes a fit of kxvlibr.characteristic";
    if (!mxIsStruct(s) || mxGetNumberOfElements(s) != 1) fail(what);
    memset(c, 0, sizeof *c);
    char* base = (char*)c;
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

/* A fit applied at rows of temperatures: ddT and the duties it gives. */
static void apply(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 5 || nlhs > 3)
        fail("kxvlibr.rating_machinery serves kxvlibr.characteristic_apply: call it");
    kxv_characteristic c;
    fit_record(prhs[1], &c);
    const size_t n = mxGetNumberOfElements(prhs[2]);
    const double* t[3];
    for (int k = 0; k < 3; ++k) {
        if (!is_array(prhs[2 + k]) || mxGetNumberOfElements(prhs[2 + k]) != n)
            fail("kxvlibr.rating_machinery takes the rows as real double arrays of one size");
        t[k] = mxGetPr(prhs[2 + k]);
    }
    mxArray* made[3];
    double* out[3];
    for (int k = 0; k < 3; ++k) {
        made[k] = mxCreateNumericArray(mxGetNumberOfDimensions(prhs[2]), mxGetDimensions(prhs[2]),
                                       mxDOUBLE_CLASS, mxREAL);
        out[k] = mxGetPr(made[k]);
    }
    if (kxv_characteristic_apply(&c, n, t[0], t[1], t[2], out[0], out[1], out[2]) & KXV_CALL_BITS)
        fail("kxvlibr.rating_machinery: the C API refused the call");
    /* Those asked for (always the first: ans). */
    for (int k = 0; k < 3; ++k) {
        if (k < (nlhs > 1 ? nlhs : 1)) {
            plhs[k] = made[k];
        } else {
            mxDestroyArray(made[k]);
        }
    }
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs >= 1 && mxIsChar(prhs[0])) {
        char what[8] = "";
        mxGetString(prhs[0], what, sizeof what);
        if (strcmp(what, "fit") == 0) {
            fit(nlhs, plhs, nrhs, prhs);
            return;
        }
        if (strcmp(what, "apply") == 0) {
            apply(nlhs, plhs, nrhs, prhs);
            return;
        }
    }
    kxv_rating_info info;
    kxv_machine_input column;
    if (nrhs < 3 || !whole_number(prhs[0], 0, INT_MAX) || !whole_number(prhs[1], 0, INT_MAX) ||
        !whole_number(prhs[2], 1, INT_MAX) ||
        kxv_rating_describe((kxv_machine)(int)mxGetScalar(prhs[0]), &info) != KXV_OK ||
        kxv_rating_input_describe(info.machine, (int)mxGetScalar(prhs[1]), 0, &column) != KXV_OK ||
        nrhs != 3 + info.inputs || nlhs > 3) {
        fail("kxvlibr.rating_machinery serves kxvlibr.rating: call it");
    }
    const kxv_machine m = (kxv_machine)info.machine;
    const int kind = (int)mxGetScalar(prhs[1]);
    const size_t n = mxGetNumberOfElements(prhs[3]);
    const double* in[KXV_RATING_COLUMNS];
    for (int k = 0; k < info.inputs; ++k) {
        const mxArray* a = prhs[3 + k];
        if (!is_array(a) || mxGetNumberOfElements(a) != n) {
            fail("kxvlibr.rating_machinery takes the rows as real double arrays of one size");
        }
        in[k] = mxGetPr(a);
    }
    kxv_rating_result* r = (kxv_rating_result*)mxMalloc((n ? n : 1) * sizeof *r);
    if (kxv_rating_array(m, kind, n, in, r, (int)mxGetScalar(prhs[2])) & KXV_CALL_BITS) {
        fail("kxvlibr.rating_machinery: the C API refused the call");
    }
    const int count = kxv_rating_field_count();
    kxv_machine_field* fields = (kxv_machine_field*)mxMalloc((size_t)count * sizeof *fields);
    for (int k = 0; k < count; ++k) kxv_rating_field_describe(m, k, &fields[k]);
    plhs[0] = fields_of(m, fields, count, (const char*)r, sizeof *r, n);
    if (nlhs > 1) {
        plhs[1] = mxCreateCellMatrix((mwSize)n, 1);
        for (size_t i = 0; i < n; ++i) {
            const size_t size = kxv_rating_reason_text(&r[i], NULL, 0) + 1;
            char* text = (char*)mxMalloc(size);
            kxv_rating_reason_text(&r[i], text, size);
            mxSetCell(plhs[1], (mwIndex)i, mxCreateString(text));
            mxFree(text);
        }
    }
    if (nlhs > 2) {
        /* The characteristic's rows, by its quantities' names. */
        kxv_machine_input q[KXV_CHARACTERISTIC_QUANTITIES];
        const char* names[KXV_CHARACTERISTIC_QUANTITIES];
        int have = 0;
        while (have < KXV_CHARACTERISTIC_QUANTITIES - 1 &&
               kxv_rating_characteristic_describe(m, have, &q[have]) == KXV_OK) {
            names[have] = q[have].name;
            ++have;
        }
        plhs[2] = mxCreateStructMatrix(1, 1, have, names);
        if (have > 0) {
            double* out[KXV_CHARACTERISTIC_QUANTITIES] = {0};
            for (int k = 0; k < have; ++k) {
                mxArray* a = mxCreateDoubleMatrix((mwSize)n, 1, mxREAL);
                out[k] = mxGetPr(a);
                mxSetField(plhs[2], 0, names[k], a);
            }
            if (kxv_rating_characteristic_rows(m, kind, n, in, r, out[0], out[1], out[2], out[3],
                                               out[4]) &
                KXV_CALL_BITS)
                fail("kxvlibr.rating_machinery: the C API refused the call");
        }
    }
    mxFree(fields);
    mxFree(r);
}
