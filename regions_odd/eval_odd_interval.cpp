// Odd family on -1 < z < 1.  Pfaff's transformation turns F into k + 1 terms:
//   F = (2/(1 - z))^v2 * sum_{j=0..k} (-k)_j (v2)_j / ((c)_j j!) w^j,
// w = (1 + z)/(z - 1) < 0, so every term is positive and the sum does not cancel.
// Pfaff's transformation is DLMF 15.8.1; the series terminates because the
// first parameter -k is a nonpositive integer.
//
// Accuracy: docs/accuracy.md, odd family, -1 < z < 1 (about one rounding per
// term: peak 5 ulps for orders up to 10, about 300 at v1 >> v2 near 10^4; the
// rounding of the power's base 2/(1 - z), magnified v2 times, is corrected
// where it exceeds the sum's own: regions_odd/odd_powers.h).
// Limits: at z -> 1 the power overflows to +Inf (the pole); at z -> -1 the
// value tends to 1.  Cost k + 1 terms per element; at large k an element
// whose power times largest term overflows (regions_odd/odd_range_bounds.h)
// is +Inf, written without the terms.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/element_block.h"
#include "regions_odd/odd_powers.h"
#include "regions_odd/odd_range_bounds.h"
#include "regions_odd/odd_regions.h"
#include "specfun/log_bounds.h"
#include "specfun/pow.h"

namespace qelm {

namespace {

template <typename Len>
void sum_block(Len len, const double* w, double* t, double* s, std::int64_t k, double v2,
               double c_minus_1, const stop_check& stop) {
    std::int64_t work = 0;
    for (std::int64_t j = 1; j <= k; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        // Ratio of consecutive coefficients, (j - k - 1)(v2 + j - 1) / (j (c + j - 1)).
        const double jd = static_cast<double>(j);
        const double r =
            ((static_cast<double>(j - k) - 1.0) * ((v2 + jd) - 1.0)) / jd / (c_minus_1 + jd);
        add_series_term(len, w, t, s, r);
    }
}

}  // namespace

// Writes F(z) at the positions idx[0..count) (all with -1 < z < 1).  Works in
// its own block-sized arrays; the driver's scratch is not used.
void eval_odd_interval(const region_batch& batch, const odd_constants& oc) {
    const std::int64_t k = oc.k;
    const double v2 = oc.v2;
    const double c_minus_1 = oc.c_minus_1;
    const bool bounded = static_cast<double>(k) >= bounds_worth_steps;
    const odd_bound_constants bc = bounded ? make_odd_bound_constants(oc) : odd_bound_constants{};
    // The rounding of w = (1 + z)/(z - 1) moves the sum by up to k times as
    // much.  Its parts from z - 1 (that of the base, 1 - z) and from the
    // quotient make errors of the power's sign or independent of it, but that
    // of 1 + z, up to k eps, may have offset the power's: the power alone is
    // corrected where 1 + z is exact (z <= -1/2 among others) or that bound
    // stays below the threshold (k <= 3).
    const double kd = static_cast<double>(k);
    const double threshold = sum_correction_threshold(kd);
    const bool any_sum = 1.5 * kd * DBL_EPSILON <= threshold;
    std::int64_t place[element_block];  // positions of the points the sums take
    double w[element_block];
    double t[element_block];
    double s[element_block];
    double zs[element_block];
    double correctable[element_block];  // 1 where the power is corrected, else 0
    double bases[element_block];        // fl(2/(1 - z)), the power's base

    for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
        const std::int64_t* ib = batch.idx + start;
        std::int64_t len = 0;
        for (std::int64_t i = 0; i < block_len; ++i) {
            const double zi = batch.z[ib[i]];
            if (bounded && proves_overflow(odd_interval_log_lower(bc, zi))) {
                batch.w_re[ib[i]] = std::numeric_limits<double>::infinity();
                continue;
            }
            place[len] = ib[i];
            w[len] = (1.0 + zi) / (zi - 1.0);
            zs[len] = zi;
            correctable[len] = (any_sum || (1.0 + zi) - 1.0 == zi) ? 1.0 : 0.0;
            bases[len] = 2.0 / (1.0 - zi);
            t[len] = elem_pow(bases[len], v2);
            s[len] = t[len];
            ++len;
        }
        if (len == 0) return;
        with_block_length(len,
                          [&](auto n) { sum_block(n, w, t, s, k, v2, c_minus_1, batch.stop); });
        for (std::int64_t i = 0; i < len; ++i)
            s[i] = corrected_for_base(
                s[i], v2, correctable[i] * two_over_one_minus_rounding(zs[i], bases[i]), threshold);
        for (std::int64_t i = 0; i < len; ++i) batch.w_re[place[i]] = s[i];
    });
}

}  // namespace qelm
