// The rounding of the base 2/(1 - z) of the odd family's prefactor (see
// odd_powers.h).
#include "regions_odd/odd_powers.h"

#include <cfloat>
#include <cmath>

#include "core/numeric_constants.h"
#include "specfun/double_double.h"

namespace qelm {

double two_over_one_minus_rounding(double z) {
    double_double one_minus = two_sum(1.0, -z);  // h + l exactly
    double b = 2.0 / one_minus.hi;
    // Far out on the left ray (h up to 2^1024) b h is formed from b 2^512 and
    // h 2^-512, exact scalings, so that the two-product stays in its range.
    if (one_minus.hi > rescale_above) {
        b *= rescale_up;
        one_minus.hi *= rescale_down;
        one_minus.lo *= rescale_down;
    }
    // 2 - b (h + l) = (2 - p.hi) - p.lo - b l, with 2 - p.hi exact (Sterbenz:
    // b h is within an ulp of 2), and d = that / (b (h + l)) = that / 2 to a
    // relative 2^-51.
    const double_double p = two_prod(b, one_minus.hi);
    return (((2.0 - p.hi) - p.lo) - b * one_minus.lo) * 0.5;
}

double correction_threshold(double roundings) {
    return DBL_EPSILON * (2.0 * std::sqrt(roundings) + 4.0);
}

}  // namespace qelm
