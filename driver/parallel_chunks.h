// A call's elements in chunks, run on the threads of an OpenMP team.
//
// Every element's value depends on the orders and its own z only, so a chunk
// is evaluated like a call of its own: the results are the same bits for
// every chunk length and thread count.  Each thread works through chunks
// taken from a shared counter (their costs differ by orders of magnitude
// between the regions) with working arrays of one chunk, allocated once per
// call, so that the working memory does not grow with the call.
#ifndef QELM_DRIVER_PARALLEL_CHUNKS_H
#define QELM_DRIVER_PARALLEL_CHUNKS_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#if defined(_OPENMP)
#include <omp.h>
#endif

namespace qelm {

// The longest chunk: its working arrays (104 bytes an element, 426 KB)
// stay within a core's L2 cache, and its sort and set-up cost a small
// fraction of its evaluation.
constexpr std::int64_t max_chunk_elements = 4096;
// The shortest chunk a call is cut into for balance between the threads, and
// the shortest call that runs on several: waking a team (about 10 us) costs
// more than the cheapest regions' evaluation (20-250 ns an element) of fewer
// elements.  At large orders almost every region costs microseconds an
// element, so short calls are cut finer.
constexpr std::int64_t min_chunk_elements = 256;
constexpr std::int64_t min_parallel_elements = 2048;
constexpr std::int64_t min_costly_chunk_elements = 16;
constexpr std::int64_t min_costly_parallel_elements = 32;
// Orders v1 + v2 from which the elements count as costly.
constexpr double costly_order_sum = 128.0;
// Chunks per thread a call on several threads is cut into, so that the
// threads finish together when the chunks' costs differ.
constexpr std::int64_t chunks_per_thread = 8;
// How a call of n elements is cut and run: `chunks` chunks of `chunk_length`
// elements (the last one shorter) on `threads` threads.
struct chunk_plan {
    std::int64_t chunk_length;
    std::int64_t chunks;
    int threads;
};

// The threads a call may use: `requested` if positive, else the OpenMP
// default (OMP_NUM_THREADS, or the available cores); 1 without OpenMP.
inline int available_threads(int requested) {
    if (requested > 0) return requested;
#if defined(_OPENMP)
    return omp_get_max_threads();
#else
    return 1;
#endif
}

// The plan for n >= 1 elements of orders v1 + v2 = order_sum with at most
// available_threads(requested_threads) threads.
inline chunk_plan plan_chunks(std::int64_t n, double order_sum, int requested_threads) {
    const bool costly = order_sum >= costly_order_sum;
    const std::int64_t shortest = costly ? min_costly_chunk_elements : min_chunk_elements;
    const std::int64_t parallel = costly ? min_costly_parallel_elements : min_parallel_elements;
    const std::int64_t wanted = n < parallel ? 1 : available_threads(requested_threads);
    // One thread needs no balance: its chunks are as long as they may be, so
    // that the series regions share their per-index work over more elements.
    const std::int64_t pieces = wanted > 1 ? wanted * chunks_per_thread : 1;
    std::int64_t length = (n + pieces - 1) / pieces;
    if (length < shortest) length = shortest;
    if (length > max_chunk_elements) length = max_chunk_elements;
    if (length > n) length = n;
    const std::int64_t chunks = (n + length - 1) / length;
    const std::int64_t threads = wanted < chunks ? wanted : chunks;
    return {length, chunks, static_cast<int>(threads)};
}

// The caller's stop test as every thread polls it.  Only the thread that
// made the call asks the test (hosts such as MATLAB answer their interrupt
// query on that thread only); the answer reaches the others through the
// flag, and once it has held every later poll holds.
struct shared_stop {
    bool (*test)(void* context);
    void* context;
    std::thread::id caller;
    std::atomic<bool> stopped;
};

// The poll function of a shared_stop (its stop_check test).
inline bool poll_shared_stop(void* context) {
    shared_stop& s = *static_cast<shared_stop*>(context);
    if (s.stopped.load(std::memory_order_relaxed)) return true;
    if (s.test != nullptr && std::this_thread::get_id() == s.caller && s.test(s.context))
        s.stopped.store(true, std::memory_order_relaxed);
    return s.stopped.load(std::memory_order_relaxed);
}

// How often the calling thread, out of chunks, asks the caller's test while
// the others finish theirs.
constexpr std::chrono::microseconds stop_poll_interval{100};

// Runs work(chunk, slot) once for every chunk in [0, plan.chunks), slot in
// [0, plan.threads) naming the thread's working arrays; takes no further
// chunk once the stop holds.  The calling thread takes part; when the chunks
// are all taken it keeps polling the caller's stop test until the other
// threads are done, so that a stop is seen however long their chunks take.
template <typename Work>
void run_chunks(const chunk_plan& plan, shared_stop& stop, Work work) {
#if defined(_OPENMP)
    if (plan.threads > 1) {
        std::atomic<std::int64_t> next{0};
        std::atomic<int> finished{0};
#pragma omp parallel num_threads(plan.threads)
        {
            const int slot = omp_get_thread_num();
            while (!poll_shared_stop(&stop)) {
                const std::int64_t c = next.fetch_add(1, std::memory_order_relaxed);
                if (c >= plan.chunks) break;
                work(c, slot);
            }
            finished.fetch_add(1, std::memory_order_acq_rel);
            if (std::this_thread::get_id() == stop.caller && stop.test != nullptr) {
                const int team = omp_get_num_threads();
                auto last_poll = std::chrono::steady_clock::now();
                while (finished.load(std::memory_order_acquire) < team) {
                    const auto now = std::chrono::steady_clock::now();
                    if (now - last_poll >= stop_poll_interval) {
                        poll_shared_stop(&stop);
                        last_poll = now;
                    }
                    std::this_thread::yield();
                }
            }
        }
        return;
    }
#endif
    for (std::int64_t c = 0; c < plan.chunks && !poll_shared_stop(&stop); ++c) work(c, 0);
}

}  // namespace qelm

#endif
