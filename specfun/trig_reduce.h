// The reduction shared by sin and tan: x = k pi/2 + r, |r| <= pi/4, r as a
// double-double (Cody and Waite, pi/2 in three parts), and the kernels sin r
// and cos r on it.  Exact reduction needs |k| < 2^20, i.e. |x| < 1.6e6.
#ifndef QELM_TRIG_REDUCE_H
#define QELM_TRIG_REDUCE_H

#include <cstdint>

#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"

namespace qelm {
namespace elementary {

struct trig_reduced {
    double_double r;
    std::int64_t quadrant;  // k mod 4
};

// x = k pi/2 + r for |x| < trig_reduce_limit pi/2: k half_pi_1 and
// k half_pi_2 are exact, and so is x - k half_pi_1 (Sterbenz).
inline trig_reduced trig_reduce(double x) {
    const double kd = (x * two_over_pi + round_shift) - round_shift;
    const double a = x - kd * half_pi_1;
    const double_double ab = two_sum(a, -(kd * half_pi_2));
    const double_double r = two_sum(ab.hi, ab.lo - kd * half_pi_3);
    return {r, static_cast<std::int64_t>(kd) & 3};
}

// sin r for |r| <= pi/4, as an unnormalized pair: r - r^3/6 in
// double-double, the rest (below r/120) in one double.
inline double_double sin_kernel(double_double r) {
    const double_double square = two_prod(r.hi, r.hi);
    const double y = square.hi;
    const double_double cube = two_prod(y, r.hi);
    const double cube_lo = cube.lo + square.lo * r.hi;
    const double_double sixth = two_prod(cube.hi, sixth_hi);
    const double sixth_rest = sixth.lo + (cube.hi * sixth_lo + cube_lo * sixth_hi);
    double p = sin_poly[7];
    for (int i = 6; i >= 0; --i) p = sin_poly[i] + y * p;
    const double_double head = fast_two_sum(r.hi, -sixth.hi);
    return {head.hi, head.lo + ((r.lo * (1.0 - 0.5 * y) - sixth_rest) + (cube.hi * y) * p)};
}

// cos r for |r| <= pi/4, as an unnormalized pair: 1 - r^2/2 exactly.
inline double_double cos_kernel(double_double r) {
    const double_double square = two_prod(r.hi, r.hi);
    const double y = square.hi;
    double p = cos_poly[8];
    for (int i = 7; i >= 0; --i) p = cos_poly[i] + y * p;
    const double_double c = two_sum(1.0, -0.5 * y);
    return {c.hi, c.lo + ((y * y) * p - (0.5 * square.lo + r.hi * r.lo))};
}

}  // namespace elementary
}  // namespace qelm

#endif
