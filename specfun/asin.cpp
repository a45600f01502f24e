// arcsin by its series and the half-angle reduction (specfun/asin.h).
#include "specfun/asin.h"

#include <cmath>
#include <limits>

#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"

namespace qelm {

namespace {

// Below this |x|, asin x = x (1 + x^2/6 + ...) rounds to x.
constexpr double asin_identity_below = 0x1p-27;

// (asin s - s - s^3/6) / s^5 for y = s^2 <= 1/4.
double asin_series(double y) {
    using elementary::asin_poly;
    double p = asin_poly[15];
    for (int i = 14; i >= 0; --i) p = asin_poly[i] + y * p;
    return p;
}

// c^3/6 as a pair, for c^3 = cube.hi + cube_lo.
double_double sixth_of(double_double cube, double cube_lo) {
    const double_double t = two_prod(cube.hi, elementary::sixth_hi);
    return {t.hi, t.lo + (cube.hi * elementary::sixth_lo + cube_lo * elementary::sixth_hi)};
}

}  // namespace

double elem_asin(double x) {
    const double a = std::fabs(x);
    if (a <= 0.5) {
        if (a < asin_identity_below) return x;
        // x + x^3/6 in double-double, the rest (below x/200) in one double.
        const double_double square = two_prod(x, x);
        const double_double cube = two_prod(square.hi, x);
        const double_double sixth = sixth_of(cube, cube.lo + square.lo * x);
        const double_double head = fast_two_sum(x, sixth.hi);
        const double y = square.hi;
        return head.hi + (head.lo + (sixth.lo + (cube.hi * y) * asin_series(y)));
    }
    if (!(a <= 1.0)) return x != x ? x + x : std::numeric_limits<double>::quiet_NaN();
    if (a == 1.0) return std::copysign(elementary::half_pi_hi, x);
    // s^2 = w = (1 - a)/2 exactly; s = sqrt(w) rounded, s_lo its correction.
    const double w = (1.0 - a) * 0.5;
    const double s = std::sqrt(w);
    const double_double s_square = two_prod(s, s);
    const double s_lo = ((w - s_square.hi) - s_square.lo) / (s + s);
    // asin s = s + s^3/6 + s^5 Q(w), s^3 = w (s + s_lo) and s^3/6 as pairs.
    const double_double cube = two_prod(w, s);
    const double_double sixth = sixth_of(cube, cube.lo + w * s_lo);
    const double tail = (cube.hi * w) * asin_series(w);
    const double_double head = two_sum(elementary::half_pi_hi, -2.0 * s);
    const double_double head2 = two_sum(head.hi, -2.0 * sixth.hi);
    const double r = head2.hi + (((head.lo + head2.lo) + elementary::half_pi_lo) -
                                 2.0 * ((s_lo + sixth.lo) + tail));
    return std::copysign(r, x);
}

}  // namespace qelm
