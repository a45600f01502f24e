// Even family at z = 1 (x = 1, the branch point).
//
// There c - v1 - v2 = (1 - v1 - v2)/2 is a negative half-integer: F grows
// without bound as z -> 1-, but the real part of its continuation above 1
// tends to the finite Gauss value
//   Gamma(c) Gamma(c - v1 - v2) / (Gamma(c - v1) Gamma(c - v2)) = (-1)^v2,
// which is what this point receives (v1 and v2 have the same parity here):
// Gauss's sum, DLMF 15.4.20, for the continuation's real part.
//
// Accuracy: exact (docs/accuracy.md, even family, z = 1).
// Limits: none; constant cost.

#include <cstdint>

#include "regions_even/even_regions.h"

namespace qelm {

// Writes w_re[idx[i]] = (-1)^v2 (exactly +1.0 or -1.0) at the listed positions.
void eval_even_branch_point(const region_batch& batch, const even_constants& ec) {
    write_real_everywhere(batch, ec.sign_v2);
}

}  // namespace qelm
