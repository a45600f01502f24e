// The library keeps no state: calls from several threads at once give the
// same bits as the same calls made one after the other; and a call's own
// threads give the same bits for every thread count.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "qelm/qelm.h"

namespace {

struct job {
    double v1, v2;
    double z_lo, z_hi;  // the vector spans [z_lo, z_hi], plus the special points
};

// Both families, every region of each (the spans cross -T, -1, 0, 1 and T),
// the trivial case and orders whose split point T moves past 20.
const job jobs[] = {
    {1, 1, -40, 40}, {4, 2, -30, 30},    {30, 30, -300, 300}, {300, 300, -1200, 1200},
    {7, 2, -50, 50}, {101, 50, -20, 20}, {0, 5, -10, 10},     {998, 1000, -2000, 2000},
};
constexpr int thread_count = 8;
constexpr int repeats = 6;
constexpr int points = 400;

struct result {
    std::vector<double> re, im;
    bool is_real = false;
    qelm::qelm_status status = qelm::qelm_bad_order;
};

std::vector<double> points_of(const job& j) {
    std::vector<double> z;
    for (int i = 0; i < points; ++i)
        z.push_back(j.z_lo + (j.z_hi - j.z_lo) * static_cast<double>(i) / (points - 1));
    const double inf = std::numeric_limits<double>::infinity();
    for (double s : {0.0, -0.0, 1.0, -1.0, inf, -inf, std::nan("")}) z.push_back(s);
    return z;
}

result run(const job& j, const std::vector<double>& z) {
    result r;
    r.re.assign(z.size(), 0.0);
    r.im.assign(z.size(), 0.0);
    double v1 = j.v1, v2 = j.v2;
    r.status = qelm::eval_hyp2f1_vec(v1, v2, z.data(), r.re.data(), r.im.data(),
                                     static_cast<std::int64_t>(z.size()), r.is_real);
    return r;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(Threads, ConcurrentCallsGiveTheSerialBits) {
    constexpr int job_count = sizeof(jobs) / sizeof(jobs[0]);
    std::vector<std::vector<double>> z(job_count);
    std::vector<result> serial(job_count);
    for (int j = 0; j < job_count; ++j) {
        z[j] = points_of(jobs[j]);
        serial[j] = run(jobs[j], z[j]);
        ASSERT_EQ(serial[j].status, qelm::qelm_ok);
    }

    // Thread t works through all jobs starting at job t, so that at any time
    // the threads run different orders and vectors; all start together.
    std::vector<std::vector<result>> got(thread_count);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < thread_count) std::this_thread::yield();
            for (int r = 0; r < repeats; ++r)
                for (int k = 0; k < job_count; ++k) {
                    const int j = (t + k) % job_count;
                    got[t].push_back(run(jobs[j], z[j]));
                }
        });
    }
    for (auto& th : threads) th.join();

    for (int t = 0; t < thread_count; ++t) {
        ASSERT_EQ(got[t].size(), static_cast<std::size_t>(repeats * job_count));
        for (std::size_t c = 0; c < got[t].size(); ++c) {
            const int j = static_cast<int>((t + c % job_count) % job_count);
            const result& g = got[t][c];
            EXPECT_EQ(g.status, serial[j].status);
            EXPECT_EQ(g.is_real, serial[j].is_real) << "thread " << t << ", job " << j;
            EXPECT_TRUE(same_bits(g.re, serial[j].re)) << "thread " << t << ", job " << j;
            EXPECT_TRUE(same_bits(g.im, serial[j].im)) << "thread " << t << ", job " << j;
        }
    }
}

// Long calls (cut into chunks and run on several threads): the same bits for
// every thread count, and the same bits as each element evaluated alone, in
// every region of both families; is_real_result predicts is_real.
TEST(Threads, ValuesIndependentOfThreadCountAndOfTheOtherElements) {
    constexpr int long_points = 6000;
    for (const job& j : jobs) {
        std::vector<double> z = points_of(j);
        // Interleave a second sweep so that neighbours lie in different regions.
        for (int i = 0; i < long_points; ++i)
            z.push_back(j.z_lo + (j.z_hi - j.z_lo) * std::fmod(0.618034 * i, 1.0));
        const auto n = static_cast<std::int64_t>(z.size());
        std::vector<double> re1(z.size()), im1(z.size());
        bool real1 = false;
        std::uint32_t notes1 = 0;
        qelm::eval_options one;
        one.threads = 1;
        ASSERT_EQ(qelm::eval_hyp2f1_vec(j.v1, j.v2, z.data(), re1.data(), im1.data(), n, real1,
                                        notes1, one),
                  qelm::qelm_ok);
        EXPECT_EQ(qelm::is_real_result(j.v1, j.v2, z.data(), n), real1) << j.v1 << "," << j.v2;
        for (int threads : {2, 3, 8, 0}) {
            std::vector<double> re(z.size()), im(z.size());
            bool real = false;
            std::uint32_t notes = 0;
            qelm::eval_options o;
            o.threads = threads;
            ASSERT_EQ(qelm::eval_hyp2f1_vec(j.v1, j.v2, z.data(), re.data(), im.data(), n, real,
                                            notes, o),
                      qelm::qelm_ok);
            EXPECT_EQ(real, real1);
            EXPECT_EQ(notes, notes1);
            EXPECT_TRUE(same_bits(re, re1)) << j.v1 << "," << j.v2 << ", " << threads << " threads";
            EXPECT_TRUE(same_bits(im, im1)) << j.v1 << "," << j.v2 << ", " << threads << " threads";
        }
        // Every 7th element alone; its imaginary part is 0 when it alone is real.
        for (std::size_t i = 0; i < z.size(); i += 7) {
            double re = 0.0, im = 0.0;
            bool real = false;
            ASSERT_EQ(qelm::eval_hyp2f1_vec(j.v1, j.v2, &z[i], &re, &im, 1, real), qelm::qelm_ok);
            const double im_in_call = real && !real1 ? 0.0 : im1[i];
            EXPECT_EQ(std::memcmp(&re, &re1[i], sizeof re), 0) << "z = " << z[i];
            EXPECT_EQ(std::memcmp(&im, &im_in_call, sizeof im), 0) << "z = " << z[i];
        }
    }
}

// Without w_im a real call is complete, and a complex one keeps its real parts.
TEST(Threads, NoImaginaryArrayWritesTheRealParts) {
    for (const job& j : jobs) {
        const std::vector<double> z = points_of(j);
        const auto n = static_cast<std::int64_t>(z.size());
        const result full = run(j, z);
        std::vector<double> re(z.size());
        bool real = false;
        std::uint32_t notes = 0;
        ASSERT_EQ(qelm::eval_hyp2f1_vec(j.v1, j.v2, z.data(), re.data(), nullptr, n, real, notes),
                  qelm::qelm_ok);
        EXPECT_EQ(real, full.is_real);
        EXPECT_TRUE(same_bits(re, full.re)) << j.v1 << "," << j.v2;
    }
}

}  // namespace
