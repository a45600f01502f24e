// exp of qelm's own (Tang's table-driven method): x = k ln2/256 + r with
// |r| <= ln2/512, exp x = 2^(k div 256) 2^((k mod 256)/256) exp r, the table
// value in two doubles, exp r - 1 - r from a degree-6 polynomial, the
// reduction and the product by the table value carried in double-double.
// The error before the last rounding is about 2^-71 relative, so the result
// is correctly rounded but in rare cases (within about 2^-18 ulp of a
// midpoint), and always within 1 ulp.
// Only IEEE +, -, *, / in a fixed order: the same bits on every machine.
#ifndef QELM_EXP_H
#define QELM_EXP_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"
#include "specfun/lane_pair.h"
#include "specfun/polynomial.h"

namespace qelm {
namespace elementary {

// Below this |x| the result is a normal double and 2^(k div 256) as well.
inline constexpr double exp_fast_limit = 708.0;

// 2^n for integral -1022 <= n <= 1023, from its bits.
inline double power_of_two(std::int64_t n) {
    const std::uint64_t bits = static_cast<std::uint64_t>(n + 1023) << 52;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// exp(x_hi + x_lo) = 2^scale (s + t) with s + t in [0.99, 2) and |t| <
// 2^-18 s, for |x_hi| <= 746 and |x_lo| <= ulp(x_hi).
struct exp_parts {
    double s;
    double t;
    std::int64_t scale;
};

// exp_reduce lane by lane (V double or lanes, lane_pair.h, the same
// operations per lane), with 256 scale in place of scale (high); fused: the
// exact product error by a fused multiply-add (double_double.h's
// two_prod_of; the same bits).
template <typename V>
struct exp_parts_lanes {
    V s;
    V t;
    lane_ints<V> high;
};

template <bool fused, typename V>
inline exp_parts_lanes<V> exp_reduce_lanes(const V& x_hi, const V& x_lo) {
    // k = round(x 256/ln2); r = x - k ln2/256 as a pair: k exp_step_hi is
    // exact and so is its difference from x (Sterbenz); the rest, below 2^-25,
    // is added with its rounding error.
    const V kd = (x_hi * exp_inv_step + round_shift) - round_shift;
    const lane_ints<V> k = lanes_to_small_int(kd);
    const V r0 = x_hi - kd * exp_step_hi;
    const pair_of<V> r = two_sum(r0, x_lo - kd * exp_step_lo);

    // exp r - 1 = r + q, q = r^2 (1/2 + c3 r + ... + c6 r^4) < 2^-20 in one
    // double, with the first-order term of r.lo.
    const V rh = r.hi;
    const V q = (rh * rh) * estrin(exp_poly, rh);
    const V p_lo = r.lo + (q + rh * r.lo);

    // 2^(j/256) (1 + rh + p_lo) with t_hi rh exact: everything after the
    // leading t_hi + fl(t_hi rh) is below 2^-19.
    const lane_ints<V> j = k & (exp_table_size - 1);
    const lane_bits<V> row = (lane_bits<V>)(2 * j);
    const V t_hi = lanes_gather(exp2_table, row);
    const V t_lo = lanes_gather(exp2_table + 1, row);
    const pair_of<V> product = two_prod_of<fused>(t_hi, rh);
    const pair_of<V> sum = fast_two_sum(t_hi, product.hi);
    const V t = sum.lo + (product.lo + (t_hi * p_lo + t_lo * (1.0 + (rh + p_lo))));
    return {sum.hi, t, k - j};
}

inline exp_parts exp_reduce(double x_hi, double x_lo) {
    const exp_parts_lanes<double> p = exp_reduce_lanes<false>(x_hi, x_lo);
    return {p.s, p.t, p.high / exp_table_size};
}

// exp(x_hi + x_lo) for |x_hi| < exp_fast_limit, lane by lane (as
// exp_reduce_lanes): 2^scale, a normal double, from its bits.
template <bool fused, typename V>
inline V exp_pair_fast(const V& x_hi, const V& x_lo) {
    const exp_parts_lanes<V> p = exp_reduce_lanes<fused>(x_hi, x_lo);
    constexpr std::uint64_t one_bits = std::uint64_t{1023} << 52;
    const lane_bits<V> scale_bits = ((lane_bits<V>)p.high << (52 - exp_table_bits)) + one_bits;
    return (p.s + p.t) * lanes_from_bits<V>(scale_bits);
}

// exp(x_hi + x_lo) where |x_hi| >= exp_fast_limit or x_hi is NaN: overflow
// to +Inf, correctly rounded subnormal results, 0 below.
double exp_special(double x_hi, double x_lo);

// exp(x_hi + x_lo), |x_lo| <= ulp(x_hi).
inline double exp_pair(double x_hi, double x_lo) {
    if (!(std::fabs(x_hi) < exp_fast_limit)) return exp_special(x_hi, x_lo);
    return exp_pair_fast<false>(x_hi, x_lo);
}

// exp_pair lane by lane for lanes V (lane_pair.h), fused as for
// exp_reduce_lanes: the lanes beyond exp_fast_limit (or NaN) one by one.
template <bool fused, typename V>
inline V exp_pair_lanes(const V& x_hi, const V& x_lo) {
    V y = exp_pair_fast<fused>(x_hi, x_lo);
    if (!lane_all(lane_abs(x_hi) < exp_fast_limit)) {
        for (int l = 0; l < lane_traits<V>::width; ++l) {
            if (!(std::fabs(x_hi[l]) < exp_fast_limit)) y[l] = exp_special(x_hi[l], x_lo[l]);
        }
    }
    return y;
}

}  // namespace elementary

// e^x, within 1 ulp of the correctly rounded value (and correctly rounded on
// every tested argument); +Inf above 709.78, 0 below -745.14, NaN for NaN.
inline double elem_exp(double x) {
    return elementary::exp_pair(x, 0.0);
}

}  // namespace qelm

#endif
