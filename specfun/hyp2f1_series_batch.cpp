// The Gauss series about its largest term, many arguments at once.
//
// A term ratio is a factor of the index alone times one of the argument alone
// (hyp2f1_series_parts.h), so the elements of a chunk walk the indices
// together: a side's elements, ordered by peak index, join the walk at their
// first step and leave it at their stop, and each index's factor is formed
// once per run for all of them.  The walk goes in runs of run_max indices
// (fewer before a term cap or j = 0); an element whose first step falls
// inside a run takes the run's remaining steps on its own and joins after it.
// Within a run each block of elements (a lane vector: two doubles, or four
// in the copy compiled for AVX2, taken where use_avx2_fma() holds) carries its
// terms and sums in registers with no division on the chain, and an element
// that met the stopping test in the run is stepped again from the run's
// start, testing after every step, to find where it stopped.  Every element
// gets the one-element routine's operations in its order and stops where it
// stops, whatever else the call holds, so the results are the same bit for
// bit.  The elements whose sums are compensated (the value, and the logarithm
// as a pair) walk apart, to the finer tolerance, their first moments beside.

#if defined(__GNUC__) && !defined(__clang__)
// The walk's helpers return lane vectors by value; for the four-double lanes
// GCC notes that such a function compiled without AVX has another calling
// convention.  None is: every helper is inlined into the AVX2 copy
// (side_sums_quad, flatten), so no such call exists.  (Before the headers:
// GCC places the note at the helpers' definitions.)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "specfun/hyp2f1_series_batch.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "specfun/hyp2f1_series_parts.h"
#include "specfun/isa_dispatch.h"
#include "specfun/lane_pair.h"

namespace qelm {

namespace {

using series_parts::backward_ratio;
using series_parts::backward_step;
using series_parts::first_step_index;
using series_parts::forward_ratio;
using series_parts::forward_step;
using series_parts::last_step_index;
using series_parts::series_peak;
using series_parts::side_cut;

constexpr std::int64_t chunk = 256;  // elements set up and walked at a time
constexpr std::int64_t run_max = 8;  // indices per run
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t max_lanes = 4;  // the widest lane vector of a walk

// One element's state on a side: its term, sum, the sum's rounding error,
// first moment and (grouped) its open group's sums.
struct element_state {
    double t, s, c, m, p, q;
};

// One side's walk over the indices, in blocks of W elements (the lane
// width).  The active elements are padded to a multiple of W by lanes of NaN
// terms, which never meet the stopping test.  C: the largest number of
// elements, a multiple of max_lanes; the lane arrays hold whole blocks and
// start on a block boundary, so that no block straddles a cache line.
template <std::int64_t C>
struct alignas(8 * max_lanes) side_walk {
    static_assert(C % max_lanes == 0, "whole blocks of the widest lanes");
    double t[C + max_lanes];  // t_n / t_k of the latest step
    double s[C + max_lanes];  // the side's sum so far
    double c[C + max_lanes];  // compensated sums: the rounding errors of s
    double m[C + max_lanes];  // with moments: the sum of n t_n / t_k
    double u[C + max_lanes];  // forward: x; backward: the high part of 1/x
    double w[C + max_lanes];  // backward: the low part of 1/x
    double p[C + max_lanes];  // grouped sums: the open group's sum of terms
    double q[C + max_lanes];  // and of its running sums
    double sink[max_lanes];   // where stores that must not land go
    std::int32_t owner[C + 1];
    std::int32_t job[C + 1];  // place in the side's job list
    std::int64_t count;
    std::int32_t stopped[C + 1];     // places of the elements that stopped in the run, ascending
    std::int32_t met_places[C + 1];  // a copy of those that stopped on the test
    std::int64_t n_stopped;
    double u_max;            // the largest u that joined the walk
    bool alive[C];           // per job: joined and not yet stopped
    bool marked[C / 2 + 1];  // per block: an element met the test in the run
    std::int32_t falling_blocks[C / 2 + 1], other_blocks[C / 2 + 1];
    // Elements whose first step falls inside a run take their steps up to
    // the run's end on their own and join the walk after it.
    std::int32_t late_job[C];
    element_state late[C];
};

// The index at which an element joins the walk: its side's first step
// (backward), the one after it (forward, whose first term is formed with the
// peak).
std::int64_t walk_start(bool backward, std::int32_t k) {
    return first_step_index(backward, k) + (backward ? 0 : 1);
}

// How a walk sums: plainly, or compensated (the sums' rounding errors
// carried beside them, to the finer tolerance) with the first moment sum of
// n t_n / t_k beside (series_parts::side_totals), per step or in groups
// (series_parts::group_size; the backward side stepping by the high part of
// 1/x alone).
enum sum_mode : int { sum_plain, sum_moments, sum_grouped };

// The stopping tolerance of a walk.
template <int mode>
constexpr double walk_tolerance() {
    return mode != sum_plain ? series_parts::tol_compensated : series_parts::tol;
}

// The per-element fields of a walk that its sum mode reads beyond t, s and u:
// the sums' rounding errors and moments (compensated), the open group's sums
// (grouped) and the low part of 1/x (backward plain sums).
template <bool backward, int mode>
struct walk_fields {
    static constexpr bool comp = mode != sum_plain;
    static constexpr bool group = mode == sum_grouped;
    static constexpr bool low = backward && mode == sum_plain;
};

// s + t, compensated (the rounding error added to comp) or plain; with
// moments, n t added to mom.
template <int mode, typename V>
inline V add_term(const V& s, const V& t, V& comp, V& mom, double n) {
    if (mode == sum_moments) mom = mom + t * n;
    if (mode != sum_plain) return series_parts::compensated_add(s, t, comp);
    return s + t;
}

// A backward step: compensated sums step by the high part of 1/x alone (w is
// 0 there).
template <bool compensated, typename V>
inline V backward_term(const V& t, const V& u, const V& w, double g) {
    return compensated ? series_parts::backward_step_hi(t, u, g) : backward_step(t, u, w, g);
}

// One element's steps first..len-1 of the run (factors r, indices of the
// terms they produce n), testing after each: true, with t, s, comp and mom
// at that step, at the first that meets the test; false, with them at the
// run's end, when none does.
template <bool backward, int mode>
bool steps_until_stop(double& t, double& s, double& comp, double& mom, double u, double w,
                      std::int64_t first, std::int64_t len, const double* r, const double* n) {
    for (std::int64_t l = first; l < len; ++l) {
        t = backward ? backward_term<mode != sum_plain>(t, u, w, r[l]) : forward_step(t, u, r[l]);
        s = add_term<mode>(s, t, comp, mom, n[l]);
        if (t <= walk_tolerance<mode>() * s) return true;
    }
    return false;
}

// The bound on u r_max below which every step factor of an element is at
// most 1 (r_max the run's largest factor of the index): forward x f_n <= 1;
// backward g_n (hi + lo) <= 1, where lo is below 2^-52 hi, so g_n hi <=
// 1 - 2^-50 suffices.  Rounding keeps the order of products.
template <bool backward>
constexpr double falling_bound() {
    return backward ? 1.0 - 0x1p-50 : 1.0;
}

// A block's lanes as the walk of a sum mode steps them: terms, sums, the
// sums' rounding errors and first moments (zero where the mode has none), and
// the factors u and w (w zero forward).
template <typename V>
struct block_lanes {
    V t, s, comp, mom, u, w;
};

// The lanes of the block at place at, as the mode reads them.
template <bool backward, int mode, typename V, typename Walk>
inline block_lanes<V> load_block(const Walk& wk, std::int64_t at) {
    return {lanes_load<V>(wk.t + at),
            lanes_load<V>(wk.s + at),
            mode != sum_plain ? lanes_load<V>(wk.c + at) : V{},
            mode == sum_moments ? lanes_load<V>(wk.m + at) : V{},
            lanes_load<V>(wk.u + at),
            walk_fields<backward, mode>::low ? lanes_load<V>(wk.w + at) : V{}};
}

// One step of a block: the next terms by the index's factor r, added to the
// sums (n the index of the terms).
template <bool backward, int mode, typename V>
inline void step_block(block_lanes<V>& b, double r, double n) {
    b.t = backward ? backward_term<mode != sum_plain>(b.t, b.u, b.w, r) : forward_step(b.t, b.u, r);
    b.s = add_term<mode>(b.s, b.t, b.comp, b.mom, n);
}

// Steps the blocks block[0..n) (or, block null, the blocks 0..n) of lanes V
// over the run's factors r[0..len); a block with an element that met the
// stopping test in the run is left at the run's start and marked (for
// settle_block).  Returns whether any block was marked.  Where every step's factor is at most
// 1 (falling), terms only fall and sums only grow, so an element that meets
// the test meets it again at every later step: the test after the run's last
// step finds the same elements.
template <bool backward, int mode, bool falling, typename V, typename Len, typename Walk>
bool run_blocks(Walk& wk, const std::int32_t* block, std::int64_t n, Len len, const double* r,
                const double* nr) {
    constexpr std::int64_t width = lane_traits<V>::width;
    constexpr bool compensated = mode != sum_plain;
    constexpr bool moments = mode == sum_moments;
    constexpr double stop_tol = walk_tolerance<mode>();
    bool any = false;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t q = block == nullptr ? i : block[i];
        const std::int64_t at = width * q;
        block_lanes<V> b = load_block<backward, mode, V>(wk, at);
        typename lane_traits<V>::mask met{};
        for (std::int64_t l = 0; l < len; ++l) {
            step_block<backward, mode>(b, r[l], nr[l]);
            if (!falling) met = met | (b.t <= stop_tol * b.s);
        }
        if (falling) met = b.t <= stop_tol * b.s;
        const bool stop = lane_any(met);
        wk.marked[q] = stop;
        any = any || stop;
        // (Without a branch: a marked block's state goes to the sink.)
        lanes_store<V>(stop ? wk.sink : wk.t + at, b.t);
        lanes_store<V>(stop ? wk.sink : wk.s + at, b.s);
        if (compensated) lanes_store<V>(stop ? wk.sink : wk.c + at, b.comp);
        if (moments) lanes_store<V>(stop ? wk.sink : wk.m + at, b.mom);
    }
    return any;
}

// The number of blocks of lanes V that hold the walk's active elements.
template <typename V, typename Walk>
std::int64_t active_blocks(const Walk& wk) {
    constexpr std::int64_t width = lane_traits<V>::width;
    return (wk.count + width - 1) / width;
}

// run_blocks over every active block, those whose every factor in the run is
// at most 1 (u r_max at most the bound, r_max the run's largest factor of the
// index) without the test after each step: all of them at once where the
// largest u of the walk passes, else sorted into the two kinds.
template <bool backward, int mode, typename V, typename Len, typename Walk>
bool run_all_blocks(Walk& wk, Len len, const double* r, const double* nr) {
    constexpr std::int64_t width = lane_traits<V>::width;
    double r_max = r[0];
    for (std::int64_t l = 1; l < len; ++l) r_max = std::max(r_max, r[l]);
    const std::int64_t blocks = active_blocks<V>(wk);
    if (wk.u_max * r_max <= falling_bound<backward>())
        return run_blocks<backward, mode, true, V>(wk, nullptr, blocks, len, r, nr);
    std::int64_t n_falling = 0, n_other = 0;
    for (std::int64_t q = 0; q < blocks; ++q) {
        if (lane_all(lanes_load<V>(wk.u + width * q) * r_max <= falling_bound<backward>())) {
            wk.falling_blocks[n_falling++] = static_cast<std::int32_t>(q);
        } else {
            wk.other_blocks[n_other++] = static_cast<std::int32_t>(q);
        }
    }
    const bool any =
        run_blocks<backward, mode, true, V>(wk, wk.falling_blocks, n_falling, len, r, nr);
    return run_blocks<backward, mode, false, V>(wk, wk.other_blocks, n_other, len, r, nr) || any;
}

// run_all_blocks with the run's length a compile-time constant where it is
// full.
template <bool backward, int mode, typename V, typename Walk>
bool run_walk(Walk& wk, std::int64_t len, const double* r, const double* nr) {
    if (len == run_max)
        return run_all_blocks<backward, mode, V>(
            wk, std::integral_constant<std::int64_t, run_max>{}, r, nr);
    return run_all_blocks<backward, mode, V>(wk, len, r, nr);
}

// A sum is written: s into sums[e] and, as the mode has them, its error into
// comps[e], its moment into moms[e].
template <int mode>
void write_sum(std::int32_t e, double s, double c, double m, double* sums, double* comps,
               double* moms) {
    sums[e] = s;
    if (mode != sum_plain) comps[e] = c;
    if (mode != sum_plain) moms[e] = m;
}

// A marked block of lanes V stepped again from the run's start over its
// factors r[0..len), testing after every step: an element that meets the test
// has its sum at its first such step written (and, as the mode has them, its
// error into comps and its moment into moms) and is listed in wk.stopped;
// every element's state goes on to the run's end.
template <bool backward, int mode, typename V, typename Walk>
void settle_block(Walk& wk, std::int64_t q, std::int64_t len, const double* r, const double* nr,
                  double* sums, double* comps, double* moms) {
    constexpr std::int64_t width = lane_traits<V>::width;
    constexpr bool compensated = mode != sum_plain;
    constexpr bool moments = mode == sum_moments;
    constexpr double stop_tol = walk_tolerance<mode>();
    using mask = typename lane_traits<V>::mask;
    const std::int64_t at = width * q;
    block_lanes<V> b = load_block<backward, mode, V>(wk, at);
    V s_stop{}, comp_stop{}, mom_stop{};
    mask done{};
    for (std::int64_t l = 0; l < len; ++l) {
        step_block<backward, mode>(b, r[l], nr[l]);
        const mask first = (b.t <= stop_tol * b.s) & ~done;
        s_stop = lane_select(first, b.s, s_stop);
        if (compensated) comp_stop = lane_select(first, b.comp, comp_stop);
        if (moments) mom_stop = lane_select(first, b.mom, mom_stop);
        done = done | first;
    }
    lanes_store<V>(wk.t + at, b.t);
    lanes_store<V>(wk.s + at, b.s);
    if (compensated) lanes_store<V>(wk.c + at, b.comp);
    if (moments) lanes_store<V>(wk.m + at, b.mom);
    std::int64_t met[width];
    double s_at[width], comp_at[width], mom_at[width];
    mask_store(met, done);
    lanes_store<V>(s_at, s_stop);
    lanes_store<V>(comp_at, comp_stop);
    lanes_store<V>(mom_at, mom_stop);
    for (std::int64_t i = 0; i < width && at + i < wk.count; ++i) {
        if (met[i] == 0) continue;
        write_sum<mode>(wk.owner[at + i], s_at[i], comp_at[i], mom_at[i], sums, comps, moms);
        wk.stopped[wk.n_stopped++] = static_cast<std::int32_t>(at + i);
    }
}

// Moves the last active element into place a (the order of the active
// elements carries no meaning), the fields the mode reads.
template <bool backward, int mode, typename Walk>
void remove_active(Walk& wk, std::int64_t a) {
    using fields = walk_fields<backward, mode>;
    wk.alive[wk.job[a]] = false;
    const std::int64_t z = --wk.count;
    wk.t[a] = wk.t[z];
    wk.s[a] = wk.s[z];
    if (fields::comp) {
        wk.c[a] = wk.c[z];
        wk.m[a] = wk.m[z];
    }
    if (fields::group) {
        wk.p[a] = wk.p[z];
        wk.q[a] = wk.q[z];
    }
    wk.u[a] = wk.u[z];
    if (fields::low) wk.w[a] = wk.w[z];
    wk.owner[a] = wk.owner[z];
    wk.job[a] = wk.job[z];
}

// The grouped walk's steps (sum_grouped; the walk itself is side_sums).

// Steps the blocks first..first+together of lanes V over the run's factors
// r[0..len), summing the terms into the open groups; where the run closes the
// group (closes; last_index the index of its last term) the groups join the
// sums and a block with an element that met the test is marked.  Returns
// whether any was.
template <bool backward, bool closes, int together, typename V, typename Len, typename Walk>
bool grouped_block(Walk& wk, std::int64_t first, Len len, const double* r, double last_index) {
    constexpr std::int64_t width = lane_traits<V>::width;
    constexpr double stop_tol = series_parts::tol_compensated;
    V t[together], p[together], q[together], u[together];
    for (int w = 0; w < together; ++w) {
        const std::int64_t at = width * (first + w);
        t[w] = lanes_load<V>(wk.t + at);
        p[w] = lanes_load<V>(wk.p + at);
        q[w] = lanes_load<V>(wk.q + at);
        u[w] = lanes_load<V>(wk.u + at);
    }
    for (std::int64_t l = 0; l < len; ++l) {
        for (int w = 0; w < together; ++w) {
            t[w] = backward ? series_parts::backward_step_hi(t[w], u[w], r[l])
                            : forward_step(t[w], u[w], r[l]);
            series_parts::group_add(t[w], p[w], q[w]);
        }
    }
    bool any = false;
    for (int w = 0; w < together; ++w) {
        const std::int64_t at = width * (first + w);
        lanes_store<V>(wk.t + at, t[w]);
        bool stop = false;
        if (closes) {
            V s = lanes_load<V>(wk.s + at);
            V comp = lanes_load<V>(wk.c + at);
            V mom = lanes_load<V>(wk.m + at);
            series_parts::group_flush(s, comp, mom, p[w], q[w], last_index, backward);
            stop = lane_any(t[w] <= stop_tol * s);
            lanes_store<V>(wk.s + at, s);
            lanes_store<V>(wk.c + at, comp);
            lanes_store<V>(wk.m + at, mom);
        }
        wk.marked[first + w] = stop;
        any = any || stop;
        lanes_store<V>(wk.p + at, p[w]);
        lanes_store<V>(wk.q + at, q[w]);
    }
    return any;
}

// grouped_block over the blocks 0..n, two at a time (their chains overlap).
template <bool backward, bool closes, typename V, typename Len, typename Walk>
bool grouped_blocks(Walk& wk, std::int64_t n, Len len, const double* r, double last_index) {
    bool any = false;
    std::int64_t i = 0;
    for (; i + 2 <= n; i += 2)
        any = grouped_block<backward, closes, 2, V>(wk, i, len, r, last_index) || any;
    if (i < n) any = grouped_block<backward, closes, 1, V>(wk, i, len, r, last_index) || any;
    return any;
}

template <bool backward, typename V, typename Len, typename Walk>
bool grouped_run(Walk& wk, Len len, const double* r, bool closes, double last_index) {
    const std::int64_t n = active_blocks<V>(wk);
    return closes ? grouped_blocks<backward, true, V>(wk, n, len, r, last_index)
                  : grouped_blocks<backward, false, V>(wk, n, len, r, last_index);
}

// One element's steps first..len-1 of the run, as grouped_run gives them,
// the group closed where the run closes it.
template <bool backward>
void grouped_steps(double& t, double& s, double& comp, double& mom, double& p, double& q, double u,
                   std::int64_t first, std::int64_t len, const double* r, bool closes,
                   double last_index) {
    for (std::int64_t l = first; l < len; ++l) {
        t = backward ? series_parts::backward_step_hi(t, u, r[l]) : forward_step(t, u, r[l]);
        series_parts::group_add(t, p, q);
    }
    if (closes) series_parts::group_flush(s, comp, mom, p, q, last_index, backward);
}

// The state of element e before its first step: backward t = 1 and nothing
// summed; forward the first term start[e], which is also the sum so far.
inline element_state first_state(bool backward, const double* start, std::int32_t e,
                                 std::int32_t k) {
    if (backward) return {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const double t = start[e];
    return {t, t, 0.0, t * (static_cast<double>(k) + 1.0), 0.0, 0.0};
}

// Writes element e, job place job, with state st and factors u, w into the
// walk's place a (the fields the mode reads).
template <bool backward, int mode, typename Walk>
void place_active(Walk& wk, std::int64_t a, const element_state& st, double u, double w,
                  std::int32_t e, std::int32_t job) {
    using fields = walk_fields<backward, mode>;
    wk.t[a] = st.t;
    wk.s[a] = st.s;
    if (fields::comp) {
        wk.c[a] = st.c;
        wk.m[a] = st.m;
    }
    if (fields::group) {
        wk.p[a] = st.p;
        wk.q[a] = st.q;
    }
    wk.u[a] = u;
    if (fields::low) wk.w[a] = w;
    wk.owner[a] = e;
    wk.job[a] = job;
}

// Fills the lanes after the last active element up to a whole block of
// width, with factor 0: their NaN terms stay NaN and never meet the stopping
// test.
template <typename Walk>
void pad_lanes(Walk& wk, std::int64_t width) {
    for (std::int64_t a = wk.count; a % width != 0; ++a) {
        wk.t[a] = nan;
        wk.s[a] = nan;
        wk.c[a] = 0.0;
        wk.m[a] = 0.0;
        wk.p[a] = 0.0;
        wk.q[a] = 0.0;
        wk.u[a] = 0.0;
        wk.w[a] = 0.0;
    }
}

// A run as the walk of a sum mode takes it: its factors r[0..len) and the
// indices of the terms they produce nr, and whether it closes its group
// (grouped; last_index the index of its last term).
struct run_shape {
    std::int64_t len;
    std::int64_t end;  // the index of its last step
    bool closes;
    double last_index;
};

// One element's steps first..len-1 of the run, as the mode's walk gives them:
// true, with st at that step, where it meets the stopping test (grouped: only
// at a run that closes the group, after the group joined the sums).
template <bool backward, int mode>
bool first_run_steps(element_state& st, double u, double w, std::int64_t first,
                     const run_shape& run, const double* r, const double* nr) {
    if constexpr (mode == sum_grouped) {
        grouped_steps<backward>(st.t, st.s, st.c, st.m, st.p, st.q, u, first, run.len, r,
                                run.closes, run.last_index);
        return run.closes && st.t <= series_parts::tol_compensated * st.s;
    } else {
        return steps_until_stop<backward, mode>(st.t, st.s, st.c, st.m, u, w, first, run.len, r,
                                                nr);
    }
}

// After a run that marked blocks of lanes V: the elements that met the test
// in it are written and listed in wk.stopped (ascending); per step (not
// grouped) they are found again by settle_block.
template <bool backward, int mode, typename V, typename Walk>
void settle_run(Walk& wk, const run_shape& run, const double* r, const double* nr, double* sums,
                double* comps, double* moms) {
    constexpr std::int64_t width = lane_traits<V>::width;
    const std::int64_t blocks = active_blocks<V>(wk);
    for (std::int64_t q = 0; q < blocks; ++q) {
        if (!wk.marked[q]) continue;
        if constexpr (mode != sum_grouped) {
            settle_block<backward, mode, V>(wk, q, run.len, r, nr, sums, comps, moms);
            continue;
        }
        for (std::int64_t a = width * q; a < width * (q + 1) && a < wk.count; ++a) {
            if (!(wk.t[a] <= series_parts::tol_compensated * wk.s[a])) continue;
            write_sum<mode>(wk.owner[a], wk.s[a], wk.c[a], wk.m[a], sums, comps, moms);
            wk.stopped[wk.n_stopped++] = static_cast<std::int32_t>(a);
        }
    }
}

// Elements at their last allowed step (the run's end) stop there, those of
// a grouped walk with their open group closed, and join wk.stopped beside
// those that met the test; true when one of them was cut short.
template <bool backward, int mode, typename Walk>
bool stop_at_last_step(Walk& wk, const series_peak* peaks, const run_shape& run, double* sums,
                       double* comps, double* moms) {
    constexpr double stop_tol = walk_tolerance<mode>();
    // The stopped list grows in place, so the places that stopped on the test
    // are read from a copy.
    std::int32_t* met = wk.met_places;
    const std::int64_t n_met = wk.n_stopped;
    for (std::int64_t i = 0; i < n_met; ++i) met[i] = wk.stopped[i];
    bool any_cut = false;
    std::int64_t n_stopped = 0;
    std::int64_t from = 0;
    for (std::int64_t a = 0; a < wk.count; ++a) {
        const bool earlier = from < n_met && met[from] == a;
        if (earlier) ++from;
        const std::int32_t e = wk.owner[a];
        const bool last = last_step_index(backward, peaks[e].k) == run.end;
        if (!earlier && last) {
            if (mode == sum_grouped && !run.closes)
                series_parts::group_flush(wk.s[a], wk.c[a], wk.m[a], wk.p[a], wk.q[a],
                                          run.last_index, backward);
            write_sum<mode>(e, wk.s[a], wk.c[a], wk.m[a], sums, comps, moms);
            any_cut = any_cut || side_cut(backward, peaks[e].k, wk.t[a], wk.s[a], stop_tol);
        }
        if (earlier || last) wk.stopped[n_stopped++] = static_cast<std::int32_t>(a);
    }
    wk.n_stopped = n_stopped;
    return any_cut;
}

// The sums on one side of the peak of 2F1(pa, pb; pc; x) for the elements
// jobs[0..n_jobs), ordered by first step (backward: k descending, each k >= 1,
// from t = 1 at index k - 1; forward: k ascending, from the first term
// start[e] at index k + 1, which is also the sum so far): u and w per element
// as in side_walk (w null where the mode does not read it).  Compensated,
// each sum's rounding error goes to comps[e], its sum of n t_n / t_k to
// moms[e] (else they are not written).  Per step, runs of run_max indices;
// grouped, a run is one group, or the part of it before a term cap or after
// the walk's start, and only a run that closes its group adds the groups'
// sums into the compensated sums and asks the stopping test.  True when some element was cut short
// at its term cap. Returns early, with sums unfinished, once stop holds.
template <bool backward, int mode, typename V, typename Walk>
bool side_sums(double pa, double pb, double pc, const double* u, const double* w,
               const double* start, const series_peak* peaks, const std::int32_t* jobs,
               std::int64_t n_jobs, Walk& wk, double* sums, double* comps, double* moms,
               const stop_check& stop) {
    constexpr bool grouped = mode == sum_grouped;
    constexpr double stop_tol = walk_tolerance<mode>();
    constexpr std::int64_t group = series_parts::group_size;
    const std::int64_t dir = backward ? -1 : 1;
    bool any_cut = false;
    std::int64_t next = 0;
    std::int64_t first_alive = 0;  // the earliest joined job still walking
    std::int64_t index = 0;
    std::int64_t work = 0;
    double r[run_max];
    double nr[run_max];  // the index of the term each step produces
    wk.count = 0;
    wk.u_max = 0.0;
    while (next < n_jobs || wk.count > 0) {
        if (wk.count == 0) index = walk_start(backward, peaks[jobs[next]].k);
        // The run ends (grouped: where its group does) at the earliest cap
        // among the walking elements (all caps are equally long, so the
        // earliest joined meets its own first) and, backward, at j = 0 (which
        // closes a group); an element joining inside the run meets neither
        // there (its cap lies max_terms steps on, and j = 0 ends every
        // backward walk).
        run_shape run;
        run.len = !grouped ? run_max : backward ? index % group + 1 : group - index % group;
        if (wk.count > 0)
            run.len = std::min(
                run.len, dir * (last_step_index(backward, peaks[jobs[first_alive]].k) - index) + 1);
        if (backward) run.len = std::min(run.len, index + 1);
        for (std::int64_t l = 0; l < run.len; ++l) {
            const double n = static_cast<double>(index + dir * l);
            r[l] = backward ? backward_ratio(pa, pb, pc, n) : forward_ratio(pa, pb, pc, n);
            if (!grouped) nr[l] = backward ? n : n + 1.0;
        }
        run.end = index + dir * (run.len - 1);
        run.closes = grouped && series_parts::closes_group(backward, run.end);
        run.last_index = static_cast<double>(backward ? run.end : run.end + 1);
        // Join every element whose first step falls inside the run; those
        // whose first step is not its first take its remaining steps on their
        // own and join after it.
        std::int64_t n_late = 0;
        while (next < n_jobs) {
            const std::int32_t e = jobs[next];
            const std::int64_t o = dir * (walk_start(backward, peaks[e].k) - index);
            if (o >= run.len) break;
            element_state st = first_state(backward, start, e, peaks[e].k);
            const double w0 = backward && w != nullptr ? w[e] : 0.0;
            if (!grouped) wk.u_max = std::max(wk.u_max, u[e]);
            wk.alive[next] = true;
            if (o == 0) {
                place_active<backward, mode>(wk, wk.count++, st, u[e], w0, e,
                                             static_cast<std::int32_t>(next));
            } else {
                const bool met = first_run_steps<backward, mode>(st, u[e], w0, o, run, r, nr);
                if (met || last_step_index(backward, peaks[e].k) == run.end) {
                    // Stopped by the test, or at j = 0 (the only last step
                    // that can fall in its first run, and a group's end).
                    write_sum<mode>(e, st.s, st.c, st.m, sums, comps, moms);
                    any_cut =
                        any_cut || (!met && side_cut(backward, peaks[e].k, st.t, st.s, stop_tol));
                    wk.alive[next] = false;
                } else {
                    wk.late_job[n_late] = static_cast<std::int32_t>(next);
                    wk.late[n_late] = st;
                    ++n_late;
                }
            }
            ++next;
        }
        pad_lanes(wk, lane_traits<V>::width);
        bool any_stopped = false;
        if constexpr (grouped) {
            any_stopped =
                run.len == group
                    ? grouped_run<backward, V>(wk, std::integral_constant<std::int64_t, group>{}, r,
                                               run.closes, run.last_index)
                    : grouped_run<backward, V>(wk, run.len, r, run.closes, run.last_index);
        } else {
            any_stopped = run_walk<backward, mode, V>(wk, run.len, r, nr);
        }
        wk.n_stopped = 0;
        if (any_stopped) settle_run<backward, mode, V>(wk, run, r, nr, sums, comps, moms);
        if (wk.count > 0 && last_step_index(backward, peaks[jobs[first_alive]].k) == run.end)
            any_cut =
                stop_at_last_step<backward, mode>(wk, peaks, run, sums, comps, moms) || any_cut;
        // The stopped elements leave, the last place first; the late ones join.
        for (std::int64_t i = wk.n_stopped - 1; i >= 0; --i)
            remove_active<backward, mode>(wk, wk.stopped[i]);
        for (std::int64_t i = 0; i < n_late; ++i) {
            const std::int32_t job = wk.late_job[i];
            const std::int32_t e = jobs[job];
            place_active<backward, mode>(wk, wk.count++, wk.late[i], u[e],
                                         backward && w != nullptr ? w[e] : 0.0, e, job);
        }
        while (first_alive < next && !wk.alive[first_alive]) ++first_alive;
        index = run.end + dir;
        if (stop_requested_after(stop, work, run.len * (wk.count + 1))) return any_cut;
    }
    return any_cut;
}

#if QELM_LANE_QUAD
// side_sums in lanes of four doubles, compiled for AVX2 with every step of
// the walk inlined into it (flatten), so that no part of it runs as a
// baseline copy on vectors the baseline lacks.
template <bool backward, int mode, typename... Args>
QELM_AVX2_FMA_COPY bool side_sums_quad(Args&&... args) {
    return side_sums<backward, mode, lane_quad>(std::forward<Args>(args)...);
}
#endif

// side_sums in the widest lanes that may run: four doubles where wide
// (use_avx2_fma()), else pairs.  Each element gets the same operations in
// either.
template <bool backward, int mode, typename... Args>
bool side_sums_widest(bool wide, Args&&... args) {
#if QELM_LANE_QUAD
    if (wide) return side_sums_quad<backward, mode>(std::forward<Args>(args)...);
#else
    (void)wide;
#endif
    return side_sums<backward, mode, lane_pair>(std::forward<Args>(args)...);
}

// The per-element state of a chunk.
struct series_workspace {
    // x, its rounding error x_lo and x_lo / x (0 where x_lo is), 1/x as hi + lo.
    double xs[chunk], x_lo[chunk], rel_lo[chunk], inv_hi[chunk], inv_lo[chunk];
    // The elements whose largest terms take their logarithms as pairs, and
    // the index parts g_pair of their peaks (series_parts::peak_pair_parts).
    std::int32_t pair_peaks[chunk];
    double_double g_pair[chunk];
    series_peak peaks[chunk];
    double s_b[chunk], s_f[chunk], c_b[chunk], c_f[chunk], m_b[chunk], m_f[chunk];
    // Each side's jobs, the plain sums and the compensated ones (peaks from
    // log-Gamma pairs) apart.
    std::int32_t back_jobs[chunk], fwd_jobs[chunk];
    std::int32_t back_pair_jobs[chunk], fwd_pair_jobs[chunk];
    side_walk<chunk> walk;
};

// A sort key, an integer below 2^53 held exactly in a double (so that a
// caller's scratch of doubles holds the keys): the peak index offset by 2^31
// above whether it is held and the element's place in its window.
constexpr double key_place_span = 0x1p20;  // places per window
constexpr double key_k_unit = 0x1p21;
constexpr std::int64_t key_place_mask = (std::int64_t{1} << 20) - 1;
constexpr std::int64_t key_held_bit = std::int64_t{1} << 20;
constexpr double key_k_offset = 0x1p31;

double peak_key(std::int32_t k, bool held, std::int64_t place) {
    return (static_cast<double>(k) + key_k_offset) * key_k_unit + (held ? key_place_span : 0.0) +
           static_cast<double>(place);
}
std::int32_t key_k(std::int64_t key) {
    return static_cast<std::int32_t>(static_cast<double>(key >> 21) - key_k_offset);
}

// The logarithm of the largest term of the chunk's i-th pair peak.
template <bool fused>
inline void pair_peak_log(series_workspace& ws, std::int64_t i) {
    const std::int32_t e = ws.pair_peaks[i];
    series_parts::pair_peak_set_log(
        ws.peaks[e], series_parts::pair_log_term<fused>(ws.g_pair[i], ws.xs[e], ws.rel_lo[e],
                                                        static_cast<double>(ws.peaks[e].k)));
}

// The logarithms of the largest terms of the chunk's pair peaks
// (ws.pair_peaks[0..n)), in a loop of their own: the elements' chains are
// independent, and the processor overlaps them.  V: lanes (lane_pair.h) for
// whole blocks of them, the same operations per element, or double.
template <bool fused, typename V>
inline void pair_peak_logs(series_workspace& ws, std::int64_t n) {
    constexpr std::int64_t width = lane_traits<V>::width;
    std::int64_t i = 0;
    if constexpr (width > 1) {
        for (; i + width <= n; i += width) {
            V g_hi{}, g_lo{}, x{}, rel_lo{}, kd{};
            for (std::int64_t l = 0; l < width; ++l) {
                const std::int32_t e = ws.pair_peaks[i + l];
                g_hi[l] = ws.g_pair[i + l].hi;
                g_lo[l] = ws.g_pair[i + l].lo;
                x[l] = ws.xs[e];
                rel_lo[l] = ws.rel_lo[e];
                kd[l] = static_cast<double>(ws.peaks[e].k);
            }
            const pair_of<V> ln_tk =
                series_parts::pair_log_term<fused>(pair_of<V>{g_hi, g_lo}, x, rel_lo, kd);
            for (std::int64_t l = 0; l < width; ++l)
                series_parts::pair_peak_set_log(ws.peaks[ws.pair_peaks[i + l]],
                                                {ln_tk.hi[l], ln_tk.lo[l]});
        }
    }
    for (; i < n; ++i) pair_peak_log<fused>(ws, i);
}

// The value 2F1 (or, want_log, plain logarithm) of a chunk's element e into
// out[place], place from key.
template <bool fused>
inline void finish_value(const series_workspace& ws, double key, std::int64_t e, bool want_log,
                         double* out) {
    const series_peak& p = ws.peaks[e];
    const std::int64_t place = static_cast<std::int64_t>(key) & key_place_mask;
    const series_parts::side_totals totals{ws.s_b[e], ws.c_b[e], ws.m_b[e],
                                           ws.s_f[e], ws.c_f[e], ws.m_f[e]};
    if (p.compensated) {
        out[place] = series_parts::series_finish_compensated<fused>(p, ws.xs[e], ws.inv_hi[e],
                                                                    ws.rel_lo[e], totals);
    } else {
        out[place] = series_parts::series_finish(p, ws.s_b[e], ws.s_f[e], want_log);
    }
}

// The values of a chunk's n elements, keys[0..n) as for finish_value; V as
// for pair_peak_logs: a block of elements whose largest terms all took their
// logarithms as pairs is finished in lanes.
template <bool fused, typename V>
inline void finish_values(const series_workspace& ws, const double* keys, std::int64_t n,
                          bool want_log, double* out) {
    constexpr std::int64_t width = lane_traits<V>::width;
    std::int64_t e = 0;
    if constexpr (width > 1) {
        for (; e + width <= n; e += width) {
            bool paired = true;
            for (std::int64_t l = 0; l < width; ++l)
                paired = paired && ws.peaks[e + l].compensated && ws.peaks[e + l].have_pair;
            if (!paired) {
                for (std::int64_t l = 0; l < width; ++l)
                    finish_value<fused>(ws, keys[e + l], e + l, want_log, out);
                continue;
            }
            V kd{}, ln_hi{}, ln_lo{};
            for (std::int64_t l = 0; l < width; ++l) {
                kd[l] = static_cast<double>(ws.peaks[e + l].k);
                ln_hi[l] = ws.peaks[e + l].ln_tk_pair.hi;
                ln_lo[l] = ws.peaks[e + l].ln_tk_pair.lo;
            }
            const series_parts::side_totals_lanes<V> totals{
                lanes_load<V>(ws.s_b + e), lanes_load<V>(ws.c_b + e), lanes_load<V>(ws.m_b + e),
                lanes_load<V>(ws.s_f + e), lanes_load<V>(ws.c_f + e), lanes_load<V>(ws.m_f + e)};
            // series_finish_compensated with have_pair: the largest term at
            // x + x_lo already (no index in the slope), its exp by Dekker's
            // product as exp_of_pair's.
            const V sum = series_parts::compensated_sum<fused>(
                kd, V{}, lanes_load<V>(ws.xs + e), lanes_load<V>(ws.inv_hi + e),
                lanes_load<V>(ws.rel_lo + e), totals);
            const V value = elementary::exp_pair_lanes<false>(ln_hi, ln_lo) * sum;
            for (std::int64_t l = 0; l < width; ++l)
                out[static_cast<std::int64_t>(keys[e + l]) & key_place_mask] = value[l];
        }
    }
    for (; e < n; ++e) finish_value<fused>(ws, keys[e], e, want_log, out);
}

// The lanes of the portable copies of pair_peak_logs, finish_values and
// finish_log_pairs: pairs where they are vectors with integer lanes.
#if QELM_LANE_VECTORS
using portable_lanes = lane_pair;
#else
using portable_lanes = double;
#endif

#if QELM_ISA_DISPATCH
// pair_peak_logs and finish_values compiled for AVX2 and FMA, in lanes of
// four where they are compiled (else scalar, in the three-operand encoding;
// the exact product errors of their pair products from fused multiply-adds,
// the same doubles as Dekker's).
#if QELM_LANE_QUAD
using set_up_lanes = lane_quad;
#else
using set_up_lanes = double;
#endif
QELM_AVX2_FMA_COPY void pair_peak_logs_avx2(series_workspace& ws, std::int64_t n) {
    pair_peak_logs<true, set_up_lanes>(ws, n);
}
QELM_AVX2_FMA_COPY void finish_values_avx2(const series_workspace& ws, const double* keys,
                                           std::int64_t n, bool want_log, double* out) {
    finish_values<true, set_up_lanes>(ws, keys, n, want_log, out);
}
#endif

// Where a call wants ln 2F1 as a pair (log_pair_out.lo not null): the low
// parts and the slopes d ln 2F1 / dx, by place.
struct log_pair_out {
    double* lo;
    double* slope;
};

// ln 2F1 as a pair and its slope (log_pair_of_total) of a chunk's n
// elements into out[place] and pair_out, place from keys[0..n): the totals
// (over s_b and c_b), then the logarithms, two short loops whose iterations
// the processor overlaps, where one long one ran each element's chain alone;
// V as for pair_peak_logs (whole blocks in lanes), fused as for
// series_parts::corrected_total.
template <bool fused, typename V>
inline void finish_log_pairs(series_workspace& ws, const double* keys, std::int64_t n, double* out,
                             const log_pair_out& pair_out) {
    constexpr std::int64_t width = lane_traits<V>::width;
    std::int64_t e = 0;
    if constexpr (width > 1) {
        for (; e + width <= n; e += width) {
            V kd{};
            for (std::int64_t l = 0; l < width; ++l) kd[l] = static_cast<double>(ws.peaks[e + l].k);
            const series_parts::side_totals_lanes<V> totals{
                lanes_load<V>(ws.s_b + e), lanes_load<V>(ws.c_b + e), lanes_load<V>(ws.m_b + e),
                lanes_load<V>(ws.s_f + e), lanes_load<V>(ws.c_f + e), lanes_load<V>(ws.m_f + e)};
            // inv_hi is 0 where k = 0, as corrected_total takes it.
            const pair_of<V> sum = series_parts::corrected_total_lanes<fused>(
                kd, lanes_load<V>(ws.xs + e), lanes_load<V>(ws.inv_hi + e), totals);
            lanes_store<V>(ws.s_b + e, sum.hi);
            lanes_store<V>(ws.c_b + e, sum.lo);
        }
    }
    for (; e < n; ++e) {
        const series_parts::side_totals totals{ws.s_b[e], ws.c_b[e], ws.m_b[e],
                                               ws.s_f[e], ws.c_f[e], ws.m_f[e]};
        const double_double sum =
            series_parts::corrected_total<fused>(ws.peaks[e], ws.xs[e], ws.inv_hi[e], totals);
        ws.s_b[e] = sum.hi;
        ws.c_b[e] = sum.lo;
    }
    e = 0;
    if constexpr (width > 1) {
        for (; e + width <= n; e += width) {
            V kd{}, ln_hi{}, ln_lo{};
            for (std::int64_t l = 0; l < width; ++l) {
                kd[l] = static_cast<double>(ws.peaks[e + l].k);
                ln_hi[l] = ws.peaks[e + l].ln_tk_pair.hi;
                ln_lo[l] = ws.peaks[e + l].ln_tk_pair.lo;
            }
            const series_parts::log_with_slope_lanes<V> ls = series_parts::log_pair_of_total_lanes(
                kd, pair_of<V>{ln_hi, ln_lo}, lanes_load<V>(ws.xs + e),
                pair_of<V>{lanes_load<V>(ws.s_b + e), lanes_load<V>(ws.c_b + e)},
                lanes_load<V>(ws.m_b + e) + lanes_load<V>(ws.m_f + e));
            for (std::int64_t l = 0; l < width; ++l) {
                const std::int64_t place = static_cast<std::int64_t>(keys[e + l]) & key_place_mask;
                out[place] = ls.log.hi[l];
                pair_out.lo[place] = ls.log.lo[l];
                pair_out.slope[place] = ls.slope[l];
            }
        }
    }
    for (; e < n; ++e) {
        const std::int64_t place = static_cast<std::int64_t>(keys[e]) & key_place_mask;
        const series_parts::log_with_slope ls = series_parts::log_pair_of_total(
            ws.peaks[e], ws.xs[e], {ws.s_b[e], ws.c_b[e]}, ws.m_b[e] + ws.m_f[e]);
        out[place] = ls.log.hi;
        pair_out.lo[place] = ls.log.lo;
        pair_out.slope[place] = ls.slope;
    }
}

#if QELM_ISA_DISPATCH
QELM_AVX2_FMA_COPY void finish_log_pairs_avx2(series_workspace& ws, const double* keys,
                                              std::int64_t n, double* out,
                                              const log_pair_out& pair_out) {
    finish_log_pairs<true, set_up_lanes>(ws, keys, n, out, pair_out);
}
#endif

static_assert(chunk <= series_parts::peak_batch_max, "a chunk's peak indices in one batch");

// The elements x[place] for the sorted keys[0..n) (ascending peak index), a
// chunk at a time: the largest terms in order of k (so that the product
// form's chains only move forward), then each side's walk over the indices;
// results to out[place] (and, for the logarithm as a pair, to pair_out).
// cache and chains carry over from chunk to chunk.
bool series_sorted(double a, double b, double c, const double* x, const double* keys,
                   std::int64_t n_keys, bool want_log, double* out, const stop_check& stop,
                   series_parts::peak_cache& cache, series_parts::product_chain_state& chains,
                   series_workspace& ws, const double* x_lo, const log_pair_out& pair_out) {
    const bool log_pair = pair_out.lo != nullptr;
    const bool wide = use_avx2_fma();
    bool capped = false;
    std::int32_t order[chunk];
    for (std::int64_t base = 0; base < n_keys; base += chunk) {
        if (stop_requested(stop)) return capped;
        const std::int64_t n = n_keys - base < chunk ? n_keys - base : chunk;
        // What depends on the peak index alone (the keys ascend in k) is
        // formed once per index: the first forward factor f_k, and whether
        // the largest term takes its logarithm as a pair, with its g_pair
        // (for all the chunk's distinct indices together).
        std::int32_t distinct_k[chunk];
        bool distinct_pair[chunk];
        double_double distinct_g[chunk];
        std::int64_t n_distinct = 0;
        for (std::int64_t e = 0; e < n; ++e) {
            const std::int32_t k = key_k(static_cast<std::int64_t>(keys[base + e]));
            if (n_distinct == 0 || k != distinct_k[n_distinct - 1]) distinct_k[n_distinct++] = k;
        }
        series_parts::peak_pair_parts(a, b, c, distinct_k, n_distinct, want_log, log_pair, wide,
                                      cache, distinct_pair, distinct_g);
        std::int64_t d = -1;
        double f_k = 0.0;
        bool pair_k = false;
        double_double g_pair_k{0.0, 0.0};
        std::int64_t n_pair = 0;
        for (std::int32_t e = 0; e < n; ++e) {
            const std::int64_t key = static_cast<std::int64_t>(keys[base + e]);
            const std::int32_t k = key_k(key);
            const bool held = (key & key_held_bit) != 0;
            const double xe = x[key & key_place_mask];
            const double lo = x_lo != nullptr ? x_lo[key & key_place_mask] : 0.0;
            if (d < 0 || k != distinct_k[d]) {
                ++d;
                f_k = forward_ratio(a, b, c, static_cast<double>(k));
                pair_k = distinct_pair[d];
                g_pair_k = distinct_g[d];
            }
            ws.xs[e] = xe;
            ws.x_lo[e] = lo;
            ws.rel_lo[e] = lo != 0.0 ? lo / xe : 0.0;
            if (pair_k) {
                series_parts::pair_peak_set_index(ws.peaks[e], k, held);
                ws.g_pair[n_pair] = g_pair_k;
                ws.pair_peaks[n_pair++] = e;
            } else {
                series_parts::series_peak_term(a, b, c, xe, k, held, want_log, ws.peaks[e], &cache,
                                               chains, lo, log_pair);
            }
            capped = capped || held;
            ws.s_b[e] = 0.0;
            ws.c_b[e] = 0.0;
            ws.c_f[e] = 0.0;
            ws.m_b[e] = 0.0;
            ws.s_f[e] = series_parts::first_forward_term(xe, f_k);
            ws.m_f[e] = ws.s_f[e] * (static_cast<double>(k) + 1.0);
            if (k >= 1 && ws.peaks[e].compensated) {
                // Compensated sums step by g_j hi alone (side_totals): hi,
                // the rounded 1/x, is split_inverse's without its remainder.
                ws.inv_hi[e] = 1.0 / xe;
                ws.inv_lo[e] = 0.0;
            } else if (k >= 1) {
                const series_parts::inverse_split inv = series_parts::split_inverse(xe);
                ws.inv_hi[e] = inv.hi;
                ws.inv_lo[e] = inv.lo;
            } else {
                ws.inv_hi[e] = 0.0;
                ws.inv_lo[e] = 0.0;
            }
            order[e] = e;
        }
#if QELM_ISA_DISPATCH
        if (wide) {
            pair_peak_logs_avx2(ws, n_pair);
        } else {
            pair_peak_logs<false, portable_lanes>(ws, n_pair);
        }
#else
        pair_peak_logs<false, portable_lanes>(ws, n_pair);
#endif
        // Compensated: the peaks from log-Gamma pairs, and every element of a
        // logarithm as a pair.
        std::int64_t n_back = 0, n_fwd = 0, n_back_pair = 0, n_fwd_pair = 0;
        for (std::int64_t i = n - 1; i >= 0; --i) {
            if (ws.peaks[i].k < 1) continue;
            if (ws.peaks[i].compensated) {
                ws.back_pair_jobs[n_back_pair++] = order[i];
            } else {
                ws.back_jobs[n_back++] = order[i];
            }
        }
        for (std::int64_t i = 0; i < n; ++i) {
            const bool compensated = ws.peaks[i].compensated;
            if (!series_parts::forward_continues(
                    ws.s_f[i], compensated ? series_parts::tol_compensated : series_parts::tol))
                continue;
            if (compensated) {
                ws.fwd_pair_jobs[n_fwd_pair++] = order[i];
            } else {
                ws.fwd_jobs[n_fwd++] = order[i];
            }
        }
        const bool capped_back = side_sums_widest<true, sum_plain>(
            wide, a, b, c, ws.inv_hi, ws.inv_lo, nullptr, ws.peaks, ws.back_jobs, n_back, ws.walk,
            ws.s_b, ws.c_b, ws.m_b, stop);
        const bool capped_fwd = side_sums_widest<false, sum_plain>(
            wide, a, b, c, ws.xs, nullptr, ws.s_f, ws.peaks, ws.fwd_jobs, n_fwd, ws.walk, ws.s_f,
            ws.c_f, ws.m_f, stop);
        // The logarithm as a pair sums in groups; the value per step (its
        // sums agree bit for bit with hyp2f1_series).
        const bool capped_back_pair =
            log_pair
                ? side_sums_widest<true, sum_grouped>(wide, a, b, c, ws.inv_hi, nullptr, nullptr,
                                                      ws.peaks, ws.back_pair_jobs, n_back_pair,
                                                      ws.walk, ws.s_b, ws.c_b, ws.m_b, stop)
                : side_sums_widest<true, sum_moments>(wide, a, b, c, ws.inv_hi, ws.inv_lo, nullptr,
                                                      ws.peaks, ws.back_pair_jobs, n_back_pair,
                                                      ws.walk, ws.s_b, ws.c_b, ws.m_b, stop);
        const bool capped_fwd_pair =
            log_pair ? side_sums_widest<false, sum_grouped>(wide, a, b, c, ws.xs, nullptr, ws.s_f,
                                                            ws.peaks, ws.fwd_pair_jobs, n_fwd_pair,
                                                            ws.walk, ws.s_f, ws.c_f, ws.m_f, stop)
                     : side_sums_widest<false, sum_moments>(wide, a, b, c, ws.xs, nullptr, ws.s_f,
                                                            ws.peaks, ws.fwd_pair_jobs, n_fwd_pair,
                                                            ws.walk, ws.s_f, ws.c_f, ws.m_f, stop);
        capped = capped || capped_back || capped_fwd || capped_back_pair || capped_fwd_pair;
        if (log_pair) {
#if QELM_ISA_DISPATCH
            if (wide) {
                finish_log_pairs_avx2(ws, keys + base, n, out, pair_out);
                continue;
            }
#endif
            finish_log_pairs<false, portable_lanes>(ws, keys + base, n, out, pair_out);
            continue;
        }
#if QELM_ISA_DISPATCH
        if (wide) {
            finish_values_avx2(ws, keys + base, n, want_log, out);
            continue;
        }
#endif
        finish_values<false, portable_lanes>(ws, keys + base, n, want_log, out);
    }
    return capped;
}

// At least counting_min keys whose peak indices spread over at most
// counting_span values (and no more than twice their number) are sorted by
// counting.
constexpr std::int64_t counting_min = 64;
constexpr std::int64_t counting_span = 2048;

// The peak roots (series_parts::peak_root) of x[0..n) into roots, in lanes
// V where whole blocks of them fit.
template <typename V>
void peak_roots(double a, double b, double c, const double* x, std::int64_t n, double* roots) {
    constexpr std::int64_t width = lane_traits<V>::width;
    std::int64_t e = 0;
    for (; e + width <= n; e += width)
        lanes_store<V>(roots + e, series_parts::peak_root(a, b, c, lanes_load<V>(x + e)));
    for (; e < n; ++e) roots[e] = series_parts::peak_root(a, b, c, x[e]);
}

#if QELM_LANE_QUAD
QELM_AVX2_FMA_COPY void peak_roots_quad(double a, double b, double c, const double* x,
                                        std::int64_t n, double* roots) {
    peak_roots<lane_quad>(a, b, c, x, n, roots);
}
#endif

// The sort keys of x[0..n) into keys (NaN into out for an element without a
// peak), sorted; returns their number.  out serves as work space on the way
// (first for the peak roots, in lanes of four where wide).
std::int64_t sorted_keys(double a, double b, double c, const double* x, std::int64_t n, double* out,
                         double* keys, bool wide) {
#if QELM_LANE_QUAD
    if (wide) {
        peak_roots_quad(a, b, c, x, n, out);
    } else {
        peak_roots<double>(a, b, c, x, n, out);
    }
#else
    (void)wide;
    peak_roots<double>(a, b, c, x, n, out);
#endif
    std::int64_t m = 0;
    std::int32_t k_min = std::numeric_limits<std::int32_t>::max();
    std::int32_t k_max = std::numeric_limits<std::int32_t>::min();
    for (std::int64_t e = 0; e < n; ++e) {
        std::int32_t k = 0;
        bool held = false;
        if (series_parts::peak_index_of_root(out[e], k, held)) {
            keys[m++] = peak_key(k, held, e);
            k_min = std::min(k_min, k);
            k_max = std::max(k_max, k);
        }
    }
    const std::int64_t span = m > 0 ? static_cast<std::int64_t>(k_max) - k_min + 1 : 0;
    if (m >= counting_min && span <= counting_span && span <= 2 * m) {
        // Keys of equal k stay in place order, which is the order of the
        // keys themselves (a held index has a span of its own).
        std::int32_t start[counting_span + 1];
        for (std::int64_t v = 0; v <= span; ++v) start[v] = 0;
        for (std::int64_t i = 0; i < m; ++i)
            ++start[key_k(static_cast<std::int64_t>(keys[i])) - k_min + 1];
        for (std::int64_t v = 1; v <= span; ++v) start[v] += start[v - 1];
        for (std::int64_t i = 0; i < m; ++i)
            out[start[key_k(static_cast<std::int64_t>(keys[i])) - k_min]++] = keys[i];
        for (std::int64_t i = 0; i < m; ++i) keys[i] = out[i];
    } else {
        std::sort(keys, keys + m);
    }
    for (std::int64_t e = 0; e < n; ++e) out[e] = nan;
    return m;
}

}  // namespace

namespace {

// The many-element series over windows of the call (see hyp2f1_series_batch).
bool series_windows(double a, double b, double c, const double* x, std::int64_t count,
                    bool want_log, double* out, const stop_check& stop, double* work,
                    const double* x_lo, const log_pair_out& pair_out) {
    series_workspace ws;
    series_parts::peak_cache cache;
    series_parts::peak_cache_clear(cache);
    series_parts::product_chain_state chains;
    series_parts::product_chains_reset(chains);
    double small_keys[chunk];
    double* keys = work != nullptr ? work : small_keys;
    const bool wide = use_avx2_fma();
    const std::int64_t window = work != nullptr ? static_cast<std::int64_t>(key_place_span) : chunk;
    bool capped = false;
    for (std::int64_t base = 0; base < count; base += window) {
        const std::int64_t n = count - base < window ? count - base : window;
        const std::int64_t n_keys = sorted_keys(a, b, c, x + base, n, out + base, keys, wide);
        // Each window's chains start again from its lowest peak.
        if (base > 0) series_parts::product_chains_reset(chains);
        const log_pair_out window_out =
            pair_out.lo != nullptr ? log_pair_out{pair_out.lo + base, pair_out.slope + base}
                                   : log_pair_out{nullptr, nullptr};
        capped = series_sorted(a, b, c, x + base, keys, n_keys, want_log, out + base, stop, cache,
                               chains, ws, x_lo != nullptr ? x_lo + base : nullptr, window_out) ||
                 capped;
        if (stop_requested(stop)) return capped;
    }
    return capped;
}

}  // namespace

// out[i] = hyp2f1_series(a, b, c, x[i], want_log): the elements of a window
// (the whole call with work, up to 2^20 elements; else a chunk) sorted by peak
// index, so that each chunk's walk holds elements of neighbouring peaks and
// the product form's chains pass each index once per window.
bool hyp2f1_series_batch(double a, double b, double c, const double* x, std::int64_t count,
                         bool want_log, double* out, const stop_check& stop, double* work,
                         const double* x_lo) {
    return series_windows(a, b, c, x, count, want_log, out, stop, work, x_lo, {nullptr, nullptr});
}

// The same walk for the logarithm with its largest term in log-Gamma pairs
// and every sum compensated with its first moment.
bool hyp2f1_series_log_pair_batch(double a, double b, double c, const double* x, std::int64_t count,
                                  double* log_hi, double* log_lo, double* slope,
                                  const stop_check& stop, double* work) {
    for (std::int64_t i = 0; i < count; ++i) {
        log_lo[i] = 0.0;
        slope[i] = 0.0;
    }
    return series_windows(a, b, c, x, count, true, log_hi, stop, work, nullptr, {log_lo, slope});
}

}  // namespace qelm
