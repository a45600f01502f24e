// Deviance term bd0(k, x) = k ln(k/x) + x - k (Loader).  When x is close to
// k the direct form cancels; there it is summed as
// bd0 = (k - x) v + 2k sum_{j >= 1} v^(2j+1) / (2j+1),  v = (k - x)/(k + x).
#include <cmath>
#include <cstdint>
#include <limits>

#include "specfun/log.h"
#include "specfun/specfun.h"

namespace qelm {

namespace {

constexpr double near_ratio = 0.1;  // series when |k - x| < 0.1 (k + x)

}  // namespace

// bd0(k, x) for k >= 1 and x > 0, accurate also when x is close to k.
double deviance_term(std::int32_t k, double x) {
    const double kd = static_cast<double>(k);
    if (near_ratio * (x + kd) > std::fabs(kd - x)) {
        const double v = (kd - x) / (kd + x);
        double s = (kd - x) * v;
        double ej = (2.0 * kd) * v;
        const double v2 = v * v;
        // |v| < 0.1, so the terms fall by 100 per step and the sum settles
        // within a few steps; the counter stops at the end of its range.
        constexpr std::int32_t j_last = std::numeric_limits<std::int32_t>::max();
        for (std::int32_t j = 3;; j += 2) {
            ej = ej * v2;
            const double s1 = ej / static_cast<double>(j) + s;
            if (s1 == s) return s1;
            s = s1;
            if (j > j_last - 2) break;
        }
    }
    return (elem_log(kd / x) * kd + x) - kd;
}

}  // namespace qelm
