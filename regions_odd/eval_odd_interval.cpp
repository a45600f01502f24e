// Odd family on -1 < z < 1.  Pfaff's transformation turns F into k + 1 terms:
//   F = (2/(1 - z))^v2 * sum_{j=0..k} (-k)_j (v2)_j / ((c)_j j!) w^j,
// w = (1 + z)/(z - 1) < 0, so every term is positive and the sum does not cancel.
#include <cmath>

#include "driver/family.h"

namespace qelm {

void eval_odd_interval(const std::int64_t* idx, std::int64_t count, const double* z,
                       const odd_constants& oc, double* scratch, double* w_re) {
    const std::int64_t k = oc.k;
    const double v2 = oc.v2;
    const double c_minus_1 = oc.c_minus_1;
    double* w = scratch;
    double* t = scratch + count;
    double* s = scratch + 2 * count;

    for (std::int64_t i = 0; i < count; ++i) {
        const double zi = z[idx[i]];
        w[i] = (1.0 + zi) / (zi - 1.0);
        t[i] = std::pow(2.0 / (1.0 - zi), v2);
        s[i] = t[i];
    }
    for (std::int64_t j = 1; j <= k; ++j) {
        // Ratio of consecutive coefficients, (j - k - 1)(v2 + j - 1) / (j (c + j - 1)).
        const double jd = static_cast<double>(j);
        const double r = ((static_cast<double>(j - k) - 1.0) * ((v2 + jd) - 1.0)) / jd /
                         (c_minus_1 + jd);
        for (std::int64_t i = 0; i < count; ++i) {
            t[i] = (t[i] * r) * w[i];
            s[i] = s[i] + t[i];
        }
    }
    for (std::int64_t i = 0; i < count; ++i) w_re[idx[i]] = s[i];
}

}  // namespace qelm
