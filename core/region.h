// The contract between the driver and the region evaluators.
//
// The driver sorts a call's elements into the regions of its family and hands
// each non-empty region one region_batch; the region's evaluator writes its
// elements' values and nothing else.  A family is one table of region_entry
// rows in evaluation order (regions_even/even_regions.h,
// regions_odd/odd_regions.h): its name, the test on z that defines it, its
// evaluator and what the driver prepares for it.  The tests, benchmarks and
// fuzz harness walk the same tables.
#ifndef QELM_REGION_H
#define QELM_REGION_H

#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/element_block.h"
#include "specfun/stop_check.h"

namespace qelm {

// Scratch the driver provides: scratch_arrays arrays of `count` doubles each,
// laid out one after the other (array j starts at scratch + j * count), for the
// region's gathered elements.  Nothing passes through it between regions.
constexpr int scratch_arrays = 10;

// What an evaluation may note without failing (bits, or-ed together).
enum region_note : std::uint32_t {
    note_none = 0,
    note_series_capped = 1,  // a series or iteration stopped at a cap, not by its rule
};

// One region's share of a call.  idx[0..count) are the ascending 0-based
// positions of its elements (count >= 1); z and the outputs are the call's
// whole arrays, indexed by those positions.  x_half holds (1 + z)/2 at the
// listed positions when the region's row asks for it (else null).  scratch
// holds scratch_arrays * count doubles.  The evaluator writes w_re (and, for
// a complex region, w_im) at the listed positions only, and or-s into *notes.
// stop is the call's stop test: the evaluator polls it through
// stop_requested between element blocks and within every loop whose length
// grows with the orders, and returns once it holds (what it wrote is then
// unspecified).  The driver's test remembers a stop, so that every poll
// after it holds at once.
struct region_batch {
    const std::int64_t* idx;
    std::int64_t count;
    const double* z;
    const double* x_half;
    double* scratch;
    double* w_re;
    double* w_im;
    std::uint32_t* notes;
    stop_check stop;
};

// Whether the call is to stop now.
inline bool stop_requested(const region_batch& batch) {
    return stop_requested(batch.stop);
}

// for_each_element_block over the batch's elements that ends before a block
// once the call is to stop.
template <typename Block>
inline void for_each_element_block(const region_batch& batch, Block block) {
    for_each_element_block(batch.count, [&](std::int64_t first, std::int64_t len) {
        if (!stop_requested(batch)) block(first, len);
    });
}

// Writes value into w_re at every listed position of the batch.
inline void write_real_everywhere(const region_batch& batch, double value) {
    for (std::int64_t i = 0; i < batch.count; ++i) batch.w_re[batch.idx[i]] = value;
}

// A region of a family with constants of type Constants.  contains(z, t) is
// the region's test (t the even split point T; the odd family ignores it); the
// regions of a family are disjoint.  takes_x_half asks the driver to form
// (1 + z)/2 for the region; complex marks the regions that write w_im.
template <typename Constants>
struct region_entry {
    const char* name;
    bool (*contains)(double z, double t);
    void (*evaluate)(const region_batch& batch, const Constants& constants);
    bool takes_x_half;
    bool complex;
};

// The test of row Q of a constexpr table, as 0 or 1; the test is a constant,
// so the call is direct and inlines.
template <const auto& Table, std::size_t Q>
inline int region_test(double z, double t) {
    constexpr auto contains = Table[Q].contains;
    return contains(z, t) ? 1 : 0;
}

template <const auto& Table, std::size_t... Q>
inline int region_index(double z, double t, std::index_sequence<Q...>) {
    constexpr int rows = static_cast<int>(sizeof...(Q));
    const int in[rows] = {region_test<Table, Q>(z, t)...};
    int r = 0, any = 0;
    for (int q = 0; q < rows; ++q) {
        r += q * in[q];
        any += in[q];
    }
    return r + (1 - any) * rows;
}

// The index of the row of the constexpr table Table whose test holds for z, or
// the number of rows where none does.  Summed rather than chosen, so that the
// choice takes no branch (at most one test holds).
template <const auto& Table>
inline int region_index(double z, double t) {
    constexpr std::size_t rows = sizeof Table / sizeof Table[0];
    return region_index<Table>(z, t, std::make_index_sequence<rows>{});
}

}  // namespace qelm

#endif
