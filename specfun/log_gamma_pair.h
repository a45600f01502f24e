// ln Gamma(x) to about 2^-70 relative, as a double-double pair, for the
// Gamma prefactors of the transformations.  At orders v the prefactors are
// exp of sums of ln Gamma values of size v ln v: one double carries them with
// an absolute error of about eps v ln v, which exp turns into a relative error
// of the result (1e-11 at v = 10^4).  Carried as pairs, the sums keep their
// absolute error near 2^-70 v ln v, below an ulp of the result for every
// order up to 10^6.
#ifndef QELM_LOG_GAMMA_PAIR_H
#define QELM_LOG_GAMMA_PAIR_H

#include "specfun/double_double.h"
#include "specfun/exp.h"
#include "specfun/lane_pair.h"
#include "specfun/log.h"

namespace qelm {

// ln x for a positive normal x as a normalized pair (about 2^-74 relative);
// V is double or lanes (lane_pair.h), the same operations per lane.
template <typename V>
inline pair_of<V> log_pair_of(const V& x) {
    const pair_of<V> l = elementary::log_pair_lanes<V>(lanes_bits_of(x), lane_ints<V>{});
    return fast_two_sum(l.hi, l.lo);
}

// ln(hi + lo) for a positive normal hi and |lo| <= ulp(hi), as a normalized
// pair: ln hi + lo / hi (the next term, (lo/hi)^2 / 2, is below 2^-105).
// P is double_double or a pair of lanes (double_double.h's pair_of), the same
// operations per lane.
template <typename P>
inline P log_of_pair_lanes(const P& x) {
    const P l = log_pair_of(x.hi);
    return fast_two_sum(l.hi, l.lo + x.lo / x.hi);
}
inline double_double log_of_pair(double_double x) {
    return log_of_pair_lanes(x);
}

namespace log_gamma_parts {

// Stirling's series is used from this argument on; below, the argument is
// raised by the recurrence.
constexpr double stirling_from = 16.0;

// ln sqrt(2 pi) as a pair.
constexpr double half_log_2pi_hi = 0.9189385332046728;
constexpr double half_log_2pi_lo = -3.8782941580672414e-17;

// B_2k / (2k (2k - 1)), k = 1..8: the series' terms are these over y^(2k-1).
// At y >= 16 the ninth term, 0.18 / y^17, is below 2^-70.
constexpr double bernoulli_terms[8] = {
    0.08333333333333333,   -0.002777777777777778,  0.0007936507936507937, -0.0005952380952380953,
    0.0008417508417508417, -0.0019175269175269176, 0.00641025641025641,   -0.029550653594771242};

// 1/12, the first term's coefficient, as a pair.
constexpr double twelfth_hi = 0.08333333333333333;
constexpr double twelfth_lo = 4.625929269271485e-18;

}  // namespace log_gamma_parts

// ln Gamma(y) for y = y_hi + y_lo >= 16, |y_lo| <= 16 ulp(y_hi):
// (y - 1/2) ln y - y + ln sqrt(2 pi) + sum_k bernoulli_terms[k] / y^(2k+1),
// in pairs up to the first correction 1/(12 y) (below 1/192; the rest is
// below 2^-21 and one double carries it); y_lo enters to first order,
// through d/dy ln Gamma(y) ~ ln y - 1/(2y) - 1/(12 y^2).  V is double or
// lanes (lane_pair.h), the same operations per lane; fused: compiled for FMA
// (two_prod_of; the same bits).
template <bool fused, typename V>
inline pair_of<V> stirling_pair_of(const V& y_hi, const V& y_lo) {
    using namespace log_gamma_parts;
    const pair_of<V> ln_y = log_pair_of(y_hi);
    const pair_of<V> main = dd_mul_of<fused, V>(two_sum(y_hi, lanes_of<V>(-0.5)), ln_y);
    // 1/y = r + r_lo: the remainder of the division from its exact product.
    const V r = 1.0 / y_hi;
    const pair_of<V> ry = two_prod_of<fused>(r, y_hi);
    const V r_lo = quotient_residual(1.0, ry) / y_hi;
    const V r2 = r * r;
    V tail = lanes_of<V>(bernoulli_terms[7]);
    for (int k = 6; k >= 1; --k) tail = tail * r2 + bernoulli_terms[k];
    const pair_of<V> first = two_prod_of<fused>(lanes_of<V>(twelfth_hi), r);
    const V small = ((first.lo + (twelfth_hi * r_lo + twelfth_lo * r)) + (tail * r2) * r) +
                    (half_log_2pi_lo + y_lo * (ln_y.hi - r * (0.5 + r * twelfth_hi)));
    const pair_of<V> shifted = dd_add(main, two_sum(-y_hi, lanes_of<V>(half_log_2pi_hi)));
    return dd_add(shifted, pair_of<V>{first.hi, small});
}

// ln Gamma(x) for 2^-1000 <= x <= 2^60, as a normalized pair with an error
// below 2^-70 max(1, |ln Gamma(x)|).  Below 16 the argument is raised to
// x + n >= 16 (ln Gamma(x) = ln Gamma(x + n) - ln prod (x + i), the product
// and the raised argument carried in pairs); from 16 on, Stirling's series
// with eight Bernoulli terms (truncation below 2^-70): for x >= 16 the same
// bits as stirling_pair_of(x, 0).
double_double log_gamma_pair(double x);

// exp(a.hi + a.lo) for a normalized pair, within about 1 ulp; the same
// overflow, underflow and NaN rules as exp.
inline double exp_of_pair(double_double a) {
    return elementary::exp_pair(a.hi, a.lo);
}

}  // namespace qelm

#endif
