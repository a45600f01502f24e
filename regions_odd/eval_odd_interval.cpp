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

// The ratio of consecutive coefficients at step j of a sum of k steps,
// (j - k - 1)(v2 + j - 1) / (j (c + j - 1)), and its factors (integers).
struct step_ratio {
    double r, a1, a2, b1, b2;
};
inline step_ratio ratio_of_step(std::int64_t j, std::int64_t k, double v2, double c_minus_1) {
    const double jd = static_cast<double>(j);
    const double a1 = static_cast<double>(j - k) - 1.0;
    const double a2 = (v2 + jd) - 1.0;
    const double b2 = c_minus_1 + jd;
    return {(a1 * a2) / jd / b2, a1, a2, jd, b2};
}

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
// beside them the sum of the partial sums s_1..s_k in ps (zero on entry, in
// units of 1/partial_sum_scale), as L = partial_sum_step times those at
// j = L, 2L, .. up to k - k mod L, and each after it divided by L; s_last
// gets s at the last of those j (the first term where none).
template <typename Len>
void sum_block(Len len, const double* w, double* t, double* s, double* ps, double* s_last,
               std::int64_t k, double v2, double c_minus_1, const stop_check& stop) {
    std::int64_t work = 0;
    const std::int64_t last_sample = k - k % partial_sum_step;
    const double tail_weight = partial_sum_scale / static_cast<double>(partial_sum_step);
    for (std::int64_t i = 0; i < len; ++i) s_last[i] = s[i];
    for (std::int64_t j = 1; j <= k; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        const double r = ratio_of_step(j, k, v2, c_minus_1).r;
        if (j > last_sample) {
            add_term_and_partial(len, w, t, s, ps, r, tail_weight);
        } else if (j % partial_sum_step == 0) {
            add_term_and_partial(len, w, t, s, ps, r, partial_sum_scale);
            if (j == last_sample)
                for (std::int64_t i = 0; i < len; ++i) s_last[i] = s[i];
        } else {
            add_series_term(len, w, t, s, r);
        }
    }
}

// The steps of a sum with its ratios' walk tracked (k <= walk_corrected_terms),
// formed once per call: ratio[j] the ratio of step j; drift[j], at the steps
// taken into ps (sum_block), the walk since the last of them; rho_k the
// walk's end.  Term j carries rho_j = e_1 + .. + e_j (e_i the rounding of
// ratio i, odd_term_ratios.h), so the sum carries sum_j t_j rho_j = rho_k S -
// sum_{j<k} s_j e_{j+1} (Abel); the e are taken at the steps of ps, those of
// a step of L with its last s.  What that grouping leaves out is the terms'
// share within a step of L times a few e, a rounding or two of S whatever k.
struct walk_steps {
    double ratio[walk_corrected_terms + 1];
    double drift[walk_corrected_terms + 1];
    double rho_k;
};

inline void make_walk_steps(walk_steps& ws, std::int64_t k, double v2, double c_minus_1) {
    const std::int64_t last_sample = k - k % partial_sum_step;
    double rho = 0.0;        // the walk after step j
    double rho_taken = 0.0;  // the walk at the last step taken into ps
    for (std::int64_t j = 1; j <= k; ++j) {
        const step_ratio q = ratio_of_step(j, k, v2, c_minus_1);
        rho += term_ratio_rounding(q.r, q.a1, q.a2, q.b1, q.b2);
        ws.ratio[j] = q.r;
        ws.drift[j] = 0.0;
        if (j > last_sample || j % partial_sum_step == 0) {
            ws.drift[j] = rho - rho_taken;
            rho_taken = rho;
        }
    }
    ws.rho_k = rho;
}

// Pairs of elements a group of the walked sum keeps in registers.
constexpr std::int64_t walk_group_pairs = 4;
constexpr std::int64_t walk_group = 2 * walk_group_pairs;

// sum_block's sums from the first terms first at len points (a multiple of
// walk_group), and beside them rs = sum s drift over the steps of ps: the
// same operations per element in the same order, the loops interchanged, so
// that a group of walk_group elements keeps t, s, ps and rs in registers
// through all k steps.
void walked_sum_block(std::int64_t len, const double* w, const double* first, double* s, double* ps,
                      double* rs, double* s_last, std::int64_t k, const walk_steps& ws) {
    const std::int64_t last_sample = k - k % partial_sum_step;
    const double tail_weight = partial_sum_scale / static_cast<double>(partial_sum_step);
    constexpr std::int64_t np = walk_group_pairs;
    for (std::int64_t g = 0; g < len; g += walk_group) {
        lane_pair wg[np], tg[np], sg[np], psg[np], rsg[np];
        for (std::int64_t q = 0; q < np; ++q) {
            wg[q] = lane_load(w + g + 2 * q);
            tg[q] = lane_load(first + g + 2 * q);
            sg[q] = tg[q];
            psg[q] = lane_pair{0.0, 0.0};
            rsg[q] = lane_pair{0.0, 0.0};
        }
        for (std::int64_t j0 = 0; j0 < last_sample; j0 += partial_sum_step) {
            for (std::int64_t j = j0 + 1; j < j0 + partial_sum_step; ++j) {
                const double r = ws.ratio[j];
                for (std::int64_t q = 0; q < np; ++q) {
                    tg[q] = (tg[q] * r) * wg[q];
                    sg[q] = sg[q] + tg[q];
                }
            }
            const double r = ws.ratio[j0 + partial_sum_step];
            const double drift = ws.drift[j0 + partial_sum_step];
            for (std::int64_t q = 0; q < np; ++q) {
                tg[q] = (tg[q] * r) * wg[q];
                sg[q] = sg[q] + tg[q];
                psg[q] = psg[q] + partial_sum_scale * sg[q];
                rsg[q] = rsg[q] + drift * sg[q];
            }
        }
        for (std::int64_t q = 0; q < np; ++q) lane_store(s_last + g + 2 * q, sg[q]);
        for (std::int64_t j = last_sample + 1; j <= k; ++j) {
            const double r = ws.ratio[j];
            const double drift = ws.drift[j];
            for (std::int64_t q = 0; q < np; ++q) {
                tg[q] = (tg[q] * r) * wg[q];
                sg[q] = sg[q] + tg[q];
                psg[q] = psg[q] + tail_weight * sg[q];
                rsg[q] = rsg[q] + drift * sg[q];
            }
        }
        for (std::int64_t q = 0; q < np; ++q) {
            lane_store(s + g + 2 * q, sg[q]);
            lane_store(ps + g + 2 * q, psg[q]);
            lane_store(rs + g + 2 * q, rsg[q]);
        }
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
    // for it with the power for its base and, at k <= walk_corrected_terms,
    // the ratios' walk: (100, 3) at z = 0.99693 from 18 ulps to 3, (90, 1) at
    // z = 0.98977 from 26 to 1.  Some ten operations per element, and the
    // partial sums a quarter step each (half a step with the walk).
    const double kd = static_cast<double>(k);
    const bool track_walk = k <= walk_corrected_terms;
    const double threshold = track_walk ? 0.0 : wide_threshold_share * sum_correction_threshold(kd);
    walk_steps walk;
    if (track_walk) make_walk_steps(walk, k, v2, c_minus_1);
    const double rho_k = track_walk ? walk.rho_k : 0.0;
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
        if (track_walk) {
            // The group's lanes past len carry zeros; their results are not
            // written.
            const std::int64_t padded = (len + walk_group - 1) / walk_group * walk_group;
            for (std::int64_t i = len; i < padded; ++i) w[i] = t_first[i] = 0.0;
            std::int64_t work = 0;
            if (stop_requested_after(batch.stop, work, k * len)) return;
            walked_sum_block(padded, w, t_first, s, ps, rs, s_last, k, walk);
        } else {
            for (std::int64_t i = 0; i < len; ++i) {
                t[i] = t_first[i];
                s[i] = t_first[i];
                ps[i] = 0.0;
                rs[i] = 0.0;
            }
            with_block_length(len, [&](auto n) {
                sum_block(n, w, t, s, ps, s_last, k, v2, c_minus_1, batch.stop);
            });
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

}  // namespace qelm
