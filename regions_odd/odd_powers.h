// The prefactor (2/(1 - z))^n of the odd family's left ray and interval at
// large n.  elem_pow(b, n) of the rounded base b = fl(2/(1 - z)) carries the
// roundings of 1 - z and of the quotient, b = (2/(1 - z)) (1 - d), magnified
// n times: at n = 10^4 the prefactor alone erred by 1e4 ulps.  d is found
// exactly enough from 1 - z = h + l (two-sum) and the exact residual of b h
// (two-product), and the value carried with b^n is corrected at the end by
// (1 - d)^-n = exp(n d) (to 2^-100; |n d| < 2^-21 for n < 2^31): about one
// rounding whatever n, for some twenty operations per element.  The sum
// itself is left as it was, so only that error is removed.
#ifndef QELM_ODD_POWERS_H
#define QELM_ODD_POWERS_H

#include <cmath>

namespace qelm {

// d in fl(2/(1 - z)) = (2/(1 - z)) (1 - d) for finite z < 1 with 1 - z
// normal, to about 2^-50 relative of d.
double two_over_one_minus_rounding(double z);

// A value carrying r roundings of its own, their signs at random, errs by
// about sqrt(r) ulps: a correction of a known error is applied only where it
// exceeds twice that and 4 ulps more.  Below, the realized rounding error
// decides the result's, and the corrected and the plain value are equally
// good estimates.  The least relative correction applied, formed once per
// call (the sums below: r = 2 (k + 1), two roundings per term).
double correction_threshold(double roundings);

// v exp(n d): v carried with the power n of a base rounded by d (as above)
// corrected for it, with one rounding more, where |n d| > threshold.
inline double corrected_for_base(double v, double n, double d, double threshold) {
    const double y = n * d;
    // An infinite v (the pole z -> 1) stays as it is.
    if (!(std::fabs(y) > threshold) || !std::isfinite(v)) return v;
    return v + v * (y + y * (0.5 * y));
}

}  // namespace qelm

#endif
