// Scaled numbers m * 2^e: the places where an exponent can go wrong, checked
// on values whose exact result is known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/numeric_constants.h"
#include "specfun/scaled.h"
#include "specfun/scaled_power.h"
#include "test_util.h"

namespace {

using qelm::scaled;

constexpr double inf_ = std::numeric_limits<double>::infinity();

TEST(Scaled, NormalizeKeepsTheValueWithMantissaInHalfToOne) {
    const double values[] = {1.0, 3.0, -0.1, 0x1p-1074, 0x1.fffffffffffffp1023};
    for (double v : values) {
        const scaled s = qelm::normalize(scaled{v, 40});
        EXPECT_GE(std::fabs(s.m), 0.5) << v;
        EXPECT_LT(std::fabs(s.m), 1.0) << v;
        EXPECT_EQ(std::ldexp(s.m, static_cast<int>(s.e - 40)), v);
    }
    // Zero keeps its exponent (no frexp exponent to add).
    EXPECT_EQ(qelm::normalize(scaled{0.0, 7}).e, 7);
}

TEST(Scaled, ToDoubleRoundsOnceAndClampsToZeroOrInfinity) {
    // 1.5 * 2^-1074 lies halfway between subnormals: to even, 2^-1073.
    EXPECT_EQ(qelm::to_double(scaled{0.75, -1073}), 0x1p-1073);
    EXPECT_EQ(qelm::to_double(scaled{0.5, 1024}), 0x1p1023);
    EXPECT_EQ(qelm::to_double(scaled{0.5, 1025}), inf_);
    // Exponents beyond int: clamped, so ldexp still sees the right side.
    EXPECT_EQ(qelm::to_double(scaled{-0.5, std::int64_t{1} << 40}), -inf_);
    const double tiny = qelm::to_double(scaled{-0.5, -(std::int64_t{1} << 40)});
    EXPECT_EQ(tiny, 0.0);
    EXPECT_TRUE(std::signbit(tiny));
}

TEST(Scaled, AddAlignsToTheLargerExponent) {
    // 0.5 2^3000 + 0.5 2^2990 = (1 + 2^-10) 2^2999, in either order.
    const scaled a{0.5, 3000}, b{0.5, 2990};
    for (const auto& sum : {qelm::add(a, b), qelm::add(b, a)}) {
        EXPECT_EQ(sum.e, 3000);
        EXPECT_EQ(sum.m, 0.5 + 0x1p-11);
    }
    // A term far below the other's last place vanishes without an int overflow.
    const scaled far = qelm::add(scaled{0.5, 0}, scaled{0.5, -(std::int64_t{1} << 40)});
    EXPECT_EQ(far.m, 0.5);
    EXPECT_EQ(far.e, 0);
    // Opposite signs cancel exactly.
    EXPECT_EQ(qelm::add(scaled{0.75, 5000}, scaled{-0.75, 5000}).m, 0.0);
}

TEST(Scaled, MultiplyAndPowerCarryTheExponentBeyondTheDoubleRange) {
    const scaled p = qelm::multiply(scaled{0.75, 2000}, scaled{0.75, 2000});
    EXPECT_EQ(p.m, 0.5625);
    EXPECT_EQ(p.e, 4000);
    // Exact powers: 2^n and (3/4)^n, the latter's mantissa against its own
    // logarithm (about one rounding per 1022 factors).
    const scaled two = qelm::scaled_power(2.0, 5000.0);
    EXPECT_EQ(two.m, 0.5);
    EXPECT_EQ(two.e, 5001);
    const scaled q = qelm::scaled_power(0.75, 10000.0);
    const double log2_q = std::log2(q.m) + static_cast<double>(q.e);
    EXPECT_NEAR(log2_q, 10000.0 * std::log2(0.75), 1e-9);
    EXPECT_EQ(qelm::to_double(qelm::scaled_power(0.75, 0.0)), 1.0);
}

TEST(Scaled, ExponentFromDoubleIsDefinedForEveryDouble) {
    EXPECT_EQ(qelm::exponent_from_double(-1075.0), -1075);
    EXPECT_GT(qelm::exponent_from_double(inf_), std::int64_t{1} << 61);
    EXPECT_LT(qelm::exponent_from_double(-inf_), -(std::int64_t{1} << 61));
    // A NaN exponent goes to the lower end (its mantissa is then a NaN too).
    EXPECT_LT(qelm::exponent_from_double(std::nan("")), -(std::int64_t{1} << 61));
}

// The rescaling steps keep term and sum relative to 2^e: the represented
// values are unchanged and the sum is brought back inside the thresholds.
TEST(Scaled, RescalingKeepsTheValuesOfSumAndTerm) {
    double sum = -0x1p600, term = 0x1p599;
    std::int64_t e = 10;
    qelm::rescale_term_sum(std::fabs(sum), sum, term, e);
    EXPECT_EQ(std::ldexp(sum, static_cast<int>(e)), -0x1p610);
    EXPECT_EQ(std::ldexp(term, static_cast<int>(e)), 0x1p609);
    EXPECT_LT(std::fabs(sum), qelm::rescale_above);

    // Lane form: one lane too large, one too small, then one in range.
    qelm::lane_pair s = {0x1p600, 0x1p-600};
    qelm::lane_pair t = {0x1p590, 0x1p-601};
    qelm::lane_exponent le = {0, 0};
    qelm::lane_rescale_term_sum(s, t, le);
    const double want_s[] = {0x1p600, 0x1p-600}, want_t[] = {0x1p590, 0x1p-601};
    for (int h = 0; h < 2; ++h) {
        EXPECT_EQ(std::ldexp(s[h], static_cast<int>(le[h])), want_s[h]) << h;
        EXPECT_EQ(std::ldexp(t[h], static_cast<int>(le[h])), want_t[h]) << h;
        EXPECT_LT(s[h], qelm::rescale_above);
        EXPECT_GT(s[h], qelm::rescale_below);
    }
    qelm::lane_pair s2 = {1.0, 3.0}, t2 = {0.5, 0.25};
    qelm::lane_exponent e2 = {7, -7};
    qelm::lane_rescale_term_sum(s2, t2, e2);
    EXPECT_TRUE(qelm_test::same_bits(s2[1], 3.0));
    EXPECT_TRUE(qelm_test::same_bits(t2[0], 0.5));
    EXPECT_EQ(e2[0], 7);
    EXPECT_EQ(e2[1], -7);
}

}  // namespace
