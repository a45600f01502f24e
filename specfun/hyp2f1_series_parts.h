// Pieces of the Gauss series about its largest term shared by the one-element
// routine (hyp2f1_series) and the many-element one (hyp2f1_series_batch):
// the per-element set-up of the peak, the two term recurrences and the final
// combination.  Both routines run exactly these operations per element, so
// their results agree bit for bit.
#ifndef QELM_HYP2F1_SERIES_PARTS_H
#define QELM_HYP2F1_SERIES_PARTS_H

#include <cstdint>

namespace qelm {
namespace series_parts {

constexpr double tol = 1e-16;             // relative stopping tolerance
constexpr std::int64_t max_terms = 50000;  // cap on each side of the peak

// The largest term t_k of 2F1(a, b; c; x) and what the sums about it start
// from.  ln_tk is ln t_k; with have_product the term is also held as
// tk_mant * 2^tk_exp.  first_forward = t_(k+1) / t_k.
struct series_peak {
  std::int32_t k;
  double ln_tk;
  bool have_product;
  double tk_mant;
  std::int64_t tk_exp;
  double first_forward;
};

// Finds the peak index and the largest term for a, b, c > 0, 0 <= x < 1;
// false when the peak index is NaN (the result is then NaN).
bool series_peak_setup(double a, double b, double c, double x, series_peak& p);

// 2F1 (or its logarithm when want_log) from the peak and the two sums of
// t_j / t_k, j < k (s_b) and j > k (s_f).
double series_finish(const series_peak& p, double s_b, double s_f, bool want_log);

// t_j / t_k from t_(j+1) / t_k = t: the ratio t_j / t_(j+1) applied as
// written, j integral (j + 1 is exact below 2^53).  V is double, or a vector
// of doubles (one element's recurrence per component, the same operations).
template <typename V>
inline V backward_term(V t, V j, double a, double b, double c, V x) {
  return t * (j + 1.0) * (c + j) / (a + j) / (j + b) / x;
}

// t_(i+1) / t_k from t_i / t_k = t, i integral.
template <typename V>
inline V forward_term(V t, V i, double a, double b, double c, V x) {
  return t * x * (a + i) * (b + i) / (c + i) / (i + 1.0);
}

}  // namespace series_parts
}  // namespace qelm

#endif
