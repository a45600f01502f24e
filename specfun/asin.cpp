// arcsin by Taylor expansions about table points and the half-angle
// reduction (specfun/asin.h).
#include "specfun/asin.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"
#include "specfun/polynomial.h"

namespace qelm {

namespace {

// Below this |x|, asin x = x (1 + x^2/6 + ...) rounds to x.
constexpr double asin_identity_below = 0x1p-27;
constexpr int asin_entry = 4 + elementary::asin_terms;

// asin(s + s_lo) for 0 <= s <= 1/2, |s_lo| <= ulp(s), as an unnormalized
// pair: s = t + d with t = j/128 and |d| <= 2^-8, a0 + fl(a1 d) exact, the
// rest below 2^-17 of the result (about 2^-70 relative error).
double_double asin_kernel(double s, double s_lo) {
    using elementary::asin_table_bits;
    constexpr double table_step = 1.0 / (1 << asin_table_bits);
    const double jd =
        (s * (1 << asin_table_bits) + elementary::round_shift) - elementary::round_shift;
    const std::int64_t j = static_cast<std::int64_t>(jd);
    const double d = s - jd * table_step;  // exact (Sterbenz)
    const double* a = elementary::asin_table + asin_entry * j;
    const double_double a1d = two_prod(a[2], d);
    const double_double head = fast_two_sum(a[0], a1d.hi);
    const double tail = (d * d) * estrin_at<elementary::asin_terms>(a + 4, d);
    // s_lo to first order: (a1 + 2 a2 d) s_lo.
    const double low = a[1] + ((a[3] * d + (a[2] + 2.0 * (a[4] * d)) * s_lo) + tail);
    return {head.hi, (head.lo + a1d.lo) + low};
}

}  // namespace

double elem_asin(double x) {
    const double a = std::fabs(x);
    if (a <= 0.5) {
        if (a < asin_identity_below) return x;
        const double_double v = asin_kernel(a, 0.0);
        return std::copysign(v.hi + v.lo, x);
    }
    if (!(a <= 1.0)) return x != x ? x + x : std::numeric_limits<double>::quiet_NaN();
    if (a == 1.0) return std::copysign(elementary::half_pi_hi, x);
    // asin a = pi/2 - 2 asin s, s^2 = w = (1 - a)/2 exactly; s = sqrt(w)
    // rounded and s_lo its correction.
    const double w = (1.0 - a) * 0.5;
    const double s = std::sqrt(w);
    const double_double s_square = split_square(s);
    const double s_lo = ((w - s_square.hi) - s_square.lo) / (s + s);
    const double_double v = asin_kernel(s, s_lo);
    const double_double head = two_sum(elementary::half_pi_hi, -2.0 * v.hi);
    const double r = head.hi + ((head.lo + elementary::half_pi_lo) - 2.0 * v.lo);
    return std::copysign(r, x);
}

}  // namespace qelm
