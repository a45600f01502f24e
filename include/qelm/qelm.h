// qelm: F(z) = 2F1(v1, v2; (v1 + v2 + 1)/2; (1 + z)/2) for nonnegative integer
// orders on the whole real line.  Public C++ interface of the numerical core.
#ifndef QELM_QELM_H
#define QELM_QELM_H

#include <cstdint>
#include <vector>

namespace qelm {

// Outcome of one driver call.
enum qelm_status : int {
    qelm_ok = 0,           // every element written
    qelm_bad_order = 1,    // an order is not an integer in [0, 2147483647]; nothing written
    qelm_interrupted = 2,  // the stop test held: the call ended early, the outputs unspecified
};

// The fixed message for a status, e.g. "v1 and v2 must be nonnegative integers.".
const char* qelm_status_message(qelm_status status);

// What a successful call noted about its values (bits, or-ed together).
enum qelm_note : std::uint32_t {
    qelm_note_none = 0,
    // Some series or iteration stopped at a cap before its stopping rule
    // held (its term cap, or the largest peak index the Gauss series can
    // hold, at orders near 2^31): the values it gave may be less accurate
    // than documented, or wrong.
    qelm_note_series_capped = 1,
};

// How a call is run.  stop_test, if not null, is asked stop_test(stop_context)
// from the calling thread only (never from the call's worker threads),
// between element blocks and every few thousand steps of the long loops (a
// few microseconds of work apart), and every 0.1 ms while the calling thread
// waits for the workers; once it returns true the call ends within a
// millisecond or so with qelm_interrupted.  It must be cheap and must not
// throw.  threads is the most threads the call may use: 0 takes OpenMP's
// default (OMP_NUM_THREADS, else the available cores), 1 runs on the calling
// thread alone; a library built without OpenMP always runs on the calling
// thread.  Short calls use one thread whatever it says.  The values are the
// same bits for every thread count.
struct eval_options {
    bool (*stop_test)(void* context) = nullptr;
    void* stop_context = nullptr;
    int threads = 0;
};

// Evaluates F at the n points z[0..n-1]; the orders are symmetric, F(v1, v2)
// = F(v2, v1).  Every element's real part goes to w_re and every element's
// imaginary part to w_im: when an element of the even family has z > 1
// (+Inf included), is_real is set false and w_im holds the lower side of the
// cut, F(x - i0) (0 for the real elements); otherwise is_real is true and
// w_im is all 0.  For nonzero orders a NaN element receives NaN (in w_im too
// when is_real is false); z = -Inf and +Inf receive the limit 0 of F, signed
// as F far out.  z is only read; n <= 0 means no element.  notes receives
// qelm_note bits.  On qelm_bad_order nothing is written and is_real is true;
// on qelm_interrupted what w_re, w_im, is_real and notes hold is unspecified.
// w_im may be null for a caller that wants no imaginary parts (see
// is_real_result): none is then written, and those of a complex result are
// lost (is_real still tells).  Each element's value depends on the orders and
// its own z only, not on the other elements or on n.
qelm_status eval_hyp2f1_vec(double v1, double v2, const double* z, double* w_re, double* w_im,
                            std::int64_t n, bool& is_real, std::uint32_t& notes,
                            const eval_options& options = {});

// Whether eval_hyp2f1_vec(v1, v2, z, ...) on these n points gives a real
// result (sets is_real): false exactly when the orders are valid and nonzero,
// v1 + v2 is even and some z > 1 (+Inf included).  One pass over z, so that a
// caller can allocate the imaginary parts only where the result has them.
bool is_real_result(double v1, double v2, const double* z, std::int64_t n);

// The same, without the notes.
qelm_status eval_hyp2f1_vec(double v1, double v2, const double* z, double* w_re, double* w_im,
                            std::int64_t n, bool& is_real);

// The values of one call on a vector: re and im have the length of z
// (im all 0 when is_real); status, is_real and notes as above.
struct eval_result {
    std::vector<double> re;
    std::vector<double> im;
    bool is_real = true;
    std::uint32_t notes = qelm_note_none;
    qelm_status status = qelm_ok;
};

// F at every element of z, as eval_hyp2f1_vec above.
eval_result eval_hyp2f1_vec(double v1, double v2, const std::vector<double>& z,
                            const eval_options& options = {});

}  // namespace qelm

#endif
