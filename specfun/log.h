// ln of qelm's own (Tang's table-driven method): x = 2^e m, m in
// [0.6875, 1.375), m inv_c = 1 + z exactly with inv_c (9 bits) from a
// 128-entry table, ln x = e ln 2 - ln(inv_c) + ln(1 + z), |z| <= 2^-7, the
// series' first three terms in double-double and the rest by a polynomial.
// The error before the last rounding is about 2^-74 relative: correctly
// rounded but in rare cases, always within 1 ulp.  Only IEEE +, -, *, / in a
// fixed order: the same bits on every machine.
#ifndef QELM_LOG_H
#define QELM_LOG_H

#include <cstdint>
#include <cstring>

#include "core/numeric_constants.h"
#include "specfun/double_double.h"
#include "specfun/elementary_coefficients.h"
#include "specfun/lane_pair.h"
#include "specfun/polynomial.h"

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

// ln(1 + z) for z = z_hi + z_lo, |z| <= 2^-7, |z_lo| <= 2^-60, as an
// unnormalized pair (hi, lo) with |lo| < 2^-20 |hi|: z - z^2/2 + z^3/3 with
// the leading parts of z^2/2 and z^3/3 exact (split_square, cube_times), the
// rest, z^4 (c4 + ... + c10 z^6), in one double.  Error about 2^-75 |z|.
// V is double or lanes (lane_pair.h), the same operations per lane.
template <typename V>
inline pair_of<V> log1p_kernel(const V& z_hi, const V& z_lo) {
    const pair_of<V> square = split_square(z_hi);
    const pair_of<V> cube = cube_times(z_hi, third_26, third_rest);
    const V zz = z_hi * z_hi;
    const V poly = estrin(log_poly, z_hi);
    const V quartic = (zz * zz) * poly;
    // First-order terms of z_lo: z_lo (1 - z + z^2).
    const V low = z_lo - z_hi * z_lo + zz * z_lo;
    const pair_of<V> u = fast_two_sum(z_hi, -0.5 * square.hi);
    const pair_of<V> v = fast_two_sum(u.hi, cube.hi);
    return {v.hi, (u.lo + v.lo) + (((low - 0.5 * square.lo) + cube.lo) + quartic)};
}

// ln(x 2^shift) as an unnormalized pair for the bits ix of positive normal
// doubles x, lane by lane (V as for log1p_kernel; |shift| < 2^20).
template <typename V>
inline pair_of<V> log_pair_lanes(const lane_bits<V>& ix, const lane_ints<V>& shift) {
    using bits = lane_bits<V>;
    using ints = lane_ints<V>;
    // e and m with x = 2^e m, m in [0.6875, 1.375); i picks m's subinterval.
    const bits tmp = ix - log_offset;
    const ints e = (ints)(tmp >> 52) - (ints)((tmp >> 63) << 12);
    const bits i = (tmp >> (52 - log_table_bits)) & (log_table_size - 1);
    const bits im = ix - ((bits)e << 52);
    // z = m inv_c - 1 as a pair: m = m_hi + m_lo, m_hi of 53 - inv_c_bits bits,
    // so that both products are exact and m_hi inv_c - 1 too (Sterbenz).
    const V m = lanes_from_bits<V>(im);
    const V m_hi = lanes_from_bits<V>(im & ~((std::uint64_t{1} << inv_c_bits) - 1));
    const bits row = 3 * i;
    const V inv_c = lanes_gather(log_table, row);
    const pair_of<V> z = two_sum(m_hi * inv_c - 1.0, (m - m_hi) * inv_c);
    const pair_of<V> w = log1p_kernel(z.hi, z.lo);

    // e ln2 - ln(inv_c) + w: e ln2_hi is exact (|e| < 2^21) and larger than
    // |ln(inv_c)| <= 0.37 unless e = 0.
    const V ed = lanes_of_small_int(e + shift);
    const pair_of<V> s1 = fast_two_sum(ed * ln2_hi, lanes_gather(log_table + 1, row));
    const pair_of<V> s2 = two_sum(s1.hi, w.hi);
    return {s2.hi, (s1.lo + s2.lo) + ((ed * ln2_lo + lanes_gather(log_table + 2, row)) + w.lo)};
}

// ln(x 2^shift) as an unnormalized pair for the bits ix of a positive normal
// double x.
inline double_double log_pair(std::uint64_t ix, std::int64_t shift) {
    return log_pair_lanes<double>(ix, shift);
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
