// One chunk of a call's elements through its family's regions: the
// counting sort by region and the walk over the family's table.
#ifndef QELM_DRIVER_RUN_FAMILY_H
#define QELM_DRIVER_RUN_FAMILY_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/region.h"

namespace qelm {

// Whether test(z) holds for none of z[0..n): one pass without branches, its
// hits counted in four sums (exact, n < 2^53), so that it vectorizes.
template <typename Test>
bool holds_for_none(const double* z, std::int64_t n, Test test) {
    double hits[4] = {0.0, 0.0, 0.0, 0.0};
    const std::int64_t whole = n - n % 4;
    for (std::int64_t i = 0; i < whole; i += 4)
        for (int q = 0; q < 4; ++q) hits[q] += test(z[i + q]) ? 1.0 : 0.0;
    for (std::int64_t q = 0; q < n % 4; ++q) hits[q] += test(z[whole + q]) ? 1.0 : 0.0;
    return (hits[0] + hits[1]) + (hits[2] + hits[3]) == 0.0;
}

// Elements per block of the tests that skip a block as a whole (a leading
// run of one region, a block without the centre).
constexpr std::int64_t run_block = 32;

// Collects the ascending positions of the elements that pass `test` into idx
// and returns their number.  Blocks of run_block in which no element passes
// (told by holds_for_none) are skipped; within the others, branch-free:
// every position is written to the next free slot (count <= i < n), which is
// kept only when the test passes.
template <typename Test>
std::int64_t select(const double* z, std::int64_t n, std::int64_t* idx, Test test) {
    std::int64_t count = 0;
    for (std::int64_t first = 0; first < n; first += run_block) {
        const std::int64_t last = first + run_block < n ? first + run_block : n;
        if (holds_for_none(z + first, last - first, test)) continue;
        for (std::int64_t i = first; i < last; ++i) {
            idx[count] = i;
            count += test(z[i]) ? 1 : 0;
        }
    }
    return count;
}

// The length of the leading run of elements of z[0..n) in row Q of Table, in
// whole blocks of run_block: the row's own test, which inlines and
// vectorizes where the table's index (all rows' tests summed) does not.
template <const auto& Table, std::size_t Q>
std::int64_t leading_run_in_row(const double* z, std::int64_t n, double t) {
    constexpr auto contains = Table[Q].contains;
    std::int64_t i = 0;
    while (i + run_block <= n &&
           holds_for_none(z + i, run_block, [t](double x) { return !contains(x, t); }))
        i += run_block;
    return i;
}

// leading_run_in_row for the row `row` (0 for no row).
template <const auto& Table, std::size_t... Q>
std::int64_t leading_run(const double* z, std::int64_t n, double t, int row,
                         std::index_sequence<Q...>) {
    std::int64_t run = 0;
    ((run = static_cast<int>(Q) == row ? leading_run_in_row<Table, Q>(z, n, t) : run), ...);
    return run;
}

// Calls shorter than this count their regions in one histogram.
constexpr std::int64_t short_call = 64;

// The elements sorted by the rows of Table in one counting sort: row r's
// ascending positions are idx[start[r] .. start[r] + count[r]), the row
// region_index<Table>(z, t) in [0, R], R standing for no row.  The leading
// run of z[0]'s row is counted first by its own test (a call in one region,
// the common one, is all run); the rest takes two passes over z, each
// branch-free.
template <const auto& Table, int R>
void sort_by_region(const double* z, std::int64_t n, double t, std::int64_t* idx,
                    std::int64_t (&start)[R + 1], std::int64_t (&count)[R + 1]) {
    const auto region = [t](double x) { return region_index<Table>(x, t); };
    const int first = region(z[0]);
    const std::int64_t run = leading_run<Table>(z, n, t, first, std::make_index_sequence<R>{});
    std::int64_t i = run;
    // Four histograms for long calls, so that a run of one region does not
    // chain every increment to the one before (their zeroing costs a short call
    // more than it saves).
    std::int64_t hist[4][R + 1];
    if (n - i >= short_call) {
        for (int q = 0; q < 4; ++q)
            for (int r = 0; r <= R; ++r) hist[q][r] = 0;
        hist[0][first] = run;
        for (; i + 4 <= n; i += 4) {
            ++hist[0][region(z[i])];
            ++hist[1][region(z[i + 1])];
            ++hist[2][region(z[i + 2])];
            ++hist[3][region(z[i + 3])];
        }
        for (; i < n; ++i) ++hist[0][region(z[i])];
        for (int r = 0; r <= R; ++r) hist[0][r] += (hist[1][r] + hist[2][r]) + hist[3][r];
    } else {
        for (int r = 0; r <= R; ++r) hist[0][r] = 0;
        hist[0][first] = run;
        for (; i < n; ++i) ++hist[0][region(z[i])];
    }
    std::int64_t next[R + 1];
    std::int64_t offset = 0;
    for (int r = 0; r <= R; ++r) {
        count[r] = hist[0][r];
        start[r] = offset;
        next[r] = offset;
        offset += count[r];
    }
    // The run heads its row's list; the other elements are placed one by one.
    std::int64_t* const run_list = idx + start[first];
    for (i = 0; i < run; ++i) run_list[i] = i;
    next[first] += run;
    for (i = run; i < n; ++i) idx[next[region(z[i])]++] = i;
}

// x_half = (z + 1)/2 at the listed positions.
void form_x_half(const double* z, const std::int64_t* idx, std::int64_t count, double* x_half) {
    for (std::int64_t i = 0; i < count; ++i) x_half[idx[i]] = (z[idx[i]] + 1.0) * 0.5;
}

// Value written where no region applies: NaN elements give NaN, in both parts
// of a complex result (z = 0 of the even family receives the centre value
// afterwards, and keeps its zero imaginary part).
constexpr double no_region_value = std::numeric_limits<double>::quiet_NaN();

// What the chunks of a call found, or-ed together: the evaluators' notes,
// whether a complex region ran, and whether some element had no region (NaN,
// or z = 0 of the even family).
struct family_outcome {
    std::uint32_t notes = note_none;
    bool complex = false;
    bool any_without_region = false;
};

// Adds to `to` what another chunk found.
inline void add_outcome(family_outcome& to, const family_outcome& from) {
    to.notes |= from.notes;
    to.complex = to.complex || from.complex;
    to.any_without_region = to.any_without_region || from.any_without_region;
}

// Runs a family on n >= 1 elements: sorts them into the rows of its region
// table Table (t the even split point T, unused by the odd family) and evaluates each non-empty
// region, in table order, on its ascending positions.  The complex regions write their w_im
// elements, the others leave w_im alone.  Every w_re element is written (those of no region with
// no_region_value), and what the chunk found is added to outcome.  idx holds n positions, x_half n
// doubles and scratch scratch_arrays * n.  Returns at once, the outputs unfinished, when a region
// stopped on stop.
template <const auto& Table, typename Constants>
void run_family(const Constants& constants, double t, const double* z, double* x_half, double* w_re,
                double* w_im, std::int64_t n, family_outcome& outcome, std::int64_t* idx,
                double* scratch, const stop_check& stop) {
    constexpr const auto& table = Table;
    constexpr int regions = static_cast<int>(sizeof Table / sizeof Table[0]);
    std::int64_t start[regions + 1], count[regions + 1];
    sort_by_region<Table, regions>(z, n, t, idx, start, count);

    bool complex = false;
    for (int r = 0; r < regions; ++r) complex = complex || (table[r].complex && count[r] > 0);
    for (int r = 0; r < regions; ++r) {
        if (count[r] == 0) continue;
        const std::int64_t* list = idx + start[r];
        if (table[r].takes_x_half) form_x_half(z, list, count[r], x_half);
        const region_batch batch{list,    count[r], z,    table[r].takes_x_half ? x_half : nullptr,
                                 scratch, w_re,     w_im, &outcome.notes,
                                 stop};
        table[r].evaluate(batch, constants);
        if (stop_requested(stop)) break;
    }
    const std::int64_t* none = idx + start[regions];
    for (std::int64_t i = 0; i < count[regions]; ++i) w_re[none[i]] = no_region_value;
    outcome.complex = outcome.complex || complex;
    outcome.any_without_region = outcome.any_without_region || count[regions] > 0;
}

}  // namespace qelm

#endif
