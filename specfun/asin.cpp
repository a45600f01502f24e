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

// (asin s - s) / s^3 for y = s^2 <= 1/4.
double asin_series(double y) {
    using elementary::asin_poly;
    double p = asin_poly[16];
    for (int i = 15; i >= 0; --i) p = asin_poly[i] + y * p;
    return p;
}

}  // namespace

double elem_asin(double x) {
    const double a = std::fabs(x);
    if (a <= 0.5) {
        if (a < asin_identity_below) return x;
        const double y = x * x;
        return x + x * (y * asin_series(y));
    }
    if (!(a <= 1.0)) return x != x ? x + x : std::numeric_limits<double>::quiet_NaN();
    if (a == 1.0) return std::copysign(elementary::half_pi_hi, x);
    // s^2 = w = (1 - a)/2 exactly; s = sqrt(w) rounded, s_lo its correction.
    const double w = (1.0 - a) * 0.5;
    const double s = std::sqrt(w);
    const double_double s_square = two_prod(s, s);
    const double s_lo = ((w - s_square.hi) - s_square.lo) / (s + s);
    const double tail = s * (w * asin_series(w));
    const double_double head = two_sum(elementary::half_pi_hi, -2.0 * s);
    const double r = head.hi + ((head.lo + elementary::half_pi_lo) - 2.0 * (s_lo + tail));
    return std::copysign(r, x);
}

}  // namespace qelm
