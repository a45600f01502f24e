// ln(1 + x) by the tables and series of ln (specfun/log.h).
#include "specfun/log1p.h"

#include <cmath>
#include <limits>

#include "specfun/log.h"

namespace qelm {

namespace {

// Below this |x|, ln(1 + x) = x (1 - x/2 + ...) rounds to x.
constexpr double log1p_identity_below = 0x1p-54;
// Below this |x| the series of ln(1 + z) takes z = x directly.
constexpr double log1p_series_below = 0x1p-7;

}  // namespace

double elem_log1p(double x) {
    if (!(x > -1.0)) {
        if (x == -1.0) return -std::numeric_limits<double>::infinity();
        return x != x ? x + x : std::numeric_limits<double>::quiet_NaN();
    }
    if (x == std::numeric_limits<double>::infinity()) return x;
    const double a = std::fabs(x);
    if (a < log1p_identity_below) return x;
    if (a < log1p_series_below) {
        const double_double w = elementary::log1p_kernel(x, 0.0);
        return w.hi + w.lo;
    }
    // 1 + x = u.hi + u.lo exactly; ln(u.hi + u.lo) = ln u.hi + u.lo/u.hi to
    // within (u.lo/u.hi)^2 < 2^-106, far below an ulp of |ln(1 + x)| >= 2^-8.
    const double_double u = two_sum(1.0, x);
    const double_double l = elementary::log_pair(elementary::bits_of(u.hi), 0);
    return l.hi + (l.lo + u.lo / u.hi);
}

}  // namespace qelm
