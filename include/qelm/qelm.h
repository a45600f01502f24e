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

// Evaluates F at the n points z[0..n-1].  w_re and w_im must hold n doubles set
// to zero by the caller; each element's real part goes to w_re and, for the
// even family with z > 1, its imaginary part (lower side of the cut, F(x - i0))
// to w_im.  v1 and v2 are exchanged in place so that v1 >= v2.  is_real is set
// true when no element received an imaginary part.  z is only read; n <= 0
// means no element.  On qelm_bad_order nothing is written and is_real is true.
qelm_status eval_hyp2f1_vec(double& v1, double& v2, const double* z, double* w_re, double* w_im,
                            std::int64_t n, bool& is_real);

}  // namespace qelm

#endif
