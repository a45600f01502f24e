// Per-call constants and collective passes of the logarithmic series that the
// two far rays of the even family share.
#include "specfun/log_series_ray.h"

#include <cmath>

#include "specfun/lane_pair.h"

namespace qelm {

std::int32_t run_log_series(std::int64_t count, const double* u, double* bracket, double* coef,
                            double* sum, double v1, std::int32_t m, half_shift shift) {
    const std::int64_t m64 = m;
    const double m_minus_half = static_cast<double>(m64) - 0.5;
    std::int32_t k = 1;
    for (; k <= log_series_max_passes; ++k) {
        // Pass constants: the increments of L_k = psi(1+k) + psi(2m+1+k)
        // - psi(v1+k) - psi(h+k) - ln u and the term ratio g_k.
        const double kd = static_cast<double>(k);
        const double two_m_k = static_cast<double>(2 * m64 + k);
        const double v1_k_1 = (v1 + kd) - 1.0;
        const double m_k_half = static_cast<double>(m64 + k) - 0.5;
        const double inv_k = 1.0 / kd;
        const double inv_two_m_k = 1.0 / two_m_k;
        const double inv_v1_k_1 = 1.0 / v1_k_1;
        const double inv_m_k_half = 1.0 / m_k_half;
        const double half_factor = shift == half_shift::before_k ? m_minus_half + kd : m_k_half;
        const double g = ((v1_k_1 * half_factor) / kd) / two_m_k;

        // Elements two at a time in lane pairs, each component the scalar
        // arithmetic below; an element counts as pending while its last term
        // is not small against its sum.  Written so that a NaN ratio counts
        // as pending.  An element whose coefficient is 0 (underflowed, or z
        // infinite) adds only 0 * L from here on: its sum cannot change, so
        // it does not hold the passes of the others.
        lane_mask pending_pairs = {0, 0};
        std::int64_t i = 0;
        for (; i + 2 <= count; i += 2) {
            const lane_pair l =
                (((lane_load(bracket + i) + inv_k) + inv_two_m_k) - inv_v1_k_1) - inv_m_k_half;
            const lane_pair s = (lane_load(coef + i) * g) * lane_load(u + i);
            const lane_pair d = s * l;
            const lane_pair total = lane_load(sum + i) + d;
            lane_store(bracket + i, l);
            lane_store(coef + i, s);
            lane_store(sum + i, total);
            pending_pairs =
                pending_pairs - ((s != 0.0) & ~(lane_abs(d / total) < log_series_tolerance));
        }
        std::int64_t pending = pending_pairs[0] + pending_pairs[1];
        for (; i < count; ++i) {
            const double l = (((bracket[i] + inv_k) + inv_two_m_k) - inv_v1_k_1) - inv_m_k_half;
            const double s = (coef[i] * g) * u[i];
            const double d = s * l;
            const double total = sum[i] + d;
            bracket[i] = l;
            coef[i] = s;
            sum[i] = total;
            pending += (s != 0.0) && !(std::fabs(d / total) < log_series_tolerance);
        }
        if (pending == 0) return k;
    }
    return log_series_max_passes;
}

}  // namespace qelm
