// Even family on -1 <= z < 0: F(z) = 2F1(v1, v2; (v1 + v2 + 1)/2; x), x = (1 + z)/2.
//
// There 0 <= x < 1/2, so the terms of the power series shrink at least
// geometrically with ratio tending to x, and the series itself is the value
// (DLMF 15.2.1), summed outward from its largest term (hyp2f1_series).
//
// Accuracy: docs/accuracy.md, even family, -1 <= z < 0 (peak 16 ulps for
// orders up to 10, 388 at orders 101 to 1000).
// Limits: x = 0 (z = -1) gives exactly 1; toward z = 0 the terms shrink only
// like (1/2)^j, so the cost grows with the orders (a few times v1 + v2 terms
// about the peak, at most 50000 on each side, a cut-off noted as
// note_series_capped).

#include <cstdint>

#include "regions_even/even_regions.h"
#include "specfun/hyp2f1_series_batch.h"

namespace qelm {

// Writes w_re[idx[i]] = 2F1(v1, v2; c; x_half[idx[i]]) for the listed elements
// (-1 <= z < 0, so 0 <= x_half < 1/2); x_half = 0 gives exactly 1.  One series
// call over all elements (the series shares its per-index work across a
// call), in scratch arrays 0 to 2.  Notes note_series_capped when a series
// stopped at its term cap.
void eval_even_left_unit(const region_batch& batch, const even_constants& ec) {
    const double b = static_cast<double>(ec.v2_int);
    // c = m + v2 + 1/2 = (v1 + v2 + 1)/2 exactly; the integer sum is formed in 64 bits.
    const double c = static_cast<double>(static_cast<std::int64_t>(ec.m) + ec.v2_int) + 0.5;
    double* x = batch.scratch;
    double* value = batch.scratch + batch.count;
    for (std::int64_t i = 0; i < batch.count; ++i) x[i] = batch.x_half[batch.idx[i]];
    double* work = batch.scratch + 2 * batch.count;
    if (hyp2f1_series_batch(ec.v1, b, c, x, batch.count, false, value, batch.stop, work))
        *batch.notes |= note_series_capped;
    if (stop_requested(batch)) return;
    for (std::int64_t i = 0; i < batch.count; ++i) batch.w_re[batch.idx[i]] = value[i];
}

}  // namespace qelm
