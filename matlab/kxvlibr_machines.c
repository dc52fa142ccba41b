/* kxvlibr.machinery: the absorption machines of the C API for MATLAB and
 * GNU Octave. It moves arrays of designs in and the C API's results out as
 * a struct of arrays, and asks the C API for the machines' descriptions and
 * texts; it computes nothing.
 *
 *   info = kxvlibr.machinery('describe', m)
 *   r = kxvlibr.machinery('run', m, threads, texts, in1, ..., inK)
 *
 * m: 0 single effect, 1 double effect, 2 heat transformer. Each input is a
 * double array of n values, or a scalar for every design. texts true adds
 * each design's report. */
#include <math.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "kxv.h"
#include "mex.h"

static void fail(const char* message) {
    mexErrMsgIdAndTxt("kxvlibr:arguments", "kxvlibr.machinery: %s", message);
}

static kxv_machine machine_of(const mxArray* a) {
    double m;
    if (!mxIsDouble(a) || mxIsComplex(a) || mxGetNumberOfElements(a) != 1) fail("no such machine");
    m = mxGetScalar(a);
    if (!(m >= 0 && m < KXV_MACHINE_COUNT) || m != floor(m)) fail("no such machine");
    return (kxv_machine)(int)m;
}

static mxArray* strings(const char* const* s, int n) {
    mxArray* c = mxCreateCellMatrix(1, (mwSize)n);
    int i;
    for (i = 0; i < n; ++i) mxSetCell(c, (mwIndex)i, mxCreateString(s[i]));
    return c;
}

static mxArray* describe(kxv_machine m) {
    static const char* fields[] = {"name",          "title",        "input_names",
                                   "input_options", "input_words",  "input_units",
                                   "defaults",      "state_names",  "solution_states",
                                   "balance_names", "capacity_name"};
    kxv_machine_info info;
    mxArray* s = mxCreateStructMatrix(1, 1, sizeof fields / sizeof fields[0], fields);
    mxArray* defaults;
    kxv_machine_describe(m, &info);
    defaults = mxCreateDoubleMatrix(1, (mwSize)info.inputs, mxREAL);
    memcpy(mxGetPr(defaults), info.defaults, (size_t)info.inputs * sizeof(double));
    mxSetField(s, 0, "name", mxCreateString(info.name));
    mxSetField(s, 0, "title", mxCreateString(info.title));
    mxSetField(s, 0, "input_names", strings(info.input_names, info.inputs));
    mxSetField(s, 0, "input_options", strings(info.input_options, info.inputs));
    mxSetField(s, 0, "input_words", strings(info.input_words, info.inputs));
    mxSetField(s, 0, "input_units", strings(info.input_units, info.inputs));
    mxSetField(s, 0, "defaults", defaults);
    mxSetField(s, 0, "state_names", strings(info.state_names, info.states));
    mxSetField(s, 0, "solution_states", mxCreateDoubleScalar(info.solution_states));
    mxSetField(s, 0, "balance_names", strings(info.balance_names, info.balances));
    mxSetField(s, 0, "capacity_name", mxCreateString(info.capacity_name));
    return s;
}

/* The scalar fields of a result, each copied into an n-by-1 array. */
#define KXV_FIELD(f) \
    { #f, offsetof(kxv_machine_result, f) }
static const struct {
    const char* name;
    size_t offset;
} kScalars[] = {KXV_FIELD(P_low),         KXV_FIELD(P_mid),        KXV_FIELD(P_high),
                KXV_FIELD(T_c),           KXV_FIELD(Q_gen),        KXV_FIELD(Q_low),
                KXV_FIELD(Q_cond),        KXV_FIELD(Q_evap),       KXV_FIELD(Q_abs),
                KXV_FIELD(Q_shx),         KXV_FIELD(Q_htx),        KXV_FIELD(W_pump),
                KXV_FIELD(W_water),       KXV_FIELD(COP),          KXV_FIELD(capacity),
                KXV_FIELD(water_balance), KXV_FIELD(lowest_margin)};
#define KXV_SCALARS (sizeof kScalars / sizeof kScalars[0])

static mxArray* results(const kxv_machine_result* r, size_t n, int with_reports) {
    static const char* others[] = {"lowest_state", "state",  "x_liquid", "margin",
                                   "balance",      "reason", "report"};
    const char* fields[KXV_SCALARS + sizeof others / sizeof others[0]];
    size_t f;
    mxArray* s;
    const int states = n ? r[0].states : 0, balances = n ? r[0].balances : 0;
    mwSize dims[3];
    mxArray *lowest = mxCreateDoubleMatrix((mwSize)n, 1, mxREAL), *state, *x, *margin, *balance;
    mxArray *reason = mxCreateCellMatrix((mwSize)n, 1), *report = mxCreateCellMatrix((mwSize)n, 1);
    size_t i;
    int k, j;
    for (f = 0; f < KXV_SCALARS; ++f) fields[f] = kScalars[f].name;
    for (f = 0; f < sizeof others / sizeof others[0]; ++f) fields[KXV_SCALARS + f] = others[f];
    s = mxCreateStructMatrix(1, 1, (int)(sizeof fields / sizeof fields[0]), fields);
    for (f = 0; f < KXV_SCALARS; ++f) {
        mxArray* a = mxCreateDoubleMatrix((mwSize)n, 1, mxREAL);
        for (i = 0; i < n; ++i)
            mxGetPr(a)[i] = *(const double*)((const char*)&r[i] + kScalars[f].offset);
        mxSetField(s, 0, kScalars[f].name, a);
    }
    dims[0] = (mwSize)n;
    dims[1] = (mwSize)states;
    dims[2] = 6;
    state = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
    x = mxCreateDoubleMatrix((mwSize)n, (mwSize)states, mxREAL);
    margin = mxCreateDoubleMatrix((mwSize)n, (mwSize)states, mxREAL);
    dims[1] = (mwSize)balances;
    dims[2] = 3;
    balance = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
    for (i = 0; i < n; ++i) {
        char text[4096];
        mxGetPr(lowest)[i] = r[i].lowest_state;
        for (k = 0; k < states; ++k) {
            const double v[6] = {r[i].state[k].T, r[i].state[k].P, r[i].state[k].X,
                                 r[i].state[k].h, r[i].state[k].q, r[i].state[k].m};
            for (j = 0; j < 6; ++j) mxGetPr(state)[i + n * (k + (size_t)states * j)] = v[j];
            mxGetPr(x)[i + n * k] = r[i].x_liquid[k];
            mxGetPr(margin)[i + n * k] = r[i].margin[k];
        }
        for (k = 0; k < balances; ++k) {
            const double v[3] = {r[i].balance[k].mass, r[i].balance[k].libr,
                                 r[i].balance[k].energy};
            for (j = 0; j < 3; ++j) mxGetPr(balance)[i + n * (k + (size_t)balances * j)] = v[j];
        }
        kxv_machine_reason(&r[i], text, sizeof text);
        mxSetCell(reason, (mwIndex)i, mxCreateString(text));
        if (with_reports) {
            kxv_machine_report(&r[i], text, sizeof text);
            mxSetCell(report, (mwIndex)i, mxCreateString(text));
        }
    }
    mxSetField(s, 0, "lowest_state", lowest);
    mxSetField(s, 0, "state", state);
    mxSetField(s, 0, "x_liquid", x);
    mxSetField(s, 0, "margin", margin);
    mxSetField(s, 0, "balance", balance);
    mxSetField(s, 0, "reason", reason);
    mxSetField(s, 0, "report", report);
    return s;
}

static mxArray* run(int nrhs, const mxArray* prhs[]) {
    const kxv_machine m = machine_of(prhs[1]);
    kxv_machine_info info;
    const double* columns[KXV_MACHINE_INPUTS];
    double* scalars;
    size_t n = 1, i;
    int k, threads;
    kxv_machine_result* r;
    kxv_status status;
    mxArray* out;
    kxv_machine_describe(m, &info);
    if (nrhs != 4 + info.inputs) fail("wrong number of design inputs");
    if (!mxIsDouble(prhs[2]) || mxGetNumberOfElements(prhs[2]) != 1 || mxGetScalar(prhs[2]) < 1)
        fail("threads must be at least 1");
    threads = (int)mxGetScalar(prhs[2]);
    for (k = 0; k < info.inputs; ++k) {
        const mxArray* a = prhs[4 + k];
        if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a))
            fail("design inputs are real doubles");
        if (mxGetNumberOfElements(a) != 1) {
            if (n != 1 && n != mxGetNumberOfElements(a)) fail("design inputs differ in size");
            n = mxGetNumberOfElements(a);
        }
    }
    /* A scalar input serves every design. */
    scalars = (double*)mxMalloc((size_t)info.inputs * (n ? n : 1) * sizeof(double));
    for (k = 0; k < info.inputs; ++k) {
        const mxArray* a = prhs[4 + k];
        if (mxGetNumberOfElements(a) == 1 && n != 1) {
            double* column = scalars + (size_t)k * n;
            for (i = 0; i < n; ++i) column[i] = mxGetScalar(a);
            columns[k] = column;
        } else {
            columns[k] = mxGetPr(a);
        }
    }
    r = (kxv_machine_result*)mxMalloc((n ? n : 1) * sizeof *r);
    status = kxv_machine_array(m, n, columns, r, threads);
    if (status & KXV_CALL_BITS) fail("the machines' array call was refused");
    out = results(
        r, n, mxIsLogicalScalarTrue(prhs[3]) || (mxIsDouble(prhs[3]) && mxGetScalar(prhs[3]) != 0));
    mxFree(r);
    mxFree(scalars);
    return out;
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    char what[16];
    (void)nlhs;
    if (nrhs < 2 || !mxIsChar(prhs[0]) || mxGetString(prhs[0], what, sizeof what) != 0)
        fail("call it as kxvlibr.machinery('describe', m) or kxvlibr.machinery('run', ...)");
    if (strcmp(what, "describe") == 0) {
        plhs[0] = describe(machine_of(prhs[1]));
    } else if (strcmp(what, "run") == 0) {
        plhs[0] = run(nrhs, prhs);
    } else {
        fail("call it as kxvlibr.machinery('describe', m) or kxvlibr.machinery('run', ...)");
    }
}
