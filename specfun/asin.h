// arcsin of qelm's own: on |x| <= 1/2 the odd series x + x^3/6 + x^5 Q(x^2),
// its first two terms in double-double, Q of degree 15; beyond, asin x =
// pi/2 - 2 asin s with s = sqrt((1 - x)/2) and its rounding error carried
// (1 - x is exact there).  Within 1 ulp of the correctly rounded value.
#ifndef QELM_ASIN_H
#define QELM_ASIN_H

namespace qelm {

// arcsin x for |x| <= 1 (odd in x), NaN beyond and for NaN.
double elem_asin(double x);

}  // namespace qelm

#endif
