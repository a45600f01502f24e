// x^y = exp(y ln x) in double-double steps (specfun/pow.h).
#include "specfun/pow.h"

#include <cmath>
#include <limits>

#include "specfun/exp.h"
#include "specfun/log.h"

namespace qelm {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double two_to_53 = 0x1p53;  // every double beyond is an even integer
constexpr double subnormal_scale = 0x1p52;
constexpr std::int64_t subnormal_shift = -52;
// |y ln x| beyond which x^y is Inf or 0 whatever the low part (exp_special's
// own limits are inside these).
constexpr double pow_overflow_arg = 710.0;
constexpr double pow_underflow_arg = -746.0;

bool is_integer(double y) {
    return std::trunc(y) == y;
}

bool is_odd_integer(double y) {
    return is_integer(y) && std::fabs(y) < two_to_53 && std::trunc(y * 0.5) != y * 0.5;
}

// sign * |x|^y for x = 2^-shift times the positive normal double of bits ix,
// y finite and nonzero.
double pow_positive(std::uint64_t ix, std::int64_t shift, double y, double sign) {
    const double_double l_raw = elementary::log_pair(ix, shift);
    const double_double l = fast_two_sum(l_raw.hi, l_raw.lo);
    const double t_hi = y * l.hi;
    if (t_hi > pow_overflow_arg) return sign * infinity;
    if (t_hi < pow_underflow_arg) return sign * 0.0;
    // |y l.hi| <= 746 here, so the two-product neither overflows nor, where it
    // matters, underflows.
    const double_double t = two_prod(y, l.hi);
    return sign * elementary::exp_pair(t.hi, t.lo + y * l.lo);
}

}  // namespace

double elem_pow(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (x != x || y != y) return x + y;
    const double ax = std::fabs(x);
    if (std::fabs(y) == infinity) {
        if (ax == 1.0) return 1.0;
        return (ax < 1.0) == (y < 0.0) ? infinity : 0.0;
    }
    const bool odd = is_odd_integer(y);
    if (x == 0.0 || ax == infinity) {
        // |x|^y is 0 or Inf; an odd y keeps the sign of x.
        const bool large = (x == 0.0) == (y < 0.0);
        const double magnitude = large ? infinity : 0.0;
        return odd ? std::copysign(magnitude, x) : magnitude;
    }
    double sign = 1.0;
    if (x < 0.0) {
        if (!is_integer(y)) return std::numeric_limits<double>::quiet_NaN();
        if (odd) sign = -1.0;
    }
    const std::uint64_t ia = elementary::bits_of(ax);
    if (ia < elementary::exponent_one) {
        return pow_positive(elementary::bits_of(ax * subnormal_scale), subnormal_shift, y, sign);
    }
    return pow_positive(ia, 0, y, sign);
}

}  // namespace qelm
