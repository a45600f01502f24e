// Even family at z = +Inf: the limit of F(x - i0) as z -> +inf, a zero in
// each part, with the signs the right ray's values have for large z.
//
// The connection formula to infinity in u = 2/(1 + z) (DLMF 15.8.8, the right
// ray's form) gives Re F(z) = (-1)^v2 F(-z), F(-z) > 0 (see z = -Inf), and
// Im F = (-1)^(m+v2) times a positive Gamma ratio times u^v1 (1 - u)^(-h)
// times a polynomial in q = u/(u - 1) whose terms are all positive (Pfaff,
// DLMF 15.8.1).  Both parts tend to 0 as u -> 0: Re F like u^v2, Im F like
// u^v1.  So the limit is the zero of sign (-1)^v2 in the real part and of
// sign (-1)^(m+v2) in the imaginary part, as at z = 1e300.
//
// Accuracy: exact.
// Limits: none; constant cost.
#include "regions_even/even_regions.h"

namespace qelm {

// Writes Re F = (-1)^v2 0 and Im F = (-1)^(m+v2) 0 at the listed positions.
void eval_even_plus_infinity(const region_batch& batch, const even_constants& ec) {
    const double re = ec.sign_v2 * 0.0;
    const double im = ec.sign_m_v2 * 0.0;
    for (std::int64_t i = 0; i < batch.count; ++i) {
        batch.w_re[batch.idx[i]] = re;
        batch.w_im[batch.idx[i]] = im;
    }
}

}  // namespace qelm
