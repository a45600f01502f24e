// The evaluation driver: validates and orders the orders, forms the per-call
// constants, sorts the elements into the regions of their family and runs the
// region evaluators in a fixed order, the centre value last.
#include "qelm/qelm.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/family_constants.h"
#include "core/region.h"
#include "driver/eval_centre_point.h"
#include "regions_even/even_regions.h"
#include "regions_odd/odd_regions.h"

namespace qelm {

namespace {

constexpr double max_order = 2147483647.0;

// An order is valid when it is an integer in [0, 2147483647].  The range test
// comes first so that the truncation to 32 bits is always defined; NaN and the
// infinities fail it.
bool is_valid_order(double v) {
    if (!(v >= -2147483648.0 && v <= max_order)) return false;
    const std::int32_t t = static_cast<std::int32_t>(v);
    return v - static_cast<double>(t) == 0.0 && v >= 0.0;
}

// Collects the ascending positions of the elements that pass `test` into idx
// and returns their number.  Branch-free: every position is written to the
// next free slot (count <= i < n), which is kept only when the test passes.
template <typename Test>
std::int64_t select(const double* z, std::int64_t n, std::int64_t* idx, Test test) {
    std::int64_t count = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        idx[count] = i;
        count += test(z[i]) ? 1 : 0;
    }
    return count;
}

// Calls shorter than this count their regions in one histogram.
constexpr std::int64_t short_call = 64;

// The elements sorted by region in one counting sort: region r's ascending
// positions are idx[start[r] .. start[r] + count[r]).  region(z) is an int in
// [0, R]; R stands for no region.  Two passes over z, each branch-free (one
// where all elements share a region).
template <int R, typename Region>
void sort_by_region(const double* z, std::int64_t n, std::int64_t* idx,
                    std::int64_t (&start)[R + 1], std::int64_t (&count)[R + 1], Region region) {
    // Four histograms for long calls, so that a run of one region does not
    // chain every increment to the one before (their zeroing costs a short call
    // more than it saves).
    std::int64_t hist[4][R + 1];
    std::int64_t i = 0;
    if (n >= short_call) {
        for (int q = 0; q < 4; ++q)
            for (int r = 0; r <= R; ++r) hist[q][r] = 0;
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
    // All in one region (a common call): the list is every position, in order.
    for (int r = 0; r <= R; ++r) {
        if (count[r] == n) {
            for (i = 0; i < n; ++i) idx[i] = i;
            return;
        }
    }
    for (i = 0; i < n; ++i) idx[next[region(z[i])]++] = i;
}

// x_half = (z + 1)/2 at the listed positions.
void form_x_half(const double* z, const std::int64_t* idx, std::int64_t count, double* x_half) {
    for (std::int64_t i = 0; i < count; ++i) x_half[idx[i]] = (z[idx[i]] + 1.0) * 0.5;
}

// Value written where no region applies: NaN elements give NaN, in both parts
// of a complex result (z = 0 of the even family receives the centre value
// afterwards, and keeps its zero imaginary part).
constexpr double no_region_value = std::numeric_limits<double>::quiet_NaN();

// The caller's stop test as the regions poll it: once it has held, every
// later poll holds without asking the caller again, so that the evaluators
// and the driver all see the one stop.
struct call_stop {
    bool (*test)(void* context);
    void* context;
    bool stopped;
};

bool poll_call_stop(void* context) {
    call_stop& s = *static_cast<call_stop*>(context);
    if (!s.stopped) s.stopped = s.test(s.context);
    return s.stopped;
}

// Runs a family: sorts the elements into the rows of its region table and
// evaluates each non-empty region, in table order, on its ascending positions.
// w_im holds 0 on entry; the complex regions overwrite theirs, and is_real is
// cleared when one ran.  Every w_re element is written (those of no region
// with no_region_value).  region(z) is the family's row index.  Returns at
// once, the outputs unfinished, when a region stopped on stop.
template <typename Constants, std::size_t R, typename Region>
void run_family(const region_entry<Constants> (&table)[R], const Constants& constants,
                Region region, const double* z, double* x_half, double* w_re, double* w_im,
                std::int64_t n, bool& is_real, std::uint32_t& notes, std::int64_t* idx,
                double* scratch, const stop_check& stop) {
    constexpr int regions = static_cast<int>(R);
    std::int64_t start[regions + 1], count[regions + 1];
    sort_by_region<regions>(z, n, idx, start, count, region);

    bool complex = false;
    for (int r = 0; r < regions; ++r) complex = complex || (table[r].complex && count[r] > 0);
    for (int r = 0; r < regions; ++r) {
        if (count[r] == 0) continue;
        const std::int64_t* list = idx + start[r];
        if (table[r].takes_x_half) form_x_half(z, list, count[r], x_half);
        const region_batch batch{list,    count[r], z,    table[r].takes_x_half ? x_half : nullptr,
                                 scratch, w_re,     w_im, &notes,
                                 stop};
        table[r].evaluate(batch, constants);
        if (stop_requested(stop)) return;
    }
    const std::int64_t* none = idx + start[regions];
    for (std::int64_t i = 0; i < count[regions]; ++i) {
        const std::int64_t p = none[i];
        w_re[p] = no_region_value;
        if (complex && std::isnan(z[p])) w_im[p] = no_region_value;
    }
    if (complex) is_real = false;
}

}  // namespace

const char* qelm_status_message(qelm_status status) {
    switch (status) {
        case qelm_ok:
            return "ok";
        case qelm_bad_order:
            return "v1 and v2 must be nonnegative integers.";
        case qelm_interrupted:
            return "interrupted.";
    }
    return "unknown status";
}

qelm_status eval_hyp2f1_vec(double v1, double v2, const double* z, double* w_re, double* w_im,
                            std::int64_t n, bool& is_real, std::uint32_t& notes,
                            const eval_options& options) {
    is_real = true;
    notes = qelm_note_none;
    if (!is_valid_order(v1) || !is_valid_order(v2)) return qelm_bad_order;

    // Every imaginary part is 0 but those the complex regions write.
    for (std::int64_t i = 0; i < n; ++i) w_im[i] = 0.0;

    // A zero order makes every term after the first vanish: F = 1 everywhere.
    if (v1 == 0.0 || v2 == 0.0) {
        for (std::int64_t i = 0; i < n; ++i) w_re[i] = 1.0;
        return qelm_ok;
    }
    if (v2 > v1) {
        const double t = v1;
        v1 = v2;
        v2 = t;
    }
    if (n <= 0) return qelm_ok;

    // One allocation per call: x_half, the index lists and the regions' scratch.
    // Left uninitialized (every evaluator writes its scratch before reading it),
    // so that pages an evaluator does not use are never touched.
    const std::size_t un = static_cast<std::size_t>(n);
    const std::unique_ptr<double[]> work(new double[un * (1 + scratch_arrays)]);
    const std::unique_ptr<std::int64_t[]> idx(new std::int64_t[un]);
    // x_half = (z + 1)/2 is formed only for the regions that take it.
    double* x_half = work.get();
    double* scratch = work.get() + un;

    // No test, no polls: the regions' stop checks are then a null test.
    call_stop caller_stop{options.stop_test, options.stop_context, false};
    const stop_check stop = options.stop_test != nullptr ? stop_check{poll_call_stop, &caller_stop}
                                                         : stop_check{nullptr, nullptr};

    std::uint32_t region_notes = note_none;
    if (std::fmod(v1 + v2, 2.0) == 1.0) {
        run_family(
            odd_region_table, make_odd_constants(v1, v2), [](double x) { return odd_region_of(x); },
            z, x_half, w_re, w_im, n, is_real, region_notes, idx.get(), scratch, stop);
    } else {
        const even_constants ec = make_even_constants(v1, v2);
        const double t = ec.t_split;
        run_family(
            even_region_table, ec, [t](double x) { return even_region_of(x, t); }, z, x_half, w_re,
            w_im, n, is_real, region_notes, idx.get(), scratch, stop);
    }
    if (caller_stop.stopped) return qelm_interrupted;
    if (region_notes & note_series_capped) notes |= qelm_note_series_capped;

    // Gauss's second summation theorem at z = 0 (x = 1/2), written last; the
    // value is real.
    const std::int64_t count = select(z, n, idx.get(), [](double x) { return x == 0.0; });
    if (count > 0) eval_centre_point(idx.get(), count, v1, v2, w_re);
    return qelm_ok;
}

qelm_status eval_hyp2f1_vec(double v1, double v2, const double* z, double* w_re, double* w_im,
                            std::int64_t n, bool& is_real) {
    std::uint32_t notes = 0;
    return eval_hyp2f1_vec(v1, v2, z, w_re, w_im, n, is_real, notes);
}

eval_result eval_hyp2f1_vec(double v1, double v2, const std::vector<double>& z,
                            const eval_options& options) {
    eval_result r;
    r.re.resize(z.size());
    r.im.resize(z.size());
    r.status = eval_hyp2f1_vec(v1, v2, z.data(), r.re.data(), r.im.data(),
                               static_cast<std::int64_t>(z.size()), r.is_real, r.notes, options);
    return r;
}

}  // namespace qelm
