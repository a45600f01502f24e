// tangent of qelm's own: the reduction and the table-driven kernel of
// specfun/trig_reduce.h, tan r = sin r / cos r (or -cos r / sin r in odd
// quadrants) as a double-double quotient.  The error before the last
// rounding is about 2^-69 relative: within 1 ulp of the correctly rounded
// value.
#ifndef QELM_TAN_H
#define QELM_TAN_H

namespace qelm {

// tan x for |x| < 1.6e6 (2^20 pi/2, where the reduction is exact); NaN
// beyond, for +-Inf and for NaN.
double elem_tan(double x);

}  // namespace qelm

#endif
