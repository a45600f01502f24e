// Polynomial evaluation by Estrin's scheme: c[0] + c[1] x + ... + c[n-1]
// x^(n-1) split at the largest power of two h < n as low(x) + x^h high(x),
// recursively, with x^2, x^4, x^8 formed once: a fixed order of IEEE
// operations (the same bits on every machine) whose dependency chain grows
// with log2(n) instead of Horner's n.
#ifndef QELM_POLYNOMIAL_H
#define QELM_POLYNOMIAL_H

namespace qelm {
namespace polynomial_detail {

constexpr int largest_power_of_two_below(int count) {
    int h = 1;
    while (2 * h < count) h *= 2;
    return h;
}

constexpr int log2_of(int h) {
    return h <= 1 ? 0 : 1 + log2_of(h / 2);
}

// c[first] + c[first + 1] x + ... + c[first + count - 1] x^(count - 1), with
// powers[k] = x^(2^k); V is double or lanes of doubles (the same operations
// per lane; a single coefficient stays a double, which joins the lanes
// where it is added).
template <int first, int count, typename V>
inline auto estrin_part(const double* c, const V (&powers)[4]) {
    if constexpr (count == 1) {
        return c[first];
    } else {
        constexpr int h = largest_power_of_two_below(count);
        return estrin_part<first, h>(c, powers) +
               powers[log2_of(h)] * estrin_part<first + h, count - h>(c, powers);
    }
}

}  // namespace polynomial_detail

// c[0] + c[1] x + ... + c[n-1] x^(n-1), 1 <= n <= 16, for n coefficients
// from c on (V as for estrin_part).
template <int n, typename V>
inline V estrin_at(const double* c, const V& x) {
    static_assert(n >= 1 && n <= 16, "powers up to x^8 only");
    const V x2 = x * x;
    const V x4 = x2 * x2;
    const V powers[4] = {x, x2, x4, x4 * x4};
    return polynomial_detail::estrin_part<0, n>(c, powers);
}

// The same for a whole array of coefficients.
template <int n, typename V>
inline V estrin(const double (&c)[n], const V& x) {
    return estrin_at<n>(c, x);
}

}  // namespace qelm

#endif
