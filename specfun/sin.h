// sine of qelm's own: the reduction and kernels of specfun/trig_reduce.h,
// the quadrant choosing between +-sin r and +-cos r, the leading terms in
// double-double.  Within 1 ulp of the correctly rounded value.
#ifndef QELM_SIN_H
#define QELM_SIN_H

namespace qelm {

// sin x for |x| < 1.6e6 (2^20 pi/2, where the reduction is exact); NaN
// beyond, for +-Inf and for NaN.
double elem_sin(double x);

}  // namespace qelm

#endif
