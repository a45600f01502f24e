// Numeric constants shared by the whole core, each written once.  A leaf
// header: it depends on nothing, and every layer (specfun included) may use it.
#ifndef QELM_NUMERIC_CONSTANTS_H
#define QELM_NUMERIC_CONSTANTS_H

#include <cstdint>

namespace qelm {

constexpr double pi = 3.141592653589793;
constexpr double half_pi = 1.5707963267948966;
constexpr double sqrt_pi = 1.7724538509055159;
// ln sqrt(pi) as a pair (hi the nearest double).
constexpr double ln_sqrt_pi_hi = 0.5723649429247001;
constexpr double ln_sqrt_pi_lo = 5.132975581353913e-18;

// ln 2 split so that e * ln2_hi is exact for |e| < 2^21 (Cody and Waite).
constexpr double ln2_hi = 6.93147180369123816490e-01;  // upper 32 bits
constexpr double ln2_lo = 1.90821492927058770002e-10;  // ln 2 - ln2_hi

// Sums carried beyond the double range are rescaled by 2^-rescale_bits when
// they pass rescale_above and by 2^rescale_bits when they fall below
// rescale_below: exact scalings, far enough from both ends of the range that
// one further term cannot leave it.
constexpr std::int64_t rescale_bits = 512;
constexpr double rescale_above = 0x1p512;
constexpr double rescale_below = 0x1p-512;
constexpr double rescale_down = 0x1p-512;  // the factor applied above rescale_above
constexpr double rescale_up = 0x1p512;     // the factor applied below rescale_below

}  // namespace qelm

#endif
