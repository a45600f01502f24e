// The bounds that let an evaluator write a value beyond the double range as
// its limit: they bracket the true logarithm, they never place a
// representable value beyond the range, and across each edge of the range
// the values come out as the reference has them, signed limits included.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/family_constants.h"
#include "qelm/qelm.h"
#include "regions_even/even_range_bounds.h"
#include "regions_odd/odd_range_bounds.h"
#include "specfun/log_bounds.h"
#include "test_util.h"

namespace {

using qelm::log_sum;

enum class bound_kind {
    even_real,     // upper bound of ln F (z < -1) or ln |Re F| (z > 1)
    even_imag,     // both bounds of ln |Im F|, z > 1
    even_unit,     // lower bound of ln F, 0 < z < 1
    odd_interval,  // lower bound of ln F, -1 < z < 1
    odd_left,      // upper bound of ln F, z <= -1
    odd_right_t1,  // both bounds of ln |T1|, z > 1
    odd_right_t2,  // both bounds of ln |T2|, z > 1
};

// The bounds of one kind at (v1, v2, z); a side without a bound is +-Inf.
struct log_range {
    double lower;
    double upper;
};

log_range bounds_at(bound_kind kind, double v1, double v2, double z) {
    constexpr double inf = HUGE_VAL;
    if (std::fmod(v1 + v2, 2.0) == 0.0) {
        const qelm::even_bound_constants b =
            qelm::make_even_bound_constants(qelm::make_even_constants(v1, v2));
        const double log_u = std::log(2.0 / (1.0 + std::fabs(z)));
        switch (kind) {
            case bound_kind::even_real:
                return {-inf, qelm::upper_end(qelm::even_real_log_upper(b, log_u))};
            case bound_kind::even_imag: {
                const double log_y = std::log((z - 1.0) / (z + 1.0));
                return {qelm::lower_end(qelm::even_imag_log_lower(b, log_u, log_y)),
                        qelm::upper_end(qelm::even_imag_log_upper(b, log_u, log_y))};
            }
            default:
                return {qelm::lower_end(qelm::even_unit_log_lower(b, (1.0 + z) * 0.5)), inf};
        }
    }
    const qelm::odd_bound_constants b =
        qelm::make_odd_bound_constants(qelm::make_odd_constants(v1, v2));
    switch (kind) {
        case bound_kind::odd_interval:
            return {qelm::lower_end(qelm::odd_interval_log_lower(b, z)), inf};
        case bound_kind::odd_left:
            return {-inf,
                    qelm::upper_end(qelm::odd_left_ray_log_upper(b, std::log(2.0 / (1.0 - z))))};
        default: {
            const double u = 2.0 / (1.0 + z);
            const qelm::odd_right_ray_bounds r =
                qelm::odd_right_ray_log_bounds(b, u, std::log(u), std::log((z - 1.0) / (z + 1.0)));
            return kind == bound_kind::odd_right_t1
                       ? log_range{qelm::lower_end(r.t1_lower), qelm::upper_end(r.t1_upper)}
                       : log_range{qelm::lower_end(r.t2_lower), qelm::upper_end(r.t2_upper)};
        }
    }
}

struct bracket_case {
    bound_kind kind;
    double v1, v2, z;
    double log_value;  // mpmath, 50 digits: ln |F|, ln |Im F|, ln |T1| or ln |T2|
};

// Points of every kind, some where a bound is exact: Im F for v2 = 1, F on
// the odd interval and left ray for k = 0.
const bracket_case bracket_cases[] = {
    {bound_kind::even_real, 21, 1, -1000000.0, -13.766720393794898},
    {bound_kind::even_real, 8, 8, -50.0, -24.590066540417695},
    {bound_kind::even_real, 2001, 3, -2.5, -2.7463537323787954},
    {bound_kind::even_real, 12, 2, -1.001, -0.0015994449377401867},
    {bound_kind::even_imag, 21, 1, 1.5, 0.11009273817716898},
    {bound_kind::even_imag, 10, 10, 5.0, -6.477657772350261},
    {bound_kind::even_imag, 40, 20, 1.01, 152.8337723747251},
    {bound_kind::even_imag, 301, 101, 30.0, -814.5258039173676},
    {bound_kind::even_unit, 20, 20, 0.9, 58.42892469904261},
    {bound_kind::even_unit, 2001, 1, 0.5, 292.5456781260294},
    {bound_kind::even_unit, 41, 1, 0.99, 83.08105024206596},
    {bound_kind::odd_interval, 41, 2, 0.8, 27.738829874849454},
    {bound_kind::odd_interval, 200, 199, 0.5, 275.87257786285824},
    {bound_kind::odd_interval, 1001, 10, -0.5, 132.8354863460128},
    {bound_kind::odd_left, 41, 2, -10000000000.0, -45.97759388772719},
    {bound_kind::odd_left, 100, 99, -3.0, -68.62157087543459},
    {bound_kind::odd_left, 301, 4, -1.5, -1.6035227564168155},
    {bound_kind::odd_right_t1, 41, 2, 1.2, 23.930210378251093},
    {bound_kind::odd_right_t2, 41, 2, 1.2, -0.3433142904300933},
    {bound_kind::odd_right_t1, 41, 2, 3.0, -36.062362858617746},
    {bound_kind::odd_right_t2, 41, 2, 3.0, -2.1320254461933894},
    {bound_kind::odd_right_t1, 100, 3, 100000.0, -1139.541577424526},
    {bound_kind::odd_right_t2, 100, 3, 100000.0, -34.47846422428261},
    {bound_kind::odd_right_t1, 60, 1, 1.0001, 258.4845730681346},
    {bound_kind::odd_right_t2, 60, 1, 1.0001, -9.676965265626106e-05},
};

// The reference values' own rounding, far below the bounds' allowance.
constexpr double reference_log_error = 1e-12;

TEST(RangeBounds, BracketTheTrueLogarithm) {
    for (const bracket_case& c : bracket_cases) {
        const log_range r = bounds_at(c.kind, c.v1, c.v2, c.z);
        EXPECT_LE(r.lower, c.log_value + reference_log_error)
            << "(" << c.v1 << ", " << c.v2 << ") z = " << c.z;
        EXPECT_GE(r.upper, c.log_value - reference_log_error)
            << "(" << c.v1 << ", " << c.v2 << ") z = " << c.z;
    }
}

// Where a point lies against the edge of the range it was chosen at.
enum class side {
    inside,  // the value is representable, within a factor 4 of the edge
    beyond,  // the value rounds to its limit, within a factor 4 of the edge
    far,     // the value is a factor 1e40 beyond the edge
};

struct edge_case {
    bound_kind kind;  // the bound that decides at the point
    side where;
    double v1, v2, z;
    bool imaginary;   // the part checked
    double expected;  // tools/reference.py
};

// Orders at which every evaluator forms its bounds (loops of at least
// qelm::bounds_worth_steps), and a point on each side of each edge that the
// bounds can reach: overflow of F on 0 < z < 1, on -1 < z < 1 and next to
// z = 1 on the odd ray, of Im F on 1 < z < T; underflow of Im F, of Re F on
// both sides of the even family (m = 0 and m >= 1), of F on both odd rays.
// Then the even family at orders where only some evaluators' bounds apply,
// each by its own criterion: -1 <= z < 0 at (10^6, 10^6) (where F(0)
// overflows), 0 < z < 1 at (1000, 1000), the intervals at
// (300, 300) (T = 265.7), the rays at (100, 100) (T = 87.6) and Im F at
// (200, 200).
const edge_case edge_cases[] = {
    {bound_kind::even_unit, side::inside, 1e6, 1e6, -0x1.ff462ea60078ep-1, false,
     0x1.ffffffff96cb7p+1022},
    {bound_kind::even_unit, side::beyond, 1e6, 1e6, -0x1.ff45a332cf74ep-1, false, HUGE_VAL},
    {bound_kind::even_unit, side::far, 1e6, 1e6, -0x1.ff2ddfe091943p-1, false, HUGE_VAL},
    {bound_kind::even_unit, side::inside, 1000, 1000, 0x1.08d8845066b34p-6, false,
     0x1.00000000000a9p+1023},
    {bound_kind::even_unit, side::beyond, 1000, 1000, 0x1.2a58b4ebc7e84p-6, false, HUGE_VAL},
    {bound_kind::even_unit, side::far, 1000, 1000, 0x1.a781951188a94p-4, false, HUGE_VAL},
    {bound_kind::even_real, side::inside, 300, 300, 0x1.6eda0e288b308p+4, false,
     0x0.0000000000003p-1022},
    {bound_kind::even_real, side::beyond, 300, 300, 0x1.720a96554bd46p+4, false, 0.0},
    {bound_kind::even_real, side::far, 300, 300, 0x1.fa9b42655c478p+4, false, 0.0},
    {bound_kind::even_real, side::inside, 300, 300, -0x1.6eda0e288b308p+4, false,
     0x0.0000000000003p-1022},
    {bound_kind::even_real, side::beyond, 300, 300, -0x1.720a96554bd46p+4, false, 0.0},
    {bound_kind::even_real, side::far, 300, 300, -0x1.fa9b42655c478p+4, false, 0.0},
    {bound_kind::even_real, side::inside, 100, 100, 0x1.b3e761ac438cap+11, false,
     0x0.0000000000003p-1022},
    {bound_kind::even_real, side::beyond, 100, 100, 0x1.bee6c87c149e2p+11, false, 0.0},
    {bound_kind::even_real, side::far, 100, 100, 0x1.1562ef5bb949bp+13, false, 0.0},
    {bound_kind::even_real, side::inside, 100, 100, -0x1.b3e761ac438cap+11, false,
     0x0.0000000000003p-1022},
    {bound_kind::even_real, side::beyond, 100, 100, -0x1.bee6c87c149e2p+11, false, 0.0},
    {bound_kind::even_real, side::far, 100, 100, -0x1.1562ef5bb949bp+13, false, 0.0},
    {bound_kind::even_imag, side::inside, 200, 200, 0x1.0ea4bd4109748p+0, true,
     0x1.000000000038dp+1023},
    {bound_kind::even_imag, side::beyond, 200, 200, 0x1.0e7dde3b753dcp+0, true, HUGE_VAL},
    {bound_kind::even_imag, side::far, 200, 200, 0x1.09325f28b0d6ep+0, true, HUGE_VAL},
    {bound_kind::even_unit, side::inside, 20001, 1, 0x1.0ab589b13ffc8p-2, false,
     0x1.003179cf0f5fap+1022},
    {bound_kind::even_unit, side::beyond, 20001, 1, 0x1.0b37738355bcap-2, false, HUGE_VAL},
    {bound_kind::even_unit, side::far, 20001, 1, 0x1.1bd21f7d8d56bp-2, false, HUGE_VAL},
    {bound_kind::even_imag, side::inside, 10001, 10001, 0x1.6e7e4ad0ae8c3p+1, true,
     -0x1.00064ae37a8f7p+1022},
    {bound_kind::even_imag, side::beyond, 10001, 10001, 0x1.6e6d5e1aa6d5dp+1, true, -HUGE_VAL},
    {bound_kind::even_imag, side::far, 10001, 10001, 0x1.6c439ae9f053ep+1, true, -HUGE_VAL},
    {bound_kind::even_imag, side::inside, 10001, 10001, 0x1.93bee6e456727p+1, true,
     -0x0.0000000000004p-1022},
    {bound_kind::even_imag, side::beyond, 10001, 10001, 0x1.93d279c1a34bfp+1, true, -0.0},
    {bound_kind::even_imag, side::far, 10001, 10001, 0x1.9652e9a365180p+1, true, -0.0},
    {bound_kind::even_real, side::inside, 10001, 10001, 0x1.277dcd96db5c6p+0, false,
     -0x0.0000000000004p-1022},
    {bound_kind::even_real, side::beyond, 10001, 10001, 0x1.27a4f35167b46p+0, false, -0.0},
    {bound_kind::even_real, side::far, 10001, 10001, 0x1.2ca5d313364ecp+0, false, -0.0},
    {bound_kind::even_real, side::inside, 10001, 10001, -0x1.277dcd96db5c6p+0, false,
     0x0.0000000000004p-1022},
    {bound_kind::even_real, side::beyond, 10001, 10001, -0x1.27a4f35167b46p+0, false, 0.0},
    {bound_kind::even_real, side::far, 10001, 10001, -0x1.2ca5d313364ecp+0, false, 0.0},
    {bound_kind::even_real, side::inside, 20003, 3, 0x1.136eecf7627f8p+357, false,
     -0x0.0000000000006p-1022},
    {bound_kind::even_real, side::beyond, 20003, 3, 0x1.7655a4b5599d6p+358, false, -0.0},
    {bound_kind::even_real, side::far, 20003, 3, 0x1.fb44d468f197dp+362, false, -0.0},
    {bound_kind::even_real, side::inside, 20003, 3, -0x1.136eecf7627f8p+357, false,
     0x0.0000000000006p-1022},
    {bound_kind::even_real, side::beyond, 20003, 3, -0x1.7655a4b5599d6p+358, false, 0.0},
    {bound_kind::even_real, side::far, 20003, 3, -0x1.fb44d468f197dp+362, false, 0.0},
    {bound_kind::odd_interval, side::inside, 20003, 2, 0x1.091e17da984eep-2, false,
     0x1.0031efa7dfb63p+1022},
    {bound_kind::odd_interval, side::beyond, 20003, 2, 0x1.09a0c9aaffc0ap-2, false, HUGE_VAL},
    {bound_kind::odd_interval, side::far, 20003, 2, 0x1.1a550549674d7p-2, false, HUGE_VAL},
    {bound_kind::odd_left, side::inside, 20004, 3, -0x1.136eecf421318p+357, false,
     0x0.0000000000006p-1022},
    {bound_kind::odd_left, side::beyond, 20004, 3, -0x1.7655a48c09596p+358, false, 0.0},
    {bound_kind::odd_left, side::far, 20004, 3, -0x1.fb44d415349fbp+362, false, 0.0},
    {bound_kind::odd_right_t1, side::inside, 20003, 2, 0x1.63ef373b4eb81p+0, false,
     0x1.0004c5698731cp+1022},
    {bound_kind::odd_right_t1, side::beyond, 20003, 2, 0x1.63e91ebb9f36bp+0, false, HUGE_VAL},
    {bound_kind::odd_right_t1, side::far, 20003, 2, 0x1.6321ac55cd5dfp+0, false, HUGE_VAL},
    {bound_kind::odd_right_t2, side::inside, 20004, 3, 0x1.136eecf421318p+357, false,
     -0x0.0000000000006p-1022},
    {bound_kind::odd_right_t2, side::beyond, 20004, 3, 0x1.7655a48c09596p+358, false, -0.0},
    {bound_kind::odd_right_t2, side::far, 20004, 3, 0x1.fb44d415349fbp+362, false, -0.0},
};

// Whether the bound of the case's kind places its part beyond the range (for
// odd_right_t2 both terms must be below it, as for F).
bool bound_decides(const edge_case& c) {
    const log_range r = bounds_at(c.kind, c.v1, c.v2, c.z);
    const bool overflow = std::isinf(c.expected) || std::fabs(c.expected) > 1.0;
    if (overflow) return r.lower > qelm::log_overflow;
    if (c.kind == bound_kind::odd_right_t2) {
        const log_range t1 = bounds_at(bound_kind::odd_right_t1, c.v1, c.v2, c.z);
        return std::fmax(r.upper, t1.upper) + std::log(2.0) < qelm::log_underflow;
    }
    return r.upper < qelm::log_underflow;
}

// Accuracy at these orders is a few thousand ulps; a subnormal reference
// holds a few bits only.
constexpr double edge_relative_tolerance = 1e-9;
constexpr double smallest_subnormal = 0x1p-1074;

TEST(RangeBounds, ValuesAcrossTheEdgesOfTheRange) {
    for (const edge_case& c : edge_cases) {
        const std::vector<double> z = {c.z};
        const qelm::eval_result r = qelm::eval_hyp2f1_vec(c.v1, c.v2, z);
        ASSERT_EQ(r.status, qelm::qelm_ok);
        const double got = c.imaginary ? r.im[0] : r.re[0];
        const char* where =
            c.where == side::inside ? "inside" : (c.where == side::far ? "far" : "beyond");
        // A representable value is never cut off; far beyond the edge the
        // bound holds (next to it, it may or may not).
        if (c.where != side::beyond) {
            EXPECT_EQ(bound_decides(c), c.where == side::far)
                << where << " (" << c.v1 << ", " << c.v2 << ") z = " << c.z;
        }
        if (c.where == side::inside) {
            EXPECT_TRUE(std::isfinite(got) && got != 0.0)
                << "(" << c.v1 << ", " << c.v2 << ") z = " << c.z << ": " << got;
            EXPECT_LE(std::fabs(got - c.expected),
                      edge_relative_tolerance * std::fabs(c.expected) + smallest_subnormal)
                << "(" << c.v1 << ", " << c.v2 << ") z = " << c.z << ": " << got;
        } else {
            EXPECT_TRUE(qelm_test::same_bits(got, c.expected))
                << where << " (" << c.v1 << ", " << c.v2 << ") z = " << c.z << ": " << got
                << ", expected " << c.expected;
        }
    }
}

// At the largest orders every region writes the limits at once (the sums
// would take seconds to minutes each), with the signs of the formulas:
// Re F on z > 1 has the sign (-1)^v2 and Im F (-1)^(m+v2); the odd ray
// overflows with T1's sign (-1)^(v2+k) and underflows with T2's (-1)^v2.
TEST(RangeBounds, LimitsAtTheLargestOrders) {
    constexpr double big = 2147483647.0;
    constexpr double inf = HUGE_VAL;
    struct limit_case {
        double v1, v2, z;
        double re, im;
    };
    const limit_case cases[] = {
        // Even, m = 0, v2 and m + v2 odd.
        {big, big, 0.5, inf, 0.0},
        {big, big, 2.0, -0.0, -inf},
        {big, big, 2000.0, -0.0, -0.0},
        {big, big, -2.0, 0.0, 0.0},
        {big, big, -1e300, 0.0, 0.0},
        // Even, m large, v2 = 3: F(0) finite, v2 + m odd.
        {big, 3.0, 0.5, inf, 0.0},
        {big, 3.0, 1e300, -0.0, -0.0},
        {big, 3.0, -1e300, 0.0, 0.0},
        // Odd, k = 2^30 - 2 even, v2 = 2.
        {big, 2.0, 0.5, inf, 0.0},
        {big, 2.0, 1.000001, inf, 0.0},
        {big, 2.0, -1e300, 0.0, 0.0},
        {big, 2.0, 1e300, 0.0, 0.0},
        // Odd, k = 2^30 - 3 odd, v2 = 4.
        {big, 4.0, 1.000001, -inf, 0.0},
        {big, 4.0, 1e300, 0.0, 0.0},
    };
    for (const limit_case& c : cases) {
        const qelm::eval_result r = qelm::eval_hyp2f1_vec(c.v1, c.v2, std::vector<double>{c.z});
        ASSERT_EQ(r.status, qelm::qelm_ok);
        EXPECT_TRUE(qelm_test::same_bits(r.re[0], c.re))
            << "(" << c.v1 << ", " << c.v2 << ") z = " << c.z << ": " << r.re[0];
        EXPECT_TRUE(qelm_test::same_bits(r.im[0], c.im))
            << "(" << c.v1 << ", " << c.v2 << ") z = " << c.z << ": " << r.im[0];
    }
}

}  // namespace
