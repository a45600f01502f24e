// Two exact forms of F on either side of the split point T of the even
// family: the intervals' transformed series (1 < |z| < T) and the rays'
// connection formula to infinity (|z| >= T) are both valid for every |z| > 1,
// so near +-T, on both sides, each must agree with the other to within the
// sum of their rounding errors.  A fault in either form (a factor, a sign, the
// branch of the imaginary part, a term of the series) shows as a disagreement
// far beyond that.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/family_constants.h"
#include "test_util.h"

namespace {

using qelm_test::even_row;
using qelm_test::ulp_error;

// Allowed disagreement in ulps of the ray's value, for each part.  Both forms
// exponentiate logarithms: log-Gamma values of size about c ln c (c =
// (v1 + v2 + 1)/2; the rays' Gamma ratios, the imaginary part's constant) and
// powers of size v1 ln x (x = (1 + z)/2; the rays' u^v1, the intervals'
// (1 - y)^v1); their absolute rounding error becomes the relative error of
// the value.  Each form is good to about 4 ulps per unit of those logarithms
// (the rays' own reference test allows 4 v1 |ln u|; measured against mpmath
// at the points below, the largest error of either form is 2.4 units: 1996
// ulps, the right interval's imaginary part at (100, 100), z = 0.99 T), so
// the two may differ by twice that, plus a few ulps for the short sums.
// Measured disagreement: at most 2.5 units (the same point, 2123 ulps of the
// 6763 allowed).
double allowed_ulps(double v1, double v2, double z) {
    const double c = (v1 + v2 + 1.0) * 0.5;
    const double x = (1.0 + std::fabs(z)) * 0.5;
    const double size = v1 * std::log(x) + c * std::log(c);
    return 32.0 + 8.0 * size;
}

// Small orders (T = 3 and T between 3 and 20), m = 0 and m > 0, T = 20 with
// values of the double range, T beyond 20 ((60, 60), (100, 100): T = 52, 88),
// and (300, 300), T = 266, where both forms must underflow to the same 0.
const double order_pairs[][2] = {
    {1, 1},  {3, 1},   {2, 2},   {4, 2},   {10, 2},    {10, 4},    {10, 10},   {20, 20},
    {41, 3}, {50, 50}, {60, 60}, {101, 1}, {100, 100}, {300, 100}, {300, 300}, {1000, 2},
};

// Points as multiples of T on either side, T itself (a ray point) and the
// last double below it (an interval point).
std::vector<double> points_near(double t) {
    return {0.9 * t, 0.99 * t, std::nextafter(t, 0.0), t, 1.01 * t, 1.1 * t};
}

TEST(EvenSplitConsistency, RightIntervalAgreesWithRightRayNearT) {
    double worst = 0.0;  // largest fraction of the allowance used
    for (const auto& o : order_pairs) {
        const qelm::even_constants ec = qelm::make_even_constants(o[0], o[1]);
        for (double z : points_near(ec.t_split)) {
            SCOPED_TRACE(testing::Message()
                         << "(" << o[0] << ", " << o[1] << ") z=" << z << " T=" << ec.t_split);
            const auto interval = qelm_test::evaluate_alone(even_row("even_right_interval"), ec, z);
            const auto ray = qelm_test::evaluate_alone(even_row("even_right_ray"), ec, z);
            const double allowed = allowed_ulps(o[0], o[1], z);
            const double e_re = ulp_error(interval.re, ray.re);
            const double e_im = ulp_error(interval.im, ray.im);
            EXPECT_LE(e_re, allowed) << "re: interval " << interval.re << ", ray " << ray.re;
            EXPECT_LE(e_im, allowed) << "im: interval " << interval.im << ", ray " << ray.im;
            worst = std::fmax(worst, std::fmax(e_re, e_im) / allowed);
        }
    }
    std::printf("  right: at most %.2f of the allowed disagreement used\n", worst);
}

TEST(EvenSplitConsistency, LeftIntervalAgreesWithLeftRayNearMinusT) {
    double worst = 0.0;  // largest fraction of the allowance used
    for (const auto& o : order_pairs) {
        const qelm::even_constants ec = qelm::make_even_constants(o[0], o[1]);
        for (double z : points_near(ec.t_split)) {
            SCOPED_TRACE(testing::Message()
                         << "(" << o[0] << ", " << o[1] << ") z=" << -z << " T=" << ec.t_split);
            const double interval =
                qelm_test::evaluate_alone(even_row("even_left_interval"), ec, -z).re;
            const double ray = qelm_test::evaluate_alone(even_row("even_left_ray"), ec, -z).re;
            const double allowed = allowed_ulps(o[0], o[1], -z);
            const double e = ulp_error(interval, ray);
            EXPECT_LE(e, allowed) << "interval " << interval << ", ray " << ray;
            worst = std::fmax(worst, e / allowed);
        }
    }
    std::printf("  left: at most %.2f of the allowed disagreement used\n", worst);
}

}  // namespace
