// Error-free transformations of IEEE double arithmetic (Knuth, Dekker): a sum
// or product as the rounded result plus its exact rounding error, with plain
// additions and multiplications only, so that every machine gets the same
// bits.  The elementary functions carry their last steps in such pairs.
#ifndef QELM_DOUBLE_DOUBLE_H
#define QELM_DOUBLE_DOUBLE_H

namespace qelm {

// A value hi + lo; |lo| is at most about an ulp of hi unless noted.
struct double_double {
    double hi;
    double lo;
};

// a + b = hi + lo exactly, hi = fl(a + b) (Knuth's two-sum, any magnitudes).
inline double_double two_sum(double a, double b) {
    const double s = a + b;
    const double b_part = s - a;
    return {s, (a - (s - b_part)) + (b - b_part)};
}

// a + b = hi + lo exactly, hi = fl(a + b), for |a| >= |b| or a = 0 (Dekker).
inline double_double fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a * b = hi + lo exactly, hi = fl(a * b), by Veltkamp's split of each factor
// into 26-bit halves (Dekker's product); |a|, |b| < 2^995 and no underflow of
// the partial products.
inline double_double two_prod(double a, double b) {
    constexpr double veltkamp_split = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ca = veltkamp_split * a;
    const double a_hi = ca - (ca - a);
    const double a_lo = a - a_hi;
    const double cb = veltkamp_split * b;
    const double b_hi = cb - (cb - b);
    const double b_lo = b - b_hi;
    return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

}  // namespace qelm

#endif
