// arcsin of qelm's own: on |x| <= 1/2 Taylor expansions of degree 9 about
// the 65 points j/128 (|d| <= 2^-8), their first two terms in double-double;
// beyond, asin x = pi/2 - 2 asin s with s = sqrt((1 - x)/2) and its rounding
// error carried (1 - x is exact there).  The error before the last rounding
// is about 2^-69 relative: within 1 ulp of the correctly rounded value.
#ifndef QELM_ASIN_H
#define QELM_ASIN_H

namespace qelm {

// arcsin x for |x| <= 1 (odd in x), NaN beyond and for NaN.
double elem_asin(double x);

}  // namespace qelm

#endif
