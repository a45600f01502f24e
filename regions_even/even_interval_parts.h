// The argument of the even family's intervals, t = (a - 1)/(a + 1) for
// a = |z| (w = (1 + z)/(z - 1) on -T < z < -1, y = (z - 1)/(z + 1) on
// 1 < z < T), in exact pieces.  t itself is rounded, an error that powers
// t^p and (1 - t)^p of large p multiply by p (thousands of ulps at orders
// 150); so ln(1 - t) = ln 2 - ln(a + 1) and ln t = ln(a - 1) - ln(a + 1) are
// formed as pairs from the exact a - 1 and a + 1, and a sum taken at the
// rounded t can be moved to the exact one by its slope times t_error.
#ifndef QELM_EVEN_INTERVAL_PARTS_H
#define QELM_EVEN_INTERVAL_PARTS_H

#include "core/numeric_constants.h"
#include "specfun/double_double.h"
#include "specfun/log_gamma_pair.h"

namespace qelm {

// t = (a - 1)/(a + 1) for 1 < a < 2^52 as rounded and exact parts.
struct interval_argument {
    double t;                       // t rounded (the argument of the sums)
    double t_error;                 // exact t - t, to about 2^-50 of itself
    double_double log_a_plus_1;     // ln(a + 1)
    double_double log_one_minus_t;  // ln(1 - t) = ln 2 - ln(a + 1)
};

// The argument from the parts that make_interval_argument forms (t, t_error,
// ln(a + 1)), so that a caller that needs it twice keeps three doubles
// instead of forming the logarithm pair again.
inline interval_argument interval_argument_of_parts(double t, double t_error,
                                                    double_double log_a_plus_1) {
    const double_double ln2 = fast_two_sum(ln2_hi, ln2_lo);
    return {t, t_error, log_a_plus_1, dd_sub(ln2, log_a_plus_1)};
}

// The argument of a, 1 < a < 2^52.  (These functions are inline: they are
// the intervals' per-element set-up, and out of line their chains of pair
// arithmetic could not overlap those of the caller's next element.)
inline interval_argument make_interval_argument(double a) {
    const double a_less_1 = a - 1.0;                 // exact for 1 < a < 2^53
    const double_double a_plus_1 = two_sum(a, 1.0);  // exact
    const double t = a_less_1 / a_plus_1.hi;
    // Remainder (a - 1) - t (a + 1), exact but for the last product.
    const double_double p = two_prod(t, a_plus_1.hi);
    const double remainder = quotient_residual(a_less_1, t, p, a_plus_1.lo);
    return interval_argument_of_parts(t, remainder / a_plus_1.hi, log_of_pair(a_plus_1));
}

// v1 ln(1 - t) + ln S at the exact t as a pair, from ln S = log_series at the
// rounded t and its slope d ln S / dt: v1 ln(1 - t) by dd_scale (its error
// about 2^-100 of itself), and the series moved by slope t_error
// (the rounding of t, which the prefactor's v1 / (1 - t) and the series'
// slope would each multiply by up to 10^5 at orders 10^4).
inline double_double even_interval_exponent(double v1, const interval_argument& arg,
                                            double_double log_series, double slope) {
    const double_double prefactor = dd_scale(v1, arg.log_one_minus_t);
    const double_double moved = dd_add(log_series, {slope * arg.t_error, 0.0});
    return dd_add(prefactor, moved);
}

// ln t of the exact t, ln(a - 1) - ln(a + 1) (a - 1 is exact).
inline double_double log_interval_t(double a, const interval_argument& arg) {
    return dd_sub(log_pair_of(a - 1.0), arg.log_a_plus_1);
}

// t = (a - 1)/(a + 1) rounded, as make_interval_argument forms it.
inline double interval_t(double a) {
    return (a - 1.0) / (a + 1.0);
}

}  // namespace qelm

#endif
