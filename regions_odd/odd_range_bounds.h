// Bounds on the logarithm of |F| in the odd family, cheap against the
// evaluators' loops, that prove a value beyond the double range
// (specfun/log_bounds.h).  v1 = v2 + 2k + 1, c = v2 + k + 1.
//
// -1 < z < 1: F = (2/(1 - z))^v2 times a sum of k + 1 positive terms
// (regions_odd/eval_odd_interval.cpp), so at least the power times its
// largest term.
//
// z <= -1, u = 2/(1 - z): F = u^(c-1) sum_j (-k)_j (k+1)_j / ((c)_j j!) x^j
// (regions_odd/eval_odd_left_ray.cpp), whose terms are at most those of
// (1 - x)^k = u^-k, as (k+1)_j <= (c)_j: so 0 < F <= u^v2.
//
// z > 1, u = 2/(1 + z), y = (z - 1)/(z + 1): F = T2 + T1 by the connection
// formula about infinity (regions_odd/eval_odd_right_ray.cpp), T2 =
// (-1)^v2 C2 u^v2 A(u), T1 = (-1)^(v2+k) C1 u^v1 B(u), both sums of positive
// terms.  A(1) = 1/C2 (Chu-Vandermonde, DLMF 15.4.24), so C2 u^v2 <= |T2| <=
// u^v2.  B(u) = 2F1(v1, k+1; 2k+2; u) is at least any of its terms and, by
// Pfaff's transformation (DLMF 15.8.1), y^-(k+1) times a polynomial of degree
// v2 - 1 in u/y whose coefficients are at most binomial ones, so at most
// y^-(v2+k).
#ifndef QELM_ODD_RANGE_BOUNDS_H
#define QELM_ODD_RANGE_BOUNDS_H

#include "core/family_constants.h"
#include "specfun/log_bounds.h"

namespace qelm {

// What the bounds take from the orders, formed once per call.
struct odd_bound_constants {
    double v1;
    double v2;
    double k;
    double c;
    log_sum log_c1;  // ln C1 = ln((v2+k)! k! / ((2k+1)! (v2-1)!))
    log_sum log_c2;  // ln C2 = ln((v2+k)! (2k)! / ((v2+2k)! k!))
};

odd_bound_constants make_odd_bound_constants(const odd_constants& oc);

// A lower bound of ln F(z) for -1 < z < 1.
log_sum odd_interval_log_lower(const odd_bound_constants& b, double z);

// An upper bound of ln F(z) for z <= -1 from ln u, u = 2/(1 - z).
log_sum odd_left_ray_log_upper(const odd_bound_constants& b, double log_u);

// Bounds of ln |T1| and ln |T2| at z > 1, from u and ln u, ln y.
struct odd_right_ray_bounds {
    log_sum t1_lower;
    log_sum t1_upper;
    log_sum t2_lower;
    log_sum t2_upper;
};
odd_right_ray_bounds odd_right_ray_log_bounds(const odd_bound_constants& b, double u, double log_u,
                                              double log_y);

// The same without t1_lower (left empty), which takes the Gamma values of
// T1's largest term: enough to tell where one term dominates the other.
odd_right_ray_bounds odd_right_ray_dominance_bounds(const odd_bound_constants& b, double log_u,
                                                    double log_y);

}  // namespace qelm

#endif
