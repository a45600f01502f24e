// Even family at z = -Inf: the limit of F as z -> -inf, +0.
//
// Pfaff's transformation (DLMF 15.8.1) writes F = (1 - x)^(-v1) times
// 2F1(v1, m + 1/2; c; x/(x - 1)), whose terms are all positive for x < 0
// (m + 1/2 > 0, 0 < x/(x - 1) < 1): F > 0 on the whole left ray.  The
// connection formula to infinity (DLMF 15.8.8, the left ray's form) shows it
// decaying like |z|^-v2 (like ln|z| |z|^-v1 for m = 0), so the limit is the
// zero approached from above, as the left ray's values at z = -1e300 are.
//
// Accuracy: exact.
// Limits: none; constant cost.
#include "regions_even/even_regions.h"

namespace qelm {

// Writes +0 at the listed positions.
void eval_even_minus_infinity(const region_batch& batch, const even_constants& /*ec*/) {
    write_real_everywhere(batch, 0.0);
}

}  // namespace qelm
