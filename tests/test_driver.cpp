// The driver: order validation, the trivial case, ordering, the sorting of the
// elements into regions (checked through their values), NaN, and realness.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/family_constants.h"
#include "qelm/qelm.h"
#include "test_util.h"

namespace {

constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_ = std::numeric_limits<double>::infinity();

struct call_result {
    qelm::qelm_status status;
    std::vector<double> re, im;
    bool is_real;
};

// Evaluates with result arrays pre-filled with a marker, to see what is written.
call_result evaluate(double v1, double v2, const std::vector<double>& z, double fill = 0.0) {
    call_result r{qelm::qelm_ok, std::vector<double>(z.size(), fill),
                  std::vector<double>(z.size(), fill), false};
    r.status = qelm::eval_hyp2f1_vec(v1, v2, z.data(), r.re.data(), r.im.data(),
                                     static_cast<std::int64_t>(z.size()), r.is_real);
    return r;
}

TEST(Driver, RefusesOrdersThatAreNotNonnegativeInt32Integers) {
    const double bad[] = {2.5, -1.0, nan_, inf_, -inf_, 2147483648.0, -2147483649.0, 1e300, -0.5};
    for (double b : bad) {
        for (int which = 0; which < 2; ++which) {
            const call_result r =
                which == 0 ? evaluate(b, 1.0, {0.5, 2.0}, 7.0) : evaluate(1.0, b, {0.5, 2.0}, 7.0);
            EXPECT_EQ(r.status, qelm::qelm_bad_order) << b;
            EXPECT_TRUE(r.is_real);
            EXPECT_EQ(r.re, std::vector<double>(2, 7.0)) << "nothing may be written";
            EXPECT_EQ(r.im, std::vector<double>(2, 7.0));
        }
    }
    EXPECT_STREQ(qelm::qelm_status_message(qelm::qelm_bad_order),
                 "v1 and v2 must be nonnegative integers.");
    EXPECT_EQ(evaluate(2147483647.0, 0.0, {0.5}).status, qelm::qelm_ok);
    EXPECT_EQ(evaluate(-0.0, 3.0, {0.5}).re[0], 1.0);  // -0 is the order 0
}

TEST(Driver, ZeroOrderGivesOneEverywhere) {
    const call_result r = evaluate(0.0, 9.0, {nan_, -inf_, -3.0, 0.0, 1.0, 2.0, inf_}, 7.0);
    EXPECT_EQ(r.re, std::vector<double>(7, 1.0));
    EXPECT_EQ(r.im, std::vector<double>(7, 0.0));
    EXPECT_TRUE(r.is_real);
}

// A real call writes every imaginary part too (0), in both families and at the
// centre and NaN elements; buffers pre-filled with 7 keep no 7.
TEST(Driver, RealCallsWriteZeroImaginaryParts) {
    const std::vector<double> z = {nan_, -25.0, -3.0, -0.5, 0.0, 0.5, 1.0, 3.0};
    for (const double v1 : {4.0, 5.0}) {
        const std::vector<double> zs = v1 == 4.0 ? std::vector<double>(z.begin(), z.end() - 1) : z;
        const call_result r = evaluate(v1, 2.0, zs, 7.0);
        EXPECT_TRUE(r.is_real) << v1;
        EXPECT_EQ(r.im, std::vector<double>(zs.size(), 0.0)) << v1;
        for (double re : r.re) EXPECT_NE(re, 7.0) << v1;
    }
}

// The orders are values: literals compile, the caller's variables stay as
// they were, and the vector form gives the pointer form's bits.
TEST(Driver, VectorFormMatchesPointerForm) {
    const std::vector<double> z = {-30.0, -2.0, -0.5, 0.0, 0.5, 2.0, 30.0};
    const qelm::eval_result v = qelm::eval_hyp2f1_vec(3.0, 9.0, z);
    const call_result p = evaluate(9.0, 3.0, z, 7.0);
    EXPECT_EQ(v.status, qelm::qelm_ok);
    EXPECT_FALSE(v.is_real);
    EXPECT_EQ(v.is_real, p.is_real);
    ASSERT_EQ(v.re.size(), z.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
        EXPECT_TRUE(qelm_test::same_bits(v.re[i], p.re[i])) << z[i];
        EXPECT_TRUE(qelm_test::same_bits(v.im[i], p.im[i])) << z[i];
    }
    EXPECT_EQ(qelm::eval_hyp2f1_vec(2.5, 1.0, z).status, qelm::qelm_bad_order);
}

TEST(Driver, NoElementsIsFine) {
    std::vector<double> none;
    double v1 = 3, v2 = 1;
    bool is_real = false;
    EXPECT_EQ(qelm::eval_hyp2f1_vec(v1, v2, none.data(), nullptr, nullptr, 0, is_real),
              qelm::qelm_ok);
    EXPECT_TRUE(is_real);
    EXPECT_EQ(qelm::eval_hyp2f1_vec(v1, v2, nullptr, nullptr, nullptr, -5, is_real), qelm::qelm_ok);
}

// Every element of the mixed vector reaches its region: each value is checked
// against the high-precision reference (mpmath hyp2f1, 40 digits; lower side of
// the cut for z > 1).  NaN is written by no region (tests/test_nan_infinity.cpp).
TEST(Driver, EvenFamilySortsEveryRegion) {
    const std::vector<double> z = {-25, -5, -3, -1, -0.5, 0, 0.5, 1, 2, 25};
    const double ref_re[] = {0.003950267431282388136, 0.086722613603399410466,
                             0.21058487651320021013,  1.0,
                             1.9386694922923651085,   5.0,
                             26.122661015415269783,   1.0,
                             0.39942333949842275411,  0.003950267431282388136};
    const double ref_im[] = {
        0, 0, 0, 0, 0, 0, 0, 0, -3.0229989403903630843, -0.000060560530457741790107};
    const call_result r = evaluate(4.0, 2.0, z, 0.0);
    ASSERT_EQ(r.status, qelm::qelm_ok);
    EXPECT_FALSE(r.is_real);
    for (std::size_t i = 0; i < z.size(); ++i) {
        EXPECT_NEAR(r.re[i], ref_re[i], 1e-13 * std::fabs(ref_re[i])) << "z = " << z[i];
        EXPECT_NEAR(r.im[i], ref_im[i], 1e-13 * std::fabs(ref_im[i])) << "z = " << z[i];
    }
}

TEST(Driver, OddFamilySortsEveryRegionAndOverwritesTheCentre) {
    const std::vector<double> z = {-25, -5, -3, -1, -0.5, 0, -0.0, 0.5, 1, 2, 25};
    // (5, 2): k = 1, c = 4; exact rational values.
    const double exact[] = {7.0 / 2197, 2.0 / 27, 3.0 / 16, 1.0,  56.0 / 27,  6.0,
                            6.0,        40.0,     inf_,     -2.0, 11.0 / 3456};
    const call_result r = evaluate(2.0, 5.0, z, 0.0);
    ASSERT_EQ(r.status, qelm::qelm_ok);
    EXPECT_TRUE(r.is_real);
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (std::isinf(exact[i]) || exact[i] == 0.0)
            EXPECT_EQ(r.re[i], exact[i]) << "z = " << z[i];
        else
            EXPECT_NEAR(r.re[i], exact[i], 1e-14 * std::fabs(exact[i])) << "z = " << z[i];
        EXPECT_EQ(r.im[i], 0.0);
    }
    EXPECT_EQ(r.re[5], r.re[6]);  // +0 and -0 get the identical centre value
}

// Points of every region but the even family's rays (whose collective stop
// may touch the last bit): the unit intervals, the even intervals up to T, and
// for the odd family far out on both rays, where the scaled sums (z <= -1) and
// the connection formula (z > 1, large k) run for several elements together;
// more than one element block, and +-0, +-1, NaN among them.  With
// `leading` > 0 they follow that many points of 0 < z < 1 (one region in both
// families), so that the call opens with a run of one region that does not
// end on a multiple of the driver's blocks and whose region comes back later.
std::vector<double> mixed_points(bool even, double t, int leading) {
    std::vector<double> z;
    for (int i = 0; i < leading; ++i) z.push_back(0.05 + 0.9 * i / leading);
    for (double x : {0.0, -0.0, 1.0, -1.0, nan_, 0.5, -0.5}) z.push_back(x);
    for (int i = 1; i <= 300; ++i) {
        const double u = i / 301.0;
        z.push_back(2.0 * u - 1.0);
        if (even) {
            z.push_back(-1.0 - (t - 1.0) * u);
            z.push_back(1.0 + (t - 1.0) * u);
        } else {
            z.push_back(-1.0 - std::pow(10.0, 12.0 * u - 2.0));
            z.push_back(1.0 + std::pow(10.0, 4.0 * u - 3.0));
        }
    }
    return z;
}

TEST(Driver, ValueDoesNotDependOnNeighboursOutsideTheRays) {
    const struct {
        double v1, v2;
    } orders[] = {{6.0, 4.0},     {100.0, 100.0}, {7.0, 2.0},     {1001.0, 10.0},
                  {301.0, 100.0}, {2000.0, 1.0},  {300.0, 300.0}, {1000.0, 1000.0}};
    for (const auto& o : orders) {
        const bool even = std::fmod(o.v1 + o.v2, 2.0) == 0.0;
        // The even points stay below the split point T, off the rays.
        const double t = even ? 0.999 * qelm::make_even_constants(o.v1, o.v2).t_split : 0.0;
        for (int leading : {0, 45}) {
            const std::vector<double> z = mixed_points(even, t, leading);
            const call_result all = evaluate(o.v1, o.v2, z);
            for (std::size_t i = 0; i < z.size(); ++i) {
                const call_result one = evaluate(o.v1, o.v2, {z[i]});
                // Bitwise (NaN included).  NaN alone is a real call; in the
                // complex one its imaginary part is NaN too.
                EXPECT_EQ(0, std::memcmp(&one.re[0], &all.re[i], sizeof(double)))
                    << "(" << o.v1 << "," << o.v2 << ") leading " << leading << " z=" << z[i]
                    << ": alone " << one.re[0] << ", among others " << all.re[i];
                const double im_alone = (std::isnan(z[i]) && !all.is_real) ? nan_ : one.im[0];
                EXPECT_EQ(0, std::memcmp(&im_alone, &all.im[i], sizeof(double)))
                    << "(" << o.v1 << "," << o.v2 << ") leading " << leading << " z=" << z[i];
            }
        }
    }
}

}  // namespace
