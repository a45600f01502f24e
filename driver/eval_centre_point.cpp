// F at z = 0 by Gauss's second summation theorem:
// 2F1(a, b; (a + b + 1)/2; 1/2) = sqrt(pi) Gamma((a+b+1)/2) / (Gamma((a+1)/2) Gamma((b+1)/2))
// (DLMF 15.4.28), as the exponential of a difference of log-Gammas.
//
// Accuracy: docs/accuracy.md, z = 0 rows.  The log-Gammas are carried in
// double-double: in one double their difference, of size v ln v, has an
// absolute error of about eps v ln v, which exp made the relative error of
// the result (7e3 ulps at orders 1000 to 4000); in pairs the result is
// within about an ulp at every order.  Cost: three log-Gamma pairs per call.
// Limits: overflows to +Inf for large orders; constant cost.
#include <cmath>

#include "core/family_constants.h"
#include "core/numeric_constants.h"
#include "driver/eval_centre_point.h"
#include "specfun/log_gamma_pair.h"

namespace qelm {

void eval_centre_point(const std::int64_t* idx, std::int64_t count, double v1, double v2,
                       double* w_re) {
    const double value = exp_of_pair(log_centre_value(v1, v2));
    for (std::int64_t i = 0; i < count; ++i) w_re[idx[i]] = value;
}

}  // namespace qelm
