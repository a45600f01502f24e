// The special cases of x^y (specfun/pow.h): C99 Annex F, negative and
// subnormal bases.
#include "specfun/pow.h"

#include <cmath>
#include <limits>

namespace qelm {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double two_to_53 = 0x1p53;  // every double beyond is an even integer
constexpr double subnormal_scale = 0x1p52;
constexpr std::int64_t subnormal_shift = -52;

bool is_integer(double y) {
    return std::trunc(y) == y;
}

bool is_odd_integer(double y) {
    return is_integer(y) && std::fabs(y) < two_to_53 && std::trunc(y * 0.5) != y * 0.5;
}

}  // namespace

namespace elementary {

double pow_special(double x, double y) {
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
    const std::uint64_t ia = bits_of(ax);
    if (ia < exponent_one) {
        return pow_positive(bits_of(ax * subnormal_scale), subnormal_shift, y, sign);
    }
    return pow_positive(ia, 0, y, sign);
}

}  // namespace elementary

}  // namespace qelm
