// qelm: F(z) = 2F1(v1, v2; (v1 + v2 + 1)/2; (1 + z)/2) for nonnegative integer
// orders on the whole real line.  Public C++ interface of the numerical core.
#ifndef QELM_QELM_H
#define QELM_QELM_H

#include <cstdint>

namespace qelm {

// Outcome of one driver call.
enum qelm_status : int {
    qelm_ok = 0,         // every element written
    qelm_bad_order = 1,  // an order is not an integer in [0, 2147483647]; nothing written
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

// Evaluates F at the n points z[0..n-1].  Every element's real part goes to
// w_re (a NaN element receives NaN, in w_im too where that is written;
// z = -Inf and +Inf receive the limit 0 of F, signed as F far out).  When an
// element of the even family has z > 1, is_real is set false and every
// element's imaginary part goes to w_im (the lower side of the cut,
// F(x - i0); 0 for the real elements); otherwise is_real is true and w_im is
// not written.  v1 and v2 are exchanged in place so that v1 >= v2.  z is only
// read; n <= 0 means no element.  notes receives qelm_note bits.  On
// qelm_bad_order nothing is written and is_real is true.
qelm_status eval_hyp2f1_vec(double& v1, double& v2, const double* z, double* w_re, double* w_im,
                            std::int64_t n, bool& is_real, std::uint32_t& notes);

// The same, without the notes.
qelm_status eval_hyp2f1_vec(double& v1, double& v2, const double* z, double* w_re, double* w_im,
                            std::int64_t n, bool& is_real);

}  // namespace qelm

#endif
