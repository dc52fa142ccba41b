/* The MEX gateway of the kxvlibr package for MATLAB and GNU Octave: one
 * call of the C API over arrays of states, and nothing else.
 *
 *   [status, out1, ..., outK] = kxvlibr.gateway(id, wanted, in1, ..., inJ)
 *
 * id is a package function's id in the C API's description; its inputs
 * in1..inJ (its short form's, when there are as many as those) are real
 * double arrays of one size, or numbers, each of which serves every state.
 * The outputs have that size, followed, when `wanted` asks for more outputs
 * than the function has results, by the partial derivatives of each result
 * with respect to each input (kxv_call_slopes' order); status holds each
 * state's status bits (uint32), or is a single 0 when no state has any. Any other call (a count
 * that fits no form, another class, sizes to expand other than a number's, a 'strict' option, too
 * many outputs) it declines: status and the outputs are empty. The package's .m files make such
 * calls through kxvlibr.function_call, which checks the call, expands the inputs and turns status
 * bits into errors, warnings and NaN.
 *
 * Only the MEX interface that MATLAB and Octave share is used: build it with
 * "mkoctfile --mex" or with MATLAB's "mex", linked with the C API. */
#include <stddef.h>
#include <string.h>

#include "kxv.h"
#include "mex.h"

#if defined(MX_HAS_INTERLEAVED_COMPLEX) && MX_HAS_INTERLEAVED_COMPLEX
#define KXV_DOUBLES(a) mxGetDoubles(a)
#else
#define KXV_DOUBLES(a) mxGetPr(a)
#endif

/* error(id, '%s', text) as the interpreter raises it: mexErrMsgIdAndTxt
 * would put the gateway's name before the text in Octave. */
static void fail(const char* id, const char* text) {
    mxArray* args[3] = {mxCreateString(id), mxCreateString("%s"), mxCreateString(text)};
    mexCallMATLAB(0, NULL, 3, args, "error");
    mexErrMsgIdAndTxt(id, "%s", text); /* not reached: error() does not return */
}

/* A real double array (asked first whether it is numeric: Octave's MEX
 * interface cannot answer the other questions of a function handle). */
static int is_array(const mxArray* a) {
    return mxIsNumeric(a) && mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

static int is_number(const mxArray* a) { return is_array(a) && mxGetNumberOfElements(a) == 1; }

static int same_size(const mxArray* a, const mxArray* b) {
    const mwSize nd = mxGetNumberOfDimensions(a);
    if (nd != mxGetNumberOfDimensions(b)) return 0;
    for (mwSize d = 0; d < nd; ++d) {
        if (mxGetDimensions(a)[d] != mxGetDimensions(b)[d]) return 0;
    }
    return 1;
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    kxv_info f;
    const double id = nrhs >= 2 && is_number(prhs[0]) ? mxGetScalar(prhs[0]) : -1;
    if (!(id >= 0 && id < KXV_FUNCTION_COUNT) || id != (int)id || !is_number(prhs[1]) ||
        kxv_describe((kxv_function)(int)id, &f) != KXV_OK) {
        fail("kxvlibr:arguments",
             "kxvlibr.gateway serves the package's functions: call kxvlibr.enthalpy and the "
             "others, not the gateway");
    }
    if (nrhs - 2 != f.inputs && f.short_form >= 0) kxv_describe((kxv_function)f.short_form, &f);
    const int slopes = mxGetScalar(prhs[1]) > f.outputs;
    const int count = f.outputs * (slopes ? 1 + f.inputs : 1);
    int simple = nrhs - 2 == f.inputs && f.inputs > 0 && nlhs <= 1 + count &&
                 mxGetScalar(prhs[1]) <= count && (f.slopes || !slopes);
    /* The states: those of the first input that is not a number (a number
     * serves every state), in its shape. */
    const mxArray* shape = prhs[2];
    for (int j = 1; simple && j < f.inputs; ++j) {
        const mxArray* a = prhs[2 + j];
        if (is_array(a) && mxGetNumberOfElements(a) != 1 && is_array(shape) &&
            mxGetNumberOfElements(shape) == 1) {
            shape = a;
        }
    }
    const size_t n = simple ? mxGetNumberOfElements(shape) : 0;
    const double* in[KXV_MAX_INPUTS];
    double* numbers = NULL;
    for (int j = 0; simple && j < f.inputs; ++j) {
        const mxArray* a = prhs[2 + j];
        simple = is_array(a) && (same_size(a, shape) || mxGetNumberOfElements(a) == 1);
        if (simple && same_size(a, shape)) {
            in[j] = KXV_DOUBLES(a);
        } else if (simple) {
            if (numbers == NULL)
                numbers = (double*)mxMalloc((size_t)f.inputs * (n + 1) * sizeof *numbers);
            double* all = numbers + (size_t)j * (n + 1);
            const double value = KXV_DOUBLES(a)[0];
            for (size_t i = 0; i < n; ++i) all[i] = value;
            in[j] = all;
        }
    }
    if (!simple) {
        plhs[0] = mxCreateNumericMatrix(1, 1, mxUINT32_CLASS, mxREAL);
        *(kxv_status*)mxGetData(plhs[0]) = KXV_CALL_BITS;
        for (int k = 1; k < nlhs; ++k) plhs[k] = mxCreateDoubleMatrix(0, 0, mxREAL);
        return;
    }

    const mwSize one = 1, nd = mxGetNumberOfDimensions(shape);
    const mwSize* dims = mxGetDimensions(shape);
    mxArray* results[KXV_MAX_OUTPUTS * (1 + KXV_MAX_INPUTS)];
    double* out[KXV_MAX_OUTPUTS * (1 + KXV_MAX_INPUTS)];
    for (int k = 0; k < count; ++k) {
        results[k] = mxCreateNumericArray(nd, dims, mxDOUBLE_CLASS, mxREAL);
        out[k] = KXV_DOUBLES(results[k]);
    }
    kxv_status* status = (kxv_status*)mxMalloc((n ? n : 1) * sizeof *status);
    const kxv_status all =
        slopes ? kxv_call_slopes(f.id, n, f.inputs, in, f.outputs, out, out + f.outputs, status, 1)
               : kxv_call(f.id, n, f.inputs, in, f.outputs, out, status, 1);
    if (all & KXV_CALL_BITS) fail("kxvlibr:internal", "the C API refused the call");
    if (numbers != NULL) mxFree(numbers);
    /* The states' bits when one has any; a single 0 when none has. */
    plhs[0] = mxCreateNumericArray(all ? nd : 1, all ? dims : &one, mxUINT32_CLASS, mxREAL);
    if (all) memcpy(mxGetData(plhs[0]), status, n * sizeof *status);
    mxFree(status);
    for (int k = 0; k < count; ++k) {
        if (k + 1 < nlhs) {
            plhs[k + 1] = results[k];
        } else {
            mxDestroyArray(results[k]);
        }
    }
}
