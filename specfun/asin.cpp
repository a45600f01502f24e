// arcsin by its series and the half-angle reduction (specfun/asin.h).
#include "specfun/asin.h"

#include <cmath>
#include <limits>

#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"
#include "specfun/polynomial.h"

namespace qelm {

namespace {

// Below this |x|, asin x = x (1 + x^2/6 + ...) rounds to x.
constexpr double asin_identity_below = 0x1p-27;

// (asin s - s - s^3/6) / s^5 for y = s^2 <= 1/4.
double asin_series(double y) {
    return estrin(elementary::asin_poly, y);
}

}  // namespace

double elem_asin(double x) {
    const double a = std::fabs(x);
    if (a <= 0.5) {
        if (a < asin_identity_below) return x;
        // x + x^3/6 with the leading part of x^3/6 exact (cube_times), the
        // rest (below x/200) in one double.
        const double y = x * x;
        const double_double sixth = cube_times(x, elementary::sixth_26, elementary::sixth_rest);
        const double_double head = fast_two_sum(x, sixth.hi);
        return head.hi + (head.lo + (sixth.lo + ((y * y) * x) * asin_series(y)));
    }
    if (!(a <= 1.0)) return x != x ? x + x : std::numeric_limits<double>::quiet_NaN();
    if (a == 1.0) return std::copysign(elementary::half_pi_hi, x);
    // s^2 = w = (1 - a)/2 exactly; s = sqrt(w) rounded, s_lo its correction.
    const double w = (1.0 - a) * 0.5;
    const double s = std::sqrt(w);
    const double_double s_square = split_square(s);
    const double s_lo = ((w - s_square.hi) - s_square.lo) / (s + s);
    // asin s = s + s^3/6 + s^5 Q(w): s^3/6 for the rounded s by cube_times,
    // with the first-order term of s_lo, s^2 s_lo / 2.
    const double_double sixth = cube_times(s, elementary::sixth_26, elementary::sixth_rest);
    const double tail = ((w * w) * s) * asin_series(w);
    const double_double head = two_sum(elementary::half_pi_hi, -2.0 * s);
    const double_double head2 = two_sum(head.hi, -2.0 * sixth.hi);
    const double r = head2.hi + (((head.lo + head2.lo) + elementary::half_pi_lo) -
                                 2.0 * ((s_lo + (sixth.lo + 0.5 * (w * s_lo))) + tail));
    return std::copysign(r, x);
}

}  // namespace qelm
