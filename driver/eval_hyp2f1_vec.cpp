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

void run_even_family(double v1, double v2, const double* z, const double* x_half,
                     double* w_re, double* w_im, std::int64_t n, bool& is_real,
                     std::int64_t* idx, double* scratch) {
    const even_constants ec = make_even_constants(v1, v2);
    const double t = ec.t_split;

    std::int64_t count;
    if ((count = select(z, n, idx, [](double x) { return 0.0 < x && x < 1.0; })) > 0)
        eval_even_right_unit(idx, count, z, ec, scratch, w_re);
    if ((count = select(z, n, idx, [](double x) { return -1.0 <= x && x < 0.0; })) > 0)
        eval_even_left_unit(idx, count, x_half, ec, w_re);
    if ((count = select(z, n, idx, [t](double x) { return -t < x && x < -1.0; })) > 0)
        eval_even_left_interval(idx, count, z, ec, scratch, w_re);
    if ((count = select(z, n, idx, [t](double x) { return x <= -t; })) > 0)
        eval_even_left_ray(idx, count, z, ec, scratch, w_re);
    if ((count = select(z, n, idx, [t](double x) { return 1.0 < x && x < t; })) > 0)
        eval_even_right_interval(idx, count, z, ec, scratch, w_re, w_im, is_real);
    if ((count = select(z, n, idx, [t](double x) { return x >= t; })) > 0)
        eval_even_right_ray(idx, count, z, ec, scratch, w_re, w_im, is_real);
    if ((count = select(z, n, idx, [](double x) { return x == 1.0; })) > 0)
        eval_even_branch_point(idx, count, ec, w_re);
}

void run_odd_family(double v1, double v2, const double* z, const double* x_half,
                    double* w_re, std::int64_t n, std::int64_t* idx, double* scratch) {
    const odd_constants oc = make_odd_constants(v1, v2);

    std::int64_t count;
    if ((count = select(z, n, idx, [](double x) { return x <= -1.0; })) > 0)
        eval_odd_left_ray(idx, count, z, x_half, oc, scratch, w_re);
    if ((count = select(z, n, idx, [](double x) { return -1.0 < x && x < 1.0; })) > 0)
        eval_odd_interval(idx, count, z, oc, scratch, w_re);
    if ((count = select(z, n, idx, [](double x) { return x > 1.0; })) > 0)
        eval_odd_right_ray(idx, count, z, x_half, oc, scratch, w_re);
    if ((count = select(z, n, idx, [](double x) { return x == 1.0; })) > 0)
        eval_odd_branch_point(idx, count, w_re);
}

}  // namespace

const char* qelm_status_message(qelm_status status) {
    switch (status) {
        case qelm_ok: return "ok";
        case qelm_bad_order: return "v1 and v2 must be nonnegative integers.";
    }
    return "unknown status";
}

qelm_status eval_hyp2f1_vec(double& v1, double& v2, const double* z, double* w_re,
                            double* w_im, std::int64_t n, bool& is_real) {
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

    // One allocation per call: x_half, the index list and the regions' scratch.
    // Left uninitialized (every evaluator writes its scratch before reading it),
    // so that pages an evaluator does not use are never touched.
    const std::size_t un = static_cast<std::size_t>(n);
    const std::unique_ptr<double[]> work(new double[un * (1 + scratch_arrays)]);
    const std::unique_ptr<std::int64_t[]> idx(new std::int64_t[un]);
    double* x_half = work.get();
    double* scratch = work.get() + un;
    for (std::int64_t i = 0; i < n; ++i) x_half[i] = (z[i] + 1.0) * 0.5;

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
