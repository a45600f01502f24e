// Powers far outside the double range, as scaled numbers (specfun/scaled.h).
#ifndef QELM_SCALED_POWER_H
#define QELM_SCALED_POWER_H

#include <cmath>
#include <cstdint>

#include "specfun/scaled.h"

namespace qelm {

// base^n with its mantissa in [0.5, 1), for finite base > 0 and integral
// n >= 0 (n up to 2^53).  Exact scaling by powers of two; the mantissa carries
// about one rounding per 1022 units of n.
scaled scaled_power(double base, double n);

// exp(n ln u + b) loses about |n ln u| ulps to the rounding of its argument
// (ln u itself and the product).  Where |n ln u| > power_exp_direct_max and
// exp(b) is a normal double, power_times_exp forms u^n by scaled_power instead
// (about one rounding per 1022 units of n) and returns u^n exp(b); elsewhere
// the callers keep their exp form.
constexpr double power_exp_direct_max = 32.0;
inline bool power_times_exp_needed(double n_log_u, double b) {
    return std::fabs(n_log_u) > power_exp_direct_max && std::fabs(b) < 700.0;
}

// u^n exp(b) for 0 < u < 1, integral n >= 1 and |b| < 700.
double power_times_exp(double u, double n, double b);

}  // namespace qelm

#endif
