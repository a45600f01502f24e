// The batched series against the one-element routine, bit for bit: the batch
// interleaves several elements' recurrences, and any difference in an
// operation, its order or a stopping test shows as a different double.
// Each call mixes peaks far apart (k = 0 next to k in the thousands, the
// Gamma and log-Gamma forms, the product form of the peak term, the term
// cap, and the NaN path), so lanes stop and are refilled out of step.  Where
// the CPU has AVX2 the calls run both the four-lane copy and the portable one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

#include "specfun/hyp2f1_series_batch.h"
#include "specfun/isa_dispatch.h"
#include "specfun/specfun.h"

namespace qelm {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct parameter_case {
    double a, b, c;
    std::int64_t max_count;  // longest call tried (the term cap makes some slow)
};

// Parameters of the even family's series regions (-1 <= z < 0: (v1, v2;
// (v1+v2+1)/2), the intervals: (v1, m + 1/2; m + v2 + 1/2)), and the
// one-element routine's own test cases: Gamma path, log-Gamma path, product
// form, high peaks, and a peak index beyond the 32-bit range.
const parameter_case parameter_table[] = {
    {1.0, 1.0, 1.5, 1000},       {1.0, 0.5, 1.5, 1000},       {20.0, 10.0, 20.5, 1000},
    {20.0, 5.5, 15.5, 1000},     {200.0, 100.5, 200.5, 1000}, {2000.0, 1000.0, 2000.5, 300},
    {1010.0, 500.5, 510.5, 300}, {3.0, 1.5, 2.5, 1000},       {5.0, 5.0, 1.5, 1000},
    {9.5, 9.75, 2.5, 1000},      {12.5, 2.0, 3.0, 1000},      {30.5, 31.0, 1.5, 1000},
    {1000.5, 1001.0, 1.5, 100},  {1e10, 1e10, 1.5, 3},
};

// Arguments of every kind, in an order that puts far-apart peaks side by
// side: 0 and the smallest subnormal, tiny and small values (k = 0), a grid
// over [0, 0.98) that crosses every peak index up to the hundreds (and with
// it the switches between the Gamma, log-Gamma and product forms), arguments
// near 1 where both sides run to the term cap, 1 itself (peak index held at
// 2^31 - 1), and +Inf (no peak: NaN).
std::vector<double> mixed_arguments(std::int64_t count) {
    std::vector<double> pool = {0.0, 5e-324, 1e-300,     1e-17, 1e-8, 0.25, 0.5,
                                0.9, 0.999,  1.0 - 1e-9, 1.0,   inf,  nan};
    for (int i = 0; i < 300; ++i) pool.push_back(0.98 * i / 300.0);
    std::mt19937_64 gen(2024);
    std::uniform_real_distribution<double> unit(0.0, 0.95);
    std::vector<double> x;
    while (static_cast<std::int64_t>(x.size()) < count) {
        std::vector<double> block = pool;
        for (int i = 0; i < 100; ++i) block.push_back(unit(gen));
        std::shuffle(block.begin(), block.end(), gen);
        x.insert(x.end(), block.begin(), block.end());
    }
    x.resize(static_cast<std::size_t>(count));
    return x;
}

// Lengths around the run length (8) and the chunk (256), and one call long
// enough for many joins and stops.
const std::int64_t counts[] = {1, 3, 8, 9, 17, 255, 257, 1000};

// Allows the wide copies (or not) for the life of the guard, then restores
// what held before.
struct wide_kernels_guard {
    bool before = use_avx2_fma();
    explicit wide_kernels_guard(bool allowed) { set_avx2_fma_allowed(allowed); }
    ~wide_kernels_guard() { set_avx2_fma_allowed(before); }
};

// Calls of the given lengths on prefixes and on a shifted window of the mixed
// arguments, with the wide copies allowed and forbidden; every element must
// equal the one-element routine bit for bit.
void expect_batch_matches_scalar(const parameter_case& p, bool want_log) {
    const std::vector<double> all = mixed_arguments(1000 + 7);
    for (bool wide : {true, false}) {
        const wide_kernels_guard guard(wide);
        for (std::int64_t count : counts) {
            if (count > p.max_count) continue;
            for (std::int64_t shift : {std::int64_t{0}, std::int64_t{7}}) {
                const double* x = all.data() + shift;
                std::vector<double> out(static_cast<std::size_t>(count), -1.0);
                hyp2f1_series_batch(p.a, p.b, p.c, x, count, want_log, out.data());
                std::int64_t differing = 0;
                for (std::int64_t i = 0; i < count; ++i) {
                    const double ref = hyp2f1_series(p.a, p.b, p.c, x[i], want_log);
                    if (std::memcmp(&ref, &out[i], sizeof ref) != 0) {
                        if (differing < 3) {
                            ADD_FAILURE() << "a=" << p.a << " b=" << p.b << " c=" << p.c
                                          << " log=" << want_log << " wide=" << wide
                                          << " count=" << count << " i=" << i << " x=" << x[i]
                                          << ": batch " << out[i] << ", scalar " << ref;
                        }
                        ++differing;
                    }
                }
                EXPECT_EQ(differing, 0) << "a=" << p.a << " b=" << p.b << " c=" << p.c
                                        << " count=" << count << " wide=" << wide;
            }
        }
    }
}

void PrintTo(const parameter_case& p, std::ostream* os) {
    *os << "(a=" << p.a << ", b=" << p.b << ", c=" << p.c << ")";
}

class Hyp2f1SeriesBatch : public ::testing::TestWithParam<parameter_case> {};

TEST_P(Hyp2f1SeriesBatch, ValuesEqualOneElementRoutineBitForBit) {
    expect_batch_matches_scalar(GetParam(), false);
}

TEST_P(Hyp2f1SeriesBatch, LogarithmsEqualOneElementRoutineBitForBit) {
    expect_batch_matches_scalar(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Parameters, Hyp2f1SeriesBatch, ::testing::ValuesIn(parameter_table));

// Values of known sign and size: the batch is not merely self-consistent.
// x = 0 gives exactly 1 (log 0); +Inf has no peak and gives NaN.
TEST(Hyp2f1SeriesBatchEdges, ZeroAndNoPeak) {
    const double x[] = {0.0, inf, 0.0, nan};
    double out[4];
    hyp2f1_series_batch(20.0, 10.0, 20.5, x, 4, false, out);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_TRUE(std::isnan(out[1]));
    EXPECT_EQ(out[2], 1.0);
    EXPECT_TRUE(std::isnan(out[3]));
    hyp2f1_series_batch(20.0, 10.0, 20.5, x, 4, true, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_TRUE(std::isnan(out[1]));
}

// A call of no elements writes nothing.
TEST(Hyp2f1SeriesBatchEdges, EmptyCall) {
    double out = -1.0;
    hyp2f1_series_batch(1.0, 1.0, 1.5, nullptr, 0, false, &out);
    EXPECT_EQ(out, -1.0);
}

// An element's value depends on a, b, c and its own x alone: the same
// arguments in calls of other lengths, split into chunks and in other orders
// give the same bits, though each element then walks with other company
// (other joins, stops and runs, other chunk boundaries: a call is sorted by
// peak index 256 elements at a time, or all at once in the caller's scratch,
// and walked 256 at a time).
// Parameters of the three series regions at orders where the sums run long.
TEST(Hyp2f1SeriesBatchCompany, SameBitsInEveryChunkingAndOrder) {
    struct company_case {
        double a, b, c, x_hi;
    };
    const company_case cases[] = {
        {1000.0, 1000.0, 1000.5, 0.5},  // -1 <= z < 0 at (1000, 1000)
        {1000.0, 0.5, 1000.5, 0.9978},  // -T < z < -1 and 1 < z < T, k = 0
        {1010.0, 500.5, 510.5, 0.9},    // the intervals with m = 5, peaks far out
        {10.0, 10.0, 10.5, 0.5},        // short sums, Gamma and log-Gamma peaks
    };
    constexpr std::int64_t n = 5000;
    for (const company_case& p : cases) {
        std::mt19937_64 gen(7);
        std::uniform_real_distribution<double> unit(0.0, p.x_hi);
        std::vector<double> x(n);
        for (double& v : x) v = unit(gen);
        // Runs of equal arguments join, walk and stop together.
        for (std::size_t i = 0; i < x.size(); i += 3) x[i] = x[i % 60];
        x[1] = 0.0;
        // Near 1 the sums stop at the term cap, inside a group of the
        // logarithm's grouped sums.
        if (p.x_hi > 0.9) x[2] = 1.0 - 1e-9;
        std::vector<double> all(n), work(n);
        hyp2f1_series_batch(p.a, p.b, p.c, x.data(), n, false, all.data(), {}, work.data());

        std::vector<double> out(n);
        std::int64_t differing = 0;
        for (std::int64_t len : {std::int64_t{1}, std::int64_t{7}, std::int64_t{256},
                                 std::int64_t{257}, std::int64_t{4096}, n}) {
            for (bool with_work : {false, true}) {
                for (std::int64_t i = 0; i < n; i += len)
                    hyp2f1_series_batch(p.a, p.b, p.c, x.data() + i, std::min(len, n - i), false,
                                        out.data() + i, {}, with_work ? work.data() : nullptr);
                for (std::int64_t i = 0; i < n; ++i)
                    differing += std::memcmp(&out[i], &all[i], sizeof(double)) != 0;
            }
        }
        std::vector<std::size_t> perm(n);
        for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = i;
        std::shuffle(perm.begin(), perm.end(), gen);
        std::vector<double> xp(n), outp(n);
        for (std::size_t i = 0; i < perm.size(); ++i) xp[i] = x[perm[i]];
        hyp2f1_series_batch(p.a, p.b, p.c, xp.data(), n, false, outp.data(), {}, work.data());
        for (std::size_t i = 0; i < perm.size(); ++i)
            differing += std::memcmp(&outp[i], &all[perm[i]], sizeof(double)) != 0;
        // The logarithm as a pair walks with its own company (every element
        // compensated, with moments): its three outputs likewise, and the
        // same in the wide copies and the portable ones.
        std::vector<double> hi(n), lo(n), slope(n), hi_c(n), lo_c(n), slope_c(n);
        hyp2f1_series_log_pair_batch(p.a, p.b, p.c, x.data(), n, hi.data(), lo.data(), slope.data(),
                                     {}, work.data());
        for (bool wide : {true, false}) {
            const wide_kernels_guard guard(wide);
            for (std::int64_t len : {std::int64_t{7}, std::int64_t{257}}) {
                for (std::int64_t i = 0; i < n; i += len)
                    hyp2f1_series_log_pair_batch(p.a, p.b, p.c, x.data() + i, std::min(len, n - i),
                                                 hi_c.data() + i, lo_c.data() + i,
                                                 slope_c.data() + i);
                for (std::int64_t i = 0; i < n; ++i)
                    differing += std::memcmp(&hi_c[i], &hi[i], sizeof(double)) != 0 ||
                                 std::memcmp(&lo_c[i], &lo[i], sizeof(double)) != 0 ||
                                 std::memcmp(&slope_c[i], &slope[i], sizeof(double)) != 0;
            }
        }
        EXPECT_EQ(differing, 0) << "a=" << p.a << " b=" << p.b << " c=" << p.c;
    }
}

// The batch's flag is the one-element routine's flags or-ed over the call: on
// short calls along the mixed arguments of every parameter case, some with
// capped elements (arguments near 1, peaks beyond the index range) and some
// without.
TEST(Hyp2f1SeriesBatchCap, FlagIsAnyElementsCap) {
    const std::vector<double> all = mixed_arguments(450);
    int flagged = 0, clear = 0;
    for (const parameter_case& p : parameter_table) {
        const std::int64_t len = std::min<std::int64_t>(9, p.max_count);
        const std::int64_t span = std::min<std::int64_t>(450, 30 * p.max_count);
        for (std::int64_t start = 0; start + len <= span; start += len) {
            const double* x = all.data() + start;
            bool any = false;
            for (std::int64_t i = 0; i < len; ++i) {
                bool capped = false;
                hyp2f1_series(p.a, p.b, p.c, x[i], true, &capped);
                any = any || capped;
            }
            std::vector<double> out(static_cast<std::size_t>(len));
            const bool flag = hyp2f1_series_batch(p.a, p.b, p.c, x, len, true, out.data());
            EXPECT_EQ(flag, any) << "a=" << p.a << " b=" << p.b << " c=" << p.c
                                 << " start=" << start;
            ++(any ? flagged : clear);
        }
    }
    EXPECT_GT(flagged, 0);
    EXPECT_GT(clear, 0);
}

}  // namespace
}  // namespace qelm
