// Even family on -1 <= z < 0: F(z) = 2F1(v1, v2; (v1 + v2 + 1)/2; x), x = (1 + z)/2.
//
// There 0 <= x < 1/2, so the terms of the power series shrink at least
// geometrically with ratio tending to x, and the series itself is the value
// (DLMF 15.2.1), summed outward from its largest term (hyp2f1_series).  At
// every peak index k >= 1 that term is exp of log-Gamma pairs (an ulp, where
// one double lost eps v ln v) taken at the exact x = (1 + z)/2 (the rounding
// of x came back k times in x^k); the sums about it are compensated, freed
// of the drift that the rounding of 1/x gives the backward terms, and moved
// to the exact x by their first moment.
//
// Accuracy: docs/accuracy.md, even family, -1 <= z < 0 (peak 2 ulps for
// orders up to 100, 3 up to 1000, 14 up to 10^4 at (9999, 1) next to z = 0,
// where a few thousand terms are summed; median 0).
// Limits: x = 0 (z = -1) gives exactly 1; toward z = 0 the terms shrink only
// like (1/2)^j, so the cost grows with the orders (a few times v1 + v2 terms
// about the peak, at most 50000 on each side, a cut-off noted as
// note_series_capped).  Where F(0) overflows (orders of about 10^6 and up)
// so do the values next to z = 0; an element whose largest term overflows
// (regions_even/even_range_bounds.h) is written as +Inf without its series.

#include <cstdint>
#include <limits>

#include "regions_even/even_range_bounds.h"
#include "regions_even/even_regions.h"
#include "specfun/double_double.h"
#include "specfun/hyp2f1_series_batch.h"

namespace qelm {

// Writes w_re[idx[i]] = 2F1(v1, v2; c; x_half[idx[i]]) for the listed elements
// (-1 <= z < 0, so 0 <= x_half < 1/2); x_half = 0 gives exactly 1.  One series
// call over all elements (the series shares its per-index work across a
// call), in scratch arrays 0 to 4.  Notes note_series_capped when a series
// stopped at its term cap.
void eval_even_left_unit(const region_batch& batch, const even_constants& ec) {
    const double b = static_cast<double>(ec.v2_int);
    // c = m + v2 + 1/2 = (v1 + v2 + 1)/2 exactly; the integer sum is formed in 64 bits.
    const double c = static_cast<double>(static_cast<std::int64_t>(ec.m) + ec.v2_int) + 0.5;
    double* x = batch.scratch;
    double* value = batch.scratch + batch.count;
    double* x_lo = batch.scratch + 3 * batch.count;
    // x = (1 + z)/2 is rounded where z has bits below 2^-53; its error,
    // exact by a fast two-sum (|z| <= 1), goes with it to the series.
    // Elements that provably overflow stay out of it (bounded only where F(0)
    // overflows: otherwise none can).
    const bool bounded = centre_overflows(ec);
    const even_bound_constants bc =
        bounded ? make_even_bound_constants(ec) : even_bound_constants{};
    unit_overflow_record record;
    double* overflows = batch.scratch + 4 * batch.count;  // 1 where +Inf
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < batch.count; ++i) {
        const double zi = batch.z[batch.idx[i]];
        const double xi = batch.x_half[batch.idx[i]];
        overflows[i] = (bounded && zi > -1.0 && unit_overflows(bc, zi, xi, record)) ? 1.0 : 0.0;
        if (overflows[i] != 0.0) continue;
        const double_double one_plus = fast_two_sum(1.0, zi);
        x[n] = xi;
        x_lo[n] = one_plus.lo * 0.5;
        ++n;
    }
    double* work = batch.scratch + 2 * batch.count;
    if (hyp2f1_series_batch(ec.v1, b, c, x, n, false, value, batch.stop, work, x_lo))
        *batch.notes |= note_series_capped;
    if (stop_requested(batch)) return;
    constexpr double inf = std::numeric_limits<double>::infinity();
    for (std::int64_t i = 0, j = 0; i < batch.count; ++i)
        batch.w_re[batch.idx[i]] = (overflows[i] != 0.0) ? inf : value[j++];
}

}  // namespace qelm
