// MEX entry of qelm: w = qelm(v1, v2, z).  Checks the arguments in a fixed
// order, creates the result with the shape of z, real unless the call has an
// element with an imaginary part (qelm::is_real_result), and hands the
// numbers to the driver.
// This is the only file that uses the MATLAB/Octave MEX interface.  It builds
// against both Octave's and MATLAB's mex.h with separate real/imaginary storage.
#include <cstdint>
#include <new>
#include <vector>

#include "mex.h"
#include "qelm/qelm.h"

// The host's Ctrl-C, polled by the driver from the thread that entered
// mexFunction: MATLAB's mx*, mex* and ut* functions are not thread-safe and
// belong to that thread.
#if defined(HAVE_OCTAVE)
#include <octave/quit.h>
#else
extern "C" bool utIsInterruptPending(void);  // libut, undocumented but stable
#endif

namespace {

struct gateway_error {
    const char* id;
    const char* text;
};

constexpr gateway_error no_error{nullptr, nullptr};
constexpr gateway_error err_nargin{"qelm:nargin", "requires 3 input arguments"};
constexpr gateway_error err_nargout{"qelm:nargout", "returns one output argument"};
constexpr gateway_error err_class{"qelm:badClass", "v1, v2 and z must be full numeric arrays."};
constexpr gateway_error err_v1_scalar{"qelm:notScalar", "v1 must be scalar"};
constexpr gateway_error err_v2_scalar{"qelm:notScalar", "v2 must be scalar"};
constexpr gateway_error err_order{"qelm:badOrder", "v1 and v2 must be nonnegative integers."};
constexpr gateway_error err_complex_z{"qelm:complexZ", "z must be real."};
constexpr gateway_error err_vector{"qelm:notVector", "z must be a vector."};
constexpr gateway_error err_memory{"qelm:outOfMemory",
                                   "out of memory: the working arrays for z do not fit."};
constexpr gateway_error err_interrupted{"qelm:interrupted", "interrupted."};

// True once the user has pressed Ctrl-C during the call.  Octave counts a
// pending interrupt in octave_interrupt_state (> 0) until it handles it.
// The driver asks this test on the calling thread only, the one that entered
// mexFunction (eval_options.stop_test in qelm.h); its worker threads learn
// the answer from the driver, not from the host.  No mx*, mex* or ut* call
// happens on a worker thread: this file creates and reads the arrays before
// the call and destroys them after it, and the workers touch plain memory
// only: the doubles of z and of the result, and the driver's own arrays.
bool host_interrupt_pending(void*) {
#if defined(HAVE_OCTAVE)
    return octave_interrupt_state > 0;
#else
    return utIsInterruptPending();
#endif
}

// Full real-valued data that can be read by value: any numeric class or logical,
// never sparse.  char, cell, struct, function handles and objects are refused.
bool is_full_numeric(const mxArray* a) {
    return (mxIsNumeric(a) || mxIsLogical(a)) && !mxIsSparse(a);
}

bool holds_one_element(const mxArray* a) {
    return mxGetM(a) == 1 && mxGetN(a) == 1;
}

#if defined(HAVE_OCTAVE)
// Octave copies the data of an array the MEX file made (mxCreateDoubleMatrix
// keeps its data apart from Octave's own arrays) when the call returns, so
// that such a result costs twice its memory at the return.  An array Octave
// made itself is handed back as it is: a long real result is asked of
// Octave's builtin zeros.  Shorter results are cheaper to copy than the
// interpreter call (a few microseconds).  (A complex result would need the
// interleaved complex interface to be written in place.)
constexpr mwSize host_array_elements = 16384;

// A rows x cols real double array of zeros made by Octave itself, or null
// where it could not be made.
mxArray* host_real_zeros(mwSize rows, mwSize cols) {
    mxArray* args[3] = {mxCreateString("zeros"), mxCreateDoubleScalar(static_cast<double>(rows)),
                        mxCreateDoubleScalar(static_cast<double>(cols))};
    mxArray* out[1] = {nullptr};
    mxArray* failure = mexCallMATLABWithTrap(1, out, 3, args, "builtin");
    for (mxArray* a : args) mxDestroyArray(a);
    if (failure != nullptr) {
        mxDestroyArray(failure);
        return nullptr;
    }
    mxArray* w = out[0];
    if (w != nullptr && mxIsDouble(w) && !mxIsComplex(w) && !mxIsSparse(w) &&
        mxGetNumberOfDimensions(w) == 2 && mxGetM(w) == rows && mxGetN(w) == cols)
        return w;
    if (w != nullptr) mxDestroyArray(w);
    return nullptr;
}
#endif

// The result array for rows x cols elements, real or complex.  The host
// raises its own error if it cannot be allocated.
mxArray* create_result(mwSize rows, mwSize cols, bool real_result) {
#if defined(HAVE_OCTAVE)
    if (real_result && rows * cols >= host_array_elements) {
        mxArray* w = host_real_zeros(rows, cols);
        if (w != nullptr) return w;
    }
#endif
    return mxCreateDoubleMatrix(rows, cols, real_result ? mxREAL : mxCOMPLEX);
}

// Copies the real data of a numeric or logical array into doubles, by value.
template <typename T>
void copy_as_double(const mxArray* a, std::vector<double>& out) {
    const T* p = static_cast<const T*>(mxGetData(a));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<double>(p[i]);
}

void convert_to_double(const mxArray* a, std::vector<double>& out) {
    switch (mxGetClassID(a)) {
        case mxSINGLE_CLASS:
            copy_as_double<float>(a, out);
            break;
        case mxINT8_CLASS:
            copy_as_double<std::int8_t>(a, out);
            break;
        case mxUINT8_CLASS:
            copy_as_double<std::uint8_t>(a, out);
            break;
        case mxINT16_CLASS:
            copy_as_double<std::int16_t>(a, out);
            break;
        case mxUINT16_CLASS:
            copy_as_double<std::uint16_t>(a, out);
            break;
        case mxINT32_CLASS:
            copy_as_double<std::int32_t>(a, out);
            break;
        case mxUINT32_CLASS:
            copy_as_double<std::uint32_t>(a, out);
            break;
        case mxINT64_CLASS:
            copy_as_double<std::int64_t>(a, out);
            break;
        case mxUINT64_CLASS:
            copy_as_double<std::uint64_t>(a, out);
            break;
        case mxLOGICAL_CLASS:
            copy_as_double<mxLogical>(a, out);
            break;
        default:
            copy_as_double<double>(a, out);
            break;
    }
}

// All the work of one call.  Returns the error to raise, if any; every object
// that owns memory is gone by the time the caller raises it.
gateway_error run(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs < 3) return err_nargin;
    // Refused before any work: the host would compute the whole result and
    // only then fail on the missing second output.
    if (nlhs > 1) return err_nargout;
    const mxArray* a_v1 = prhs[0];
    const mxArray* a_v2 = prhs[1];
    const mxArray* a_z = prhs[2];
    if (!is_full_numeric(a_v1) || !is_full_numeric(a_v2) || !is_full_numeric(a_z)) return err_class;
    if (!holds_one_element(a_v1)) return err_v1_scalar;
    if (!holds_one_element(a_v2)) return err_v2_scalar;
    if (mxIsComplex(a_v1)) return err_order;
    if (mxIsComplex(a_v2)) return err_order;
    if (mxIsComplex(a_z)) return err_complex_z;
    const mwSize rows = mxGetM(a_z);
    const mwSize cols = mxGetN(a_z);
    if (mxGetNumberOfDimensions(a_z) > 2 || (rows < cols ? rows : cols) != 1) return err_vector;

    const std::int64_t n = static_cast<std::int64_t>(rows > cols ? rows : cols);
    double v1 = mxGetScalar(a_v1);
    double v2 = mxGetScalar(a_v2);

    std::vector<double> z_converted;
    const double* z = nullptr;
    if (mxIsDouble(a_z)) {
        z = mxGetPr(a_z);
    } else {
        try {
            z_converted.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            return err_memory;
        }
        convert_to_double(a_z, z_converted);
        z = z_converted.data();
    }

    // A real result gets no imaginary part at all, so that a real call needs
    // the memory of its output only.
    const bool real_result = qelm::is_real_result(v1, v2, z, n);
    mxArray* w = create_result(rows, cols, real_result);
    bool is_real = true;
    std::uint32_t notes = 0;
    qelm::eval_options options;
    options.stop_test = host_interrupt_pending;
    qelm::qelm_status status = qelm::qelm_ok;
    try {
        status = qelm::eval_hyp2f1_vec(v1, v2, z, mxGetPr(w), real_result ? nullptr : mxGetPi(w), n,
                                       is_real, notes, options);
    } catch (const std::bad_alloc&) {
        // The driver's working arrays did not fit; nothing of the call survives.
        mxDestroyArray(w);
        return err_memory;
    }
    if (status != qelm::qelm_ok) {
        mxDestroyArray(w);
        return status == qelm::qelm_interrupted ? err_interrupted : err_order;
    }
    plhs[0] = w;
    return no_error;
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    const gateway_error e = run(nlhs, plhs, nrhs, prhs);
    if (e.id != nullptr) mexErrMsgIdAndTxt(e.id, "%s", e.text);
}
