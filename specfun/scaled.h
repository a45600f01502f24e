// Numbers beyond the double range, held as a mantissa and a binary exponent:
// value = m * 2^e.  Every operation is exact scaling by powers of two apart
// from the one rounding of its mantissa arithmetic, so a computation carried
// this way rounds as the same computation in an unbounded exponent range.
// The lane forms serve loops that take two elements at a time (lane_pair.h).
#ifndef QELM_SCALED_H
#define QELM_SCALED_H

#include <cmath>
#include <cstdint>

#include "core/numeric_constants.h"
#include "specfun/lane_pair.h"

namespace qelm {

struct scaled {
    double m;
    std::int64_t e;
};

// Exponents beyond this give 0 or an infinity for any mantissa below 2^(2^20 -
// 1100); clamping to it keeps ldexp's int argument representable.
constexpr std::int64_t scaled_exponent_clamp = std::int64_t{1} << 20;
// A mantissa this many binary places below another is below half the smallest
// subnormal relative to it: aligning it further changes nothing.
constexpr std::int64_t scaled_align_floor = 1100;

// The same value with its mantissa in [0.5, 1) (or 0, an infinity or a NaN
// with the exponent unchanged), as frexp.
inline scaled normalize(scaled s) {
    int e = 0;
    const double m = std::frexp(s.m, &e);
    return {m, s.e + e};
}

// a * b, normalized.
inline scaled multiply(scaled a, scaled b) {
    return normalize(scaled{a.m * b.m, a.e + b.e});
}

// The value rounded to a double (0 or an infinity outside the double range).
inline double to_double(scaled s) {
    std::int64_t e = s.e;
    if (e > scaled_exponent_clamp) e = scaled_exponent_clamp;
    if (e < -scaled_exponent_clamp) e = -scaled_exponent_clamp;
    return std::ldexp(s.m, static_cast<int>(e));
}

// Two values as mantissas relative to the larger of their exponents, so that
// a and b here are the two terms of the sum a 2^e + b 2^e.
struct aligned_pair {
    double a;
    double b;
    std::int64_t e;
};

inline aligned_pair align(scaled a, scaled b) {
    const std::int64_t e = a.e > b.e ? a.e : b.e;
    const std::int64_t da = a.e - e < -scaled_align_floor ? -scaled_align_floor : a.e - e;
    const std::int64_t db = b.e - e < -scaled_align_floor ? -scaled_align_floor : b.e - e;
    return {std::ldexp(a.m, static_cast<int>(da)), std::ldexp(b.m, static_cast<int>(db)), e};
}

// a + b (unnormalized): the smaller aligned to the larger, then one addition.
inline scaled add(scaled a, scaled b) {
    const aligned_pair p = align(a, b);
    return {p.a + p.b, p.e};
}

// An integral double (a NaN or an infinity included) as an exponent that the
// conversion to an integer can take: clamped to +-2^62, far beyond the range in
// which to_double distinguishes exponents, and a NaN to the lower end.
inline std::int64_t exponent_from_double(double e) {
    constexpr double limit = 0x1p62;
    return static_cast<std::int64_t>(std::fmin(limit, std::fmax(-limit, e)));
}

// A running sum and its latest term, both relative to 2^e: once the sum's
// magnitude (|sum|, or the sum itself where its terms are known positive)
// passes rescale_above, both are scaled by rescale_down and e grows by
// rescale_bits, so that the next term cannot overflow.  A branch, so that a sum
// carried through a long serial loop waits on no scaling while none is due; on
// local values an element loop still vectorizes it as selections.
inline void rescale_term_sum(double magnitude, double& sum, double& term, std::int64_t& e) {
    if (magnitude > rescale_above) {
        sum *= rescale_down;
        term *= rescale_down;
        e += rescale_bits;
    }
}

// Two exponents side by side (a lane_mask is one whose components are -1 and 0).
using lane_exponent = lane_mask;

// Component-wise m ? a : b for exponents.
inline lane_exponent lane_select_exponent(lane_mask m, lane_exponent a, lane_exponent b) {
    return (a & m) | (b & ~m);
}

// The lane form of a running term and sum relative to 2^e for sums that both
// grow and fall: scaled by rescale_down above rescale_above and by rescale_up
// below rescale_below, e adjusted by rescale_bits (a factor of exactly 1
// elsewhere, which returns its operand unchanged).
inline void lane_rescale_term_sum(lane_pair& sum, lane_pair& term, lane_exponent& e) {
    const lane_pair down_factor = {rescale_down, rescale_down};
    const lane_pair up_factor = {rescale_up, rescale_up};
    const lane_pair one = {1.0, 1.0};
    const lane_exponent up_bits = {rescale_bits, rescale_bits};
    const lane_exponent down_bits = {-rescale_bits, -rescale_bits};
    const lane_exponent no_bits = {0, 0};
    const lane_mask down = sum < rescale_below;
    const lane_mask up = sum > rescale_above;
    const lane_pair scale = lane_select(up, down_factor, lane_select(down, up_factor, one));
    term = term * scale;
    sum = sum * scale;
    e = e + lane_select_exponent(up, up_bits, lane_select_exponent(down, down_bits, no_bits));
}

}  // namespace qelm

#endif
