// sine of qelm's own: the reduction and the table-driven kernel of
// specfun/trig_reduce.h, the quadrant choosing between +-sin r and +-cos r.
// The error before the last rounding is about 2^-70 relative: within 1 ulp
// of the correctly rounded value.
#ifndef QELM_SIN_H
#define QELM_SIN_H

namespace qelm {

// sin x for |x| < 1.6e6 (2^20 pi/2, where the reduction is exact); NaN
// beyond, for +-Inf and for NaN.
double elem_sin(double x);

}  // namespace qelm

#endif
