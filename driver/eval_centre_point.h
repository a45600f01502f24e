// The centre value, written by the driver after the regions.
#ifndef QELM_EVAL_CENTRE_POINT_H
#define QELM_EVAL_CENTRE_POINT_H

#include <cstdint>

namespace qelm {

// Writes F(0) = sqrt(pi) Gamma(c) / (Gamma((v1+1)/2) Gamma((v2+1)/2)) at the
// positions idx[0..count), for valid nonzero orders of either family.
void eval_centre_point(const std::int64_t* idx, std::int64_t count, double v1, double v2,
                       double* w_re);

}  // namespace qelm

#endif
