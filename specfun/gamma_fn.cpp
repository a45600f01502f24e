// Gamma function of a real argument, after W. J. Cody's rational Chebyshev
// approximation: reflection for x <= 0, a degree-8 rational function on
// [1, 2) with recurrence to (0, 12), Stirling's series from 12 on.
#include <cmath>
#include <cstdint>

#include "core/numeric_constants.h"
#include "specfun/exp.h"
#include "specfun/log.h"
#include "specfun/sin.h"
#include "specfun/specfun.h"
#include "specfun/stirling_coeffs.h"

namespace qelm {

namespace {

constexpr double small_arg = 2.22e-16;       // below: Gamma(y) = 1/y
constexpr double min_recip_arg = 2.23e-308;  // 1/y still finite from here
constexpr double max_gamma_arg = 171.624;    // Gamma overflows beyond
constexpr double twelve = 12.0;

// Gamma(1 + z) - 1 = z P(z) / Q(z) on 0 <= z < 1, nested as below.
constexpr double gamma_p[8] = {-1.716185138865495,  24.76565080557592, -379.80425647094563,
                               629.3311553128184,   866.9662027904133, -31451.272968848367,
                               -36144.413418691176, 66456.14382024054};
constexpr double gamma_q[8] = {-30.840230011973897, 315.35062697960416, -1015.1563674902192,
                               -3107.771671572311,  22538.11842098015,  4755.846277527881,
                               -134659.9598649693,  -115132.25967555349};

}  // namespace

// Gamma(x) for real x; specfun_sentinel (positive) at x = 0 and the negative
// integers, for 0 < x < 2.23e-308, beyond the double range, and for NaN.
double gamma_fn(double x) {
    bool parity = false;
    double fact = 1.0;
    std::int32_t n = 0;
    double y = x;

    // Gamma(x) = -pi / (sin(pi r) * x Gamma(-x)), with -x = y1 + r; the sign of
    // sin(pi (y1 + r)) is carried separately as the parity of y1.
    if (x <= 0.0) {
        y = -x;
        const double y1 = std::trunc(y);
        const double r = y - y1;
        if (r == 0.0) return specfun_sentinel;
        parity = y1 != 2.0 * std::trunc(y1 * 0.5);
        fact = -pi / elem_sin(pi * r);
        y = y + 1.0;
    }

    double res;
    if (y < small_arg) {
        if (y >= min_recip_arg) {
            res = 1.0 / y;
        } else {
            return specfun_sentinel;
        }
    } else if (y < twelve) {
        // Reduce to [1, 2), evaluate there, then step back with Gamma(y + 1) =
        // y Gamma(y).
        const double y1 = y;
        double z;
        if (y < 1.0) {
            z = y;
            y = y + 1.0;
        } else {
            n = static_cast<std::int32_t>(y) - 1;
            y = y - static_cast<double>(n);
            z = y - 1.0;
        }
        double xnum = 0.0;
        double xden = 1.0;
        for (int i = 0; i < 8; ++i) {
            xnum = (xnum + gamma_p[i]) * z;
            xden = xden * z + gamma_q[i];
        }
        res = xnum / xden + 1.0;
        if (y1 < y) {
            res = res / y1;
        } else if (y1 > y) {
            for (std::int32_t i = 0; i < n; ++i) {
                res = res * y;
                y = y + 1.0;
            }
        }
    } else {
        // The test is written so that NaN also takes the sentinel.
        if (y <= max_gamma_arg) {
            const double ysq = y * y;
            double sum = stirling_corr[6];
            for (int i = 0; i < 6; ++i) sum = sum / ysq + stirling_corr[i];
            sum = sum / y - y + half_log_2pi;
            sum = sum + (y - 0.5) * elem_log(y);
            res = elem_exp(sum);
        } else {
            return specfun_sentinel;
        }
    }

    if (parity) res = -res;
    if (fact != 1.0) res = fact / res;
    return res;
}

}  // namespace qelm
