// Stopping a long call through the caller's stop test: every region polls it
// within its long loops (recurrences and series whose length grows with the
// orders), the driver remembers a stop and reports qelm_interrupted, the test
// leaves the values alone when it never holds, and a flag set from another
// thread ends a call that would otherwise run for seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/family_constants.h"
#include "qelm/qelm.h"
#include "regions_even/even_regions.h"
#include "regions_odd/odd_regions.h"
#include "test_util.h"

namespace {

// Counts the polls; holds from poll number stop_at on (never when 0).
struct poll_counter {
    long polls = 0;
    long stop_at = 0;
};

bool count_poll(void* context) {
    poll_counter& c = *static_cast<poll_counter*>(context);
    ++c.polls;
    return c.stop_at != 0 && c.polls >= c.stop_at;
}

struct long_case {
    const char* row;  // the region the points lie in
    double v1, v2, z;
    std::size_t count;  // points (all at z)
};

// One case per region with loops that grow with the orders: a millisecond or
// so of recurrence or series steps, many polling intervals.  The left interval's
// series is short per point, so it gets many points.
const long_case long_cases[] = {
    {"even_right_unit", 4e5, 2, 1e-3, 1},       {"even_left_unit", 1e8, 10, -1e-4, 1},
    {"even_left_interval", 2e4, 2, -2.9, 2048}, {"even_right_interval", 2e5, 2e5, 3.0, 1},
    {"even_left_ray", 400002, 2, -1e6, 1},      {"even_right_ray", 400002, 2, 1e6, 1},
    {"odd_interval", 400001, 2, -0.9, 1},       {"odd_left_ray", 400001, 2, -3.0, 1},
    {"odd_right_ray", 400001, 2, 3.0, 1},
};

std::string region_name(const long_case& c) {
    if (std::fmod(c.v1 + c.v2, 2.0) == 1.0) {
        const int r = qelm::odd_region_of(c.z);
        return r < qelm::odd_region_count ? qelm::odd_region_table[r].name : "none";
    }
    const double t = qelm::make_even_constants(c.v1, c.v2).t_split;
    const int r = qelm::even_region_of(c.z, t);
    return r < qelm::even_region_count ? qelm::even_region_table[r].name : "none";
}

// On the calling thread alone, so that every region's polls reach the counter
// (worker threads do not ask the caller's test).
qelm::eval_options counting(poll_counter& counter) {
    qelm::eval_options o;
    o.stop_test = count_poll;
    o.stop_context = &counter;
    o.threads = 1;
    return o;
}

TEST(Stop, EveryRegionPollsWithinItsLoopsAndStopsOnce) {
    for (const long_case& c : long_cases) {
        ASSERT_EQ(region_name(c), c.row) << "the case must lie in its region";
        const std::vector<double> z(c.count, c.z);
        const qelm::eval_result plain = qelm::eval_hyp2f1_vec(c.v1, c.v2, z);

        // Never holding: the same bits, and polls well beyond the one per
        // block and the one after the region that a loop without polls
        // would give.
        poll_counter watch;
        const qelm::eval_result watched = qelm::eval_hyp2f1_vec(c.v1, c.v2, z, counting(watch));
        EXPECT_EQ(watched.status, qelm::qelm_ok) << c.row;
        EXPECT_GE(watch.polls, 6) << c.row;
        for (std::size_t i = 0; i < z.size(); ++i) {
            EXPECT_TRUE(qelm_test::same_bits(watched.re[i], plain.re[i])) << c.row;
            EXPECT_TRUE(qelm_test::same_bits(watched.im[i], plain.im[i])) << c.row;
        }

        // Holding at the third poll: interrupted, and the stop is remembered
        // (the caller is not asked again).
        poll_counter stop;
        stop.stop_at = 3;
        EXPECT_EQ(qelm::eval_hyp2f1_vec(c.v1, c.v2, z, counting(stop)).status,
                  qelm::qelm_interrupted)
            << c.row;
        EXPECT_EQ(stop.polls, 3) << c.row;
    }
    EXPECT_STREQ(qelm::qelm_status_message(qelm::qelm_interrupted), "interrupted.");
}

// A stop test that has held before the call: nothing is evaluated.
TEST(Stop, ShortCallsStopToo) {
    poll_counter stop;
    stop.stop_at = 1;
    const std::vector<double> z = {-3.0, -0.5, 0.0, 0.5, 2.0};
    EXPECT_EQ(qelm::eval_hyp2f1_vec(4, 2, z, counting(stop)).status, qelm::qelm_interrupted);
}

bool flag_set(void* context) {
    return static_cast<const std::atomic<bool>*>(context)->load(std::memory_order_relaxed);
}

// A call of about 20 s (3000 points of -1 < z < 1 in the odd family with
// k = 1e7 steps each, every value finite), stopped by a flag another thread
// sets once it has begun.
TEST(Stop, FlagFromAnotherThreadEndsALongCall) {
    std::vector<double> z(3000);
    for (std::size_t i = 0; i < z.size(); ++i)
        z[i] = -0.99 + 0.49 * static_cast<double>(i) / static_cast<double>(z.size() - 1);
    std::atomic<bool> stop{false};
    std::thread setter([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.store(true, std::memory_order_relaxed);
    });
    qelm::eval_options o;
    o.stop_test = flag_set;
    o.stop_context = &stop;
    const qelm::eval_result r = qelm::eval_hyp2f1_vec(2e7, 1, z, o);
    setter.join();
    EXPECT_EQ(r.status, qelm::qelm_interrupted);
}

// A stop test that records whether a thread other than the caller asked it.
struct thread_watch {
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> polls{0};
    std::atomic<bool> asked_elsewhere{false};
};

bool watch_thread(void* context) {
    thread_watch& w = *static_cast<thread_watch*>(context);
    w.polls.fetch_add(1, std::memory_order_relaxed);
    if (std::this_thread::get_id() != w.caller)
        w.asked_elsewhere.store(true, std::memory_order_relaxed);
    return false;
}

// On many threads the caller's test is asked from the calling thread only
// (MATLAB's interrupt query must not be called from another), and still
// often: the calling thread keeps polling while the others finish.
TEST(Stop, TestAskedOnTheCallingThreadOnly) {
    std::vector<double> z(4000);
    for (std::size_t i = 0; i < z.size(); ++i)
        z[i] = -0.99 + 1.98 * static_cast<double>(i) / static_cast<double>(z.size() - 1);
    thread_watch watch;
    qelm::eval_options o;
    o.stop_test = watch_thread;
    o.stop_context = &watch;
    o.threads = 8;
    const qelm::eval_result r = qelm::eval_hyp2f1_vec(2e5, 1, z, o);
    EXPECT_EQ(r.status, qelm::qelm_ok);
    EXPECT_FALSE(watch.asked_elsewhere.load());
    EXPECT_GE(watch.polls.load(), 6);
}

}  // namespace
