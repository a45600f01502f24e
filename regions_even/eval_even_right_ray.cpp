// Even family on the ray z >= T, value on the lower side of the cut, F(x - i0):
// the connection formula to infinity in u = 2/(1 + z) (0 < u <= 1/2), with
// ln(-x) = ln x + i pi.  Re F = S1 + S2, the two sums of ray_sums.h, S1 times
// (-1)^v2 and S2 times (-1)^(m+v2).  Im F is the i pi part, (-1)^(m+v2)
// Gamma(c) Gamma(h) / (Gamma(v2) (2m)!) u^v1 2F1(v1, h; 2m+1; u), evaluated
// after Pfaff's transformation as (1 - u)^(-h) times a polynomial of degree
// v2 - 1 in q = u/(u - 1).  The degenerate connection formula is DLMF 15.8.8,
// Pfaff's transformation DLMF 15.8.1.
//
// Accuracy: docs/accuracy.md, even family, z >= T (real part as on z <= -T,
// peak 33 ulps for orders up to 10; imaginary part peak 32 for orders up to
// 10, 315 at orders 11 to 100).
// Limits: finite z only (z = +Inf is the row even_plus_infinity); both parts
// underflow far out for large orders.  Cost as on z <= -T plus v2 - 1 terms
// of the imaginary part.
#include <cmath>

#include "core/numeric_constants.h"
#include "regions_even/even_regions.h"
#include "specfun/exp.h"
#include "specfun/log.h"
#include "specfun/ray_sums.h"
#include "specfun/scaled_power.h"
#include "specfun/specfun.h"

namespace qelm {

// Writes Re F and Im F into w_re, w_im at the positions idx[0..count) (all
// with z >= T); notes a logarithmic series stopped at its pass cap.
void eval_even_right_ray(const region_batch& batch, const even_constants& ec) {
    const std::int64_t* idx = batch.idx;
    const std::int64_t count = batch.count;
    const double* z = batch.z;
    double* scratch = batch.scratch;
    double* w_re = batch.w_re;
    double* w_im = batch.w_im;
    const ray_constants rc = make_ray_constants(ec);
    const std::int64_t m = ec.m;
    const std::int64_t v2_int = ec.v2_int;
    const double v1 = ec.v1;
    const double v2 = static_cast<double>(v2_int);
    const double sign_1 = ec.sign_v2;
    const double sign_2 = ec.sign_m_v2;
    const double two_m = static_cast<double>(m) * 2.0;
    const double c_log =
        ((log_gamma(rc.c) + log_gamma(rc.h)) - log_gamma(v2)) - log_gamma(rc.two_m_1);
    const double r = sign_2 / pi;

    double* u = scratch;
    double* log_u = scratch + count;
    double* s1 = scratch + 2 * count;
    double* work = scratch + 3 * count;
    double* t = work;  // free again once the sums are formed
    double* s2 = scratch + 6 * count;
    double* q = scratch + 7 * count;

    for (std::int64_t i = 0; i < count; ++i) {
        u[i] = 2.0 / (z[idx[i]] + 1.0);
        log_u[i] = elem_log(u[i]);
    }

    const log_series_outcome series =
        ray_sums(count, u, log_u, rc.sums, sign_1, r, work, s1, s2, batch.stop);
    if (stop_requested(batch)) return;
    if (series.pending != 0) *batch.notes |= note_series_capped;

    // Re F(z) = (-1)^v2 F(-z) with F(-z) > 0 (Pfaff: a series of positive
    // terms), so an underflowed real part is the zero of sign (-1)^v2.
    for (std::int64_t i = 0; i < count; ++i) {
        const double re = s1[i] + s2[i];
        w_re[idx[i]] = (re == 0.0) ? sign_1 * 0.0 : re;
    }

    // Imaginary part: the terms of the polynomial all carry the sign (-1)^(m+v2).
    for (std::int64_t i = 0; i < count; ++i) {
        const double a = v1 * log_u[i];
        const double g = rc.h * elem_log(1.0 - u[i]);
        t[i] = sign_2 * (power_times_exp_needed(a, c_log - g) ? power_times_exp(u[i], v1, c_log - g)
                                                              : elem_exp((c_log + a) - g));
        w_im[idx[i]] = t[i];
        q[i] = u[i] / (u[i] - 1.0);
    }
    std::int64_t polled = 0;
    for (std::int64_t k = 1; k <= v2_int - 1; ++k) {
        if (stop_requested_after(batch.stop, polled, count)) return;
        const double p = ((static_cast<double>(k - v2_int) * (static_cast<double>(m + k) - 0.5)) /
                          (two_m + static_cast<double>(k))) /
                         static_cast<double>(k);
        for (std::int64_t i = 0; i < count; ++i) {
            t[i] = (q[i] * p) * t[i];
            w_im[idx[i]] += t[i];
        }
    }
}

}  // namespace qelm
