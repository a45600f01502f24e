// Bounds on ln |F| in the odd family (see odd_range_bounds.h).
#include "regions_odd/odd_range_bounds.h"

#include <cmath>

#include "specfun/log.h"
#include "specfun/specfun.h"

namespace qelm {

namespace {

// The peak index of B's series is taken at most this large: a smaller index
// still gives a term, and the log-Gamma calls stay accurate.
constexpr double connection_peak_index_max = 0x1p52;

log_sum plus(log_sum a, const log_sum& b) {
    a.value += b.value;
    a.mass += b.mass;
    return a;
}

}  // namespace

odd_bound_constants make_odd_bound_constants(const odd_constants& oc) {
    odd_bound_constants b{};
    b.v1 = oc.v1;
    b.v2 = oc.v2;
    b.k = static_cast<double>(oc.k);
    b.c = oc.v2 + b.k + 1.0;
    const double lg_v2_k_1 = log_gamma(b.c);  // ln (v2 + k)!
    const double lg_k_1 = log_gamma(b.k + 1.0);
    add_part(b.log_c1, lg_v2_k_1);
    add_part(b.log_c1, lg_k_1);
    add_part(b.log_c1, -log_gamma(2.0 * b.k + 2.0));
    add_part(b.log_c1, -log_gamma(b.v2));
    add_part(b.log_c2, lg_v2_k_1);
    add_part(b.log_c2, log_gamma(2.0 * b.k + 1.0));
    add_part(b.log_c2, -log_gamma(b.v2 + 2.0 * b.k + 1.0));
    add_part(b.log_c2, -lg_k_1);
    return b;
}

log_sum odd_interval_log_lower(const odd_bound_constants& b, double z) {
    // Terms C(k, j) (v2)_j / (c)_j r^j, r = (1 + z)/(1 - z); they grow while
    // (c + j)(j + 1) < r (k - j)(v2 + j).
    const double r = (1.0 + z) / (1.0 - z);
    const double root =
        larger_root(1.0 + r, (b.c + 1.0) - r * (b.k - b.v2), b.c - r * (b.k * b.v2));
    const double j = std::floor(std::fmin(root, b.k));
    log_sum s;
    add_power(s, b.v2, elem_log(2.0 / (1.0 - z)));
    add_part(s, log_gamma(b.k + 1.0));
    add_part(s, -log_gamma(j + 1.0));
    add_part(s, -log_gamma((b.k - j) + 1.0));
    add_part(s, log_gamma(b.v2 + j));
    add_part(s, -log_gamma(b.v2));
    add_part(s, -log_gamma(b.c + j));
    add_part(s, log_gamma(b.c));
    add_power(s, j, elem_log(r));
    return s;
}

log_sum odd_left_ray_log_upper(const odd_bound_constants& b, double log_u) {
    log_sum s;
    add_power(s, b.v2, log_u);
    return s;
}

odd_right_ray_bounds odd_right_ray_dominance_bounds(const odd_bound_constants& b, double log_u,
                                                    double log_y) {
    odd_right_ray_bounds r;
    add_power(r.t2_upper, b.v2, log_u);
    r.t2_lower = plus(b.log_c2, r.t2_upper);
    add_power(r.t1_upper, b.v1, log_u);
    r.t1_upper = plus(b.log_c1, r.t1_upper);
    add_power(r.t1_upper, -(b.v2 + b.k), log_y);
    return r;
}

odd_right_ray_bounds odd_right_ray_log_bounds(const odd_bound_constants& b, double u, double log_u,
                                              double log_y) {
    odd_right_ray_bounds r = odd_right_ray_dominance_bounds(b, log_u, log_y);
    log_sum power_u;
    add_power(power_u, b.v1, log_u);
    const double kp1 = b.k + 1.0;
    const double j = gauss_peak_index(b.v1, kp1, 2.0 * kp1, u, connection_peak_index_max);
    r.t1_lower = plus(b.log_c1, power_u);
    add_gauss_term(r.t1_lower, b.v1, kp1, 2.0 * kp1, log_u, j);
    return r;
}

}  // namespace qelm
