// The per-call constants of the two families, formed once per call from the
// ordered orders and read by the region evaluators of that family.
#ifndef QELM_FAMILY_CONSTANTS_H
#define QELM_FAMILY_CONSTANTS_H

#include <cstdint>

#include "specfun/double_double.h"
#include "specfun/ray_sums.h"

namespace qelm {

// Even family (v1 + v2 even, v1 >= v2 >= 1): v1 = 2m + v2.
struct even_constants {
    double v1;             // ordered first order
    double v2;             // ordered second order
    double c_minus_1;      // ((v1 + v2) - 1) * 0.5
    std::int32_t m;        // (v1 - v2) / 2
    std::int32_t v2_int;   // v2 as an integer
    std::int32_t two_m;    // 2m
    std::int32_t two_m_1;  // 2m + 1
    double m_half;         // m + 1/2
    double t_split;        // T in [3, 1000]: 20 at most unless the rays are unsound there
    double sign_v2;        // (-1)^v2: the sign of Re F far out on z > 1 and at z = 1
    double sign_m_v2;      // (-1)^(m + v2): the sign of Im F on z > 1
};

// Odd family (v1 + v2 odd, v1 > v2 >= 1): v1 = v2 + 2k + 1.
struct odd_constants {
    double v1;
    double v2;
    double c_minus_1;  // ((v1 + v2) - 1) * 0.5 = v2 + k
    std::int32_t k;    // (v1 - v2 - 1) / 2
};

// The constants of the connection formula to infinity that the two even rays
// |z| >= T share (h = m + 1/2, c = m + v2 + 1/2): those of its two sums
// (specfun/ray_sums.h: the orders, the Gamma ratios a_fin and b_log in
// logarithmic form, the digamma values of the first bracket) and the
// parameters the right ray's imaginary part needs.  Formed by the rays, not
// per call: most calls never reach them.
struct ray_constants {
    double c;
    double h;
    double two_m_1;  // 2m + 1
    ray_sum_constants sums;
};

// The per-call constants of each family for valid ordered orders v1 >= v2 >= 1
// of that family's parity.
even_constants make_even_constants(double v1, double v2);
odd_constants make_odd_constants(double v1, double v2);
ray_constants make_ray_constants(const even_constants& ec);

// psi(1), psi(2m + 1), psi(v1), psi(m + 1/2): the digamma values of the rays'
// first bracket, which also place the split point.
ray_digammas make_ray_digammas(double v1, std::int32_t m);

// ln F(0) = ln sqrt(pi) + ln Gamma((v1+v2+1)/2) - ln Gamma((v1+1)/2) -
// ln Gamma((v2+1)/2), Gauss's second summation theorem (DLMF 15.4.28), for
// valid nonzero orders of either family, as a pair (about 2^-70 relative).
double_double log_centre_value(double v1, double v2);

// T from the four digamma values (even family), in [3, 1000].
double t_split(double v1, std::int32_t m);

}  // namespace qelm

#endif
