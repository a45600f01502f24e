// Odd family on -1 < z < 1.  Pfaff's transformation turns F into k + 1 terms:
//   F = (2/(1 - z))^v2 * sum_{j=0..k} (-k)_j (v2)_j / ((c)_j j!) w^j,
// w = (1 + z)/(z - 1) < 0, so every term is positive and the sum does not cancel.
// Pfaff's transformation is DLMF 15.8.1; the series terminates because the
// first parameter -k is a nonpositive integer.
//
// Accuracy: docs/accuracy.md, odd family, -1 < z < 1 (about one rounding per
// term: peak 5 ulps for orders up to 10, about 100 at v1 >> v2 near 10^4; the
// rounding of the power's base 2/(1 - z), magnified v2 times, and that of w,
// magnified by the sum's mean index, are corrected where they exceed the
// sum's own: regions_odd/odd_powers.h).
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

// The partial sums s_j enter the sum of partial sums (below) at every
// partial_sum_step-th step only, as a quarter of the work of all of them.
constexpr std::int64_t partial_sum_step = 4;

// One term of the sum at len points, a partial sum taken into ps beside it:
// t <- (t r) w, s <- s + t, ps <- ps + weight s.
template <typename Len>
inline void add_term_and_partial(Len len, const double* __restrict w, double* __restrict t,
                                 double* __restrict s, double* __restrict ps, double r,
                                 double weight) {
    for (std::int64_t i = 0; i < len; ++i) {
        t[i] = (t[i] * r) * w[i];
        s[i] = s[i] + t[i];
        ps[i] = ps[i] + weight * s[i];
    }
}

// The k steps of the sum at len points (t, s holding the first term), and
// beside them the sum of the partial sums s_1..s_k in ps (zero on entry),
// as L = partial_sum_step times those at j = L, 2L, .. up to k - k mod L,
// and each after it divided by L; s_last gets s at the last of those j
// (the first term where none).
template <typename Len>
void sum_block(Len len, const double* w, double* t, double* s, double* ps, double* s_last,
               std::int64_t k, double v2, double c_minus_1, const stop_check& stop) {
    std::int64_t work = 0;
    const std::int64_t last_sample = k - k % partial_sum_step;
    const double tail_weight = 1.0 / static_cast<double>(partial_sum_step);
    for (std::int64_t i = 0; i < len; ++i) s_last[i] = s[i];
    for (std::int64_t j = 1; j <= k; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        // Ratio of consecutive coefficients, (j - k - 1)(v2 + j - 1) / (j (c + j - 1)).
        const double jd = static_cast<double>(j);
        const double r =
            ((static_cast<double>(j - k) - 1.0) * ((v2 + jd) - 1.0)) / jd / (c_minus_1 + jd);
        if (j > last_sample) {
            add_term_and_partial(len, w, t, s, ps, r, tail_weight);
        } else if (j % partial_sum_step == 0) {
            add_term_and_partial(len, w, t, s, ps, r, 1.0);
            if (j == last_sample)
                for (std::int64_t i = 0; i < len; ++i) s_last[i] = s[i];
        } else {
            add_series_term(len, w, t, s, r);
        }
    }
}

}  // namespace

// Writes F(z) at the positions idx[0..count) (all with -1 < z < 1).  Works in
// its own block-sized arrays; the driver's scratch is not used.
void eval_odd_interval(const region_batch& batch, const odd_constants& oc) {
    const std::int64_t k = oc.k;
    const double v2 = oc.v2;
    if (k == 0) {
        // The sum is its first term, the power: w does not enter it (the
        // general path with a mean index of 0, the same bits).
        write_corrected_powers(batch, v2, sum_correction_threshold(0.0));
        return;
    }
    const double c_minus_1 = oc.c_minus_1;
    const bool bounded = static_cast<double>(k) >= bounds_worth_steps;
    const odd_bound_constants bc = bounded ? make_odd_bound_constants(oc) : odd_bound_constants{};
    // The rounding e of w = (1 + z)/(z - 1), w = fl(w) (1 + e), moves the sum
    // by its mean index M = sum_j j t_j / S times as much (S(w) = S(fl(w))
    // (1 + e M) to first order), up to k: 312 ulps at (9999, 2) at z = 0.247.
    // M comes from the sum of the partial sums (sum_block); S is corrected
    // for it with the power for its base.  Where the partial sums overflow
    // (values next to the double range at the largest orders) the power alone
    // is corrected, and that only where the rounding of w cannot have offset
    // it: where 1 + z is exact (z <= -1/2 among others) or its bound k eps
    // stays below the threshold (k <= 3).  Some ten operations per element,
    // and the partial sums a quarter step each.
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
    double ps[element_block];
    double s_last[element_block];
    double t_first[element_block];
    double w_rounding[element_block];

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
            zs[len] = zi;
            ++len;
        }
        if (len == 0) return;
        // The arguments and their roundings in a loop of their own, which
        // vectorizes; the powers after it, which do not.
        for (std::int64_t i = 0; i < len; ++i) {
            const double zi = zs[i];
            w[i] = (1.0 + zi) / (zi - 1.0);
            w_rounding[i] = interval_argument_rounding(zi, w[i]);
            correctable[i] = (any_sum || (1.0 + zi) - 1.0 == zi) ? 1.0 : 0.0;
            bases[i] = 2.0 / (1.0 - zi);
        }
        for (std::int64_t i = 0; i < len; ++i) {
            t[i] = elem_pow(bases[i], v2);
            s[i] = t[i];
            t_first[i] = t[i];
            ps[i] = 0.0;
        }
        with_block_length(
            len, [&](auto n) { sum_block(n, w, t, s, ps, s_last, k, v2, c_minus_1, batch.stop); });
        for (std::int64_t i = 0; i < len; ++i) {
            // sum_j j t_j = (k + 1) S - sum_{j=0..k} s_j, the s_j within each
            // step of the samples interpolated linearly:
            //   sum_{j=1..k} s_j = L ps - (L - 1)/2 (s_last - s_0).
            const double l = static_cast<double>(partial_sum_step);
            const double first = t_first[i];
            const double partial_sums =
                first + (l * ps[i] - (0.5 * (l - 1.0)) * (s_last[i] - first));
            const double mean_index = (kd + 1.0) - partial_sums / s[i];
            const double d_pow = v2 * two_over_one_minus_rounding(zs[i], bases[i]);
            const double rel = std::isfinite(mean_index) ? d_pow + w_rounding[i] * mean_index
                                                         : correctable[i] * d_pow;
            // Second order as exp(rel) (that of the power exactly so).
            const double corrected = s[i] + s[i] * (rel + rel * (0.5 * rel));
            if (std::fabs(rel) > threshold && std::isfinite(s[i])) s[i] = corrected;
        }
        for (std::int64_t i = 0; i < len; ++i) batch.w_re[place[i]] = s[i];
    });
}

}  // namespace qelm
