// Powers far outside the double range, held as a mantissa and a binary exponent.
#ifndef QELM_SCALED_POWER_H
#define QELM_SCALED_POWER_H

#include <cstdint>

namespace qelm {

// base^n = mant * 2^exp2 with 0.5 <= mant < 1, for finite base > 0 and
// integral n >= 0 (n up to 2^53).  Exact scaling by powers of two; the
// mantissa carries about one rounding per 1022 units of n.
void scaled_power(double base, double n, double& mant, std::int64_t& exp2);

// mant * 2^exp2 rounded to a double, the exponent clamped so that ldexp
// receives a representable int (the result is then 0 or an infinity).
double scaled_to_double(double mant, std::int64_t exp2);

}  // namespace qelm

#endif
