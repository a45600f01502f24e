// The per-call constants of the two families, formed once per call from the
// ordered orders and read by the region evaluators of that family.
#ifndef QELM_FAMILY_CONSTANTS_H
#define QELM_FAMILY_CONSTANTS_H

#include <cstdint>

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
};

// Odd family (v1 + v2 odd, v1 > v2 >= 1): v1 = v2 + 2k + 1.
struct odd_constants {
    double v1;
    double v2;
    double c_minus_1;  // ((v1 + v2) - 1) * 0.5 = v2 + k
    std::int32_t k;    // (v1 - v2 - 1) / 2
};

// The constants of the connection formula to infinity that the two even rays
// |z| >= T share, in logarithmic form where they are Gamma ratios (h = m + 1/2,
// c = m + v2 + 1/2).  a_fin is ln(Gamma(c) Gamma(2m) / (Gamma(v1) Gamma(h)))
// and is only formed (else 0) when m >= 1; b_log is ln(Gamma(c) Gamma(h) /
// (Gamma(v2) Gamma(2m + 1))); psi_* are the four digamma values of the first
// bracket L_0 of the logarithmic series.  Formed by the rays, not per call:
// most calls never reach them.
struct ray_constants {
    double c;
    double h;
    double two_m_1;  // 2m + 1
    double a_fin;
    double b_log;
    double psi_1;        // psi(1)
    double psi_two_m_1;  // psi(2m + 1)
    double psi_v1;       // psi(v1)
    double psi_h;        // psi(h)
};

// The per-call constants of each family for valid ordered orders v1 >= v2 >= 1
// of that family's parity.
even_constants make_even_constants(double v1, double v2);
odd_constants make_odd_constants(double v1, double v2);
ray_constants make_ray_constants(const even_constants& ec);

// T from the four digamma values (even family), in [3, 1000].
double t_split(double v1, std::int32_t m);

}  // namespace qelm

#endif
