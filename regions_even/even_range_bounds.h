// Bounds on the logarithm of |F| in the even family, cheap against the
// evaluators' loops, that prove a value or part beyond the double range
// (specfun/log_bounds.h).  v1 = 2m + v2, h = m + 1/2, c = m + v2 + 1/2.
//
// z < -1, u = 2/(1 - z): Pfaff's transformation (DLMF 15.8.1) and Euler's
// integral (DLMF 15.6.1) give
//   F = u^v2 2F1(1/2 - m, v2; c; w) = u^v2 / B(v2, h) int_0^1 t^(v2-1) (1-t)^(h-1) (1 - w
//   t)^(m-1/2) dt
// with w = (1 + z)/(z - 1) in (0, 1): so 0 < F <= u^v2 for m >= 1, and, since
// 1 - w t >= 1 - w = u, F <= u^(v2 - 1/2) for m = 0.  On z > 1 the real part
// is (-1)^v2 F(-z), bounded alike with u = 2/(1 + z).
//
// z > 1, u = 2/(1 + z), y = (z - 1)/(z + 1): |Im F| = G u^v1 y^(1-c) P(y)
// (regions_even/eval_even_right_interval.cpp), P of degree v2 - 1 with
// positive coefficients, P(0) = 1 and P(1) = Gamma(h) Gamma(v1) /
// (Gamma(c-1) (2m)!) (Chu-Vandermonde, DLMF 15.4.24); for 0 < y < 1 then
// max(1, P(1) y^(v2-1)) <= P(y) <= P(1).
//
// 0 < z < 1, x = (1 + z)/2: F is a series of positive terms in x, so at least
// its largest term.
#ifndef QELM_EVEN_RANGE_BOUNDS_H
#define QELM_EVEN_RANGE_BOUNDS_H

#include <cmath>

#include "core/family_constants.h"
#include "core/region.h"
#include "specfun/log_bounds.h"

namespace qelm {

// From this first order on the rays form their real part's bound (once per
// call eight log-Gamma calls; per element a comparison, and the bound itself
// only beyond the |z| where it can cut, see gather_ray_in_range): the ray
// sums cost far more per element.
constexpr double ray_bounds_worth_order = 64.0;

// From this many terms of an imaginary part's finite sum (about a nanosecond
// each) on, its bounds (two logarithms and a few operations per element)
// cost less than a tenth of the sum.
constexpr double imag_bounds_worth_terms = 100.0;

// What the bounds take from the orders, formed once per call.
struct even_bound_constants {
    double v1;
    double v2;
    double c;
    double h;
    bool m_zero;
    log_sum log_g;   // ln G = ln(Gamma(c) Gamma(c-1) / (Gamma(v1) Gamma(v2)))
    log_sum log_p1;  // ln P(1) = ln(Gamma(h) Gamma(v1) / (Gamma(c-1) (2m)!))
};

even_bound_constants make_even_bound_constants(const even_constants& ec);

// An upper bound of ln |F(z)| for z < -1, and of ln |Re F(z)| for z > 1, from
// log_u = ln u, u = 2/(1 + |z|).
log_sum even_real_log_upper(const even_bound_constants& b, double log_u);

// The |z| up to which even_real_log_upper (at orders v2, m = 0 or not) cannot
// place an element below the double range: elements nearer need no bound,
// and an interval whose |z| < T stays within it need not form the bounds at
// all (small or v1 >> v2 orders, where u^v2 stays far inside the range).
// Per call, no log-Gamma call.
double even_real_bound_reach(double v2, bool m_zero);

// Lower and upper bounds of ln |Im F(z)| for z > 1 from ln u and ln y.
log_sum even_imag_log_lower(const even_bound_constants& b, double log_u, double log_y);
log_sum even_imag_log_upper(const even_bound_constants& b, double log_u, double log_y);

// The elements of a ray batch (|z| >= T) whose real part the bound does not
// place below the double range, gathered in order (the bound is formed only
// beyond the |z| from which u^e, e the exponent of even_real_log_upper, can
// fall below the range; nearer elements are kept at the cost of a
// comparison): u = 2/(1 + |z|) as the
// pair of specfun/ray_sums.h's ray_argument into u[0..n) and u_lo[0..n);
// every element's bound (0 when not bounded, which keeps it) into
// log_bound[0..count).  Returns n.
std::int64_t gather_ray_in_range(const region_batch& batch, bool bounded,
                                 const even_bound_constants& b, double* u, double* u_lo,
                                 double* log_bound);

// A lower bound of ln F(z) for -1 < z < 1 from x = (1 + z)/2.
log_sum even_unit_log_lower(const even_bound_constants& b, double x);

// Whether F(0) overflows.  F grows with z on -1 < z < 1 (every term of its
// series grows with x), so then F overflows on all of 0 < z < 1, and
// otherwise nowhere on -1 <= z < 0.  Below the order sum 2000 it cannot:
// F(0) = sqrt(pi) Gamma(a + b - 1/2) / (Gamma(a) Gamma(b)), a + b = (v1 +
// v2)/2 + 1, is below sqrt(pi) / B(a, b) <= sqrt(pi) (a + b - 1) 2^(a + b -
// 2), far inside the double range; above it, one ln F(0) pair per call.
bool centre_overflows(const even_constants& ec);

// As F, the bound even_unit_log_lower grows with z: an element at or above a z
// whose bound proved overflow overflows too, and the bound cannot prove it at
// or below a z where it failed.  A call keeps those two z, so that only the
// elements between them are bounded (about 2 ln n of n points in random
// order), the others cost a comparison.  Each element's value stays its own
// (+Inf, or the evaluator's own value, which is then +Inf too).
struct unit_overflow_record {
    double proved_from = HUGE_VAL;
    double failed_up_to = -HUGE_VAL;
};

// Whether F(z) provably overflows (-1 < z < 1), x = (1 + z)/2; updates the
// record.
bool unit_overflows(const even_bound_constants& b, double z, double x,
                    unit_overflow_record& record);

}  // namespace qelm

#endif
