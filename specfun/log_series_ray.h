// Pieces shared by the two far rays of the even family, z <= -T and z >= T.
//
// Both rays use the connection formula of 2F1(v2, v1; c; .) to infinity in the
// variable u = 2/(1 -+ z).  The upper parameters differ by the integer 2m, so
// besides a finite sum of 2m terms the formula has a logarithmic series
//   sum_k (v1)_k Gamma(h + k) / (k! (2m + k)!) u^(v1 + k) L_k,
//   L_k = psi(1 + k) + psi(2m + 1 + k) - psi(v1 + k) - psi(h + k) - ln u,
// with h = m + 1/2.  The two rays share its passes.
#ifndef QELM_LOG_SERIES_RAY_H
#define QELM_LOG_SERIES_RAY_H

#include <cmath>
#include <cstdint>

namespace qelm {

// Upper bound on the passes of the logarithmic series.
constexpr std::int32_t log_series_max_passes = 10000;

// Relative size of the last term below which an element counts as converged.
constexpr double log_series_tolerance = 1e-16;

// How the half-integer factor m + k - 1/2 of the term ratio is rounded: the
// left ray forms (m - 0.5) + k, the right ray (m + k) - 0.5 (the same number
// whenever both are exact, which holds for every valid order).
enum class half_shift { before_k, after_k };

// Advances the logarithmic series of all `count` elements together, passes
// k = 1, 2, ..., until every element's last term d has |d / S2| < tolerance
// (a NaN ratio never passes; an element whose coefficient is 0 can no longer
// change and is not waited for) or log_series_max_passes have run.  u, bracket,
// coef and sum hold u, L_0, the first coefficient and S2 = coef * L_0 of each
// element; bracket, coef and sum are updated in place.  Returns the number of
// passes run.
std::int32_t run_log_series(std::int64_t count, const double* u, double* bracket, double* coef,
                            double* sum, double v1, std::int32_t m, half_shift shift);

}  // namespace qelm

#endif
