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

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/element_block.h"
#include "core/numeric_constants.h"
#include "core/region.h"
#include "specfun/double_double.h"
#include "specfun/pow.h"

namespace qelm {

// d in b = fl(2/(1 - z)) = (2/(1 - z)) (1 - d), from b and 1 - z = h + l
// exactly (h = fl(1 - z)), for |b|, h < 2^995.
inline double base_rounding_of(double b, double_double one_minus) {
    // 2 - b (h + l) = (2 - p.hi) - p.lo - b l, with 2 - p.hi exact (Sterbenz:
    // b h is within an ulp of 2), and d = that / (b (h + l)) = that / 2 to a
    // relative 2^-51.
    const double_double p = two_prod(b, one_minus.hi);
    return quotient_residual(2.0, b, p, one_minus.lo) * 0.5;
}

// d as above, given z and b as the caller formed it (2.0 / (1.0 - z)), for
// finite z < 1 with 1 - z normal, to about 2^-50 relative of d.
inline double two_over_one_minus_rounding(double z, double b) {
    double_double one_minus = two_sum(1.0, -z);  // h + l exactly, h = fl(1 - z)
    // Far out on the left ray (h up to 2^1024) b h is formed from b 2^512 and
    // h 2^-512, exact scalings, so that the two-product stays in its range.
    if (one_minus.hi > rescale_above) {
        b *= rescale_up;
        one_minus.hi *= rescale_down;
        one_minus.lo *= rescale_down;
    }
    return base_rounding_of(b, one_minus);
}

// The two roundings of the interval -1 < z < 1, given z, w and b as the
// caller formed them (w = (1.0 + z) / (z - 1.0), b = -2.0 / (z - 1.0), the
// bits of 2/(1 - z)): e in w = (1 + z)/(z - 1) = fl(w) (1 + e) as e =
// w_residual / (w fl(z - 1)), the residual (1 + z) - w (z - 1) from 1 + z
// and z - 1 as two-sums and the exact residual of w (z - 1) (two-product), to
// about 2^-50 relative; and d of b as above.  |z| < 1, so the two-sums are
// Dekker's (1 the larger part); z - 1 and 1 - z are the same pair negated,
// so one two-sum and one split of it serve both products (b (1 - z) =
// -(b (z - 1)) exactly, term by term); and no branch (1 - z < 2 needs no
// scaling), so that element loops vectorize.
struct interval_rounding {
    double w_residual;
    double base;
};
inline interval_rounding interval_roundings(double z, double w, double b) {
    const double_double num = fast_two_sum(1.0, z);
    const double_double den = fast_two_sum(-1.0, z);
    const double_double den_split = veltkamp_split(den.hi);
    const double_double p = two_prod_split(w, den.hi, den_split);
    const double w_residual = quotient_residual(num, w, p, den.lo);
    // base_rounding_of(b, -den): 2 - b (h + l) with b h = -q (x - (-y) is
    // x + y, bit for bit).
    const double_double q = two_prod_split(b, den.hi, den_split);
    return {w_residual, quotient_residual(2.0, b, {-q.hi, -q.lo}, -den.lo) * 0.5};
}

// A value carrying r roundings of its own, their signs at random, errs by
// about sqrt(r) ulps: a correction of a known error is applied only where it
// exceeds twice that and 4 ulps more.  Below, the realized rounding error
// decides the result's, and the corrected and the plain value are equally
// good estimates.  The least relative correction applied, formed once per
// call (the sums below: r = 2 (k + 1), two roundings per term).
double correction_threshold(double roundings);

// The threshold for the terminating sums of k + 1 positive terms of the left
// ray and the interval: their realized errors stay well inside that bound
// (two roundings a term, but the terms' share falls away from the largest), so
// 3/4 of it, which on the data files and a random sample of orders up to 10^4
// corrects the largest errors of the power (at orders up to 100 next to
// z = -1 from 46 ulps to 28) and leaves every element whose plain value was
// the better estimate as it was.
constexpr double sum_threshold_fraction = 0.75;
inline double sum_correction_threshold(double k) {
    return sum_threshold_fraction * correction_threshold(2.0 * (k + 1.0));
}

// The same for one sum of k + 1 positive terms whose first term is first:
// the roundings a sum accumulates are carried by its terms past the first, so
// they count with those terms' share of the sum, 1 - first/sum (next to
// z = -1, where the first term is nearly all of it, a rounding or two).
inline double sum_correction_threshold(double k, double first, double sum) {
    const double later_share = 1.0 - first / sum;
    return sum_threshold_fraction * correction_threshold(2.0 * (k + 1.0) * later_share + 1.0);
}

// |d| is at most the two roundings of 1 - z and of the quotient, 2^-52 (with
// 2^-50 of it to spare): a correction at a threshold of |n d| is never applied
// where n times that is below the threshold, and the caller need not form d.
constexpr double base_rounding_max = DBL_EPSILON * (1.0 + 0x1p-50);
inline bool base_correction_possible(double n, double threshold) {
    return n * base_rounding_max > threshold;
}

// v exp(n d): v carried with the power n of a base rounded by d (as above)
// corrected for it, with one rounding more, where |n d| > threshold.
inline double corrected_for_base(double v, double n, double d, double threshold) {
    const double y = n * d;
    const double corrected = v + v * (y + y * (0.5 * y));
    // An infinite v (the pole z -> 1) stays as it is.  Selections, so that
    // element loops vectorize.
    return (std::fabs(y) > threshold && std::fabs(v) <= DBL_MAX) ? corrected : v;
}

// Writes (2/(1 - z))^n, corrected for its base's rounding where |n d| >
// threshold, at the batch's positions (finite z < 1): F of the left ray and
// the interval at k = 0, where their sums are the first term alone.  Where
// no base rounding can reach the threshold, the plain powers.
inline void write_corrected_powers(const region_batch& batch, double n, double threshold) {
    double zs[element_block];
    double bases[element_block];
    double powers[element_block];
    const bool correct = base_correction_possible(n, threshold);
    for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
        const std::int64_t* ib = batch.idx + start;
        if (!correct) {
            for (std::int64_t i = 0; i < block_len; ++i)
                batch.w_re[ib[i]] = elem_pow(2.0 / (1.0 - batch.z[ib[i]]), n);
            return;
        }
        // The bases in a loop of their own, which vectorizes; the powers and
        // their corrections each in one after it.
        for (std::int64_t i = 0; i < block_len; ++i) zs[i] = batch.z[ib[i]];
        for (std::int64_t i = 0; i < block_len; ++i) bases[i] = 2.0 / (1.0 - zs[i]);
        for (std::int64_t i = 0; i < block_len; ++i) powers[i] = elem_pow(bases[i], n);
        for (std::int64_t i = 0; i < block_len; ++i)
            powers[i] = corrected_for_base(powers[i], n,
                                           two_over_one_minus_rounding(zs[i], bases[i]), threshold);
        for (std::int64_t i = 0; i < block_len; ++i) batch.w_re[ib[i]] = powers[i];
    });
}

}  // namespace qelm

#endif
