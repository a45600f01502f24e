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
    const elementary::trig_reduced t = elementary::trig_reduce(x);
    const double_double s = elementary::sin_kernel(t.r);
    const double_double c = elementary::cos_kernel(t.r);
    const double_double v = (t.quadrant & 1) ? c : s;
    const double value = v.hi + v.lo;
    return (t.quadrant & 2) ? -value : value;
}

}  // namespace qelm
