// The coefficient ratios of the odd family's terminating sums.  A term is the
// product of its j ratios, each a rounded double, so the terms carry the sum
// of the ratios' roundings, a random walk of k steps: at (177, 2) next to
// z = 1 the leading terms erred by 7 ulps from their ratios alone.  The
// ratios are exact quotients of integer products, so each one's rounding is
// known, once per step for all elements, and the sum can be corrected for
// their walk like for any other known rounding.
#ifndef QELM_ODD_TERM_RATIOS_H
#define QELM_ODD_TERM_RATIOS_H

#include "specfun/double_double.h"

namespace qelm {

// e in r = (a1 a2)/(b1 b2) (1 + e), for r the caller's rounded ratio and
// integer-valued doubles a1, a2, b1, b2 (|a1 a2|, |b1 b2| < 2^995, b1 b2 != 0):
// the exact products as pairs (two_prod), the quotient's residual exactly
// from q = fl(num/den), to about 2^-50 relative of e.
inline double term_ratio_rounding(double r, double a1, double a2, double b1, double b2) {
    const double_double num = two_prod(a1, a2);
    const double_double den = two_prod(b1, b2);
    const double q_hi = num.hi / den.hi;
    // q - q_hi = (num - q_hi den) / den; num.hi - p.hi is exact (Sterbenz).
    const double_double p = two_prod(q_hi, den.hi);
    const double q_lo = quotient_residual(num, q_hi, p, den.lo) / den.hi;
    return ((r - q_hi) - q_lo) / q_hi;
}

// The ratios of a sum's walk rounded with feedback: ratio j is rounded from
// q_j (1 - rho), rho the relative error of the product of the ratios before
// it, so that the product of the first j ratios stays within about an ulp of
// the exact one whatever j (the walk's steps cancel instead of adding up), at
// no cost per element.  rho starts at 0 for the first ratio of a product.
struct ratio_feedback {
    double rho = 0.0;
};

// The next ratio (a1 a2)/(b1 b2) of a product, for integer-valued doubles as
// term_ratio_rounding takes them, rounded so that the product stays exact to
// about an ulp; fb carries that product's error to the next call.
inline double next_fed_back_ratio(ratio_feedback& fb, double a1, double a2, double b1, double b2) {
    const double r0 = (a1 * a2) / (b1 * b2);
    const double e0 = term_ratio_rounding(r0, a1, a2, b1, b2);
    // r = r0 (1 - e0 - rho) carries about rho' = -rho + its own rounding; the
    // step r - r0 (a few ulps of r0) is exact, so its error is known to
    // about 2^-50 of itself: e(r) = e0 + (r - r0)/r0 to second order.
    const double r = r0 - r0 * (e0 + fb.rho);
    fb.rho = (fb.rho + e0) + (r - r0) / r0;
    return r;
}

}  // namespace qelm

#endif
