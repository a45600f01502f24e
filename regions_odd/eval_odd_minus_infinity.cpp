// Odd family at z = -Inf: the limit of F as z -> -inf, +0.
//
// Euler's transformation (DLMF 15.8.1), the left ray's form, writes F as
// (2/(1 - z))^(c-1) times a polynomial in x = (1 + z)/2 whose terms are all
// nonnegative for x <= 0: F > 0 on the left ray, and it decays like |z|^-v2
// (the polynomial has degree k = c - 1 - v2).  So the limit is the zero
// approached from above, as the left ray's values at z = -1e300 are.
//
// Accuracy: exact.
// Limits: none; constant cost.
#include "regions_odd/odd_regions.h"

namespace qelm {

// Writes +0 at the listed positions.
void eval_odd_minus_infinity(const region_batch& batch, const odd_constants& /*oc*/) {
    write_real_everywhere(batch, 0.0);
}

}  // namespace qelm
