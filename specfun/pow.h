// x^y of qelm's own: exp(y ln x) with ln x as a double-double good to about
// 2^-75 relative (specfun/log.h) and the product y ln x carried exactly into
// exp's reduction (specfun/exp.h), so that the error before the last rounding
// stays below about 2^-66 relative over the whole range: within 1 ulp of the
// correctly rounded value.
//
// y = 1, 2, -1 take one IEEE operation (x, x*x, 1/x: correctly rounded).
//
// Supported: every double x and y, with the special cases of C99 Annex F
// (pow(x, +-0) = 1 and pow(1, y) = 1 even for NaN; +-0, +-Inf and -1 bases;
// +-Inf exponents; a negative base takes integral y only, NaN otherwise, the
// sign from y's parity).  Exact cases x^y with a representable result come
// out exact; a result exactly halfway between two doubles (only possible for
// integral y >= 3 and a base of few significant bits) may round either way.
#ifndef QELM_POW_H
#define QELM_POW_H

#include <cmath>
#include <cstdint>
#include <limits>

#include "specfun/exp.h"
#include "specfun/log.h"

namespace qelm {
namespace elementary {

// |y ln x| beyond which x^y is Inf or 0 whatever the low part (exp_special's
// own limits are inside these).
inline constexpr double pow_overflow_arg = 710.0;
inline constexpr double pow_underflow_arg = -746.0;

// sign * (x 2^shift)^y for the bits ix of a positive normal double x, y
// finite.
inline double pow_positive(std::uint64_t ix, std::int64_t shift, double y, double sign) {
    const double_double l_raw = log_pair(ix, shift);
    const double_double l = fast_two_sum(l_raw.hi, l_raw.lo);
    const double t_hi = y * l.hi;
    if (t_hi > pow_overflow_arg) return sign * std::numeric_limits<double>::infinity();
    if (t_hi < pow_underflow_arg) return sign * 0.0;
    // |y l.hi| <= 746 here, so the two-product neither overflows nor, where it
    // matters, underflows.
    const double_double t = two_prod(y, l.hi);
    return sign * exp_pair(t.hi, t.lo + y * l.lo);
}

// x^y where x is not a positive normal double or y is not finite.
double pow_special(double x, double y);

}  // namespace elementary

// x^y as described above.
inline double elem_pow(double x, double y) {
    const std::uint64_t ix = elementary::bits_of(x);
    if (ix - elementary::exponent_one >= elementary::positive_normals ||
        !(std::fabs(y) < std::numeric_limits<double>::infinity())) {
        return elementary::pow_special(x, y);
    }
    // One IEEE operation is the correctly rounded result for these exponents
    // (the core's lowest orders use them).
    if (y == 1.0) return x;
    if (y == 2.0) return x * x;
    if (y == -1.0) return 1.0 / x;
    return elementary::pow_positive(ix, 0, y, 1.0);
}

}  // namespace qelm

#endif
