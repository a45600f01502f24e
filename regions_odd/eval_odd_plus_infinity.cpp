// Odd family at z = +Inf: the limit of F as z -> +inf, the zero of sign
// (-1)^v2.
//
// The connection formula about infinity (DLMF 15.8(ii), without logarithmic
// terms in this family; the right ray's form) in u = 2/(1 + z) is
//   F = (-1)^v2 C2 u^v2 (1 + O(u)) + (-1)^(v2+k) C1 u^v1 (1 + O(u)),
// C1, C2 > 0, both sums of positive terms.  v1 > v2, so the u^v2 term
// dominates as u -> 0: F tends to 0 with the sign (-1)^v2, as the right ray's
// values at z = 1e300 do.
//
// Accuracy: exact.
// Limits: none; constant cost.
#include <cmath>

#include "regions_odd/odd_regions.h"

namespace qelm {

// Writes (-1)^v2 0 at the listed positions.
void eval_odd_plus_infinity(const region_batch& batch, const odd_constants& oc) {
    write_real_everywhere(batch, (std::fmod(oc.v2, 2.0) == 0.0) ? 0.0 : -0.0);
}

}  // namespace qelm
