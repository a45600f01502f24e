// x^y of qelm's own: exp(y ln x) with ln x as a double-double good to about
// 2^-75 relative (specfun/log.h) and the product y ln x carried exactly into
// exp's reduction (specfun/exp.h), so that the error before the last rounding
// stays below about 2^-66 relative over the whole range: within 1 ulp of the
// correctly rounded value.
//
// Supported: every double x and y, with the special cases of C99 Annex F
// (pow(x, +-0) = 1 and pow(1, y) = 1 even for NaN; +-0, +-Inf and -1 bases;
// +-Inf exponents; a negative base takes integral y only, NaN otherwise, the
// sign from y's parity).  Exact cases x^y with a representable result come
// out exact; a result exactly halfway between two doubles (only possible for
// integral y >= 2 and a base of few significant bits) may round either way.
#ifndef QELM_POW_H
#define QELM_POW_H

namespace qelm {

// x^y as described above.
double elem_pow(double x, double y);

}  // namespace qelm

#endif
