// The evaluation driver: validates and orders the orders, forms the per-call
// constants, sorts the elements into the regions of their family and runs the
// region evaluators in a fixed order, the centre value last.
#include "qelm/qelm.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "core/family_constants.h"
#include "core/region.h"
#include "driver/eval_centre_point.h"
#include "driver/parallel_chunks.h"
#include "driver/run_family.h"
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

// A thread's working arrays for one chunk of `length` elements: x_half, the
// region index list, the regions' scratch, and (for a caller without w_im)
// a sink for the imaginary parts.
struct chunk_arrays {
    double* x_half;
    std::int64_t* idx;
    double* scratch;
    double* im_sink;
};

// Doubles (or 64-bit indices) per element of a thread's chunk_arrays.
constexpr std::int64_t chunk_array_count = 3 + scratch_arrays;

// Thread slot s's arrays within one block of threads * chunk_array_count *
// length doubles.
chunk_arrays arrays_of_slot(double* block, std::int64_t length, int slot) {
    double* base = block + static_cast<std::int64_t>(slot) * chunk_array_count * length;
    static_assert(sizeof(std::int64_t) == sizeof(double), "index slots hold doubles' room");
    return {base, reinterpret_cast<std::int64_t*>(base + length), base + 2 * length,
            base + (2 + scratch_arrays) * length};
}

// Evaluates the n elements z[0..n) of one chunk through the family of region
// table Table (t as run_family) into w_re and w_im (w_im cleared first), the
// centre z = 0 last.
template <const auto& Table, typename Constants>
void eval_chunk(const Constants& constants, double t, double v1, double v2, const double* z,
                double* w_re, double* w_im, std::int64_t n, const chunk_arrays& a,
                const stop_check& stop, family_outcome& outcome) {
    for (std::int64_t i = 0; i < n; ++i) w_im[i] = 0.0;
    run_family<Table>(constants, t, z, a.x_half, w_re, w_im, n, outcome, a.idx, a.scratch, stop);
    // Gauss's second summation theorem at z = 0 (x = 1/2), written last; the
    // value is real.
    const std::int64_t count = select(z, n, a.idx, [](double x) { return x == 0.0; });
    if (count > 0) eval_centre_point(a.idx, count, v1, v2, w_re);
}

// A region table as a type, so that a generic lambda receives it as a
// constant (its rows' tests then inline).
template <const auto& Table>
struct table_constant {
    static constexpr const auto& table = Table;
};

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

    // A zero order makes every term after the first vanish: F = 1 everywhere.
    if (v1 == 0.0 || v2 == 0.0) {
        for (std::int64_t i = 0; i < n; ++i) w_re[i] = 1.0;
        if (w_im != nullptr)
            for (std::int64_t i = 0; i < n; ++i) w_im[i] = 0.0;
        return qelm_ok;
    }
    if (v2 > v1) {
        const double t = v1;
        v1 = v2;
        v2 = t;
    }
    if (n <= 0) return qelm_ok;

    // Every thread's working arrays, one allocation per call, their size
    // independent of n beyond one chunk.  Left uninitialized (every evaluator
    // writes its scratch before reading it).
    const chunk_plan plan = plan_chunks(n, v1 + v2, options.threads);
    const std::unique_ptr<double[]> block(
        new double[static_cast<std::size_t>(plan.threads * chunk_array_count * plan.chunk_length)]);
    // Each thread adds what its chunks found to its own outcome (a one-thread
    // call, the common short one, allocates nothing more).
    family_outcome single_outcome;
    std::vector<family_outcome> thread_outcomes;
    if (plan.threads > 1) thread_outcomes.resize(static_cast<std::size_t>(plan.threads));
    family_outcome* const outcomes = plan.threads > 1 ? thread_outcomes.data() : &single_outcome;

    // No test, no polls: the regions' stop checks are then a null test.
    shared_stop caller_stop{
        options.stop_test, options.stop_context, std::this_thread::get_id(), {false}};
    const stop_check stop = options.stop_test != nullptr
                                ? stop_check{poll_shared_stop, &caller_stop}
                                : stop_check{nullptr, nullptr};

    const auto run = [&](auto table, const auto& constants, double t) {
        run_chunks(plan, caller_stop, [&](std::int64_t chunk, int slot) {
            const std::int64_t first = chunk * plan.chunk_length;
            const std::int64_t length = std::min(plan.chunk_length, n - first);
            const chunk_arrays a = arrays_of_slot(block.get(), plan.chunk_length, slot);
            double* im = w_im != nullptr ? w_im + first : a.im_sink;
            eval_chunk<decltype(table)::table>(constants, t, v1, v2, z + first, w_re + first, im,
                                               length, a, stop, outcomes[slot]);
        });
    };
    if (std::fmod(v1 + v2, 2.0) == 1.0) {
        run(table_constant<odd_region_table>{}, make_odd_constants(v1, v2), 0.0);
    } else {
        const even_constants ec = make_even_constants(v1, v2);
        run(table_constant<even_region_table>{}, ec, ec.t_split);
    }
    if (caller_stop.stopped.load()) return qelm_interrupted;

    family_outcome call;
    for (int slot = 0; slot < plan.threads; ++slot) add_outcome(call, outcomes[slot]);
    if (call.notes & note_series_capped) notes |= qelm_note_series_capped;
    if (call.complex) {
        is_real = false;
        // A NaN element's imaginary part is NaN in a complex result, whichever
        // chunk made the result complex.
        if (call.any_without_region && w_im != nullptr)
            for (std::int64_t i = 0; i < n; ++i)
                if (std::isnan(z[i])) w_im[i] = no_region_value;
    }
    return qelm_ok;
}

bool is_real_result(double v1, double v2, const double* z, std::int64_t n) {
    if (!is_valid_order(v1) || !is_valid_order(v2) || v1 == 0.0 || v2 == 0.0) return true;
    if (std::fmod(v1 + v2, 2.0) == 1.0) return true;
    // The even family's complex rows are exactly those of z > 1 (checked
    // against the table in the tests).
    bool above_one = false;
    for (std::int64_t i = 0; i < n; ++i) above_one = above_one || z[i] > 1.0;
    return !above_one;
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
