// The evaluation driver: validates and orders the orders, forms the per-call
// constants, sorts the elements into the regions of their family and runs the
// region evaluators in a fixed order, the centre value last.
#include "qelm/qelm.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "driver/family.h"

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

// The region whose test holds (in[r] = 1), or R where none does, for R
// disjoint regions: at most one test holds.  Summed rather than chosen, so
// that no branch is taken.
template <int R>
int region_of(const int (&in)[R]) {
    int r = 0, any = 0;
    for (int q = 0; q < R; ++q) {
        r += q * in[q];
        any += in[q];
    }
    return r + (1 - any) * R;
}

// x_half = (z + 1)/2 at the listed positions.
void form_x_half(const double* z, const std::int64_t* idx, std::int64_t count, double* x_half) {
    for (std::int64_t i = 0; i < count; ++i) x_half[idx[i]] = (z[idx[i]] + 1.0) * 0.5;
}

// Regions of the even family, in the order they are evaluated.
enum even_region : int {
    even_right_unit,      // 0 < z < 1
    even_left_unit,       // -1 <= z < 0
    even_left_interval,   // -T < z < -1
    even_left_ray,        // z <= -T
    even_right_interval,  // 1 < z < T
    even_right_ray,       // z >= T
    even_branch_point,    // z = 1
    even_regions          // none: z = 0 (the centre formula's) and NaN
};

// Regions of the odd family, in the order they are evaluated.
enum odd_region : int {
    odd_left_ray,      // z <= -1
    odd_interval,      // -1 < z < 1
    odd_right_ray,     // z > 1
    odd_branch_point,  // z = 1
    odd_regions        // none: NaN
};

void run_even_family(double v1, double v2, const double* z, double* x_half, double* w_re,
                     double* w_im, std::int64_t n, bool& is_real, std::int64_t* idx,
                     double* scratch) {
    const even_constants ec = make_even_constants(v1, v2);
    const double t = ec.t_split;

    std::int64_t start[even_regions + 1], count[even_regions + 1];
    sort_by_region<even_regions>(z, n, idx, start, count, [t](double x) {
        // None of the tests holds for z = 0 and NaN.
        const int in[even_regions] = {(0.0 < x) & (x < 1.0),
                                      (-1.0 <= x) & (x < 0.0),
                                      (-t < x) & (x < -1.0),
                                      x <= -t,
                                      (1.0 < x) & (x < t),
                                      x >= t,
                                      x == 1.0};
        return region_of(in);
    });
    auto list = [&](int r) { return idx + start[r]; };

    if (count[even_right_unit] > 0)
        eval_even_right_unit(list(even_right_unit), count[even_right_unit], z, ec, scratch, w_re);
    if (count[even_left_unit] > 0) {
        form_x_half(z, list(even_left_unit), count[even_left_unit], x_half);
        eval_even_left_unit(list(even_left_unit), count[even_left_unit], x_half, ec, w_re);
    }
    if (count[even_left_interval] > 0)
        eval_even_left_interval(list(even_left_interval), count[even_left_interval], z, ec, scratch,
                                w_re);
    if (count[even_left_ray] > 0)
        eval_even_left_ray(list(even_left_ray), count[even_left_ray], z, ec, scratch, w_re);
    if (count[even_right_interval] > 0)
        eval_even_right_interval(list(even_right_interval), count[even_right_interval], z, ec,
                                 scratch, w_re, w_im, is_real);
    if (count[even_right_ray] > 0)
        eval_even_right_ray(list(even_right_ray), count[even_right_ray], z, ec, scratch, w_re, w_im,
                            is_real);
    if (count[even_branch_point] > 0)
        eval_even_branch_point(list(even_branch_point), count[even_branch_point], ec, w_re);
}

void run_odd_family(double v1, double v2, const double* z, double* x_half, double* w_re,
                    std::int64_t n, std::int64_t* idx, double* scratch) {
    const odd_constants oc = make_odd_constants(v1, v2);

    std::int64_t start[odd_regions + 1], count[odd_regions + 1];
    sort_by_region<odd_regions>(z, n, idx, start, count, [](double x) {
        const int in[odd_regions] = {x <= -1.0, (-1.0 < x) & (x < 1.0), x > 1.0, x == 1.0};
        return region_of(in);
    });
    auto list = [&](int r) { return idx + start[r]; };

    if (count[odd_left_ray] > 0) {
        form_x_half(z, list(odd_left_ray), count[odd_left_ray], x_half);
        eval_odd_left_ray(list(odd_left_ray), count[odd_left_ray], z, x_half, oc, scratch, w_re);
    }
    if (count[odd_interval] > 0)
        eval_odd_interval(list(odd_interval), count[odd_interval], z, oc, scratch, w_re);
    if (count[odd_right_ray] > 0) {
        form_x_half(z, list(odd_right_ray), count[odd_right_ray], x_half);
        eval_odd_right_ray(list(odd_right_ray), count[odd_right_ray], z, x_half, oc, scratch, w_re);
    }
    if (count[odd_branch_point] > 0)
        eval_odd_branch_point(list(odd_branch_point), count[odd_branch_point], w_re);
}

}  // namespace

const char* qelm_status_message(qelm_status status) {
    switch (status) {
        case qelm_ok:
            return "ok";
        case qelm_bad_order:
            return "v1 and v2 must be nonnegative integers.";
    }
    return "unknown status";
}

qelm_status eval_hyp2f1_vec(double& v1, double& v2, const double* z, double* w_re, double* w_im,
                            std::int64_t n, bool& is_real) {
    is_real = true;
    if (!is_valid_order(v1) || !is_valid_order(v2)) return qelm_bad_order;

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

    if (std::fmod(v1 + v2, 2.0) == 1.0)
        run_odd_family(v1, v2, z, x_half, w_re, n, idx.get(), scratch);
    else
        run_even_family(v1, v2, z, x_half, w_re, w_im, n, is_real, idx.get(), scratch);

    // Gauss's second summation theorem at z = 0 (x = 1/2), written last.
    const std::int64_t count = select(z, n, idx.get(), [](double x) { return x == 0.0; });
    if (count > 0) eval_centre_point(idx.get(), count, v1, v2, w_re);
    return qelm_ok;
}

}  // namespace qelm
