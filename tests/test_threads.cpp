// The library keeps no state: calls from several threads at once give the
// same bits as the same calls made one after the other.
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

}  // namespace
