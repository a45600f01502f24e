/*
 * Splits t = (a - 1)/(a + 1) into a rounded quotient, its error and logarithm pairs, from which
 * the last two functions build corrected logarithms.
 */
#include "regions_even/even_interval_parts.h"

#include "core/numeric_constants.h"
#include "specfun/log_gamma_pair.h"

namespace qelm {

interval_argument make_interval_argument(double a) {
    const double a_less_1 = a - 1.0;                 // exact for 1 < a < 2^53
    const double_double a_plus_1 = two_sum(a, 1.0);  // exact
    const double t = a_less_1 / a_plus_1.hi;
    // Remainder (a - 1) - t (a + 1), exact but for the last product.
    const double_double p = two_prod(t, a_plus_1.hi);
    // p.hi nearly equals a_less_1, so it goes first and cancels exactly; the small terms would be
    // rounded away before that.
    const double remainder = ((a_less_1 - p.hi) - p.lo) - t * a_plus_1.lo;
    return interval_argument_of_parts(t, remainder / a_plus_1.hi, log_of_pair(a_plus_1));
}

interval_argument interval_argument_of_parts(double t, double t_error, double_double log_a_plus_1) {
    const double_double ln2 = fast_two_sum(ln2_hi, ln2_lo);
    // Uses 1 - t = 2/(a + 1): a = 3 gives t = 0.5 and ln 2 - ln 4 = -ln 2.
    return {t, t_error, log_a_plus_1, dd_sub(ln2, log_a_plus_1)};
}

double_double even_interval_exponent(double v1, const interval_argument& arg,
                                     double_double log_series, double slope) {
    const double_double prefactor = dd_scale(v1, arg.log_one_minus_t);
    // First-order step, so slope must be taken at the rounded t.
    const double_double moved = dd_add(log_series, {slope * arg.t_error, 0.0});
    return dd_add(prefactor, moved);
}

double_double log_interval_t(double a, const interval_argument& arg) {
    // Needs a > 1, as a = 1 would take the logarithm of zero.
    return dd_sub(log_pair_of(a - 1.0), arg.log_a_plus_1);
}

}  // namespace qelm
