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

}  // namespace qelm

#endif
