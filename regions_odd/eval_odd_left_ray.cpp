// Odd family on the ray z <= -1.  Euler's transformation makes F a power of
// 2/(1 - z) times a polynomial of degree k in x = (1 + z)/2:
//   F = (2/(1 - z))^(c-1) * sum_{j=0..k} (-k)_j (k+1)_j / ((c)_j j!) x^j.
// Here x <= 0, so every term is nonnegative and the sum does not cancel.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/element_block.h"
#include "regions_odd/odd_regions.h"
#include "specfun/lane_pair.h"
#include "specfun/scaled_power.h"

namespace qelm {

namespace {

// Ratio of consecutive coefficients, (j - k - 1)(k + j) / (j (c + j - 1)).
inline double left_ray_ratio(std::int64_t j, std::int64_t k, double c_minus_1) {
    return ((static_cast<double>(j - k) - 1.0) * static_cast<double>(k + j)) /
           static_cast<double>(j) / (c_minus_1 + static_cast<double>(j));
}

// Rescale the running term and sum by 2^-rescale_bits once the sum passes this.
constexpr double rescale_above = 0x1p512;
constexpr double rescale_factor = 0x1p-512;
constexpr std::int64_t rescale_bits = 512;
// In the scaled sum, where the terms are kept relative to a growing power of
// two, the sum can also fall: it is scaled up by 2^rescale_bits below this.
constexpr double rescale_below = 0x1p-512;

// Far out on the ray the first term (2/(1 - z))^(c-1) underflows although F,
// which decays only like |z|^-v2, is representable: the same sum is carried
// with the first term as mantissa * 2^e and the exponent restored at the end.
// x is split as x_mant * 2^x_exp and t, s are kept relative to 2^(e + j x_exp)
// after step j, so that a term (growing like |x|^j, |x| up to 1e308) cannot
// overflow between rescalings; the sum is rescaled down above 2^512 and up
// below 2^-512.  All scalings are by powers of two, exact, and s 2^-x_exp is
// formed as a product with that power (-52 <= x_exp <= 1024 for z <= -1, so
// it is a double), which rounds like ldexp where it leaves the normal range.
//
// left_ray_scaled_sums does this for len elements at once, two to a lane pair,
// the coefficient ratio of each step formed once for all: z[i], x[i] in, F[i]
// out.
void left_ray_scaled_sums(std::int64_t len, const double* z, const double* x, std::int64_t k,
                          double c_minus_1, double* f) {
    constexpr std::int64_t max_pairs = (element_block + 1) / 2;
    lane_pair t[max_pairs], s[max_pairs], e[max_pairs], x_mant[max_pairs], x_scale[max_pairs],
        x_exp[max_pairs];
    const std::int64_t n_pairs = (len + 1) / 2;
    for (std::int64_t l = 0; l < 2 * n_pairs; ++l) {
        const std::int64_t g = l / 2;
        const int h = static_cast<int>(l % 2);
        // A spare lane of an odd count sums zeros.
        double t0 = 0.0, m = 0.0;
        std::int64_t e0 = 0;
        int xe = 0;
        if (l < len) {
            scaled_power(2.0 / (1.0 - z[l]), c_minus_1, t0, e0);
            m = std::frexp(x[l], &xe);
        }
        t[g][h] = t0;
        s[g][h] = t0;
        e[g][h] = static_cast<double>(e0);
        x_mant[g][h] = m;
        x_scale[g][h] = std::ldexp(1.0, -xe);
        x_exp[g][h] = static_cast<double>(xe);
    }
    // Where neither rescaling applies the factor is 1, and multiplying by 1
    // returns its operand unchanged.
    const lane_pair down_factor = {rescale_factor, rescale_factor};
    const lane_pair up_factor = {rescale_above, rescale_above};
    const lane_pair one = {1.0, 1.0};
    const lane_pair up_bits = {static_cast<double>(rescale_bits),
                               static_cast<double>(rescale_bits)};
    const lane_pair down_bits = {-static_cast<double>(rescale_bits),
                                 -static_cast<double>(rescale_bits)};
    const lane_pair no_bits = {0.0, 0.0};
    for (std::int64_t j = 1; j <= k; ++j) {
        const double r = left_ray_ratio(j, k, c_minus_1);
        for (std::int64_t g = 0; g < n_pairs; ++g) {
            const lane_pair tn = (t[g] * r) * x_mant[g];
            const lane_pair sn = s[g] * x_scale[g] + tn;
            const lane_pair en = e[g] + x_exp[g];
            const lane_mask down = sn < rescale_below;
            const lane_mask up = sn > rescale_above;
            const lane_pair scale = lane_select(up, down_factor, lane_select(down, up_factor, one));
            t[g] = tn * scale;
            s[g] = sn * scale;
            e[g] = en + lane_select(up, up_bits, lane_select(down, down_bits, no_bits));
        }
    }
    for (std::int64_t i = 0; i < len; ++i)
        f[i] = scaled_to_double(s[i / 2][i % 2], static_cast<std::int64_t>(e[i / 2][i % 2]));
}

template <typename Len>
void sum_block(Len len, const double* xs, double* t, double* s, std::int64_t k, double c_minus_1) {
    for (std::int64_t j = 1; j <= k; ++j)
        add_series_term(len, xs, t, s, left_ray_ratio(j, k, c_minus_1));
}

}  // namespace

// Writes F(z) at the positions idx[0..count) (all with z <= -1).  Works in its
// own block-sized arrays; the driver's scratch is not used.
void eval_odd_left_ray(const region_batch& batch, const odd_constants& oc) {
    const std::int64_t* idx = batch.idx;
    const std::int64_t count = batch.count;
    const double* z = batch.z;
    const double* x_half = batch.x_half;
    double* w_re = batch.w_re;
    const std::int64_t k = oc.k;
    const double c_minus_1 = oc.c_minus_1;
    double xs[element_block];
    double t[element_block];
    double s[element_block];
    double first[element_block];
    // The elements whose first term underflowed: place in the block, z, x, F.
    std::int64_t lost[element_block];
    double lost_z[element_block];
    double lost_x[element_block];
    double lost_f[element_block];

    for (std::int64_t b = 0; b < count; b += element_block) {
        const std::int64_t len = count - b < element_block ? count - b : element_block;
        const std::int64_t* ib = idx + b;
        for (std::int64_t i = 0; i < len; ++i) {
            xs[i] = x_half[ib[i]];
            t[i] = std::pow(2.0 / (1.0 - z[ib[i]]), c_minus_1);
            s[i] = t[i];
            first[i] = t[i];
        }
        if (len == element_block)
            sum_block(full_element_block{}, xs, t, s, k, c_minus_1);
        else
            sum_block(len, xs, t, s, k, c_minus_1);
        // The plain sum is exact in form wherever its first term is a normal
        // double; only an underflowed start needs the scaled sum.
        std::int64_t n_lost = 0;
        for (std::int64_t i = 0; i < len; ++i) {
            const double zi = z[ib[i]];
            w_re[ib[i]] = s[i];
            if (first[i] < DBL_MIN && std::isfinite(zi) && k > 0) {
                lost[n_lost] = i;
                lost_z[n_lost] = zi;
                lost_x[n_lost] = xs[i];
                ++n_lost;
            }
        }
        if (n_lost == 0) continue;
        left_ray_scaled_sums(n_lost, lost_z, lost_x, k, c_minus_1, lost_f);
        for (std::int64_t i = 0; i < n_lost; ++i) w_re[ib[lost[i]]] = lost_f[i];
    }
}

}  // namespace qelm
