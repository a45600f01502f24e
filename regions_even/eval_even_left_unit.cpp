// Even family on -1 <= z < 0: F(z) = 2F1(v1, v2; (v1 + v2 + 1)/2; x), x = (1 + z)/2.
//
// There 0 <= x < 1/2, so the terms of the power series shrink at least
// geometrically with ratio tending to x, and the series itself is the value.

#include <cstdint>

#include "core/element_block.h"
#include "regions_even/even_regions.h"
#include "specfun/hyp2f1_series_batch.h"

namespace qelm {

// Writes w_re[idx[i]] = 2F1(v1, v2; c; x_half[idx[i]]) for the listed elements
// (-1 <= z < 0, so 0 <= x_half < 1/2); x_half = 0 gives exactly 1.  Notes
// note_series_capped when a series stopped at its term cap.
void eval_even_left_unit(const region_batch& batch, const even_constants& ec) {
    const std::int64_t* idx = batch.idx;
    const std::int64_t count = batch.count;
    const double* x_half = batch.x_half;
    double* w_re = batch.w_re;
    const double b = static_cast<double>(ec.v2_int);
    // c = m + v2 + 1/2 = (v1 + v2 + 1)/2 exactly; the integer sum is formed in 64 bits.
    const double c = static_cast<double>(static_cast<std::int64_t>(ec.m) + ec.v2_int) + 0.5;
    double x[element_block];
    double value[element_block];
    for (std::int64_t base = 0; base < count; base += element_block) {
        const std::int64_t n = count - base < element_block ? count - base : element_block;
        for (std::int64_t i = 0; i < n; ++i) x[i] = x_half[idx[base + i]];
        if (hyp2f1_series_batch(ec.v1, b, c, x, n, false, value))
            *batch.notes |= note_series_capped;
        for (std::int64_t i = 0; i < n; ++i) w_re[idx[base + i]] = value[i];
    }
}

}  // namespace qelm
