// Scalar special functions: pure routines on doubles, no state, no allocation.
#ifndef QELM_SPECFUN_H
#define QELM_SPECFUN_H

#include <cstdint>

namespace qelm {

// Value returned at poles and outside the computable range (no caller tests it).
constexpr double specfun_sentinel = 1.79e308;

// Gamma(x) for real x (Cody's rational approximation); sentinel at poles,
// for 0 < x < 2.23e-308, and for |x| beyond the double range.
double gamma_fn(double x);

// ln Gamma(x) for x > 0 (Cody); sentinel for x <= 0, NaN, x > 2.55e305.
double log_gamma(double x);

// psi(x) = d/dx ln Gamma(x) (Cody); signed sentinel at poles and out of range.
double digamma(double x);

// 2F1(a, b; c; x) for a, b, c > 0 and 0 <= x < 1, summed outward from its
// largest term; its natural logarithm when want_log is true.  *capped, if
// given, tells whether a side of the sum stopped at its term cap with terms
// still above the tolerance, or the peak lay beyond the 32-bit index range
// (the value is then not the series').
double hyp2f1_series(double a, double b, double c, double x, bool want_log, bool* capped = nullptr);

// delta(n) = ln n! - (n + 1/2) ln n + n - ln sqrt(2 pi), n >= 0 (delta(0) = 0).
double stirling_err(std::int32_t n);

// bd0(k, x) = k ln(k/x) + x - k without cancellation, k >= 1, x > 0.
double deviance_term(std::int32_t k, double x);

// ln(1 + s) for s > -1, corrected for the rounding of 1 + s when |s| is small.
double log1p_acc(double s);

}  // namespace qelm

#endif
