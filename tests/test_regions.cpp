// Every row of both region tables on a call that mixes its points with those
// of the other regions, as the driver hands them over: the evaluator writes
// exactly its listed positions (w_im too where the row is complex, and only
// there), stays within its scratch share (the harness checks the guard), and
// gives each element the value it has alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

#include "core/family_constants.h"
#include "test_util.h"

namespace {

using qelm_test::same_bits;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// What the outputs hold before the call; no evaluator produces it.
constexpr double sentinel = -7.25e100;

// The even rays sum their logarithmic series until every element of the call
// has converged, so an element of a larger call may take a few more (tiny)
// terms than alone: its value agrees to a few ulps of |F|, not bit for bit.
// Measured: 0 ulps over the fixtures below (the later terms fall below half
// an ulp), so the allowance only covers other sets of points.
constexpr double region_wide_stop_ulps = 4.0;

bool stops_region_wide(const char* name) {
    return std::strcmp(name, "even_left_ray") == 0 || std::strcmp(name, "even_right_ray") == 0;
}

// Candidate points across the real line for a family with split point t (the
// odd family passes 3): both sides of every region boundary, both ends of the
// double range, NaN, signed zeros, and 1 three times and each infinity twice
// (so that the branch points and the limits at +-Inf list more than one
// element), and the order's own extras.
std::vector<double> candidate_points(double t, const std::vector<double>& extra) {
    std::vector<double> pool = {-inf,
                                -inf,
                                -std::numeric_limits<double>::max(),
                                -1e300,
                                -1e20,
                                -1e8,
                                -10.0 * t,
                                -2.0 * t,
                                -std::nextafter(t, inf),
                                -t,
                                -std::nextafter(t, 0.0),
                                -(1.0 + t) * 0.5,
                                -1.5,
                                -std::nextafter(1.0, 2.0),
                                -1.0,
                                -std::nextafter(1.0, 0.0),
                                -0.5,
                                -1e-300,
                                -0.0,
                                0.0,
                                5e-324,
                                1e-8,
                                0.5,
                                0.999,
                                std::nextafter(1.0, 0.0),
                                1.0,
                                1.0,
                                1.0,
                                std::nextafter(1.0, 2.0),
                                1.001,
                                1.5,
                                (1.0 + t) * 0.5,
                                std::nextafter(t, 0.0),
                                t,
                                std::nextafter(t, inf),
                                2.0 * t,
                                10.0 * t,
                                1e8,
                                1e20,
                                1e300,
                                std::numeric_limits<double>::max(),
                                inf,
                                inf,
                                nan};
    pool.insert(pool.end(), extra.begin(), extra.end());
    // Interleaved: position j takes candidate (j * stride) mod n, stride prime
    // to n, so that neighbouring positions belong to different regions.
    const std::size_t n = pool.size();
    std::size_t stride = 7;
    while (std::gcd(stride, n) != 1) stride += 2;
    std::vector<double> z(n);
    for (std::size_t j = 0; j < n; ++j) z[j] = pool[(j * stride) % n];
    return z;
}

// Distance of got from alone in ulps of the magnitude |alone|; 0 when both
// have the same bits (NaN included).
double distance_ulps(double got, double alone, double magnitude) {
    if (same_bits(got, alone)) return 0.0;
    if (!std::isfinite(got) || !std::isfinite(alone)) return inf;
    return std::fabs(got - alone) / qelm_test::ulp_of(magnitude);
}

// Runs row r of the table on the points z that its test admits (T = t) and
// checks what it wrote; returns the worst distance from the values alone.
template <typename Constants, std::size_t R>
double check_row(const qelm::region_entry<Constants> (&table)[R], int r, const Constants& constants,
                 double t, const std::vector<double>& z, int (*region_of)(double, double)) {
    const qelm::region_entry<Constants>& row = table[r];
    std::vector<std::int64_t> idx;
    for (std::size_t i = 0; i < z.size(); ++i) {
        const bool in_row = row.contains(z[i], t);
        EXPECT_EQ(in_row, region_of(z[i], t) == r) << row.name << " z=" << z[i];
        if (in_row) idx.push_back(static_cast<std::int64_t>(i));
    }
    EXPECT_FALSE(idx.empty()) << row.name;
    if (idx.empty()) return 0.0;
    const qelm_test::region_output out = qelm_test::run_region(row, constants, z, idx, sentinel);

    double worst = 0.0;
    std::uint32_t notes_alone = qelm::note_none;
    std::size_t next = 0;
    for (std::size_t i = 0; i < z.size(); ++i) {
        SCOPED_TRACE(testing::Message() << row.name << " position " << i << " z=" << z[i]);
        const bool listed = next < idx.size() && idx[next] == static_cast<std::int64_t>(i);
        if (!listed) {
            EXPECT_TRUE(same_bits(out.re[i], sentinel)) << "w_re written: " << out.re[i];
            EXPECT_TRUE(same_bits(out.im[i], sentinel)) << "w_im written: " << out.im[i];
            continue;
        }
        ++next;
        EXPECT_FALSE(same_bits(out.re[i], sentinel)) << "w_re not written";
        EXPECT_EQ(same_bits(out.im[i], sentinel), !row.complex)
            << (row.complex ? "w_im not written" : "w_im written");
        const qelm_test::region_output alone =
            qelm_test::run_region(row, constants, std::vector<double>{z[i]});
        notes_alone |= alone.notes;
        if (stops_region_wide(row.name)) {
            const double magnitude = std::hypot(alone.re[0], row.complex ? alone.im[0] : 0.0);
            double e = distance_ulps(out.re[i], alone.re[0], magnitude);
            if (row.complex) e = std::fmax(e, distance_ulps(out.im[i], alone.im[0], magnitude));
            EXPECT_LE(e, region_wide_stop_ulps) << out.re[i] << ", " << out.im[i] << " alone "
                                                << alone.re[0] << ", " << alone.im[0];
            worst = std::fmax(worst, e);
        } else {
            EXPECT_TRUE(same_bits(out.re[i], alone.re[0]))
                << "re " << out.re[i] << " alone " << alone.re[0];
            if (row.complex) {
                EXPECT_TRUE(same_bits(out.im[i], alone.im[0]))
                    << "im " << out.im[i] << " alone " << alone.im[0];
            }
        }
    }
    EXPECT_EQ(out.notes, notes_alone) << row.name << ": notes of the call and of its elements";
    return worst;
}

struct order_case {
    double v1, v2;              // ordered
    std::vector<double> extra;  // points of interest for these orders
};

int even_region_of(double z, double t) {
    return qelm::even_region_of(z, t);
}
int odd_region_of(double z, double) {
    return qelm::odd_region_of(z);
}

// Orders with T = 3, T between 3 and 20, T = 20, and T beyond 20 (where the
// right interval reaches z = 66 .. 889 and its elements are rescaled or
// their imaginary parts underflow to 0), and orders where the range bounds
// take part.
const order_case even_orders[] = {
    {1, 1, {}},
    {3, 1, {}},
    {4, 2, {-3.0, 3.0}},
    {10, 10, {}},
    {41, 3, {19.9, -19.9}},
    {200, 200, {66.0, 68.0, 69.0, 70.0, 80.0, -66.0, -80.0}},
    {300, 100, {19.999, 2.0, 10.0, 25.0}},
    {1000, 1000, {19.99, 889.0, -19.99}},
    // The bounds leave out some real parts of the right interval (z = 1.5,
    // 2.86) and sum the others (z = 1.0001, 1.1) in the same call.
    {10000, 10000, {1.0001, 1.1, 1.5, 0x1.6e756a34f1a5dp+1, -1.5}},
};

const order_case odd_orders[] = {
    {2, 1, {}},
    {4, 1, {2.0}},
    {7, 2, {}},
    {21, 10, {-50.0, 40.0}},
    {1001, 10, {-8.0, 1.0001}},
    {301, 100, {1.2, -100.0}},
};

TEST(RegionTables, EvenRowsWriteOnlyTheirListedPositions) {
    for (int r = 0; r < qelm::even_region_count; ++r) {
        double worst = 0.0;
        for (const order_case& o : even_orders) {
            SCOPED_TRACE(testing::Message() << "(" << o.v1 << ", " << o.v2 << ")");
            const qelm::even_constants ec = qelm::make_even_constants(o.v1, o.v2);
            const std::vector<double> z = candidate_points(ec.t_split, o.extra);
            worst = std::fmax(
                worst, check_row(qelm::even_region_table, r, ec, ec.t_split, z, even_region_of));
        }
        if (stops_region_wide(qelm::even_region_table[r].name))
            std::printf("  %s: worst %.2f ulps of |F| from the values alone\n",
                        qelm::even_region_table[r].name, worst);
    }
}

TEST(RegionTables, OddRowsWriteOnlyTheirListedPositions) {
    for (int r = 0; r < qelm::odd_region_count; ++r) {
        for (const order_case& o : odd_orders) {
            SCOPED_TRACE(testing::Message() << "(" << o.v1 << ", " << o.v2 << ")");
            const qelm::odd_constants oc = qelm::make_odd_constants(o.v1, o.v2);
            const std::vector<double> z = candidate_points(3.0, o.extra);
            check_row(qelm::odd_region_table, r, oc, 3.0, z, odd_region_of);
        }
    }
}

}  // namespace

// -1 <= z < 0 next to z = 0, where the series' largest term lies behind
// log-Gamma values of size v ln v and x = (1 + z)/2 is rounded: the former
// worst cases (300 to 390 ulps when the largest term was carried in one
// double and took the rounded x), references from tests/data.
TEST(RegionValues, EvenLeftUnitNextToTheCentre) {
    struct left_case {
        double v1, v2, z, reference;
    };
    const left_case cases[] = {
        {1000, 1000, -0x1.2a0c7440d86efp-28, 0x1.6a15158b37a96p+999},
        {1000, 1000, -0x1.5798ee2308c3ap-27, 0x1.6a148f3c60b0bp+999},
        {1001, 1001, -0x1.5798ee2308c3ap-27, 0x1.6a148c090d747p+1000},
        {100, 100, -0x1.c6e0a4e6197f9p-43, 0x1.6a7dd24aace8fp+99},
    };
    for (const left_case& c : cases) {
        const qelm::even_constants ec = qelm::make_even_constants(c.v1, c.v2);
        const double got =
            qelm_test::evaluate_alone(qelm_test::even_row("even_left_unit"), ec, c.z).re;
        EXPECT_LE(qelm_test::ulp_error(got, c.reference), 16.0)
            << "(" << c.v1 << ", " << c.v2 << ", " << c.z << "): " << got;
    }
}
