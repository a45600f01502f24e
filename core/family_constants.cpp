// The quantities that a call forms once for the region evaluators of its family.
#include <cstdint>

#include "core/family_constants.h"
#include "core/numeric_constants.h"
#include "specfun/digamma_pair.h"
#include "specfun/log_gamma_pair.h"
#include "specfun/specfun.h"

namespace qelm {

even_constants make_even_constants(double v1, double v2) {
    even_constants ec{};
    ec.v1 = v1;
    ec.v2 = v2;
    ec.c_minus_1 = ((v1 + v2) - 1.0) * 0.5;
    ec.m = static_cast<std::int32_t>((v1 - v2) * 0.5);
    ec.v2_int = static_cast<std::int32_t>(v2);
    ec.two_m = 2 * ec.m;        // <= v1 - v2 < 2^31
    ec.two_m_1 = ec.two_m + 1;  // <= v1
    ec.m_half = static_cast<double>(ec.m) + 0.5;
    ec.t_split = t_split(v1, ec.m);
    ec.sign_v2 = (ec.v2_int % 2 == 0) ? 1.0 : -1.0;
    ec.sign_m_v2 = ((ec.m + ec.v2_int) % 2 == 0) ? 1.0 : -1.0;  // m + v2 = (v1 + v2)/2
    return ec;
}

odd_constants make_odd_constants(double v1, double v2) {
    odd_constants oc{};
    oc.v1 = v1;
    oc.v2 = v2;
    oc.c_minus_1 = ((v1 + v2) - 1.0) * 0.5;
    oc.k = static_cast<std::int32_t>(((v1 - v2) - 1.0) * 0.5);
    return oc;
}

double_double log_centre_value(double v1, double v2) {
    const double a = ((v1 + v2) + 1.0) * 0.5;
    const double b = (v1 + 1.0) * 0.5;
    const double c = (v2 + 1.0) * 0.5;
    const double_double ratio =
        dd_sub(dd_sub(log_gamma_pair(a), log_gamma_pair(b)), log_gamma_pair(c));
    return dd_add(ratio, {ln_sqrt_pi_hi, ln_sqrt_pi_lo});
}

ray_digammas make_ray_digammas(double v1, std::int32_t m) {
    const std::int64_t two_m_1 = 2 * static_cast<std::int64_t>(m) + 1;
    return {digamma(1.0), digamma(static_cast<double>(two_m_1)), digamma(v1),
            digamma(static_cast<double>(m) + 0.5)};
}

ray_constants make_ray_constants(const even_constants& ec) {
    ray_constants rc{};
    const std::int64_t m = ec.m;
    const std::int64_t two_m = 2 * m;
    rc.c = static_cast<double>(m + static_cast<std::int64_t>(ec.v2_int)) + 0.5;
    rc.h = static_cast<double>(m) + 0.5;
    rc.two_m_1 = static_cast<double>(two_m) + 1.0;
    // In pairs: each ln Gamma is of size v ln v, and a_fin, b_log go into exp
    // (one double would carry an absolute error of about eps v ln v into the
    // values' relative error).  Five log_gamma_pair per call.
    const double_double lg_c = log_gamma_pair(rc.c);
    const double_double lg_h = log_gamma_pair(rc.h);
    ray_sum_constants& sc = rc.sums;
    sc.v1 = ec.v1;
    sc.v2 = ec.v2_int;
    sc.m = ec.m;
    if (m >= 1) {
        sc.a_fin = dd_sub(
            dd_sub(dd_add(lg_c, log_gamma_pair(static_cast<double>(two_m))), log_gamma_pair(ec.v1)),
            lg_h);
    }
    sc.b_log = dd_add(dd_sub(dd_sub(lg_c, log_gamma_pair(static_cast<double>(ec.v2_int))),
                             log_gamma_pair(rc.two_m_1)),
                      lg_h);
    sc.psi = make_ray_digammas(ec.v1, ec.m);
    sc.bracket_constant =
        dd_sub(dd_sub(dd_add(digamma_pair(1.0), digamma_pair(rc.two_m_1)), digamma_pair(ec.v1)),
               digamma_pair(rc.h));
    return rc;
}

}  // namespace qelm
