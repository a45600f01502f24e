// sin x from the reduction to |r| <= pi/4 (specfun/sin.h).
#include "specfun/sin.h"

#include <cmath>
#include <limits>

#include "specfun/trig_reduce.h"

namespace qelm {

namespace {

// Below this |x|, sin x = x (1 - x^2/6 + ...) rounds to x.
constexpr double sin_identity_below = 0x1p-27;

}  // namespace

double elem_sin(double x) {
    const double a = std::fabs(x);
    if (a < sin_identity_below) return x;
    if (!(a * elementary::two_over_pi < elementary::trig_reduce_limit)) {
        return x != x ? x + x : std::numeric_limits<double>::quiet_NaN();
    }
    // sin x = +-sin r (even quadrant) or +-cos r (odd), sin r odd in r: the
    // signs as exact factors, without branches.
    const elementary::trig_reduced t = elementary::trig_reduce(x);
    const std::int64_t odd = t.quadrant & 1;
    const double sign_r = std::copysign(1.0, t.r.hi);
    const double_double v = elementary::sin_cos_kernel(std::fabs(t.r.hi), t.r.lo * sign_r, odd);
    const double odd_d = static_cast<double>(odd);
    const double factor =
        static_cast<double>(1 - (t.quadrant & 2)) * (odd_d + (1.0 - odd_d) * sign_r);
    return factor * (v.hi + v.lo);
}

}  // namespace qelm
