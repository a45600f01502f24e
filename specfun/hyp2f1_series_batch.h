// The Gauss series about its largest term for many arguments at once.
#ifndef QELM_HYP2F1_SERIES_BATCH_H
#define QELM_HYP2F1_SERIES_BATCH_H

#include <cstdint>

#include "specfun/stop_check.h"

namespace qelm {

// out[i] = hyp2f1_series(a, b, c, x[i], want_log) for i < count, bit for bit,
// whatever the other elements of the call.  out may not overlap x.  True when
// the one-element routine would report *capped for some i (a sum stopped at
// the term cap, or a peak beyond the index range).  stop is polled between
// chunks of elements and within the sums; once it holds the routine returns
// and out is meaningless.  work, if given, is count doubles of scratch that
// let the call order all its elements by peak index at once (faster where
// the peaks spread; without it the call orders 256 elements at a time).
// x_lo, if not null, holds the rounding errors of the x[i] (the arguments
// are x[i] + x_lo[i]; see series_peak_term).
bool hyp2f1_series_batch(double a, double b, double c, const double* x, std::int64_t count,
                         bool want_log, double* out, const stop_check& stop = {},
                         double* work = nullptr, const double* x_lo = nullptr);

// ln 2F1(a, b; c; x[i]) = log_hi[i] + log_lo[i] for i < count, and its slope
// slope[i] = d ln 2F1 / dx at x[i] (the mean index of the terms over x), so
// that a caller can move the logarithm to an argument x[i] + dx by slope dx.
// The largest term's logarithm from log-Gamma pairs, k ln x as a pair, and
// ln(1 + s) of the sums about it (compensated) as a pair: about 2^-60 of the
// logarithm's size, where one double carries an ulp of it, which a caller
// that cancels the logarithm against another multiplies by up to 10^4.
// Arguments, stop, work and the result as in hyp2f1_series_batch.
bool hyp2f1_series_log_pair_batch(double a, double b, double c, const double* x, std::int64_t count,
                                  double* log_hi, double* log_lo, double* slope,
                                  const stop_check& stop = {}, double* work = nullptr);

}  // namespace qelm

#endif
