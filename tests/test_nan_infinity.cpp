// NaN and the infinities through the driver: a NaN element gives NaN (both
// parts of a complex result), z = -Inf and z = +Inf give the limit of F, a
// zero with the sign F has for large |z| in each part, and neither disturbs
// the other elements of the call; a zero order gives 1 at all of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "qelm/qelm.h"
#include "test_util.h"

namespace {

using qelm_test::same_bits;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct call_result {
    std::vector<double> re, im;
    bool is_real;
};

// One driver call; the outputs start at a value no evaluator writes.
call_result evaluate(double v1, double v2, const std::vector<double>& z) {
    call_result r{std::vector<double>(z.size(), -7.25), std::vector<double>(z.size(), -7.25), true};
    EXPECT_EQ(qelm::eval_hyp2f1_vec(v1, v2, z.data(), r.re.data(), r.im.data(),
                                    static_cast<std::int64_t>(z.size()), r.is_real),
              qelm::qelm_ok);
    return r;
}

// True when x is a zero of the given sign (+1 or -1).
bool is_signed_zero(double x, int sign) {
    return x == 0.0 && std::signbit(x) == (sign < 0);
}

// The signs of F for large |z| (F -> 0 in both directions): on the left ray
// F > 0 in both families; on the right ray Re F has the sign (-1)^v2, and in
// the even family Im F(x - i0) the sign (-1)^(m+v2).  The small orders' signs
// were confirmed with mpmath (hyp2f1 at 120 digits, z = -+1e6); the table
// covers m = 0 and k = 0, v2 odd and even, m + v2 odd and even.
struct sign_case {
    double v1, v2;
    int re_plus, im_plus;  // signs at z = +Inf (im_plus 0: the odd family, real)
};

const sign_case sign_cases[] = {
    // even family: v1 = v2 + 2m
    {1, 1, -1, -1},
    {2, 2, 1, 1},
    {3, 1, -1, 1},
    {4, 2, 1, -1},
    {5, 3, -1, 1},
    {6, 2, 1, 1},
    {7, 1, -1, 1},
    {9, 3, -1, 1},
    {10, 10, 1, 1},
    {200, 198, 1, -1},
    {1000, 1000, 1, 1},
    {1001, 1, -1, -1},
    {123457, 98765, -1, -1},
    // odd family: v1 = v2 + 2k + 1
    {2, 1, -1, 0},
    {3, 2, 1, 0},
    {4, 1, -1, 0},
    {5, 2, 1, 0},
    {6, 1, -1, 0},
    {7, 2, 1, 0},
    {10, 3, -1, 0},
    {11, 4, 1, 0},
    {100, 3, -1, 0},
    {1000, 999, -1, 0},
    {1001, 10, 1, 0},
};

TEST(Infinities, GiveTheZeroOfTheLimitWithItsSignInEachPart) {
    for (const sign_case& c : sign_cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.v1 << ", " << c.v2 << ")");
        const bool even = c.im_plus != 0;
        // Both orders of the arguments; -1e300 and 1e300 are the rays' own
        // values next to the limits.
        for (const bool swapped : {false, true}) {
            const call_result r = swapped ? evaluate(c.v2, c.v1, {-inf, -1e300, 1e300, inf})
                                          : evaluate(c.v1, c.v2, {-inf, -1e300, 1e300, inf});
            EXPECT_EQ(r.is_real, !even);
            EXPECT_TRUE(is_signed_zero(r.re[0], 1)) << r.re[0];
            EXPECT_TRUE(is_signed_zero(r.re[3], c.re_plus)) << r.re[3];
            EXPECT_EQ(std::signbit(r.re[0]), std::signbit(r.re[1])) << "at -1e300: " << r.re[1];
            EXPECT_EQ(std::signbit(r.re[3]), std::signbit(r.re[2])) << "at 1e300: " << r.re[2];
            if (even) {
                EXPECT_TRUE(is_signed_zero(r.im[0], 1)) << r.im[0];
                EXPECT_TRUE(is_signed_zero(r.im[3], c.im_plus)) << r.im[3];
                EXPECT_EQ(std::signbit(r.im[3]), std::signbit(r.im[2])) << "at 1e300: " << r.im[2];
            }
        }
    }
}

// Only +Inf, as the right ray before it, makes an even-family call complex.
TEST(Infinities, PlusInfinityAloneMakesAnEvenCallComplex) {
    const call_result plus = evaluate(4, 2, {inf});
    EXPECT_FALSE(plus.is_real);
    EXPECT_TRUE(is_signed_zero(plus.re[0], 1));
    EXPECT_TRUE(is_signed_zero(plus.im[0], -1));
    const call_result minus = evaluate(4, 2, {-inf, 0.5});
    EXPECT_TRUE(minus.is_real);
    EXPECT_TRUE(same_bits(minus.im[0], 0.0)) << "a real call's w_im is +0";
    EXPECT_TRUE(evaluate(5, 2, {inf}).is_real);
}

TEST(Nan, GivesNanInEveryPartWrittenAndLeavesTheCentre) {
    // Real calls of both families, and even-family calls made complex by
    // z = 2 or z = +Inf, where the NaN's imaginary part is NaN as well and
    // z = +-0 (also in no region of the even family) keeps its centre value
    // and imaginary part +0.
    const std::vector<double> real_z = {0.5, nan, -0.0, -3.0};
    const std::vector<double> complex_zs[] = {{2.0, nan, -0.0, 0.0}, {inf, -0.0, nan}};
    const double orders[][2] = {{1, 1}, {4, 2}, {2, 1}, {5, 2}};
    for (const auto& o : orders) {
        SCOPED_TRACE(testing::Message() << "(" << o[0] << ", " << o[1] << ")");
        const call_result r = evaluate(o[0], o[1], real_z);
        EXPECT_TRUE(r.is_real);
        EXPECT_TRUE(std::isnan(r.re[1]));
        EXPECT_TRUE(same_bits(r.re[2], evaluate(o[0], o[1], {0.0}).re[0]));
        EXPECT_TRUE(same_bits(r.im[1], 0.0)) << "a real call's w_im is +0";
    }
    for (const auto& z : complex_zs) {
        const call_result r = evaluate(4, 2, z);
        const double centre = evaluate(4, 2, {0.0}).re[0];
        EXPECT_FALSE(r.is_real);
        for (std::size_t i = 0; i < z.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "z = " << z[i]);
            if (std::isnan(z[i])) {
                EXPECT_TRUE(std::isnan(r.re[i]));
                EXPECT_TRUE(std::isnan(r.im[i]));
            } else if (z[i] == 0.0) {
                EXPECT_TRUE(same_bits(r.re[i], centre));
                EXPECT_TRUE(same_bits(r.im[i], 0.0));
            }
        }
    }
}

// A zero order: F is identically 1, at NaN and the infinities too, and real.
TEST(ZeroOrder, GivesOneAtNanAndTheInfinities) {
    for (const auto& o : {std::vector<double>{0, 5}, std::vector<double>{6, 0}}) {
        const call_result r = evaluate(o[0], o[1], {nan, -inf, inf, 2.0});
        EXPECT_TRUE(r.is_real);
        EXPECT_EQ(r.re, std::vector<double>(4, 1.0));
    }
}

// The infinities and NaN leave the rest of the call as it is without them,
// bit for bit, the even rays (which stop their series for all elements
// together) included.
TEST(Infinities, LeaveTheOtherElementsOfTheCallUnchanged) {
    const std::vector<double> finite = {-1e300, -40.0, -7.0, 0.5, 3.0, 7.0, 40.0, 1e20};
    std::vector<double> mixed = {-inf, nan, inf, -inf, inf};
    mixed.insert(mixed.begin() + 2, finite.begin(), finite.end());
    const double orders[][2] = {{1, 1}, {4, 2}, {10, 10}, {21, 10}, {7, 2}};
    for (const auto& o : orders) {
        SCOPED_TRACE(testing::Message() << "(" << o[0] << ", " << o[1] << ")");
        const call_result without = evaluate(o[0], o[1], finite);
        const call_result with = evaluate(o[0], o[1], mixed);
        EXPECT_EQ(with.is_real, without.is_real);
        for (std::size_t i = 0; i < finite.size(); ++i) {
            EXPECT_TRUE(same_bits(with.re[i + 2], without.re[i])) << "z = " << finite[i];
            if (!without.is_real) {
                EXPECT_TRUE(same_bits(with.im[i + 2], without.im[i])) << "z = " << finite[i];
            }
        }
    }
}

}  // namespace
