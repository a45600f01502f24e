// Even family on the ray z <= -T: the connection formula to infinity in
// u = 2/(1 - z) (0 < u <= 1/2), F = S1 + S2 with the two sums of ray_sums.h,
// S2 times (-1)^m.  The degenerate connection formula is DLMF 15.8.8 (the
// upper parameters differ by the integer 2m).
//
// Accuracy: docs/accuracy.md, even family, z <= -T (peak 3 ulps for orders
// up to 10, 5 to 100, 3 to 10^4: the Gamma ratios, the exponents and the
// brackets with their increments are carried in pairs, specfun/ray_sums.h;
// what remains is the rounding of the coefficients, which the series'
// cancellation where its brackets change sign multiplies).
// Limits: finite z only (z = -Inf, where u = 0 and ln u = -Inf, is the row
// even_minus_infinity); the value underflows to 0 far out for large orders.
// Cost 2m terms of S1 and the passes of S2 (each element's until its sum is
// final, all until every element of the ray has converged, at most 10000, a
// cut-off noted as note_series_capped); at large orders a value that the
// bound of regions_even/even_range_bounds.h places below the double range is
// written as 0 without the sums.
#include <cmath>

#include "core/numeric_constants.h"
#include "regions_even/even_range_bounds.h"
#include "regions_even/even_regions.h"
#include "specfun/log_bounds.h"
#include "specfun/ray_sums.h"

namespace qelm {

// Writes F(z) into w_re at the positions idx[0..count) (all with z <= -T);
// notes a logarithmic series stopped at its pass cap.  The sums run over the
// elements that the bound leaves inside the range, gathered to the front of
// the scratch arrays in order.
void eval_even_left_ray(const region_batch& batch, const even_constants& ec) {
    const std::int64_t count = batch.count;
    double* scratch = batch.scratch;
    const ray_constants rc = make_ray_constants(ec);
    const double r = ((ec.m % 2 == 0) ? 1.0 : -1.0) / pi;
    const bool bounded = ec.v1 >= ray_bounds_worth_order;
    const even_bound_constants bc =
        bounded ? make_even_bound_constants(ec) : even_bound_constants{};

    double* u = scratch;
    double* u_lo = scratch + count;
    double* s1 = scratch + 2 * count;
    double* work = scratch + 3 * count;
    double* s2 = scratch + 8 * count;
    double* log_bound = scratch + 9 * count;

    const std::int64_t n = gather_ray_in_range(batch, bounded, bc, u, u_lo, log_bound);

    if (n > 0) {
        const log_series_outcome series =
            ray_sums(n, u, u_lo, rc.sums, 1.0, r, work, s1, s2, nullptr, nullptr, batch.stop);
        if (stop_requested(batch)) return;
        if (series.pending != 0) *batch.notes |= note_series_capped;
    }

    for (std::int64_t i = 0, j = 0; i < count; ++i) {
        double value = 0.0;
        if (!(log_bound[i] < log_underflow)) {
            value = s1[j] + s2[j];
            ++j;
        }
        batch.w_re[batch.idx[i]] = value;
    }
}

}  // namespace qelm
