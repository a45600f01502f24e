// Blocking of a region's elements for the recurrences: the elements are taken
// a block at a time, so that a block's arrays stay in the first-level cache
// through all steps, and a full block's trip count is known at compile time,
// which lets the element loops vectorize.
#ifndef QELM_ELEMENT_BLOCK_H
#define QELM_ELEMENT_BLOCK_H

#include <cstdint>
#include <type_traits>

namespace qelm {

constexpr std::int64_t element_block = 256;
using full_element_block = std::integral_constant<std::int64_t, element_block>;

// One term of a series with a common ratio r per step over len elements:
// t <- (t r) w, s <- s + t.
template <typename Len>
inline void add_series_term(Len len, const double* __restrict w, double* __restrict t,
                            double* __restrict s, double r) {
    for (std::int64_t i = 0; i < len; ++i) {
        t[i] = (t[i] * r) * w[i];
        s[i] = s[i] + t[i];
    }
}

}  // namespace qelm

#endif
