// exp of qelm's own (Tang's table-driven method): x = k ln2/128 + r with
// |r| <= ln2/256, exp x = 2^(k div 128) 2^((k mod 128)/128) exp r, the table
// value in two doubles, exp r from a degree-7 polynomial whose low terms and
// the final product are carried in double-double.  The error before the last
// rounding is below 2^-75 relative, so the result is correctly rounded but in
// rare cases within about 2^-22 ulp of a midpoint, and always within 1 ulp.
// Only IEEE +, -, *, / in a fixed order: the same bits on every machine.
#ifndef QELM_EXP_H
#define QELM_EXP_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"

namespace qelm {
namespace elementary {

// Below this |x| the result is a normal double and 2^(k div 128) as well.
inline constexpr double exp_fast_limit = 708.0;

// 2^n for integral -1022 <= n <= 1023, from its bits.
inline double power_of_two(std::int64_t n) {
    const std::uint64_t bits = static_cast<std::uint64_t>(n + 1023) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// exp(x_hi + x_lo) = 2^scale (s + t) with s + t in [0.99, 2) and |t| <
// 2^-27 s, for |x_hi| <= 746 and |x_lo| <= ulp(x_hi).
struct exp_parts {
    double s;
    double t;
    std::int64_t scale;
};

inline exp_parts exp_reduce(double x_hi, double x_lo) {
    // k = round(x 128/ln2); r = x - k ln2/128 in double-double: k exp_step_hi
    // is exact and so is its difference from x (Sterbenz), k exp_step_lo is
    // taken exactly by a two-product.
    const double kd = (x_hi * exp_inv_step + round_shift) - round_shift;
    const std::int64_t k = static_cast<std::int64_t>(kd);
    const double r0 = x_hi - kd * exp_step_hi;
    const double_double k_lo = two_prod(kd, exp_step_lo);
    const double_double a = two_sum(r0, -k_lo.hi);
    const double_double r = two_sum(a.hi, (a.lo - k_lo.lo) + x_lo);

    // exp r - 1 = r + r^2/2 + r^3 P(r): r + rh^2/2 as a pair, the rest
    // (below 2^-27) in one double.
    const double rh = r.hi;
    const double_double square = two_prod(rh, rh);
    const double_double head = fast_two_sum(rh, 0.5 * square.hi);
    const double poly =
        exp_poly[0] +
        rh * (exp_poly[1] + rh * (exp_poly[2] + rh * (exp_poly[3] + rh * exp_poly[4])));
    const double tail = (square.hi * rh) * poly;
    const double rest = head.lo + (((r.lo + 0.5 * square.lo) + rh * r.lo) + tail);

    // 2^(j/128) (1 + p), p = head.hi + rest.
    const std::int64_t j = k & (table_size - 1);
    const double t_hi = exp2_table[2 * j];
    const double t_lo = exp2_table[2 * j + 1];
    const double_double product = two_prod(t_hi, head.hi);
    const double_double sum = fast_two_sum(t_hi, product.hi);
    const double t = ((t_hi * rest + product.lo) + sum.lo) + (t_lo + t_lo * (head.hi + rest));
    return {sum.hi, t, (k - j) / table_size};
}

// exp(x_hi + x_lo) where |x_hi| >= exp_fast_limit or x_hi is NaN: overflow
// to +Inf, correctly rounded subnormal results, 0 below.
double exp_special(double x_hi, double x_lo);

// exp(x_hi + x_lo), |x_lo| <= ulp(x_hi).
inline double exp_pair(double x_hi, double x_lo) {
    if (!(std::fabs(x_hi) < exp_fast_limit)) return exp_special(x_hi, x_lo);
    const exp_parts p = exp_reduce(x_hi, x_lo);
    return (p.s + p.t) * power_of_two(p.scale);
}

}  // namespace elementary

// e^x, within 1 ulp of the correctly rounded value (and correctly rounded on
// every tested argument); +Inf above 709.78, 0 below -745.14, NaN for NaN.
inline double elem_exp(double x) {
    return elementary::exp_pair(x, 0.0);
}

}  // namespace qelm

#endif
