// The reduction shared by sin and tan: x = k pi/2 + r, |r| <= pi/4, r as a
// double-double (Cody and Waite, pi/2 in four parts), and the kernels sin r
// and cos r on it.  The reduction holds for |k| < 2^20, i.e. |x| < 1.6e6.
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

// sin r for |r| <= pi/4, as an unnormalized pair: r - r^3/6 with the
// leading part of r^3/6 exact (cube_times), the rest (below r/120) in one
// double.
inline double_double sin_kernel(double_double r) {
    const double y = r.hi * r.hi;
    const double_double cube = cube_times(r.hi, sixth_26, sixth_rest);
    const double p = estrin(sin_poly, y);
    const double_double head = fast_two_sum(r.hi, -cube.hi);
    return {head.hi, head.lo + ((r.lo * (1.0 - 0.5 * y) - cube.lo) + ((y * y) * r.hi) * p)};
}

// cos r for |r| <= pi/4, as an unnormalized pair: 1 - r^2/2 with the
// leading part of r^2/2 exact (split_square), the rest (below 1/40) in one
// double.
inline double_double cos_kernel(double_double r) {
    const double_double square = split_square(r.hi);
    const double y = r.hi * r.hi;
    const double p = estrin(cos_poly, y);
    const double_double c = two_sum(1.0, -0.5 * square.hi);
    return {c.hi, c.lo + ((y * y) * p - (0.5 * square.lo + r.hi * r.lo))};
}

}  // namespace elementary
}  // namespace qelm

#endif
