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

// ln Gamma(x) for 2^-1000 <= x <= 2^60, as a normalized pair with an error
// below 2^-70 max(1, |ln Gamma(x)|).  Below 16 the argument is raised to
// x + n >= 16 (ln Gamma(x) = ln Gamma(x + n) - ln prod (x + i), the product
// and the raised argument carried in pairs); from 16 on, Stirling's series
// with eight Bernoulli terms (truncation below 2^-70).
double_double log_gamma_pair(double x);

// exp(a.hi + a.lo) for a normalized pair, within about 1 ulp; the same
// overflow, underflow and NaN rules as exp.
inline double exp_of_pair(double_double a) {
    return elementary::exp_pair(a.hi, a.lo);
}

}  // namespace qelm

#endif
