// F at z = 0 by Gauss's second summation theorem:
// 2F1(a, b; (a + b + 1)/2; 1/2) = sqrt(pi) Gamma((a+b+1)/2) / (Gamma((a+1)/2) Gamma((b+1)/2))
// (DLMF 15.4.28), as the exponential of a difference of log-Gammas.
//
// Accuracy: docs/accuracy.md, z = 0 rows (the absolute error of the log-Gamma
// difference, about eps * v ln v, becomes the relative error: 7 ulps at orders
// up to 10, about 7e3 at orders 1000 to 4000).
// Limits: overflows to +Inf for large orders; constant cost.
#include <cmath>

#include "core/family_constants.h"
#include "core/numeric_constants.h"
#include "driver/eval_centre_point.h"
#include "specfun/exp.h"

namespace qelm {

void eval_centre_point(const std::int64_t* idx, std::int64_t count, double v1, double v2,
                       double* w_re) {
    const double value = elem_exp(log_centre_ratio(v1, v2)) * sqrt_pi;
    for (std::int64_t i = 0; i < count; ++i) w_re[idx[i]] = value;
}

}  // namespace qelm
