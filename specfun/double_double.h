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

// The same pair for lanes V of doubles (specfun/lane_pair.h), component by
// component; pair_of<double> is double_double.  The transformations below
// take V = double or lanes, with the same operations per component.
template <typename V>
struct lanes_double_double {
    V hi;
    V lo;
};
template <typename V>
struct pair_type {
    using type = lanes_double_double<V>;
};
template <>
struct pair_type<double> {
    using type = double_double;
};
template <typename V>
using pair_of = typename pair_type<V>::type;

// The exact error a*b - p of p = fl(a * b) from one fused multiply-add, for
// lanes V whose type provides it (double here, lanes in lane_pair.h).
template <typename V>
struct fused_product;
#if defined(__GNUC__) || defined(__clang__)
template <>
struct fused_product<double> {
    static double error(double a, double b, double p) { return __builtin_fma(a, b, -p); }
};
#endif

// The rounding error of s = fl(a + b), exactly, for any magnitudes (Knuth);
// V is double, or a vector of doubles (the same operations per component).
template <typename V>
inline V two_sum_error(const V& a, const V& b, const V& s) {
    const V b_part = s - a;
    return (a - (s - b_part)) + (b - b_part);
}

// a + b = hi + lo exactly, hi = fl(a + b) (Knuth's two-sum, any magnitudes).
template <typename V>
inline pair_of<V> two_sum(const V& a, const V& b) {
    const V s = a + b;
    return {s, two_sum_error(a, b, s)};
}

// a + b = hi + lo exactly, hi = fl(a + b), for |a| >= |b| or a = 0 (Dekker).
template <typename V>
inline pair_of<V> fast_two_sum(const V& a, const V& b) {
    const V s = a + b;
    return {s, b - (s - a)};
}

// a = hi + lo exactly, hi the leading 26 bits of a and lo the other 26
// (Veltkamp), for |a| < 2^995.
template <typename V>
inline pair_of<V> veltkamp_split(const V& a) {
    constexpr double split_factor = 134217729.0;  // 2^27 + 1
    const V c = split_factor * a;
    const V hi = c - (c - a);
    return {hi, a - hi};
}

// a * b = hi + lo exactly, hi = fl(a * b), from the split of both factors
// (Dekker's product); |a|, |b| < 2^995 and no underflow of the partial
// products.
template <typename V>
inline pair_of<V> two_prod(const V& a, const V& b) {
    const V p = a * b;
    const pair_of<V> as = veltkamp_split(a);
    const pair_of<V> bs = veltkamp_split(b);
    return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

// two_prod(a, b), its error from one fused multiply-add where fused (only in
// code compiled for FMA, QELM_TARGET_AVX2_FMA, into which it is inlined):
// the error is exact either way, so the two doubles are the same.
template <bool fused, typename V>
inline pair_of<V> two_prod_of(const V& a, const V& b) {
#if defined(__GNUC__) || defined(__clang__)
    if constexpr (fused) {
        const V p = a * b;
        return {p, fused_product<V>::error(a, b, p)};
    } else {
        return two_prod(a, b);
    }
#else
    return two_prod(a, b);
#endif
}

// two_prod(a, b) given bs = veltkamp_split(b), the same bits: where one
// factor enters several products, its split is formed once.
inline double_double two_prod_split(double a, double b, double_double bs) {
    const double p = a * b;
    const double_double as = veltkamp_split(a);
    return {p, ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo};
}

// The residual num - q den of a quotient q near num / den, given p = q den.hi
// exactly (two_prod): num.hi - p.hi is exact (Sterbenz: q den.hi lies
// within an ulp of num.hi), so the residual is exact but for the rounding of
// q den.lo and of the sum.  Dividing it by den gives the quotient's rounding.
// For a pair num, a double num, and a double den (den.lo = 0).
inline double quotient_residual(double_double num, double q, double_double p, double den_lo) {
    return (((num.hi - p.hi) - p.lo) + num.lo) - q * den_lo;
}
inline double quotient_residual(double num, double q, double_double p, double den_lo) {
    return ((num - p.hi) - p.lo) - q * den_lo;
}
// P is double_double or a pair of lanes (pair_of), the same operations per
// lane.
template <typename P>
inline auto quotient_residual(double num, const P& p) -> decltype(p.hi - p.lo) {
    return (num - p.hi) - p.lo;
}

// 1/d as a pair for 2^-995 < |d| < 2^995: q = fl(1/d), and 1/d = q (1 + (1 -
// q d)) to about 2^-105 relative, with 1 - q d exact from two_prod.
inline double_double reciprocal_pair(double d) {
    const double q = 1.0 / d;
    return {q, q * quotient_residual(1.0, two_prod(q, d))};
}

// a^2 = hi + lo with hi the exact square of a's leading 26 bits and lo the
// rest, rounded (within 2^-78 a^2): cheaper than two_prod(a, a), not
// normalized (|lo| < 2^-25 |hi|).
template <typename V>
inline pair_of<V> split_square(const V& a) {
    const pair_of<V> s = veltkamp_split(a);
    return {s.hi * s.hi, s.lo * (s.hi + a)};
}

// c a^3 = hi + lo, for c = c_26 + c_rest with c_26 of at most 26 significant
// bits: t = a to 9 bits makes t^3 c_26 exact, and a^3 - t^3 = b (3t^2 +
// b (3t + b)), b = a - t, is below 2^-7 a^3, so lo (|lo| < 2^-6 |hi|) is
// good to about 2^-60 of c a^3.  |a| < 2^950.
template <typename V>
inline pair_of<V> cube_times(const V& a, double c_26, double c_rest) {
    constexpr double split_factor = 17592186044417.0;  // 2^44 + 1: 9 leading bits
    const V ca = split_factor * a;
    const V t = ca - (ca - a);
    const V b = a - t;
    const V t2 = t * t;
    const V t3 = t2 * t;
    const V rest = b * (3.0 * t2 + b * (3.0 * t + b));
    return {t3 * c_26, t3 * c_rest + rest * (c_26 + c_rest)};
}

// (a.hi + a.lo) + (b.hi + b.lo) as a normalized pair (error about 2^-105
// of the larger part, more if the sum cancels); P is double_double or a
// pair of lanes.
template <typename P>
inline P dd_add(const P& a, const P& b) {
    const P s = two_sum(a.hi, b.hi);
    return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

// (a.hi + a.lo) - (b.hi + b.lo), as dd_add; P as there.
template <typename P>
inline P dd_sub_of(const P& a, const P& b) {
    return dd_add(a, P{-b.hi, -b.lo});
}
inline double_double dd_sub(double_double a, double_double b) {
    return dd_sub_of(a, b);
}

// (a.hi + a.lo) * (b.hi + b.lo) as a normalized pair (about 2^-102 relative);
// V is double or lanes, fused as for two_prod_of (the same bits).
template <bool fused, typename V>
inline pair_of<V> dd_mul_of(const pair_of<V>& a, const pair_of<V>& b) {
    const pair_of<V> p = two_prod_of<fused>(a.hi, b.hi);
    return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
inline double_double dd_mul(double_double a, double_double b) {
    return dd_mul_of<false, double>(a, b);
}

// v * (x.hi + x.lo) as a normalized pair (about 2^-104 relative), for
// |v|, |x.hi| < 2^995: an order times a large logarithm, whose rounding in
// one double the order would multiply.
inline double_double dd_scale(double v, double_double x) {
    const double_double p = two_prod(v, x.hi);
    return fast_two_sum(p.hi, p.lo + v * x.lo);
}

}  // namespace qelm

#endif
