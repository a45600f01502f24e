// Odd family on the ray z <= -1.  Euler's transformation makes F a power of
// 2/(1 - z) times a polynomial of degree k in x = (1 + z)/2:
//   F = (2/(1 - z))^(c-1) * sum_{j=0..k} (-k)_j (k+1)_j / ((c)_j j!) x^j.
// Here x <= 0, so every term is nonnegative and the sum does not cancel.
#include <cfloat>
#include <cmath>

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

// Far out on the ray the first term (2/(1 - z))^(c-1) underflows although F,
// which decays only like |z|^-v2, is representable: the same sum is carried
// with the first term as mantissa * 2^e and the exponent restored at the end.
double left_ray_scaled(double z, double x_half, std::int64_t k, double c_minus_1) {
    double t;
    std::int64_t e;
    scaled_power(2.0 / (1.0 - z), c_minus_1, t, e);
    double s = t;
    for (std::int64_t j = 1; j <= k; ++j) {
        t = (t * left_ray_ratio(j, k, c_minus_1)) * x_half;
        s = s + t;
        if (s > rescale_above) {
            t *= rescale_factor;
            s *= rescale_factor;
            e += rescale_bits;
        }
    }
    return scaled_to_double(s, e);
}

}  // namespace

void eval_odd_left_ray(const std::int64_t* idx, std::int64_t count, const double* z,
                       const double* x_half, const odd_constants& oc, double* scratch,
                       double* w_re) {
    const std::int64_t k = oc.k;
    const double c_minus_1 = oc.c_minus_1;
    double* xs = scratch;
    double* t = scratch + count;
    double* s = scratch + 2 * count;
    double* first = scratch + 3 * count;

    for (std::int64_t i = 0; i < count; ++i) {
        xs[i] = x_half[idx[i]];
        t[i] = std::pow(2.0 / (1.0 - z[idx[i]]), c_minus_1);
        s[i] = t[i];
        first[i] = t[i];
    }
    for (std::int64_t j = 1; j <= k; ++j) {
        const double r = left_ray_ratio(j, k, c_minus_1);
        for (std::int64_t i = 0; i < count; ++i) {
            t[i] = (t[i] * r) * xs[i];
            s[i] = s[i] + t[i];
        }
    }
    for (std::int64_t i = 0; i < count; ++i) {
        const double zi = z[idx[i]];
        // The plain sum is exact in form wherever its first term is a normal
        // double; only an underflowed start needs the scaled sum.
        const bool first_term_lost = first[i] < DBL_MIN;
        w_re[idx[i]] = (first_term_lost && std::isfinite(zi) && k > 0)
                           ? left_ray_scaled(zi, xs[i], k, c_minus_1)
                           : s[i];
    }
}

}  // namespace qelm
