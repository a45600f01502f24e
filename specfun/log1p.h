// ln(1 + x) of qelm's own, on the tables and series of specfun/log.h: for
// |x| < 2^-7 the series in x itself, beyond it ln of 1 + x formed as an exact
// pair u + du, ln u + du/u.  Within 1 ulp of the correctly rounded value.
#ifndef QELM_LOG1P_H
#define QELM_LOG1P_H

namespace qelm {

// ln(1 + x); -Inf at x = -1, NaN below -1 and for NaN, +Inf at +Inf.
double elem_log1p(double x);

}  // namespace qelm

#endif
