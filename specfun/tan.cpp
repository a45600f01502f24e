// tan x from the reduction to |r| <= pi/4 (specfun/tan.h).
#include "specfun/tan.h"

#include <cmath>
#include <limits>

#include "specfun/trig_reduce.h"

namespace qelm {

namespace {

// Below this |x|, tan x = x (1 + x^2/3 + ...) rounds to x.
constexpr double tan_identity_below = 0x1p-27;

}  // namespace

double elem_tan(double x) {
    const double a = std::fabs(x);
    if (a < tan_identity_below) return x;
    if (!(a * elementary::two_over_pi < elementary::trig_reduce_limit)) {
        return x != x ? x + x : std::numeric_limits<double>::quiet_NaN();
    }
    // tan x = tan r (even quadrant) or -1/tan r (odd), from sin |r| and
    // cos |r|; tan is odd in r.
    const elementary::trig_reduced t = elementary::trig_reduce(x);
    const double sign_r = std::copysign(1.0, t.r.hi);
    const double r_abs = std::fabs(t.r.hi);
    const double_double s_raw = elementary::sin_cos_kernel(r_abs, t.r.lo * sign_r, 0);
    const double_double c_raw = elementary::sin_cos_kernel(r_abs, t.r.lo * sign_r, 1);
    const double_double s = fast_two_sum(s_raw.hi, s_raw.lo);
    const double_double c = fast_two_sum(c_raw.hi, c_raw.lo);
    const bool odd = (t.quadrant & 1) != 0;
    const double_double num = odd ? c : s;
    const double_double den = odd ? s : c;
    // num/den = q + (num - q den)/den, the remainder formed exactly.
    const double q = num.hi / den.hi;
    const double_double qd = two_prod(q, den.hi);
    const double rem = quotient_residual(num, q, qd, den.lo);
    const double value = q + rem / den.hi;
    return (odd ? -sign_r : sign_r) * value;
}

}  // namespace qelm
