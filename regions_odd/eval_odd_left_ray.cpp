// Odd family on the ray z <= -1.  Euler's transformation makes F a power of
// 2/(1 - z) times a polynomial of degree k in x = (1 + z)/2:
//   F = (2/(1 - z))^(c-1) * sum_{j=0..k} (-k)_j (k+1)_j / ((c)_j j!) x^j.
// Here x <= 0, so every term is nonnegative and the sum does not cancel.
// Euler's transformation is DLMF 15.8.1; the series terminates because
// c - v1 = -k.
//
// Accuracy: docs/accuracy.md, odd family, z <= -1 (peak 9 ulps for orders up
// to 10; at orders up to 10^4 a few hundred at v1 >> v2, the sum's own
// roundings, as the rounding of the power's base 2/(1 - z), magnified c - 1
// times, is corrected where it exceeds them: regions_odd/odd_powers.h).
// Limits: finite z only (z = -Inf, where the terms would form 0 * Inf, is the
// row odd_minus_infinity); far out the first term underflows and the sum is
// carried scaled.
// Cost k + 1 terms per element; at large k an element whose bound F <= u^v2
// (regions_odd/odd_range_bounds.h) lies below the double range is 0, written
// without the terms.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/element_block.h"
#include "regions_odd/odd_powers.h"
#include "regions_odd/odd_range_bounds.h"
#include "regions_odd/odd_regions.h"
#include "specfun/lane_pair.h"
#include "specfun/log.h"
#include "specfun/log_bounds.h"
#include "specfun/pow.h"
#include "specfun/scaled_power.h"

namespace qelm {

namespace {

// Ratio of consecutive coefficients, (j - k - 1)(k + j) / (j (c + j - 1)).
inline double left_ray_ratio(std::int64_t j, std::int64_t k, double c_minus_1) {
    return ((static_cast<double>(j - k) - 1.0) * static_cast<double>(k + j)) /
           static_cast<double>(j) / (c_minus_1 + static_cast<double>(j));
}

// Far out on the ray the first term (2/(1 - z))^(c-1) underflows although F,
// which decays only like |z|^-v2, is representable: the same sum is carried
// with the first term as a scaled number and the exponent restored at the end.
// x is split as x_mant * 2^x_exp and t, s are kept relative to 2^(e + j x_exp)
// after step j, so that a term (growing like |x|^j, |x| up to 1e308) cannot
// overflow between rescalings; the sum is rescaled down above rescale_above
// and up below rescale_below.  All scalings are by powers of two, exact, and
// s 2^-x_exp is formed as a product with that power (-52 <= x_exp <= 1024 for
// z <= -1, so it is a double), which rounds like ldexp where it leaves the
// normal range.
//
// left_ray_scaled_sums does this for len elements at once, two to a lane pair,
// the coefficient ratio of each step formed once for all: z[i], x[i] in, F[i]
// out.
void left_ray_scaled_sums(std::int64_t len, const double* z, const double* x, std::int64_t k,
                          double c_minus_1, double* f, const stop_check& stop) {
    constexpr std::int64_t max_pairs = (element_block + 1) / 2;
    lane_pair t[max_pairs], s[max_pairs], x_mant[max_pairs], x_scale[max_pairs];
    lane_exponent e[max_pairs], x_exp[max_pairs];
    const std::int64_t n_pairs = (len + 1) / 2;
    for (std::int64_t l = 0; l < 2 * n_pairs; ++l) {
        const std::int64_t g = l / 2;
        const int h = static_cast<int>(l % 2);
        // A spare lane of an odd count sums zeros.
        scaled t0{0.0, 0};
        double m = 0.0;
        int xe = 0;
        if (l < len) {
            t0 = scaled_power(2.0 / (1.0 - z[l]), c_minus_1);
            m = std::frexp(x[l], &xe);
        }
        t[g][h] = t0.m;
        s[g][h] = t0.m;
        e[g][h] = t0.e;
        x_mant[g][h] = m;
        x_scale[g][h] = std::ldexp(1.0, -xe);
        x_exp[g][h] = xe;
    }
    std::int64_t work = 0;
    for (std::int64_t j = 1; j <= k; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        const double r = left_ray_ratio(j, k, c_minus_1);
        for (std::int64_t g = 0; g < n_pairs; ++g) {
            t[g] = (t[g] * r) * x_mant[g];
            s[g] = s[g] * x_scale[g] + t[g];
            e[g] = e[g] + x_exp[g];
            lane_rescale_term_sum(s[g], t[g], e[g]);
        }
    }
    for (std::int64_t i = 0; i < len; ++i) {
        const double m = corrected_for_base(s[i / 2][i % 2], c_minus_1,
                                            two_over_one_minus_rounding(z[i], 2.0 / (1.0 - z[i])),
                                            sum_correction_threshold(static_cast<double>(k)));
        f[i] = to_double(scaled{m, e[i / 2][i % 2]});
    }
}

template <typename Len>
void sum_block(Len len, const double* xs, double* t, double* s, std::int64_t k, double c_minus_1,
               const stop_check& stop) {
    std::int64_t work = 0;
    for (std::int64_t j = 1; j <= k; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        add_series_term(len, xs, t, s, left_ray_ratio(j, k, c_minus_1));
    }
}

}  // namespace

// Writes F(z) at the positions idx[0..count) (all with z <= -1).  Works in its
// own block-sized arrays; the driver's scratch is not used.
void eval_odd_left_ray(const region_batch& batch, const odd_constants& oc) {
    const double* z = batch.z;
    double* w_re = batch.w_re;
    const std::int64_t k = oc.k;
    const double c_minus_1 = oc.c_minus_1;
    const bool bounded = static_cast<double>(k) >= bounds_worth_steps;
    const odd_bound_constants bc = bounded ? make_odd_bound_constants(oc) : odd_bound_constants{};
    if (k == 0) {
        // The sum is its first term, the power (no per-element threshold;
        // no underflow bound at orders this small).  At the lowest orders no
        // base rounding can reach the threshold: the plain powers.
        const double threshold = sum_correction_threshold(0.0, 1.0, 1.0);
        if (base_correction_possible(c_minus_1, threshold)) {
            write_corrected_powers(batch, c_minus_1, threshold);
        } else {
            for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
                const std::int64_t* ib = batch.idx + start;
                for (std::int64_t i = 0; i < block_len; ++i)
                    w_re[ib[i]] = elem_pow(2.0 / (1.0 - z[ib[i]]), c_minus_1);
            });
        }
        return;
    }
    std::int64_t place[element_block];  // positions of the points the sums take
    double zs[element_block];
    double xs[element_block];
    double t[element_block];
    double s[element_block];
    double first[element_block];
    double bases[element_block];          // fl(2/(1 - z)), the power's base
    double base_rounding[element_block];  // d of the power's base (odd_powers.h)
    // The elements whose first term underflowed: position, z, x, F.
    std::int64_t lost[element_block];
    double lost_z[element_block];
    double lost_x[element_block];
    double lost_f[element_block];

    for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
        const std::int64_t* ib = batch.idx + start;
        std::int64_t len = 0;
        for (std::int64_t i = 0; i < block_len; ++i) {
            const double zi = z[ib[i]];
            if (bounded &&
                proves_underflow(odd_left_ray_log_upper(bc, elem_log(2.0 / (1.0 - zi))))) {
                w_re[ib[i]] = 0.0;
                continue;
            }
            place[len] = ib[i];
            zs[len] = zi;
            xs[len] = batch.x_half[ib[i]];
            ++len;
        }
        if (len == 0) return;
        // The bases and their roundings in loops of their own, the powers
        // after them.
        for (std::int64_t i = 0; i < len; ++i) bases[i] = 2.0 / (1.0 - zs[i]);
        for (std::int64_t i = 0; i < len; ++i)
            base_rounding[i] = two_over_one_minus_rounding(zs[i], bases[i]);
        for (std::int64_t i = 0; i < len; ++i) {
            t[i] = elem_pow(bases[i], c_minus_1);
            s[i] = t[i];
            first[i] = t[i];
        }
        // The plain sum is exact in form wherever its first term is a normal
        // double; an underflowed start takes the scaled sum instead.  The
        // plain elements are moved to the front, the others listed.
        std::int64_t n_plain = 0;
        std::int64_t n_lost = 0;
        for (std::int64_t i = 0; i < len; ++i) {
            if (first[i] < DBL_MIN) {
                lost[n_lost] = place[i];
                lost_z[n_lost] = zs[i];
                lost_x[n_lost] = xs[i];
                ++n_lost;
                continue;
            }
            place[n_plain] = place[i];
            xs[n_plain] = xs[i];
            t[n_plain] = t[i];
            s[n_plain] = s[i];
            first[n_plain] = first[i];
            base_rounding[n_plain] = base_rounding[i];
            ++n_plain;
        }
        if (n_plain > 0) {
            with_block_length(n_plain,
                              [&](auto n) { sum_block(n, xs, t, s, k, c_minus_1, batch.stop); });
        }
        for (std::int64_t i = 0; i < n_plain; ++i) {
            const double threshold =
                sum_correction_threshold(static_cast<double>(k), first[i], s[i]);
            w_re[place[i]] = corrected_for_base(s[i], c_minus_1, base_rounding[i], threshold);
        }
        if (n_lost == 0) return;
        left_ray_scaled_sums(n_lost, lost_z, lost_x, k, c_minus_1, lost_f, batch.stop);
        for (std::int64_t i = 0; i < n_lost; ++i) w_re[lost[i]] = lost_f[i];
    });
}

}  // namespace qelm
