// Odd family on the ray z <= -1.  Euler's transformation makes F a power of
// 2/(1 - z) times a polynomial of degree k in x = (1 + z)/2:
//   F = (2/(1 - z))^(c-1) * sum_{j=0..k} (-k)_j (k+1)_j / ((c)_j j!) x^j.
// Here x <= 0, so every term is nonnegative and the sum does not cancel.
// Euler's transformation is DLMF 15.8.1; the series terminates because
// c - v1 = -k.
//
// Accuracy: docs/accuracy.md, odd family, z <= -1 (peak 9 ulps for orders up
// to 100; far out, from the last term, a few ulps at every order; nearer, at
// orders up to 10^4, up to about 60 ulps at v1 >> v2 next to z = -20: the
// products' own roundings, the ratios' walk and the rounding of the power's
// base 2/(1 - z), magnified c - 1 times, being removed: left_ray_ratios,
// regions_odd/odd_powers.h).
// Limits: finite z only (z = -Inf, where the terms would form 0 * Inf, is the
// row odd_minus_infinity); far out the first term underflows and the sum is
// carried scaled.
// Cost k + 1 terms per element, far out (at k >= 16) far_terms; at large k
// an element whose bound F <= u^v2 (regions_odd/odd_range_bounds.h) lies
// below the double range is 0, written without the terms.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/element_block.h"
#include "core/numeric_constants.h"
#include "regions_odd/odd_powers.h"
#include "regions_odd/odd_range_bounds.h"
#include "regions_odd/odd_regions.h"
#include "regions_odd/odd_term_ratios.h"
#include "specfun/double_double.h"
#include "specfun/exp.h"
#include "specfun/lane_pair.h"
#include "specfun/log.h"
#include "specfun/log1p.h"
#include "specfun/log_bounds.h"
#include "specfun/log_gamma_pair.h"
#include "specfun/pow.h"
#include "specfun/scaled.h"
#include "specfun/scaled_power.h"

namespace qelm {

namespace {

// The ratios are rounded with feedback (odd_term_ratios.h: each one from the
// exact quotient times the error of the product before it, so that their
// walk, about sqrt(k) ulps, is gone) and the power is corrected for its
// base's rounding whatever its size.  What remains is the products' own walk
// of 2k roundings: at (90, 1) next to z = -20 7 ulps (27 before), at orders
// 1001..10^4 peaks of 57-63 (152-160) and an rms error of 7-9 ulps (19-23).
// Elements whose error the old rounding had happened to cancel get a new draw
// of that walk (up to 48 ulps, where they had 15): measured over the data and
// the random sample the error falls, peak, mean and rms.  Cost: a few
// operations a ratio, per block of elements (about 15% at large k).

// Every base correction is applied (threshold 0): with the ratios fed back
// it is no longer hidden in the sum's own rounding.
constexpr double left_ray_threshold = 0.0;

// The ratios of consecutive coefficients, (j - k - 1)(k + j) / (j (c + j - 1)),
// taken for j = 1, 2, .. in turn, fed back.
struct left_ray_ratios {
    std::int64_t k;
    double c_minus_1;
    ratio_feedback fb;
    double next(std::int64_t j) {
        const double a1 = static_cast<double>(j - k) - 1.0;
        const double a2 = static_cast<double>(k + j);
        const double jd = static_cast<double>(j);
        return next_fed_back_ratio(fb, a1, a2, jd, c_minus_1 + jd);
    }
};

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
    left_ray_ratios ratios{k, c_minus_1, {}};
    for (std::int64_t j = 1; j <= k; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        const double r = ratios.next(j);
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
                                            left_ray_threshold);
        f[i] = to_double(scaled{m, e[i / 2][i % 2]});
    }
}

// Far out, |z| >= 2 (c + k) - 1, the same sum is taken from its last term:
// with y = 1/x = 2/(1 + z) and u^(c-1) x^k = u^v2 (1 - u)^k (u x = -(1 - u)),
//   F = u^v2 (1 - u)^k a_k (1 + e),  e = sum_{i=1..k} (a_{k-i}/a_k) y^i,
// all terms positive, a_k = (k+1)_k / (c)_k and the ratio of consecutive
// terms rho_i |y| with rho_i = (k - i + 1)(c + k - i) / (i (2k + 1 - i)) <=
// (c + k - 1)/(2i): here (c + k - 1)|y|/2 <= 1/2, so term i is at most
// 2^-i / i! of a_k and far_terms of them reach 2^-60.  Where the forward sum
// carries the roundings of up to k products into its largest terms (and
// multiplies by the same mantissa of x k times, a rounding of one sign when
// that mantissa is next to 1, as at z = -DBL_MAX), here each factor is formed
// once: a_k per call from ln Gamma pairs, (1 - u)^k = exp(k ln(1 - u)) with
// |k ln(1 - u)| < 1/2, u^v2 as a scaled power, so a subnormal F is rounded
// once, and the base's rounding d (odd_powers.h) moved into the exponent.
constexpr std::int64_t far_terms = 15;
constexpr std::int64_t far_min_steps = 16;

// What the far form takes from the orders, formed once per batch.
struct far_constants {
    double rho[far_terms];  // rho_1 .. rho_far_terms (0 beyond k)
    double a_mant;          // a_k = a_mant 2^a_exp
    std::int64_t a_exp;
};

far_constants make_far_constants(std::int64_t k, double c_minus_1) {
    far_constants fc{};
    const double kd = static_cast<double>(k);
    const double c = c_minus_1 + 1.0;
    for (std::int64_t i = 1; i <= far_terms; ++i) {
        const double id = static_cast<double>(i);
        fc.rho[i - 1] =
            i > k ? 0.0 : ((kd - id + 1.0) * (c + kd - id)) / (id * (2.0 * kd + 1.0 - id));
    }
    // ln a_k = ln Gamma(2k + 1) + ln Gamma(c) - ln Gamma(k + 1) - ln Gamma(c + k),
    // split into a power of two and a remainder of at most ln 2 / 2.
    const double_double log_a = dd_sub(dd_add(log_gamma_pair(2.0 * kd + 1.0), log_gamma_pair(c)),
                                       dd_add(log_gamma_pair(kd + 1.0), log_gamma_pair(c + kd)));
    const double n2 = std::floor(log_a.hi / (ln2_hi + ln2_lo) + 0.5);
    const double_double rest = dd_sub(log_a, double_double{n2 * ln2_hi, n2 * ln2_lo});
    fc.a_mant = exp_of_pair(fast_two_sum(rest.hi, rest.lo));
    fc.a_exp = static_cast<std::int64_t>(n2);
    return fc;
}

// F at the len points z[i] <= -(2 (c + k) - 1) into f[i].
void left_ray_far(std::int64_t len, const double* z, double* f, std::int64_t k, double v2,
                  const far_constants& fc) {
    double u[element_block];
    double ay[element_block];
    double e[element_block];
    for (std::int64_t i = 0; i < len; ++i) {
        u[i] = 2.0 / (1.0 - z[i]);
        ay[i] = 2.0 / (-1.0 - z[i]);
        e[i] = 0.0;
    }
    // e = rho_1 |y| (1 + rho_2 |y| (1 + ...)), innermost first.
    for (std::int64_t j = far_terms - 1; j >= 0; --j) {
        const double r = fc.rho[j];
        for (std::int64_t i = 0; i < len; ++i) e[i] = (r * ay[i]) * (1.0 + e[i]);
    }
    const double kd = static_cast<double>(k);
    for (std::int64_t i = 0; i < len; ++i) {
        const double d = two_over_one_minus_rounding(z[i], u[i]);
        // u carries 1 - d of the exact 2/(1 - z): u^v2 by exp(v2 d), (1 - u)^k
        // by exp(-k u d / (1 - u)).
        const double log_rest = (v2 * d - (kd * u[i]) * d / (1.0 - u[i])) + kd * elem_log1p(-u[i]);
        const scaled power = scaled_power(u[i], v2);
        const double m = (power.m * (fc.a_mant * (1.0 + e[i]))) * elem_exp(log_rest);
        f[i] = to_double(scaled{m, power.e + fc.a_exp});
    }
}

template <typename Len>
void sum_block(Len len, const double* xs, double* t, double* s, std::int64_t k, double c_minus_1,
               const stop_check& stop) {
    std::int64_t work = 0;
    left_ray_ratios ratios{k, c_minus_1, {}};
    for (std::int64_t j = 1; j <= k; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        add_series_term(len, xs, t, s, ratios.next(j));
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
        // no underflow bound at orders this small).
        write_corrected_powers(batch, c_minus_1, sum_correction_threshold(0.0, 1.0, 1.0));
        return;
    }
    std::int64_t place[element_block];  // positions of the points the sums take
    double zs[element_block];
    double xs[element_block];
    double t[element_block];
    double s[element_block];
    double bases[element_block];          // fl(2/(1 - z)), the power's base
    double base_rounding[element_block];  // d of the power's base (odd_powers.h)
    // The elements whose first term underflowed: position, z, x, F.
    std::int64_t lost[element_block];
    double lost_z[element_block];
    double lost_x[element_block];
    double lost_f[element_block];

    // The far form where the forward sum would take more steps than the far
    // form costs; its constants formed once the first far point comes.
    const bool far = k >= far_min_steps;
    far_constants fc{};
    bool far_ready = false;
    const double far_start = -(2.0 * (c_minus_1 + static_cast<double>(k)) + 1.0);
    std::int64_t far_place[element_block];
    double far_z[element_block];
    double far_f[element_block];

    for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
        const std::int64_t* ib = batch.idx + start;
        std::int64_t len = 0;
        std::int64_t n_far = 0;
        for (std::int64_t i = 0; i < block_len; ++i) {
            const double zi = z[ib[i]];
            if (bounded &&
                proves_underflow(odd_left_ray_log_upper(bc, elem_log(2.0 / (1.0 - zi))))) {
                w_re[ib[i]] = 0.0;
                continue;
            }
            if (far && zi <= far_start) {
                far_place[n_far] = ib[i];
                far_z[n_far] = zi;
                ++n_far;
                continue;
            }
            place[len] = ib[i];
            zs[len] = zi;
            xs[len] = batch.x_half[ib[i]];
            ++len;
        }
        if (n_far > 0) {
            if (!far_ready) {
                fc = make_far_constants(k, c_minus_1);
                far_ready = true;
            }
            left_ray_far(n_far, far_z, far_f, k, oc.v2, fc);
            for (std::int64_t i = 0; i < n_far; ++i) w_re[far_place[i]] = far_f[i];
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
        }
        // The plain sum is exact in form wherever its first term is a normal
        // double; an underflowed start takes the scaled sum instead.  The
        // plain elements are moved to the front, the others listed.
        std::int64_t n_plain = 0;
        std::int64_t n_lost = 0;
        for (std::int64_t i = 0; i < len; ++i) {
            if (t[i] < DBL_MIN) {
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
            base_rounding[n_plain] = base_rounding[i];
            ++n_plain;
        }
        if (n_plain > 0) {
            with_block_length(n_plain,
                              [&](auto n) { sum_block(n, xs, t, s, k, c_minus_1, batch.stop); });
        }
        for (std::int64_t i = 0; i < n_plain; ++i) {
            w_re[place[i]] =
                corrected_for_base(s[i], c_minus_1, base_rounding[i], left_ray_threshold);
        }
        if (n_lost == 0) return;
        left_ray_scaled_sums(n_lost, lost_z, lost_x, k, c_minus_1, lost_f, batch.stop);
        for (std::int64_t i = 0; i < n_lost; ++i) w_re[lost[i]] = lost_f[i];
    });
}

}  // namespace qelm
