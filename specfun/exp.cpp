// The edges of exp: overflow, gradual underflow and NaN (specfun/exp.h).
#include "specfun/exp.h"

#include <limits>

namespace qelm {
namespace elementary {

namespace {

// exp x > 2^1024 above this x, < 2^-1075 below the other.
constexpr double exp_overflow_arg = 710.0;
constexpr double exp_underflow_arg = -746.0;
constexpr double smallest_normal = 0x1p-1022;
constexpr std::int64_t smallest_normal_exponent = -1022;

}  // namespace

double exp_special(double x_hi, double x_lo) {
    if (x_hi != x_hi) return x_hi + x_hi;
    if (x_hi > exp_overflow_arg) return std::numeric_limits<double>::infinity();
    if (x_hi < exp_underflow_arg) return 0.0;
    const exp_parts p = exp_reduce(x_hi, x_lo);
    const double y = p.s + p.t;
    // Beyond 2^1023 the scaling goes in two exact steps, the second of which
    // overflows to +Inf exactly when the rounded result does.
    if (p.scale > 0) return (y * power_of_two(p.scale - 1)) * 2.0;
    if (p.scale > smallest_normal_exponent || (p.scale == smallest_normal_exponent && y >= 1.0)) {
        return y * power_of_two(p.scale);
    }
    // Subnormal result: w = (s + t) 2^(scale + 1022) < 1 in units of 2^-1022;
    // 1 + w rounds once, on the grid of 2^-52, which is the subnormals' grid.
    const double unit = power_of_two(p.scale - smallest_normal_exponent);
    const double_double one_plus = two_sum(1.0, p.s * unit);
    const double rounded = one_plus.hi + (one_plus.lo + p.t * unit);
    return (rounded - 1.0) * smallest_normal;
}

}  // namespace elementary
}  // namespace qelm
