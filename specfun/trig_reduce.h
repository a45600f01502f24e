// The reduction shared by sin and tan: x = k pi/2 + r, |r| <= pi/4, r as a
// double-double (Cody and Waite, pi/2 in four parts), and the table-driven
// kernel for sin and cos on [0, pi/4].  The reduction holds for |k| < 2^20,
// i.e. |x| < 1.6e6.
#ifndef QELM_TRIG_REDUCE_H
#define QELM_TRIG_REDUCE_H

#include <cstdint>

#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"
#include "specfun/polynomial.h"

namespace qelm {
namespace elementary {

struct trig_reduced {
    double_double r;
    std::int64_t quadrant;  // k mod 4
};

// x = k pi/2 + r for |x| < trig_reduce_limit pi/2: the products of k by
// half_pi_1..3 are exact, and so is x - k half_pi_1 (Sterbenz); the two
// further differences are kept exactly as pairs.
inline trig_reduced trig_reduce(double x) {
    const double kd = (x * two_over_pi + round_shift) - round_shift;
    const double a = x - kd * half_pi_1;
    const double_double b = two_sum(a, -(kd * half_pi_2));
    const double_double c = two_sum(b.hi, -(kd * half_pi_3));
    const double_double r = two_sum(c.hi, (b.lo + c.lo) - kd * half_pi_4);
    return {r, static_cast<std::int64_t>(kd) & 3};
}

// sin a (cosine = 0) or cos a (cosine = 1) for a = a_hi + a_lo in
// [0, pi/4], as an unnormalized pair: a = t + d with t = j/256 from the
// table and |d| <= 2^-9, f(t + d) = A cos d + B sin d with (A, B) = (sin t,
// cos t) or (cos t, -sin t).  A + fl(B d) is exact, the rest is below 2^-18
// of the result, so the error is about 2^-71 relative.
inline double_double sin_cos_kernel(double a_hi, double a_lo, std::int64_t cosine) {
    constexpr double table_step = 1.0 / (1 << trig_table_bits);
    const double jd = (a_hi * (1 << trig_table_bits) + round_shift) - round_shift;
    const std::int64_t j = static_cast<std::int64_t>(jd);
    const double d = a_hi - jd * table_step;  // exact (Sterbenz)
    // The selection by index and an exact sign factor, without branches.
    const double* entry = trig_table + 4 * j;
    const double b_sign = static_cast<double>(1 - 2 * cosine);
    const double a_top = entry[2 * cosine];
    const double a_low = entry[2 * cosine + 1];
    const double b_top = b_sign * entry[2 - 2 * cosine];
    const double b_low = b_sign * entry[3 - 2 * cosine];

    const double y = d * d;
    const double sin_rest = (d * y) * estrin(sin_poly, y);  // sin d - d
    const double cos_rest = (y * y) * estrin(cos_poly, y);  // cos d - 1 + d^2/2
    const double_double bd = two_prod(b_top, d);
    const double_double s1 = fast_two_sum(a_top, bd.hi);
    const double_double s2 = fast_two_sum(s1.hi, -(a_top * (0.5 * y)));
    const double low = a_low + (b_low * d + b_top * a_lo) + b_top * sin_rest +
                       a_top * (cos_rest - d * a_lo) - a_low * (0.5 * y);
    return {s2.hi, ((s1.lo + s2.lo) + bd.lo) + low};
}

}  // namespace elementary
}  // namespace qelm

#endif
