// Even family on 0 < z < 1: F(z) = 2F1(v1, v2; (v1 + v2 + 1)/2; (1 + z)/2).
//
// There x = (1 + z)/2 lies in (1/2, 1) and the power series converges slowly,
// so the value is built from the closed form for the orders (1, 1),
//   2F1(1, 1; 3/2; x) = (pi/2 + asin z) / sqrt(1 - z^2),
// raised to (2m + 1, 1) by a two-term recurrence in the first order (step +2)
// and then to (2m + v2, v2) = (v1, v2) by a three-term recurrence that raises
// both orders by one.  Every step is exact algebra in z; all terms are positive.

#include <cmath>
#include <cstdint>

#include "driver/family.h"

namespace qelm {

namespace {
constexpr double half_pi = 1.5707963267948966;
}  // namespace

// Writes w_re[idx[i]] = F(z[idx[i]]) for the count listed elements (0 < z < 1).
// Uses scratch arrays 0..4; w_im and all other positions are left alone.
void eval_even_right_unit(const std::int64_t* idx, std::int64_t count, const double* z,
                          const even_constants& ec, double* scratch, double* w_re) {
    double* zz = scratch;              // the gathered points
    double* q = scratch + count;       // (1 - z)(1 + z) > 0
    double* y = scratch + 2 * count;   // current value
    double* aux = scratch + 3 * count; // value one step behind y (three-term recurrence)
    double* next = scratch + 4 * count;

    for (std::int64_t i = 0; i < count; ++i) zz[i] = z[idx[i]];
    for (std::int64_t i = 0; i < count; ++i) q[i] = (1.0 - zz[i]) * (1.0 + zz[i]);
    // Orders (1, 1).
    for (std::int64_t i = 0; i < count; ++i) y[i] = (std::asin(zz[i]) + half_pi) / std::sqrt(q[i]);

    // (2k - 1, 1) -> (2k + 1, 1):
    //   F_{k} = (z + F_{k-1}) (k + 1/2) / (k (1 - z^2)).
    const std::int64_t m = ec.m;
    for (std::int64_t k = 1; k <= m; ++k) {
        const double kd = static_cast<double>(k);
        const double f = (0.5 + kd) / kd;
        for (std::int64_t i = 0; i < count; ++i) y[i] = ((zz[i] + y[i]) * f) / q[i];
    }

    // (2m + j, j) -> (2m + j + 1, j + 1), starting from (2m, 0) where F = 1:
    //   F_{j} = (z F_{j-1} + F_{j-2}) (2m + 2j + 1)(2m + 2j - 1) / ((2m + j) j (1 - z^2)).
    // The integer factors are formed in 64 bits, so no order can overflow them.
    for (std::int64_t i = 0; i < count; ++i) aux[i] = 1.0;
    const std::int64_t two_m = 2 * m;
    const std::int64_t v2 = ec.v2_int;
    for (std::int64_t j = 1; j <= v2 - 1; ++j) {
        const double odd_hi = static_cast<double>(two_m + 2 * j + 1);
        const double odd_lo = static_cast<double>(two_m + 2 * j - 1);
        const double g = ((odd_hi * odd_lo) / static_cast<double>(two_m + j)) / static_cast<double>(j);
        for (std::int64_t i = 0; i < count; ++i) next[i] = ((zz[i] * y[i] + aux[i]) * g) / q[i];
        for (std::int64_t i = 0; i < count; ++i) {
            aux[i] = y[i];
            y[i] = next[i];
        }
    }

    for (std::int64_t i = 0; i < count; ++i) w_re[idx[i]] = y[i];
}

}  // namespace qelm
