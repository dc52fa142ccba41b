/* The MEX gateway of the kxvlibr package for MATLAB and GNU Octave: one
 * call of the C API over arrays of states, and nothing else.
 *
 *   [status, out1, ..., outK] = kxvlibr.gateway(id, slopes, in1, ..., inJ)
 *
 * id is the function's id in the C API's description, in1..inJ its inputs
 * as real double arrays of one size; the outputs have that size, followed,
 * with slopes true, by the partial derivatives of each output with respect
 * to each input (kxv_call_slopes' order), and status holds each state's
 * status bits (uint32). The package's .m files check the call, expand the
 * inputs and turn the status bits into errors, warnings and NaN
 * (kxvlibr.function_call).
 *
 * Only the MEX interface that MATLAB and Octave share is used: build it with
 * "mkoctfile --mex" or with MATLAB's "mex", linked with the C API. */
#include <stddef.h>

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

static int is_number(const mxArray* a) {
    return mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a) && mxGetNumberOfElements(a) == 1;
}

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    kxv_info f;
    const double id = nrhs >= 2 && is_number(prhs[0]) ? mxGetScalar(prhs[0]) : -1;
    if (!(id >= 0 && id < KXV_FUNCTION_COUNT) || id != (int)id || !is_number(prhs[1]) ||
        kxv_describe((kxv_function)(int)id, &f) != KXV_OK || nrhs != 2 + f.inputs) {
        fail("kxvlibr:arguments",
             "kxvlibr.gateway serves the package's functions: call kxvlibr.enthalpy and the "
             "others, not the gateway");
    }
    const int slopes = mxGetScalar(prhs[1]) != 0 && f.slopes;
    const int count = f.outputs * (slopes ? 1 + f.inputs : 1);
    const size_t n = mxGetNumberOfElements(prhs[2]);
    const double* in[KXV_MAX_INPUTS];
    for (int j = 0; j < f.inputs; ++j) {
        const mxArray* a = prhs[2 + j];
        if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a) || mxGetNumberOfElements(a) != n) {
            fail("kxvlibr:arguments", "kxvlibr.gateway takes real double arrays of one size");
        }
        in[j] = KXV_DOUBLES(a);
    }
    if (nlhs > 1 + count) fail("kxvlibr:arguments", "kxvlibr.gateway: too many outputs");

    const mwSize nd = mxGetNumberOfDimensions(prhs[2]);
    const mwSize* dims = mxGetDimensions(prhs[2]);
    mxArray* status = mxCreateNumericArray(nd, dims, mxUINT32_CLASS, mxREAL);
    mxArray* results[KXV_MAX_OUTPUTS * (1 + KXV_MAX_INPUTS)];
    double* out[KXV_MAX_OUTPUTS * (1 + KXV_MAX_INPUTS)];
    for (int k = 0; k < count; ++k) {
        results[k] = mxCreateNumericArray(nd, dims, mxDOUBLE_CLASS, mxREAL);
        out[k] = KXV_DOUBLES(results[k]);
    }
    kxv_status* bits = (kxv_status*)mxGetData(status);
    const kxv_status all =
        slopes ? kxv_call_slopes(f.id, n, f.inputs, in, f.outputs, out, out + f.outputs, bits, 1)
               : kxv_call(f.id, n, f.inputs, in, f.outputs, out, bits, 1);
    if (all & KXV_CALL_BITS) fail("kxvlibr:internal", "the C API refused the call");
    plhs[0] = status;
    for (int k = 0; k < count; ++k) {
        if (k + 1 < nlhs) {
            plhs[k + 1] = results[k];
        } else {
            mxDestroyArray(results[k]);
        }
    }
}
