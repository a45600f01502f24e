// Odd family (v1 + v2 odd): F is rational in x = (1 + z)/2, so every value
// has an exact reference.  The table was made with tools/odd_exact.py (exact
// rational arithmetic on the double z, rounded once).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <vector>

#include "qelm/qelm.h"
#include "regions_odd/odd_term_ratios.h"
#include "test_util.h"

namespace {

constexpr double inf_ = std::numeric_limits<double>::infinity();

struct odd_case {
    double v1, v2, z, exact;
};

// Values of the plain sums and recurrences, the far ray z <= -1, the right ray near z = 1 and for
// large k (where the Euler form cancels), and huge |z|.
const odd_case odd_cases[] = {
    {2, 1, 0.5, 4.0},
    {2, 1, -0.5, 1.3333333333333333},
    {2, 1, -3, 0.5},
    {2, 1, -1.5, 0.8},
    {2, 1, 1.5, -4.0},
    {2, 1, 2, -2.0},
    {2, 1, 3, -1.0},
    {2, 1, 100, -0.020202020202020204},
    {2, 1, 1.0000000000000002, -9007199254740992.0},
    {2, 1, -1, 1.0},
    {2, 1, 1e+300, -2e-300},
    {2, 1, -1e+300, 2e-300},
    {3, 2, 0.5, 16.0},
    {3, 2, -3, 0.25},
    {3, 2, 2, 4.0},
    {3, 2, 3, 1.0},
    {4, 1, 0.5, 8.0},
    {4, 1, -0.5, 1.4814814814814814},
    {4, 1, -3, 0.4166666666666667},
    {4, 1, -1.5, 0.7466666666666667},
    {4, 1, 1.5, 2.6666666666666665},
    {4, 1, 2, 0.0},
    {4, 1, 3, -0.3333333333333333},
    {4, 1, -0.999, 1.0006670835834792},
    {6, 1, -3, 0.3875},
    {6, 1, 1.5, -4.0},
    {6, 1, 2, -0.8},
    {6, 1, 3, -0.4},
    {7, 2, -3, 0.1625},
    {7, 2, 0.5, 83.2},
    {7, 2, -0.5, 2.291358024691358},
    {7, 2, 2, 1.6},
    {7, 2, 3, 0.2},
    {7, 2, 0.999, 3203201599999.989},
    {21, 10, -50, 1.7001848855561792e-16},
    {21, 10, -2, 0.005526408065553494},
    {21, 10, -0.3, 323.8230589118525},
    {21, 10, 0.7, 406607534905.595},
    {21, 10, 1.5, -81361760.42930856},
    {21, 10, 7, 5.225080921243573e-08},
    {21, 10, 40, 1.5812504346194047e-15},
    {1001, 10, -1000000000000.0, 1.056512623987553e-120},
    {1001, 10, -10, 1.0559253111281959e-10},
    {1001, 10, -8, 9.83099594252701e-10},
    {1001, 10, -1.5, 0.017876532968229712},
    {1001, 10, -0.9, 2.8317375597412315},
    {1001, 10, 0.3, 3.0587990305396556e+39},
    {1001, 10, 1.0001, -inf_},
    {1001, 10, 1.5, 0.017876532968229712},
    {1001, 10, 3, 1.778206059343159e-05},
    {1001, 10, 10, 1.0559253111281959e-10},
    {1001, 10, 100000.0, 1.0565126239816777e-50},
    {301, 100, -100, 2.7533924351705974e-193},
    {301, 100, -2, 8.5254713790413e-26},
    {301, 100, 0.5, 1.2871613028162419e+103},
    {301, 100, 1.2, 7.257080234601311e+174},
    {301, 100, 100, 2.7533924351705974e-193},
    {51, 10, 100000.0, 2.995060574343967e-50},
    {51, 10, -100000.0, 2.995060574343967e-50},
    {51, 10, 2.5, 0.0002536277711290797},
};

// Relative error allowed: the rational sums are short and well conditioned,
// and the recurrences for k up to 495 keep the error well below 1e-13.
constexpr double rel_tol = 1e-13;

TEST(OddFamily, MatchesExactRationalValues) {
    // One driver call per order pair, as a user calls qelm with a vector.
    std::map<std::pair<double, double>, std::vector<odd_case>> by_orders;
    for (const odd_case& c : odd_cases) by_orders[{c.v1, c.v2}].push_back(c);
    for (const auto& [orders, cases] : by_orders) {
        std::vector<double> z;
        for (const odd_case& c : cases) z.push_back(c.z);
        std::vector<double> re(z.size(), 0.0), im(z.size(), 0.0);
        double v1 = orders.first, v2 = orders.second;
        bool is_real = false;
        ASSERT_EQ(qelm::eval_hyp2f1_vec(v1, v2, z.data(), re.data(), im.data(),
                                        static_cast<std::int64_t>(z.size()), is_real),
                  qelm::qelm_ok);
        EXPECT_TRUE(is_real);
        for (std::size_t i = 0; i < z.size(); ++i) {
            const double exact = cases[i].exact;
            SCOPED_TRACE(testing::Message() << "(" << v1 << ", " << v2 << ") at z = " << z[i]);
            EXPECT_EQ(im[i], 0.0);
            if (std::isinf(exact) || exact == 0.0) {
                EXPECT_EQ(re[i], exact);
            } else {
                EXPECT_LE(std::fabs(re[i] - exact), rel_tol * std::fabs(exact))
                    << "got " << re[i] << ", exact " << exact;
            }
        }
    }
}

// Each case's value, one element per call, within max_ulps of its reference.
template <std::size_t N>
void expect_within_ulps(const odd_case (&cases)[N], double max_ulps) {
    for (const odd_case& c : cases) {
        double re = 0.0, im = 0.0;
        bool is_real = false;
        ASSERT_EQ(qelm::eval_hyp2f1_vec(c.v1, c.v2, &c.z, &re, &im, 1, is_real), qelm::qelm_ok);
        EXPECT_LE(qelm_test::ulp_error(re, c.exact), max_ulps)
            << "(" << c.v1 << ", " << c.v2 << ") at z = " << c.z << ": " << re;
    }
}

// At v1 = v2 + 1 (k = 0) F is the power (2/(1 - z))^v2 alone, on both sides of
// z = -1, so its base's rounding (1 - z rounded, then the quotient) shows
// unmixed, magnified v2 times: once 2000 to 14000 ulps at these points (at
// (2001, 2000) next to z = -1 even F = 1 exactly).  At (90, 1) and (53, 2)
// next to z = -1 the sum's terms barely move it from 1 and the power's
// rounding, 46 and 28 ulps, was left uncorrected below the threshold.  References from
// tests/data/accuracy_cases.txt and accuracy_cases_large.txt.
TEST(OddFamily, PrefactorPowerAccurateAtLargeOrders) {
    const odd_case cases[] = {
        {90, 1, -0x1.0000000000001p+0, 0x1.ffffffffffffep-1},
        {53, 2, -0x1.0000000000001p+0, 0x1.ffffffffffffcp-1},
        {2001, 2000, -0x1.0000000000001p+0, 0x1.ffffffffff830p-1},
        {2001, 2000, -0x1.ff5d4f8c920fep-1, 0x1.bb0786f9ddec4p+1},
        {10000, 9999, -0x1.000036ff8bd1fp+0, 0x1.f7ad5b0f7448cp-1},
        {10000, 9999, -0x1.fe5efef311787p-1, 0x1.f3ecb5515fbf7p+22},
    };
    // The power's own rounding, the correction's, and the rounding of the
    // base's error estimate.
    expect_within_ulps(cases, 4.0);
}

// On -1 < z < 1 the rounding of w = (1 + z)/(z - 1) moves the sum by its mean
// index times as much, up to k: once 50 to 300 ulps at these points, now
// corrected with the power's.  References from tests/data/accuracy_cases.txt
// and accuracy_cases_large.txt.
TEST(OddFamily, IntervalArgumentRoundingCorrected) {
    const odd_case cases[] = {
        {100, 3, 0x1.ffc24978f97c3p-1, 0x1.94c21713d24e7p+529},
        {287, 2, 0x1.fc14190d28f4bp-1, 0x1.6545206776219p+882},
        {500, 1, 0x1.e16f1ab07268cp-1, 0x1.35d443a21e46bp+783},
        {2000, 1, 0x1.1ef94b9ade346p-1, 0x1.cf23f71dff064p+550},
        {9999, 2, 0x1.fadd014acb720p-3, 0x1.2513a5f3497e0p+475},
        {9999, 2, 0x1.18043f1b74788p-3, 0x1.6d6742f9b2be2p+154},
    };
    // The sum's own roundings, which do not grow like those of w.
    expect_within_ulps(cases, 32.0);
}

// Next to z = 1 at orders up to 100 the sum is its last terms, which carry
// the walk of all k ratios' roundings and the rounding of w k times: both
// were left uncorrected below the threshold of the sums (18 to 26 ulps at
// these points of tests/data/accuracy_cases*.txt and the accuracy guard's
// sample).
TEST(OddFamily, IntervalRatioWalkCorrected) {
    const odd_case cases[] = {
        {100, 3, 0x1.fe6e11eabc409p-1, 0x1.d76b29a13e3b5p+391},
        {90, 1, 0x1.fac384092e929p-1, 0x1.5786c2ad1af4dp+257},
        {95, 4, 0x1.ffca9495a74bap-1, 0x1.82538dcd7d6e4p+524},
    };
    // The products' own walk, some sqrt(2k) roundings.
    expect_within_ulps(cases, 8.0);
}

// On the left ray at orders up to 100 next to z = -20 the power's base
// rounding (up to 17 ulps at k = 44) was left uncorrected below the
// threshold, where the ratios' walk and the products' roundings could hide
// it: 25 to 32 ulps at these points of tests/data/accuracy_cases_large.txt,
// the accuracy guard's sample and a random draw at (99, 2).
TEST(OddFamily, LeftRayPowerCorrectedAtModerateOrders) {
    const odd_case cases[] = {
        {90, 1, -0x1.40000035afe53p+4, 0x1.9e30ba3c6b0f7p-5},
        {90, 1, -0x1.3fffffca501adp+4, 0x1.9e30bac763b20p-5},
        {95, 4, -0x1.40000035afe53p+4, 0x1.d22254dfd327cp-18},
        {99, 2, -0x1.0accdfd980640p+4, 0x1.e5e913a16f703p-9},
    };
    // The products' own walk, some sqrt(2k) roundings.
    expect_within_ulps(cases, 8.0);
}

// The same at orders up to 10^4 (the ratios fed back and the base correction
// applied at every k): 38 to 152 ulps at these points of
// tests/data/accuracy_cases_large.txt before, a few now; the products' own
// walk of 2k roundings, tens of ulps at k = 5000 (63 at (10000, 1) next to
// z = -20), stays.
TEST(OddFamily, LeftRayPowerCorrectedAtLargeOrders) {
    const odd_case cases[] = {
        {287, 2, -20.000000000000004, 0.0025262488406199044},
        {5000, 1, -20.000000000000007, 0.05000997698042462},
        {6001, 2000, -1.0400817508433495, 1.6350326630699584e-26},
    };
    expect_within_ulps(cases, 16.0);
}

// Ratios rounded with feedback keep their product within about an ulp of the
// exact one over a long walk, where the plainly rounded quotients drift: the
// left ray's ratios at k = 4999 (v1 = 10000, v2 = 1), each one's rounding
// found independently by term_ratio_rounding.
TEST(OddFamily, FedBackRatiosDoNotWalk) {
    const double k = 4999.0;
    const double c_minus_1 = 5000.0;
    qelm::ratio_feedback fb;
    double fed_back_walk = 0.0;
    double plain_walk = 0.0;
    double worst = 0.0;
    for (double j = 1.0; j <= k; j += 1.0) {
        const double a1 = (j - k) - 1.0, a2 = k + j, b2 = c_minus_1 + j;
        const double r = qelm::next_fed_back_ratio(fb, a1, a2, j, b2);
        fed_back_walk += qelm::term_ratio_rounding(r, a1, a2, j, b2);
        plain_walk += qelm::term_ratio_rounding((a1 * a2) / j / b2, a1, a2, j, b2);
        worst = std::fmax(worst, std::fabs(fed_back_walk));
    }
    EXPECT_LE(worst, 1.5 * DBL_EPSILON);
    // The plain walk of 5000 roundings drifts well beyond that (the fixture
    // shows the fault the feedback removes).
    EXPECT_GT(std::fabs(plain_walk), 4.0 * DBL_EPSILON);
}

TEST(OddFamily, SymmetricInTheOrders) {
    const std::vector<double> z = {-7.0, -1.0, -0.25, 0.0, 0.6, 1.0, 1.7, 40.0};
    std::vector<double> a_re(z.size(), 0.0), a_im(z.size(), 0.0);
    std::vector<double> b_re(z.size(), 0.0), b_im(z.size(), 0.0);
    double v1 = 4, v2 = 13, w1 = 13, w2 = 4;
    bool ra = false, rb = false;
    qelm::eval_hyp2f1_vec(v1, v2, z.data(), a_re.data(), a_im.data(), 8, ra);
    qelm::eval_hyp2f1_vec(w1, w2, z.data(), b_re.data(), b_im.data(), 8, rb);
    for (std::size_t i = 0; i < z.size(); ++i) EXPECT_EQ(a_re[i], b_re[i]) << z[i];
}

TEST(OddFamily, BranchPointIsPlusInfinityWhateverTheSign) {
    // For (2, 1) the exponent c - 1 = 1 is odd: the values beside the pole
    // have opposite signs, the pole itself is +Inf.
    const std::vector<double> z = {0.999, 1.0, 1.001};
    std::vector<double> re(3, 0.0), im(3, 0.0);
    double v1 = 2, v2 = 1;
    bool is_real = false;
    qelm::eval_hyp2f1_vec(v1, v2, z.data(), re.data(), im.data(), 3, is_real);
    EXPECT_GT(re[0], 0.0);
    EXPECT_EQ(re[1], inf_);
    EXPECT_LT(re[2], 0.0);
    EXPECT_TRUE(is_real);
}

}  // namespace
