// Even family on -T < z < -1: F(z) = 2F1(v1, v2; c; x), x = (1 + z)/2 < 0,
// c = (v1 + v2 + 1)/2.
//
// Pfaff's transformation maps x < 0 into the unit interval:
//   F = (1 - w)^v1 2F1(v1, c - v2; c; w),   w = x/(x - 1) = (1 + z)/(z - 1),
// with 0 < w < (T - 1)/(T + 1) <= 19/21 and c - v2 = m + 1/2, so every term of
// the new series is positive.  Prefactor and series are combined as logarithms,
//   F = exp(v1 ln(1 - w) + ln 2F1(v1, m + 1/2; m + v2 + 1/2; w)),
// since for large orders they are large and of opposite sign.  Pfaff's
// transformation is DLMF 15.8.1.
//
// Both logarithms are of size v1 ln(1 - w), and an ulp of either becomes the
// relative error of F (10^6 ulps at orders 10^4), so the exponent is carried
// as a pair (even_interval_exponent): v1 ln(1 - w) from the exact pieces of w
// (even_interval_parts.h), ln 2F1 from the series' pair form, and the series,
// summed at the rounded w, moved to the exact w by its slope.
//
// Accuracy: docs/accuracy.md, even family, -T < z < -1 (peak 2 ulps for
// orders up to 10, 3 up to 100, 8 up to 1000, 26 up to 10^4 at (9999, 1)
// next to |z| = T, where the sums about the peak run longest; median 0).
// Limits: the value underflows to 0 for large orders; the series needs about
// 20 T terms near |z| = T (at most 50000 on each side of its peak, a cut-off
// noted as note_series_capped).  At large orders a value that the bound of
// regions_even/even_range_bounds.h places below the double range is written
// as 0 without the series.

#include <cmath>
#include <cstdint>

#include "regions_even/even_interval_parts.h"
#include "regions_even/even_range_bounds.h"
#include "regions_even/even_regions.h"
#include "specfun/exp.h"
#include "specfun/hyp2f1_series_batch.h"
#include "specfun/log.h"
#include "specfun/log_bounds.h"
#include "specfun/log_gamma_pair.h"
#include "specfun/specfun.h"

namespace qelm {

// Writes w_re[idx[i]] = F(z[idx[i]]) for the listed elements (-T < z < -1);
// the value lies in (0, 1) and may underflow to 0 for large orders.
// Uses scratch arrays 0 to 7; w_im and all other positions are left alone.
// Notes note_series_capped when a series stopped at its term cap.
void eval_even_left_interval(const region_batch& batch, const even_constants& ec) {
    const std::int64_t count = batch.count;
    const double h = static_cast<double>(ec.m) + 0.5;
    const double c = static_cast<double>(static_cast<std::int64_t>(ec.m) + ec.v2_int) + 0.5;
    // w of the elements that the bound leaves inside the range, in order (the
    // bound formed only beyond the |z| where it can cut).
    const double reach = even_real_bound_reach(ec.v2, ec.m == 0);
    const bool bounded = reach < ec.t_split;
    const even_bound_constants bc =
        bounded ? make_even_bound_constants(ec) : even_bound_constants{};
    double* w = batch.scratch;
    double* log_series = batch.scratch + count;
    double* log_bound = batch.scratch + 2 * count;
    double* work = batch.scratch + 3 * count;
    double* log_series_lo = batch.scratch + 4 * count;
    double* slope = batch.scratch + 5 * count;
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double zi = batch.z[batch.idx[i]];
        log_bound[i] =
            -zi > reach ? upper_end(even_real_log_upper(bc, elem_log(2.0 / (1.0 - zi)))) : 0.0;
        if (log_bound[i] < log_underflow) continue;
        w[n++] = (1.0 + zi) / (zi - 1.0);
    }
    if (hyp2f1_series_log_pair_batch(ec.v1, h, c, w, n, log_series, log_series_lo, slope,
                                     batch.stop, work))
        *batch.notes |= note_series_capped;
    if (stop_requested(batch)) return;
    // The arguments' parts (over w, work and arrays 6 and 7), the exponents
    // (over log_series and log_series_lo), then their exponentials: three
    // short loops whose iterations the processor overlaps, where one long
    // one ran each element's chain of pair arithmetic alone.
    double* t_error = work;
    double* log_a_plus_1_hi = batch.scratch + 6 * count;
    double* log_a_plus_1_lo = batch.scratch + 7 * count;
    for (std::int64_t i = 0, j = 0; i < count; ++i) {
        if (log_bound[i] < log_underflow) continue;
        // w = (a - 1)/(a + 1), a = -z.
        const interval_argument arg = make_interval_argument(-batch.z[batch.idx[i]]);
        w[j] = arg.t;
        t_error[j] = arg.t_error;
        log_a_plus_1_hi[j] = arg.log_a_plus_1.hi;
        log_a_plus_1_lo[j] = arg.log_a_plus_1.lo;
        ++j;
    }
    for (std::int64_t j = 0; j < n; ++j) {
        const interval_argument arg =
            interval_argument_of_parts(w[j], t_error[j], {log_a_plus_1_hi[j], log_a_plus_1_lo[j]});
        const double_double exponent =
            even_interval_exponent(ec.v1, arg, {log_series[j], log_series_lo[j]}, slope[j]);
        log_series[j] = exponent.hi;
        log_series_lo[j] = exponent.lo;
    }
    for (std::int64_t i = 0, j = 0; i < count; ++i) {
        if (log_bound[i] < log_underflow) {
            batch.w_re[batch.idx[i]] = 0.0;
            continue;
        }
        batch.w_re[batch.idx[i]] = exp_of_pair({log_series[j], log_series_lo[j]});
        ++j;
    }
}

}  // namespace qelm
