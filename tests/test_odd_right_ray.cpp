// The odd ray z > 1: its two exact forms checked against each other where
// both are well conditioned, the two sums of the connection formula's T1
// against each other, and the values just above z = 1 against exact ones.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/family_constants.h"
#include "core/region.h"
#include "regions_odd/odd_right_ray_forms.h"
#include "test_util.h"

namespace {

using qelm::make_odd_constants;
using qelm::odd_constants;
using qelm::odd_right_ray_form;

// Both forms' losses at most this count as well conditioned.
constexpr double well_conditioned_loss = 1024.0;

// A bound on the relative error of each form in units of DBL_EPSILON, before
// its loss magnifies it: the roundings its parts are built from.
//   Euler: six per step of the contiguous relation (f, g, two products, their
//   sum, the quotient), k + 1 steps; the power (1 - x)^n with its own
//   rounding and that of 1 - x (exact below z = 3, at most DBL_EPSILON
//   relative above, where x/(x - 1) <= 2) raised to n = v2 + k.
//   Connection: u = 2/(1 + z) rounded twice, raised to v1; the order factors
//   C1, C2, products of k + 1 ratios of three roundings each, and the
//   terminating sum's k terms; the series' positive terms, the j-th carrying
//   about 3j roundings, up to j = (v1 + 50)/(1 - u) (past its peak at about
//   u (v1 - k - 2)/(1 - u) the terms fall geometrically).
double euler_roundings(double v2, int k) {
    return 6.0 * (k + 1) + (v2 + k) + 2.0;
}
double connection_roundings(double v1, int k, double u) {
    return (v1 + 1.0) + 10.0 * (k + 1) + 3.0 * (v1 + 50.0) / (1.0 - u);
}

// On z > 1 the recurrence in x and the connection formula about infinity are
// both exact, so where neither loses much they must agree to within the sum
// of their error bounds, each magnified by its own loss estimate.
TEST(OddRightRay, FormsAgreeWhereBothAreWellConditioned) {
    struct orders {
        int k;
        double v2;
    };
    const orders table[] = {{0, 1},   {0, 40},  {0, 300},  {3, 1},    {3, 40},
                            {3, 300}, {100, 1}, {100, 40}, {100, 300}};
    const double zs[] = {1.5, 2, 3, 5, 10, 100, 1e3, 1e4, 1e5, 1e6};
    for (const orders& o : table) {
        const double v1 = o.v2 + 2.0 * o.k + 1.0;
        const odd_constants oc = make_odd_constants(v1, o.v2);
        int compared = 0;
        for (double z : zs) {
            const odd_right_ray_form euler = qelm::odd_right_ray_euler(oc, z);
            const odd_right_ray_form conn = qelm::odd_right_ray_connection(oc, z);
            // Where F underflows both give 0 or a subnormal: no relative test.
            if (!(euler.loss <= well_conditioned_loss && conn.loss <= well_conditioned_loss &&
                  std::isnormal(conn.value)))
                continue;
            ++compared;
            const double u = 2.0 / (1.0 + z);
            const double bound = DBL_EPSILON * (euler.loss * euler_roundings(o.v2, o.k) +
                                                conn.loss * connection_roundings(v1, o.k, u));
            EXPECT_LE(std::fabs(euler.value - conn.value), bound * std::fabs(conn.value))
                << "v1 = " << v1 << ", v2 = " << o.v2 << ", z = " << z << ": Euler " << euler.value
                << " (loss " << euler.loss << "), connection " << conn.value << " (loss "
                << conn.loss << ")";
        }
        // Each row of orders has points where both forms hold.
        EXPECT_GE(compared, 4) << "v1 = " << v1 << ", v2 = " << o.v2;
    }
}

// T1's 2F1(v1, k + 1; 2k + 2; u) by its series and by Pfaff's polynomial:
// exact both, with positive terms, so they agree to the roundings of their
// terms (about 3 per term of the series, 4 per term of the polynomial, and
// the powers the polynomial takes of 1 + z and z - 1) wherever the series
// converges and neither the sum of T1 and T2 cancels.
TEST(OddRightRay, SeriesAndPolynomialOfTheConnectionAgree) {
    struct orders {
        int k;
        double v2;
    };
    const orders table[] = {{0, 1}, {0, 40}, {3, 1}, {3, 40}, {30, 2}, {30, 70}, {100, 5}};
    const double zs[] = {1.1, 1.5, 2, 3, 10, 1e3, 1e6};
    for (const orders& o : table) {
        const double v1 = o.v2 + 2.0 * o.k + 1.0;
        const odd_constants oc = make_odd_constants(v1, o.v2);
        for (double z : zs) {
            const odd_right_ray_form series =
                qelm::odd_right_ray_connection(oc, z, qelm::connection_t1_sum::series);
            const odd_right_ray_form poly =
                qelm::odd_right_ray_connection(oc, z, qelm::connection_t1_sum::polynomial);
            if (!(series.loss <= well_conditioned_loss && std::isnormal(series.value))) continue;
            const double u = 2.0 / (1.0 + z);
            const double bound = DBL_EPSILON * series.loss *
                                 (connection_roundings(v1, o.k, u) + 4.0 * o.v2 + v1 + o.k);
            EXPECT_LE(std::fabs(series.value - poly.value), bound * std::fabs(series.value))
                << "v1 = " << v1 << ", v2 = " << o.v2 << ", z = " << z << ": series "
                << series.value << ", polynomial " << poly.value;
        }
    }
}

// A value of the ray and the correctly rounded reference it must meet.
struct reference_case {
    double v1, v2, z, value;
};

// Each case's value within max_ulps of its reference, with no note raised
// where notes_too is set.
template <std::size_t N>
void expect_within_ulps(const reference_case (&cases)[N], double max_ulps, bool notes_too = false) {
    const auto& row = qelm_test::odd_row("odd_right_ray");
    for (const reference_case& c : cases) {
        const qelm_test::region_output out =
            qelm_test::run_region(row, make_odd_constants(c.v1, c.v2), {c.z});
        EXPECT_LE(qelm_test::ulp_error(out.re[0], c.value), max_ulps)
            << "(" << c.v1 << ", " << c.v2 << ") z = " << c.z << ": " << out.re[0];
        if (notes_too) {
            EXPECT_EQ(out.notes, 0u);
        }
    }
}

// Just above z = 1, where the connection series takes 10^4 to 10^6 terms and
// its roundings pile up (once thousands of ulps), and next to z = 1, where it
// would take more: the values against exact ones (tools/reference.py).
TEST(OddRightRay, AccurateJustAboveOne) {
    const reference_case cases[] = {
        {18, 1, 0x1.000a63027163bp+0, -0x1.07221bd1e4823p+108},
        {18, 1, 0x1.0052814378c53p+0, -0x1.172616d2837b1p+81},
        {90, 1, 0x1.001a1721471fep+0, -0x1.c33e11b2a23c9p+467},
        {90, 1, 0x1.019d811398dddp+0, -0x1.2ec4d40369358p+288},
        {100, 3, 0x1.0067de186de4ep+0, -0x1.37f15177d502ep+440},
        {53, 2, 0x1.028f5c28f5c29p+0, -0x1.1a79e095ab196p+162},
        {99, 2, 0x1.0cd494a5c29b7p+0, 0x1.67d2c8bfd63a6p+175},
        {77, 4, 0x1.199999999999ap+0, 0x1.2b8b5fb9d8b2dp+111},
        {95, 4, 0x1.0009b1ab597aap+0, -0x1.2b0f1b9afd4eep+596},
        {22, 1, 0x1.000346dc5d639p+0, -0x1.aa77ad25891ddp+149},
        // tests/data/accuracy_cases_large.txt (66 ulps with the rounded x).
        {90, 1, 0x1.00013385ec0cfp+0, -0x1.97653ec3b71aap+667},
    };
    // The bound of orders up to 100: with x - 1 exact next to z = 1 the
    // recurrence's factors no longer cancel.
    expect_within_ulps(cases, 16.0, true);
}

// Next to z = 1, where the connection series would run past its cap, the
// Euler form's value is kept without summing it.
TEST(OddRightRay, KeepsTheEulerFormNextToOne) {
    const odd_constants oc = make_odd_constants(22.0, 1.0);
    const auto& row = qelm_test::odd_row("odd_right_ray");
    for (double z : {1.00001, 1.00005}) {
        const qelm_test::region_output out = qelm_test::run_region(row, oc, {z});
        EXPECT_TRUE(qelm_test::same_bits(out.re[0], qelm::odd_right_ray_euler(oc, z).value))
            << "z = " << z;
    }
}

// The recurrence runs at the rounded x = fl(1 + z)/2; at k = 0 F is the power
// (1 - x)^-v2 alone, and above z = 3 that rounding, magnified v2 times, once
// cost 1.5e3 ulps at (1000, 999) and 1.6e4 at (10000, 9999) at these points
// (references from tests/data/accuracy_cases.txt and accuracy_cases_large.txt);
// at (41, 28) the correction, left out below a bound of the recurrence's own
// roundings, was the whole error, 18 ulps (exact rationals, tools/reference.py).
TEST(OddRightRay, RoundedArgumentCorrectedAtLargeOrders) {
    const reference_case cases[] = {
        {1000, 999, 0x1.c4cb81b8cfb0bp+1, -0x1.f14f70cbd01c2p-344},
        {10000, 9999, 0x1.8a237098a89bdp+1, -0x1.a7398c0102e8fp-561},
        {41, 28, 0x1.fc6c93f0183ddp+6, 0x1.32730a0dec3ddp-180},
    };
    // The power's rounding, the correction's and the quotient's.
    expect_within_ulps(cases, 4.0);
}

// At k in the thousands the Euler recurrence's own roundings reached 517 ulps
// at (10000, 1) next to z = 20, where T2 dominates the connection formula; and
// the connection formula's Pfaff polynomial, summed in the rounded 2/(z - 1),
// carried that rounding about its mean degree (864) times: 363 ulps at
// (6001, 2000).  The recurrence's roundings, correlated from step to step
// at a fixed x, also reached 612 ulps at (8395, 36) and 315 at (3781, 46)
// next to z = 20, where T2's sum is a few terms though v2 u > 1; at
// (1501, 234) the correction of x's rounding was left out (139 ulps).
// References from tests/data/accuracy_cases_large.txt and exact rationals
// (tools/reference.py).
TEST(OddRightRay, AccurateAtLargeKFarFromOne) {
    const reference_case cases[] = {
        {8395, 36, 0x1.4000000000002p+4, 0x1.704e5df3c6598p-156},
        {8395, 36, 0x1.3fffffffffffep+4, 0x1.704e5df3c663ep-156},
        {3781, 46, 0x1.3fffffffffffep+4, 0x1.84c6edcf2e483p-199},
        {1501, 234, 0x1.e707f1fe95af9p+3, 0x1.387ca2ec89e0fp-893},
        {10000, 1, 0x1.3fffffffffffep+4, -0x1.99a40f826bb0bp-5},
        {10000, 1, 0x1.4000000000002p+4, -0x1.99a40f826bb06p-5},
        {9999, 2, 0x1.4000000000002p+4, 0x1.47c730bec94fbp-9},
        {2000, 1, 0x1.4000000000001p+4, -0x1.99cdec772c4ecp-5},
        {6001, 2000, 0x1.45e1b92471975p+1, 0x1.35c372960c4b0p-1022},
    };
    // The connection formula's sums and powers, a few dozen roundings.
    expect_within_ulps(cases, 32.0);
}

// At (10000, 5001) F underflows on the whole ray beyond z = 4 (|F| <= u^v2),
// and its sign is that of T1 + T2 in the connection formula, whose factor
// C1 (about e^1309) lies beyond the double range though T1 does not: far
// out, where the Euler form's x^k overflows, and next to the zero of F at
// z = 4.5167 (F/T2 changes by 1.2e-12 per ulp of z there), each value must
// be the reference's signed zero (tests/data/accuracy_cases_large.txt, exact
// rationals).
TEST(OddRightRay, SignedZerosWhereFUnderflowsAtLargeOrders) {
    struct signed_zero {
        double z;
        double value;
    };
    const signed_zero cases[] = {
        {0x1.34de147d10688p+618, -0.0},  {0x1.af07dc36196c2p+602, -0.0},
        {0x1.4e718d7d7625ap+664, -0.0},  {0x1.62ff32defa7a7p+967, -0.0},
        {0x1.fffffffffffffp+1023, -0.0}, {0x1.21117ad44e6b0p+2, 0.0},
        {0x1.21117b04cdce2p+2, 0.0},     {0x1.21117b04cdce6p+2, 0.0},
        {0x1.21117b04cdce7p+2, -0.0},    {0x1.21117b04cdceap+2, -0.0},
        {0x1.21117b354d31cp+2, -0.0},
    };
    const auto& row = qelm_test::odd_row("odd_right_ray");
    std::vector<double> zs;
    for (const signed_zero& c : cases) zs.push_back(c.z);
    const qelm_test::region_output out =
        qelm_test::run_region(row, make_odd_constants(10000.0, 5001.0), zs);
    for (std::size_t i = 0; i < zs.size(); ++i)
        EXPECT_TRUE(qelm_test::same_bits(out.re[i], cases[i].value))
            << "z = " << zs[i] << ": " << out.re[i];
}

}  // namespace
