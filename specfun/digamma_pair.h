// psi(x) as a double-double pair, for the brackets of the even rays'
// logarithmic series: there psi values of size ln v and ln u nearly cancel,
// and the series multiplies the bracket's absolute error by the sum of its
// coefficients over its value (up to about 70 at orders near 50).
#ifndef QELM_DIGAMMA_PAIR_H
#define QELM_DIGAMMA_PAIR_H

#include "specfun/double_double.h"

namespace qelm {

// psi(x) for x <= 2^60, x >= 16 or x an integer or half-integer >= 1/2 (so
// that x + i is exact), as a normalized pair, absolute error about
// 2^-70 max(1, ln x).  Below 16 the argument is raised, psi(x) = psi(x + n) -
// sum 1/(x + i) with the reciprocals as pairs; from 16 on ln y - 1/(2y) in
// pairs plus the Bernoulli terms to 1/y^14 in double (below 4e-4, truncation
// below 2^-64).
double_double digamma_pair(double x);

}  // namespace qelm

#endif
