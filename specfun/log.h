// ln of qelm's own (Tang's table-driven method): x = 2^e m, m in
// [0.6875, 1.375), m inv_c = 1 + z exactly (a two-product) with inv_c from a
// 128-entry table, ln x = e ln 2 - ln(inv_c) + ln(1 + z), |z| <= 2^-7, the
// series' first three terms in double-double and the rest by a polynomial.
// The error before the last rounding is below 2^-74 relative: correctly
// rounded but in rare cases, always within 1 ulp.  Only IEEE +, -, *, / in a
// fixed order: the same bits on every machine.
#ifndef QELM_LOG_H
#define QELM_LOG_H

#include <cstdint>
#include <cstring>

#include "core/numeric_constants.h"
#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"

namespace qelm {
namespace elementary {

inline constexpr std::uint64_t exponent_one =
    0x0010000000000000;  // 2^52: one in the exponent field
inline constexpr std::uint64_t positive_normals = 0x7fe0000000000000;  // bits(Inf) - bits(2^-1022)
inline constexpr std::uint64_t log_offset = 0x3fe6000000000000;        // bits of 0.6875

inline std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double double_of(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// ln(1 + z) for z = z_hi + z_lo, |z| <= 2^-7, |z_lo| <= 2^-52, as an
// unnormalized pair (hi, lo) with |lo| < 2^-20 |hi|: z - z^2/2 + z^3/3 in
// double-double, the rest, z^4 (c4 + ... + c10 z^6), in one double.
inline double_double log1p_kernel(double z_hi, double z_lo) {
    const double_double square = two_prod(z_hi, z_hi);
    const double half_hi = 0.5 * square.hi;
    const double half_lo = 0.5 * square.lo + z_hi * z_lo;
    const double_double cube = two_prod(square.hi, z_hi);
    const double cube_lo = (cube.lo + square.lo * z_hi) + 3.0 * (square.hi * z_lo);
    const double_double third = two_prod(cube.hi, third_hi);
    const double third_rest = third.lo + (cube.hi * third_lo + cube_lo * third_hi);
    const double z = z_hi;
    const double poly =
        log_poly[0] +
        z * (log_poly[1] +
             z * (log_poly[2] +
                  z * (log_poly[3] + z * (log_poly[4] + z * (log_poly[5] + z * log_poly[6])))));
    const double quartic = (square.hi * square.hi) * poly;
    const double_double u = fast_two_sum(z_hi, -half_hi);
    const double_double v = fast_two_sum(u.hi, third.hi);
    return {v.hi, (u.lo + v.lo) + (((z_lo - half_lo) + third_rest) + quartic)};
}

// ln(x 2^shift) as an unnormalized pair for the bits ix of a positive normal
// double x.
inline double_double log_pair(std::uint64_t ix, std::int64_t shift) {
    // e and m with x = 2^e m, m in [0.6875, 1.375); i picks m's subinterval.
    const std::uint64_t tmp = ix - log_offset;
    const std::int64_t e =
        static_cast<std::int64_t>(tmp >> 52) - static_cast<std::int64_t>((tmp >> 63) << 12);
    const std::uint64_t i = (tmp >> (52 - table_bits)) & (table_size - 1);
    const double m = double_of(ix - (static_cast<std::uint64_t>(e) << 52));
    const double inv_c = log_table[3 * i];
    const double_double p = two_prod(m, inv_c);
    // p.hi is within 2^-7 of 1, so p.hi - 1 is exact (Sterbenz).
    const double_double w = log1p_kernel(p.hi - 1.0, p.lo);

    // e ln2 - ln(inv_c) + w: e ln2_hi is exact (|e| < 2^21).
    const double ed = static_cast<double>(e + shift);
    const double_double s1 = two_sum(ed * ln2_hi, log_table[3 * i + 1]);
    const double_double s2 = two_sum(s1.hi, w.hi);
    return {s2.hi, (s1.lo + s2.lo) + ((ed * ln2_lo + log_table[3 * i + 2]) + w.lo)};
}

// ln x for x = 0, negative, subnormal, Inf or NaN.
double log_special(double x);

}  // namespace elementary

// ln x, within 1 ulp of the correctly rounded value (and correctly rounded on
// every tested argument); -Inf at +-0, NaN below 0 and for NaN, +Inf at +Inf.
inline double elem_log(double x) {
    const std::uint64_t ix = elementary::bits_of(x);
    if (ix - elementary::exponent_one >= elementary::positive_normals)
        return elementary::log_special(x);
    const double_double l = elementary::log_pair(ix, 0);
    return l.hi + l.lo;
}

}  // namespace qelm

#endif
