// Gamma and log-Gamma: exact values, the boundaries of each branch, the
// sentinel results, and a table against high-precision reference values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "specfun/log_gamma_pair.h"
#include "specfun/specfun.h"
#include "test_util.h"

namespace qelm {
namespace {

using qelm_test::ulp_error;

using qelm_test::check_table;
using ref_case = qelm_test::ref_case<1>;  // {{x}, mpmath at 50 digits rounded to double, ulps}

// Reference: mpmath.gamma(mpf(x)) with mp.dps = 50, printed as repr(float()).
// The bound follows the branch: a few ulps for the rational function on
// [1, 2) and its recurrence (one rounding per step); from 12 on the result
// is exp(s), s = ln Gamma(y) up to ~710, and an error of about two ulps of
// s is a relative error of about 4 |s| ulps of the result, so the bound
// there is 4 |s| (through the reflection, s of the reflected argument).
const ref_case gamma_table[] = {
    {{1e-20}, 1e+20, 1},
    {{1e-05}, 99999.42279422555, 2},
    {{0.1}, 9.51350769866873, 3},
    {{0.5}, 1.772453850905516, 3},
    {{0.9}, 1.0686287021193193, 3},
    {{1.5}, 0.886226925452758, 3},
    {{2.5}, 1.329340388179137, 3},
    {{3.7}, 4.170651783796604, 4},
    {{7.25}, 1155.3810139199898, 6},
    {{11.99}, 38953748.92880896, 8},
    {{12.0}, 39916800.0, 70},
    {{12.5}, 136843365.46556586, 75},
    {{30.1}, 1.240499575297669e+31, 290},
    {{100.3}, 3.711481867182677e+156, 1440},
    {{170.9}, 4.3413243345352246e+306, 2820},
    {{171.624}, 1.7942117599248104e+308, 2840},
    {{-0.3}, -4.326851108825193, 4},
    {{-0.5}, -3.544907701811032, 4},
    {{-1.5}, 2.363271801207355, 4},
    {{-2.7}, -0.931082784838964, 6},
    {{-10.1}, -2.2134165830856185e-06, 12},
    {{-50.5}, -1.449954393907748e-65, 600},
    {{-170.2}, -2.634834053819688e-307, 2830},
};

// Reference: mpmath.loggamma(mpf(x)) with mp.dps = 50.
const ref_case log_gamma_table[] = {
    {{1e-20}, 46.051701859880914, 1},
    {{1e-05}, 11.512919692895826, 2},
    {{0.3}, 1.0957979948180756, 3},
    {{0.5}, 0.5723649429247001, 3},
    {{0.6}, 0.39823385806923495, 3},
    {{0.68}, 0.28584328390743663, 3},
    {{0.9}, 0.06637623973474295, 3},
    {{1.1}, -0.049872441259839764, 3},
    {{1.5}, -0.12078223763524522, 3},
    {{1.8}, -0.07108387291437215, 3},
    {{2.3}, 0.15418945495963046, 3},
    {{3.9}, 1.6675803472417396, 3},
    {{4.0}, 1.791759469228055, 3},
    {{4.5}, 2.4537365708424423, 3},
    {{7.7}, 7.926541356269005, 3},
    {{12.0}, 17.502307845873887, 3},
    {{12.5}, 18.734347511936445, 3},
    {{100.0}, 359.1342053695754, 3},
    {{100000.0}, 1051287.7089736569, 3},
    {{10000000000.0}, 220258509288.81058, 3},
    {{1e+77}, 1.7629905216054153e+79, 3},
    {{1e+300}, 6.897755278982137e+302, 3},
    {{2.55e+305}, 1.7906725941420033e+308, 3},
};

TEST(GammaFn, MatchesReference) {
    check_table("gamma_fn", gamma_fn, gamma_table);
}

TEST(LogGamma, MatchesReference) {
    check_table("log_gamma", log_gamma, log_gamma_table);
}

TEST(GammaFn, SmallIntegersAreExactFactorials) {
    double factorial = 1.0;
    for (int n = 1; n < 12; ++n) {
        EXPECT_EQ(gamma_fn(n), factorial) << n;
        factorial *= n;
    }
    EXPECT_EQ(gamma_fn(5.0), 24.0);
    EXPECT_EQ(gamma_fn(6.0), 120.0);
}

TEST(GammaFn, HalfIntegersThroughReflectionSign) {
    const double sqrt_pi = 1.7724538509055159;  // mpmath sqrt(pi)
    EXPECT_LE(ulp_error(gamma_fn(0.5), sqrt_pi), 1.0);
    EXPECT_LE(ulp_error(gamma_fn(-0.5), -2.0 * sqrt_pi), 1.0);
    EXPECT_LT(gamma_fn(-0.5), 0.0);
    EXPECT_GT(gamma_fn(-1.5), 0.0);
}

TEST(GammaFn, SentinelIsPositiveAtPolesAndOutOfRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double args[] = {0.0,     -0.0,   -1.0,  -3.0, -170.0, 1e-310,      2.2e-308,
                           171.625, -171.5, 1e300, inf,  -inf,   std::nan("")};
    for (double x : args) EXPECT_EQ(gamma_fn(x), specfun_sentinel) << x;
}

TEST(GammaFn, RangeEnds) {
    // Below 2.22e-16 the result is the reciprocal itself.
    EXPECT_EQ(gamma_fn(1e-300), 1.0 / 1e-300);
    EXPECT_EQ(gamma_fn(2.23e-308), 1.0 / 2.23e-308);
    // The largest argument still computed gives a finite value just above the
    // sentinel.
    const double top = gamma_fn(171.624);
    EXPECT_TRUE(std::isfinite(top));
    EXPECT_GT(top, specfun_sentinel);
    const double low = gamma_fn(-170.5);  // reference -3.3127395215386074e-308
    EXPECT_LT(low, 0.0);
    EXPECT_NEAR(low / -3.3127395215386074e-308, 1.0, 1e-12);
}

TEST(LogGamma, ExactValuesAndRangeEnds) {
    EXPECT_EQ(log_gamma(1.0), 0.0);
    EXPECT_EQ(log_gamma(2.0), 0.0);
    EXPECT_LE(ulp_error(log_gamma(3.0), 0.6931471805599453), 1.0);  // ln 2
    EXPECT_EQ(log_gamma(1e-300), -std::log(1e-300));
    EXPECT_EQ(log_gamma(2.22e-16), -std::log(2.22e-16));
    EXPECT_TRUE(std::isfinite(log_gamma(2.55e305)));
    const double inf = std::numeric_limits<double>::infinity();
    const double refused[] = {0.0, -0.0,        -1.0, -2.5, std::nextafter(2.55e305, inf),
                              inf, std::nan("")};
    for (double x : refused) EXPECT_EQ(log_gamma(x), specfun_sentinel) << x;
}

TEST(LogGamma, NoCorrectionBeyondThreshold) {
    // Above 2.25e76 the result is ln sqrt(2 pi) - ln(x)/2 + x (ln x - 1) with
    // nothing else; the correction is below rounding already at the threshold,
    // so the two sides agree closely.
    const double half_log_2pi = 0.9189385332046728;
    for (double x : {2.26e76, 1e100, 1e200}) {
        const double lx = std::log(x);
        EXPECT_EQ(log_gamma(x), (half_log_2pi - 0.5 * lx) + x * (lx - 1.0)) << x;
    }
    const double below = 2.25e76;
    EXPECT_LE(ulp_error(log_gamma(below), log_gamma(std::nextafter(below, 1e300))), 1.0);
}

// ln Gamma(x) as a pair against mpmath.loggamma at 120 digits, split into
// the nearest double and the rest.  The pair must be within 2^-70
// max(1, |ln Gamma|): every branch (the raised argument below 16, both sides
// of 16, integers and half-integers of the Gamma prefactors up to 2^60).
struct pair_case {
    double x;
    double hi;
    double lo;
};
const pair_case log_gamma_pair_table[] = {
    {1e-300, 690.7755278982137, 2.3670096176709832e-14},
    {1e-05, 11.512919692895826, -5.480224538411252e-16},
    {0.1, 2.252712651734206, -8.214908571963665e-17},
    {0.5, 0.5723649429247001, 5.132975581353913e-18},
    {1, 0.0, 0.0},
    {1.5, -0.12078223763524522, -4.1797047492946264e-18},
    {2, 0.0, 0.0},
    {3.7, 1.428072326665388, 4.823204321026723e-17},
    {7.5, 7.534364236758733, 2.749147566750321e-16},
    {11.99, 17.477885575426185, 6.329090809595302e-17},
    {15.5, 26.536914491115613, 2.224911398558296e-16},
    {16, 27.89927138384089, 1.2290202987493117e-15},
    {16.5, 29.277754515040815, -6.037192092145407e-16},
    {17, 30.671860106080672, 8.776929614531009e-16},
    {100.5, 361.4355404677776, -6.226945756445924e-15},
    {1000, 5905.220423209181, 4.0378203819938306e-13},
    {5000.5, 37586.884887281056, 2.6388900930350176e-12},
    {10000, 82099.71749644238, 1.5680028475630258e-12},
    {12345.5, 103958.24296512322, 5.874320728135024e-12},
    {1000000.5, 12815511.476902766, -5.111023381553119e-10},
    {2147483647, 43996705633.89096, 1.0524943053463762e-06},
    {4294967296, 90970455792.05489, 4.067866746820857e-06},
    {1e15, 3.3538776394910668e+16, 0.9098202075695957},
    {1152921504606846976, 4.679573591490311e+19, 2096.3318882404405},
};

TEST(LogGammaPair, MatchesReferenceToSeventyBits) {
    double worst = 0.0;
    for (const pair_case& c : log_gamma_pair_table) {
        const double_double got = log_gamma_pair(c.x);
        // hi - c.hi is exact (both near the same double), so the difference
        // of the pairs is formed without cancellation error.
        const double err = std::fabs((got.hi - c.hi) + (got.lo - c.lo));
        const double scale = std::fmax(1.0, std::fabs(c.hi));
        EXPECT_LE(err, std::ldexp(scale, -70)) << c.x;
        EXPECT_EQ(got.hi + got.lo, got.hi) << "not normalized at " << c.x;
        worst = std::fmax(worst, err / scale);
    }
    std::printf("log_gamma_pair: max error 2^%.1f relative\n", std::log2(worst));
}

TEST(LogGammaPair, GammaRatioOfLargeOrdersToAnUlp) {
    // Gamma(10^4 + 1/2) / Gamma(10^4) = 99.998750007813 (mpmath): one double per
    // ln Gamma would lose about 10^5 eps; the pairs keep it within an ulp.
    const double ratio = exp_of_pair(dd_sub(log_gamma_pair(10000.5), log_gamma_pair(10000.0)));
    EXPECT_LE(ulp_error(ratio, 99.99875000781299), 1.0);
}

}  // namespace
}  // namespace qelm
