// The edges of ln: zero, negative arguments, subnormals, Inf and NaN
// (specfun/log.h).
#include "specfun/log.h"

#include <limits>

namespace qelm {
namespace elementary {

namespace {

constexpr double subnormal_scale = 0x1p52;
constexpr std::int64_t subnormal_shift = -52;

}  // namespace

double log_special(double x) {
    if (x != x) return x + x;
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == std::numeric_limits<double>::infinity()) return x;
    // Subnormal: scaled into the normal range exactly, the scale taken back in
    // the exponent.
    const double_double l = log_pair(bits_of(x * subnormal_scale), subnormal_shift);
    return l.hi + l.lo;
}

}  // namespace elementary
}  // namespace qelm
