// Odd family on the ray z <= -1.  Euler's transformation makes F a power of
// 2/(1 - z) times a polynomial of degree k in x = (1 + z)/2:
//   F = (2/(1 - z))^(c-1) * sum_{j=0..k} (-k)_j (k+1)_j / ((c)_j j!) x^j.
// Here x <= 0, so every term is nonnegative and the sum does not cancel.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "driver/element_block.h"
#include "driver/family.h"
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
// below 2^-512.  All scalings are by powers of two, exact.
double left_ray_scaled(double z, double x_half, std::int64_t k, double c_minus_1) {
    double t;
    std::int64_t e;
    scaled_power(2.0 / (1.0 - z), c_minus_1, t, e);
    int x_exp = 0;
    const double x_mant = std::frexp(x_half, &x_exp);
    double s = t;
    for (std::int64_t j = 1; j <= k; ++j) {
        t = (t * left_ray_ratio(j, k, c_minus_1)) * x_mant;
        s = std::ldexp(s, -x_exp) + t;
        e += x_exp;
        if (s > rescale_above) {
            t *= rescale_factor;
            s *= rescale_factor;
            e += rescale_bits;
        } else if (s < rescale_below) {
            t *= rescale_above;
            s *= rescale_above;
            e -= rescale_bits;
        }
    }
    return scaled_to_double(s, e);
}

template <typename Len>
void sum_block(Len len, const double* xs, double* t, double* s, std::int64_t k,
               double c_minus_1) {
    for (std::int64_t j = 1; j <= k; ++j) add_series_term(len, xs, t, s, left_ray_ratio(j, k, c_minus_1));
}

}  // namespace

// Writes F(z) at the positions idx[0..count) (all with z <= -1).  Works in its
// own block-sized arrays; the driver's scratch is not used.
void eval_odd_left_ray(const std::int64_t* idx, std::int64_t count, const double* z,
                       const double* x_half, const odd_constants& oc, double* /*scratch*/,
                       double* w_re) {
    const std::int64_t k = oc.k;
    const double c_minus_1 = oc.c_minus_1;
    double xs[element_block];
    double t[element_block];
    double s[element_block];
    double first[element_block];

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
        for (std::int64_t i = 0; i < len; ++i) {
            const double zi = z[ib[i]];
            // The plain sum is exact in form wherever its first term is a normal
            // double; only an underflowed start needs the scaled sum.
            const bool first_term_lost = first[i] < DBL_MIN;
            w_re[ib[i]] = (first_term_lost && std::isfinite(zi) && k > 0)
                              ? left_ray_scaled(zi, xs[i], k, c_minus_1)
                              : s[i];
        }
    }
}

}  // namespace qelm
