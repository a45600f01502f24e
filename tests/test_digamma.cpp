// Digamma: both rational branches, every path of the reflection, the
// refused arguments with their signs, and a table against reference values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "specfun/specfun.h"
#include "test_util.h"

namespace qelm {
namespace {

using ref_case = qelm_test::ref_case<1>;  // {{x}, mpmath at 50 digits rounded to double, ulps}

// Reference: mpmath.digamma(mpf(x)) with mp.dps = 50, printed as
// repr(float()).  Comments name the path taken.  Through the reflection the
// cotangent of a reduced argument costs a few more ulps; near the zero of
// psi at 1.4616 and of the reflected result the relative error grows.
const ref_case digamma_table[] = {
    {{0.5}, -1.9635100260214235, 2},  // [1/2, 3]
    {{1.0}, -0.5772156649015329, 2},
    {{2.0}, 0.42278433509846713, 2},
    {{2.9}, 0.8824999506377439, 2},
    {{3.0}, 0.9227843350984671, 2},
    {{3.1}, 0.9615264448703085, 2},  // beyond 3: ln x + correction
    {{3.5}, 1.103156640645243, 2},
    {{10.0}, 2.251752589066721, 2},
    {{100.5}, 4.605174352581845, 2},
    {{1000000.0}, 13.815510057964191, 2},
    {{3e14}, 33.33480359058475, 2},     // correction dropped
    {{1e-10}, -10000000000.577215, 2},  // -1/x
    {{-1e-10}, 9999999999.422785, 2},
    {{0.25}, -4.2274535333762655, 4},  // 4 tan(zz) sgn
    {{0.1}, -10.423754940411076, 4},   // 4 / tan(zz) sgn
    {{0.3}, -3.502524222200133, 4},
    {{0.45}, -2.233538644808668, 4},
    {{-0.3}, 2.113309779635399, 4},
    {{-0.75}, -2.894120200042932, 4},
    {{-1.2}, 4.868324766627196, 4},
    {{-2.5}, 1.103156640645243, 4},  // tan(0) = 0: no reflection term
    {{-3.6}, 0.39267528447471195, 8},
    {{-7.9}, -7.540007224419479, 8},
    {{-100.25}, 7.754238959208646, 8},
};

TEST(Digamma, MatchesReference) {
    qelm_test::check_table("digamma", digamma, digamma_table);
}

TEST(Digamma, DocumentedValues) {
    // Figures as published, to the digits given.
    EXPECT_NEAR(digamma(1.0), -0.5772156649015329, 2e-16);
    EXPECT_NEAR(digamma(2.0), 0.4227843350984672, 2e-16);
    EXPECT_NEAR(digamma(0.5), -1.9635100260214238, 1e-15);
    EXPECT_NEAR(digamma(0.25), -4.227453533376265, 2e-15);
    EXPECT_NEAR(digamma(1e-10), -1e10 - 0.5772, 1e-4);
    EXPECT_NEAR(digamma(-1e-10), 1e10, 1.0);
}

TEST(Digamma, HalfIntegerReflectionIsExact) {
    // At half-integers the reflection term vanishes, so psi(-n - 1/2) is
    // computed as psi(n + 3/2) itself.
    for (double x : {-0.5, -1.5, -2.5, -10.5}) EXPECT_EQ(digamma(x), digamma(1.0 - x)) << x;
}

TEST(Digamma, LargeArgumentIsPlainLogarithm) {
    EXPECT_EQ(digamma(3e14), std::log(3e14));
    EXPECT_EQ(digamma(2.71e14), std::log(2.71e14));
    EXPECT_NE(digamma(1e13), std::log(1e13));  // -1/(2x) still above rounding
}

TEST(Digamma, SignedSentinel) {
    struct sentinel_case {
        double x;
        double expected;
    };
    const sentinel_case cases[] = {
        {0.0, specfun_sentinel},     {-0.0, specfun_sentinel},
        {-1.0, specfun_sentinel},    {-3.0, specfun_sentinel},
        {-1e6, specfun_sentinel},    {-4.5e15, specfun_sentinel},
        {-5e15, specfun_sentinel},   {-std::numeric_limits<double>::infinity(), specfun_sentinel},
        {1e-310, -specfun_sentinel}, {-1e-310, specfun_sentinel},
    };
    for (const sentinel_case& c : cases) EXPECT_EQ(digamma(c.x), c.expected) << c.x;
    // Just inside the limits a value is computed.
    EXPECT_LT(std::fabs(digamma(-4.4e15 + 0.5)), specfun_sentinel);
    EXPECT_LT(digamma(2.23e-308), -1e307);
    EXPECT_TRUE(std::isnan(digamma(std::nan(""))));
}

}  // namespace
}  // namespace qelm
