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

// Calls block(first, len) for the blocks of a region's count elements, in
// order: first = 0, element_block, 2 element_block, ... and len the block's
// length (element_block but for the last block).
template <typename Block>
inline void for_each_element_block(std::int64_t count, Block block) {
    for (std::int64_t first = 0; first < count; first += element_block)
        block(first, count - first < element_block ? count - first : element_block);
}

// step(len) with the length of a full block as the compile-time constant
// full_element_block, so that the element loops of its steps vectorize, and as
// the run-time len for the last, shorter block.
template <typename Step>
inline decltype(auto) with_block_length(std::int64_t len, Step step) {
    if (len == element_block) return step(full_element_block{});
    return step(len);
}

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
