// ln Gamma in double-double: Stirling's series (DLMF 5.11.1) from 16 on, the
// recurrence Gamma(x + 1) = x Gamma(x) (DLMF 5.5.1) below.
#include "specfun/log_gamma_pair.h"

#include "specfun/exp.h"
#include "specfun/log.h"

namespace qelm {

namespace {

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

// ln Gamma(y) for y = y_hi + y_lo >= 16, |y_lo| <= 16 ulp(y_hi):
// (y - 1/2) ln y - y + ln sqrt(2 pi) + sum_k bernoulli_terms[k] / y^(2k+1),
// in pairs up to the first correction 1/(12 y) (below 1/192; the rest is
// below 2^-21 and one double carries it); y_lo enters to first order,
// through d/dy ln Gamma(y) ~ ln y - 1/(2y) - 1/(12 y^2).
double_double stirling_pair(double y_hi, double y_lo) {
    const double_double ln_y = log_pair_of(y_hi);
    const double_double main = dd_mul(two_sum(y_hi, -0.5), ln_y);
    // 1/y = r + r_lo: the remainder of the division from its exact product.
    const double r = 1.0 / y_hi;
    const double_double ry = two_prod(r, y_hi);
    const double r_lo = quotient_residual(1.0, ry) / y_hi;
    const double r2 = r * r;
    double tail = bernoulli_terms[7];
    for (int k = 6; k >= 1; --k) tail = tail * r2 + bernoulli_terms[k];
    const double_double first = two_prod(twelfth_hi, r);
    const double small = ((first.lo + (twelfth_hi * r_lo + twelfth_lo * r)) + (tail * r2) * r) +
                         (half_log_2pi_lo + y_lo * (ln_y.hi - r * (0.5 + r * twelfth_hi)));
    const double_double shifted = dd_add(main, two_sum(-y_hi, half_log_2pi_hi));
    return dd_add(shifted, {first.hi, small});
}

}  // namespace

double_double log_gamma_pair(double x) {
    if (x >= stirling_from) return stirling_pair(x, 0.0);
    // prod_{i < n} (x + i) and x + n, each x + i as an exact pair.
    double_double product{x, 0.0};
    double_double raised = two_sum(x, 1.0);
    while (raised.hi < stirling_from) {
        product = dd_mul(product, raised);
        const double_double next = two_sum(raised.hi, 1.0);
        raised = {next.hi, next.lo + raised.lo};
    }
    return dd_sub(stirling_pair(raised.hi, raised.lo), log_of_pair(product));
}

}  // namespace qelm
