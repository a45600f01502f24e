// Odd family on -1 < z < 1.  Pfaff's transformation turns F into k + 1 terms:
//   F = (2/(1 - z))^v2 * sum_{j=0..k} (-k)_j (v2)_j / ((c)_j j!) w^j,
// w = (1 + z)/(z - 1) < 0, so every term is positive and the sum does not cancel.
// Pfaff's transformation is DLMF 15.8.1; the series terminates because the
// first parameter -k is a nonpositive integer.
//
// Accuracy: docs/accuracy.md, odd family, -1 < z < 1 (the products' own
// roundings, a random walk along the terms: peak 5 ulps for orders up to 10,
// 10 up to 100, some tens at v1 >> v2 near 10^4; the rounding of the power's
// base 2/(1 - z), magnified v2 times, that of w, magnified by the sum's mean
// index, and at k <= walk_corrected_terms the walk of the ratios' roundings
// are corrected: regions_odd/odd_powers.h, odd_term_ratios.h).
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
#include "regions_odd/odd_term_ratios.h"
#include "specfun/lane_pair.h"
#include "specfun/log_bounds.h"
#include "specfun/pow.h"

namespace qelm {

namespace {

// The partial sums s_j enter the sum of partial sums (below) at every
// partial_sum_step-th step only, as a quarter of the work of all of them.
constexpr std::int64_t partial_sum_step = 4;

// The partial sums are summed in units of 2^32 (k < 2^31), so that their sum,
// up to k times the sum itself, stays finite for every finite sum; the sums
// are at least 1 (their first term, a power of 2/(1 - z) > 1), so the scaled
// values stay normal and the scaling is exact.
constexpr double partial_sum_scale = 0x1p-32;

// Up to this many terms the sum is corrected for every rounding it knows (the
// power's base, w, the ratios' walk) whatever their size: what remains, the
// products' walk of 2k roundings, stays within a few ulps, so the corrected
// value is the better one.  Beyond it the products' walk, which is not known,
// is as large as the ratios' one, and the two are left as they are: the
// correction (w and the base alone, both magnified coherently) is applied
// where it exceeds wide_threshold_share of the sums' threshold.
constexpr std::int64_t walk_corrected_terms = 64;
constexpr double wide_threshold_share = 0.5;

// The steps of the sum, k of them from its first term t_0 = s_0 at each
// point: t_j = (t_{j-1} r_j) w, s_j = s_{j-1} + t_j, and beside them the sum
// of the partial sums s_1..s_k in ps (in units of 1/partial_sum_scale), as
// L = partial_sum_step times those at j = L, 2L, .. up to last_sample = k -
// k mod L, and each after it divided by L; s_last gets s at last_sample.
//
// With the walk tracked (k <= walk_corrected_terms): term j carries rho_j =
// e_1 + .. + e_j (e_i the rounding of ratio i, odd_term_ratios.h), so the
// sum carries sum_j t_j rho_j = rho_k S - sum_{j<k} s_j e_{j+1} (Abel).  The
// e are taken at the steps of ps, those of a step of L with its last s: rs
// gets sum s drift over those steps, drift the walk since the last of them.
// What that grouping leaves out is the terms' share within a step of L times
// a few e, a rounding or two of S whatever k.
//
// The steps are taken a chunk of at most sum_chunk_steps at a time, their
// ratios (and drifts) formed once for all points of a block.
constexpr std::int64_t sum_chunk_steps = 64;
static_assert(sum_chunk_steps % partial_sum_step == 0, "chunks start after a sample");
static_assert(sum_chunk_steps >= walk_corrected_terms, "a tracked walk is one chunk");

struct sum_chunk {
    std::int64_t first_step;  // j of ratio[0]; first_step - 1 a multiple of L
    std::int64_t last_step;
    double ratio[sum_chunk_steps];
    double drift[sum_chunk_steps];  // at the steps of ps, zero untracked
};

// The ratio of consecutive coefficients at step j of a sum of k steps,
// (j - k - 1)(v2 + j - 1) / (j (c + j - 1)), and with TrackWalk its
// rounding's share of the walk at the steps of ps (rho and rho_taken the
// walk after the last step and at the last step of ps, carried from chunk to
// chunk).
template <bool TrackWalk>
void make_sum_chunk(sum_chunk& ch, std::int64_t first_step, std::int64_t k, double v2,
                    double c_minus_1, double& rho, double& rho_taken) {
    const std::int64_t last_sample = k - k % partial_sum_step;
    const std::int64_t last_step = first_step + sum_chunk_steps - 1;
    ch.first_step = first_step;
    ch.last_step = last_step < k ? last_step : k;
    for (std::int64_t j = first_step; j <= ch.last_step; ++j) {
        const double jd = static_cast<double>(j);
        const double a1 = static_cast<double>(j - k) - 1.0;
        const double a2 = (v2 + jd) - 1.0;
        const double b2 = c_minus_1 + jd;
        const double r = (a1 * a2) / jd / b2;
        ch.ratio[j - first_step] = r;
        ch.drift[j - first_step] = 0.0;
        if constexpr (TrackWalk) {
            rho += term_ratio_rounding(r, a1, a2, jd, b2);
            if (j > last_sample || j % partial_sum_step == 0) {
                ch.drift[j - first_step] = rho - rho_taken;
                rho_taken = rho;
            }
        }
    }
}

// Pairs of elements a group of the sum keeps in registers.
constexpr std::int64_t sum_group_pairs = 4;
constexpr std::int64_t sum_group = 2 * sum_group_pairs;

// The steps of chunk ch at len points (a multiple of sum_group): from the
// first terms first at its first step 1, else from t, s, ps, rs as the
// previous chunk left them; t, s, ps, rs after it (s_last where the chunk
// holds last_sample).  The loops are interchanged against a step at a time
// for all points (the same operations per element in the same order), so
// that a group of sum_group elements keeps its t, s, ps and rs in registers
// through the chunk's steps.
template <bool TrackWalk>
void sum_chunk_steps_at(std::int64_t len, const double* w, const double* first, double* t,
                        double* s, double* ps, double* rs, double* s_last, std::int64_t k,
                        const sum_chunk& ch) {
    const std::int64_t last_sample = k - k % partial_sum_step;
    const double tail_weight = partial_sum_scale / static_cast<double>(partial_sum_step);
    // The chunk's tables by step j (at j - first_step: a pointer moved
    // before the array's start would be undefined).
    const std::int64_t at = ch.first_step;
    const double* ratio = ch.ratio;
    const double* drift = ch.drift;
    const std::int64_t sampled_end = ch.last_step < last_sample ? ch.last_step : last_sample;
    const bool takes_s_last = ch.first_step <= last_sample + 1 && last_sample <= ch.last_step;
    constexpr std::int64_t np = sum_group_pairs;
    for (std::int64_t g = 0; g < len; g += sum_group) {
        lane_pair wg[np], tg[np], sg[np], psg[np], rsg[np];
        for (std::int64_t q = 0; q < np; ++q) {
            wg[q] = lane_load(w + g + 2 * q);
            if (ch.first_step == 1) {
                tg[q] = lane_load(first + g + 2 * q);
                sg[q] = tg[q];
                psg[q] = lane_pair{0.0, 0.0};
                rsg[q] = lane_pair{0.0, 0.0};
            } else {
                tg[q] = lane_load(t + g + 2 * q);
                sg[q] = lane_load(s + g + 2 * q);
                psg[q] = lane_load(ps + g + 2 * q);
                rsg[q] = lane_load(rs + g + 2 * q);
            }
        }
        for (std::int64_t j0 = ch.first_step - 1; j0 < sampled_end; j0 += partial_sum_step) {
            for (std::int64_t j = j0 + 1; j < j0 + partial_sum_step; ++j) {
                const double r = ratio[j - at];
                for (std::int64_t q = 0; q < np; ++q) {
                    tg[q] = (tg[q] * r) * wg[q];
                    sg[q] = sg[q] + tg[q];
                }
            }
            const double r = ratio[j0 + partial_sum_step - at];
            const double d = drift[j0 + partial_sum_step - at];
            for (std::int64_t q = 0; q < np; ++q) {
                tg[q] = (tg[q] * r) * wg[q];
                sg[q] = sg[q] + tg[q];
                psg[q] = psg[q] + partial_sum_scale * sg[q];
                if constexpr (TrackWalk) rsg[q] = rsg[q] + d * sg[q];
            }
        }
        if (takes_s_last)
            for (std::int64_t q = 0; q < np; ++q) lane_store(s_last + g + 2 * q, sg[q]);
        for (std::int64_t j = sampled_end + 1; j <= ch.last_step; ++j) {
            const double r = ratio[j - at];
            const double d = drift[j - at];
            for (std::int64_t q = 0; q < np; ++q) {
                tg[q] = (tg[q] * r) * wg[q];
                sg[q] = sg[q] + tg[q];
                psg[q] = psg[q] + tail_weight * sg[q];
                if constexpr (TrackWalk) rsg[q] = rsg[q] + d * sg[q];
            }
        }
        for (std::int64_t q = 0; q < np; ++q) {
            lane_store(t + g + 2 * q, tg[q]);
            lane_store(s + g + 2 * q, sg[q]);
            lane_store(ps + g + 2 * q, psg[q]);
            lane_store(rs + g + 2 * q, rsg[q]);
        }
    }
}

// The k steps of the sum (above) at len points (a multiple of sum_group)
// from their first terms first, the walk not tracked.
void sum_block(std::int64_t len, const double* w, const double* first, double* t, double* s,
               double* ps, double* rs, double* s_last, std::int64_t k, double v2, double c_minus_1,
               const stop_check& stop) {
    std::int64_t work = 0;
    double rho = 0.0;
    double rho_taken = 0.0;
    sum_chunk ch;
    for (std::int64_t j = 1; j <= k; j += sum_chunk_steps) {
        if (stop_requested_after(stop, work, sum_chunk_steps * len)) return;
        make_sum_chunk<false>(ch, j, k, v2, c_minus_1, rho, rho_taken);
        sum_chunk_steps_at<false>(len, w, first, t, s, ps, rs, s_last, k, ch);
    }
}

// powers[i] = elem_pow(bases[i], n) for len bases > 1 (the same bits): at
// n = 1 and 2, where elem_pow is one IEEE operation, in loops that vectorize.
inline void powers_of_bases(std::int64_t len, const double* __restrict bases, double n,
                            double* __restrict powers) {
    if (n == 1.0) {
        for (std::int64_t i = 0; i < len; ++i) powers[i] = bases[i];
    } else if (n == 2.0) {
        for (std::int64_t i = 0; i < len; ++i) powers[i] = bases[i] * bases[i];
    } else {
        for (std::int64_t i = 0; i < len; ++i) powers[i] = elem_pow(bases[i], n);
    }
}

// Writes F(z) at the positions idx[0..count) (all with -1 < z < 1).  Works in
// The sums at k >= 1 (below), out of line: their block arrays stay off
// the k = 0 path.
[[gnu::noinline]] void eval_interval_sums(const region_batch& batch, const odd_constants& oc) {
    const std::int64_t k = oc.k;
    const double v2 = oc.v2;
    const double c_minus_1 = oc.c_minus_1;
    const bool bounded = static_cast<double>(k) >= bounds_worth_steps;
    const odd_bound_constants bc = bounded ? make_odd_bound_constants(oc) : odd_bound_constants{};
    // The rounding e of w = (1 + z)/(z - 1), w = fl(w) (1 + e), moves the sum
    // by its mean index M = sum_j j t_j / S times as much (S(w) = S(fl(w))
    // (1 + e M) to first order), up to k: 312 ulps at (9999, 2) at z = 0.247.
    // M comes from the sum of the partial sums (sum_block); S is corrected
    // for it with the power for its base and, at k <= walk_corrected_terms,
    // the ratios' walk: (100, 3) at z = 0.99693 from 18 ulps to 3, (90, 1) at
    // z = 0.98977 from 26 to 1.  Some ten operations per element, and the
    // partial sums a quarter step each (half a step with the walk).
    const double kd = static_cast<double>(k);
    const bool track_walk = k <= walk_corrected_terms;
    const double threshold = track_walk ? 0.0 : wide_threshold_share * sum_correction_threshold(kd);
    // With the walk tracked the k steps are one chunk, formed once.
    sum_chunk walk;
    double rho_k = 0.0;
    if (track_walk) {
        double rho_taken = 0.0;
        make_sum_chunk<true>(walk, 1, k, v2, c_minus_1, rho_k, rho_taken);
    }
    std::int64_t place[element_block];  // positions of the points the sums take
    double w[element_block];
    double t[element_block];
    double s[element_block];
    double zs[element_block];
    double bases[element_block];  // fl(2/(1 - z)), the power's base
    double d_pow[element_block];  // v2 d, the power's error from its base's (odd_powers.h)
    double ps[element_block];
    double rs[element_block];
    double s_last[element_block];
    double t_first[element_block];
    double w_residual[element_block];  // e of w times w fl(z - 1) (odd_powers.h)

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
            bases[i] = -2.0 / (zi - 1.0);  // 2/(1 - z), the same bits
            const interval_rounding e = interval_roundings(zi, w[i], bases[i]);
            w_residual[i] = e.w_residual;
            d_pow[i] = v2 * e.base;
        }
        powers_of_bases(len, bases, v2, t_first);
        // The group's lanes past len carry zeros; their results are not
        // written.
        const std::int64_t padded = (len + sum_group - 1) / sum_group * sum_group;
        for (std::int64_t i = len; i < padded; ++i) w[i] = t_first[i] = 0.0;
        if (track_walk) {
            std::int64_t work = 0;
            if (stop_requested_after(batch.stop, work, k * padded)) return;
            sum_chunk_steps_at<true>(padded, w, t_first, t, s, ps, rs, s_last, k, walk);
        } else {
            sum_block(padded, w, t_first, t, s, ps, rs, s_last, k, v2, c_minus_1, batch.stop);
        }
        for (std::int64_t i = 0; i < len; ++i) {
            // sum_j j t_j = (k + 1) S - sum_{j=0..k} s_j, the s_j within each
            // step of the samples interpolated linearly:
            //   sum_{j=1..k} s_j = L ps - (L - 1)/2 (s_last - s_0).
            const double l = static_cast<double>(partial_sum_step);
            const double first = t_first[i];
            const double sc = partial_sum_scale;
            const double partial_sums =
                first * sc + (l * ps[i] - (0.5 * (l - 1.0)) * ((s_last[i] - first) * sc));
            // The three quotients (w's rounding, and two by S) from one
            // reciprocal: a few roundings of the corrections, 10^-31 of S.
            const double scaled_sum = s[i] * sc;
            const double w_denominator = w[i] * (zs[i] - 1.0);
            const double reciprocal = 1.0 / (w_denominator * scaled_sum);
            const double over_sum = w_denominator * reciprocal;  // 1/(S sc)
            const double w_rounding = w_residual[i] * (scaled_sum * reciprocal);
            const double mean_index = (kd + 1.0) - partial_sums * over_sum;
            // The ratios' walk moves S by -sum_j t_j rho_j / S (zero untracked).
            const double ratio_walk = (rs[i] * sc) * over_sum - rho_k;
            const double rel = d_pow[i] + w_rounding * mean_index + ratio_walk;
            // Second order as exp(rel) (that of the power exactly so).
            // t, no longer needed, holds the corrected value, stored whether
            // or not it is taken: a selection, so that the loop vectorizes.
            t[i] = s[i] + s[i] * (rel + rel * (0.5 * rel));
            const bool apply = (std::fabs(rel) > threshold) & (std::fabs(s[i]) <= DBL_MAX);
            s[i] = apply ? t[i] : s[i];
        }
        for (std::int64_t i = 0; i < len; ++i) batch.w_re[place[i]] = s[i];
    });
}

}  // namespace

// Writes F(z) at the positions idx[0..count) (all with -1 < z < 1).  Works in
// its own block-sized arrays; the driver's scratch is not used.
void eval_odd_interval(const region_batch& batch, const odd_constants& oc) {
    if (oc.k == 0) {
        // The sum is its first term, the power: w does not enter it (the
        // general path with a mean index of 0, the same bits).
        write_corrected_powers(batch, oc.v2, sum_correction_threshold(0.0));
        return;
    }
    eval_interval_sums(batch, oc);
}

}  // namespace qelm
