// Even family on the ray z <= -T: the connection formula to infinity in
// u = 2/(1 - z) (0 < u <= 1/2), degenerate because the upper parameters v2 and
// v1 = v2 + 2m differ by an integer.  F = S1 + S2 with the finite sum
//   S1 = Gamma(c)/Gamma(v1) sum_{k<2m} (v2)_k Gamma(2m-k) / (k! Gamma(h-k)) u^(v2+k)
// and the logarithmic series S2 of log_series_ray.h times (-1)^m / pi.
#include <cmath>

#include "core/numeric_constants.h"
#include "regions_even/even_regions.h"
#include "specfun/log_series_ray.h"
#include "specfun/scaled_power.h"

namespace qelm {

// Writes F(z) into w_re at the positions idx[0..count) (all with z <= -T).
void eval_even_left_ray(const region_batch& batch, const even_constants& ec) {
    const std::int64_t* idx = batch.idx;
    const std::int64_t count = batch.count;
    const double* z = batch.z;
    double* scratch = batch.scratch;
    double* w_re = batch.w_re;
    const ray_constants rc = make_ray_constants(ec);
    const std::int64_t m = ec.m;
    const std::int64_t two_m = 2 * m;
    const double v1 = ec.v1;
    const double v2 = static_cast<double>(ec.v2_int);
    const double r = ((m % 2 == 0) ? 1.0 : -1.0) / pi;

    double* u = scratch;
    double* log_u = scratch + count;
    double* s1 = scratch + 2 * count;
    double* t = scratch + 3 * count;
    double* bracket = scratch + 4 * count;
    double* coef = scratch + 5 * count;
    double* s2 = scratch + 6 * count;

    for (std::int64_t i = 0; i < count; ++i) {
        u[i] = 2.0 / (1.0 - z[idx[i]]);
        log_u[i] = std::log(u[i]);
    }

    // Finite sum, term by term through the ratio of consecutive terms.
    if (m == 0) {
        for (std::int64_t i = 0; i < count; ++i) s1[i] = 0.0;
    } else {
        for (std::int64_t i = 0; i < count; ++i) {
            const double a = v2 * log_u[i];
            t[i] = power_times_exp_needed(a, rc.a_fin) ? power_times_exp(u[i], v2, rc.a_fin)
                                                       : std::exp(a + rc.a_fin);
            s1[i] = t[i];
        }
        for (std::int64_t k = 1; k <= two_m - 1; ++k) {
            const double kd = static_cast<double>(k);
            const double f =
                (((rc.h - kd) *
                  (static_cast<double>(static_cast<std::int64_t>(ec.v2_int) + k) - 1.0)) /
                 kd) /
                static_cast<double>(two_m - k);
            for (std::int64_t i = 0; i < count; ++i) {
                t[i] = (t[i] * f) * u[i];
                s1[i] = s1[i] + t[i];
            }
        }
    }

    // First term of the logarithmic series; L_0 = ln(e/u).
    for (std::int64_t i = 0; i < count; ++i) {
        bracket[i] = ((rc.psi_1 - log_u[i]) + rc.psi_two_m_1) - rc.psi_v1 - rc.psi_h;
        const double a = v1 * log_u[i];
        coef[i] = (power_times_exp_needed(a, rc.b_log) ? power_times_exp(u[i], v1, rc.b_log)
                                                       : std::exp(a + rc.b_log)) *
                  r;
        s2[i] = coef[i] * bracket[i];
    }

    run_log_series(count, u, bracket, coef, s2, v1, ec.m, half_shift::before_k);

    for (std::int64_t i = 0; i < count; ++i) w_re[idx[i]] = s1[i] + s2[i];
}

}  // namespace qelm
