// Pieces of the Gauss series about its largest term shared by the one-element
// routine (hyp2f1_series) and the many-element one (hyp2f1_series_batch):
// the per-element set-up of the peak, the two term recurrences and the final
// combination.  Both routines run exactly these operations per element, so
// their results agree bit for bit.
#ifndef QELM_HYP2F1_SERIES_PARTS_H
#define QELM_HYP2F1_SERIES_PARTS_H

#include <cstdint>

#include "specfun/double_double.h"

namespace qelm {
namespace series_parts {

constexpr double tol = 1e-16;  // relative stopping tolerance
// The tolerance of the value's sums about a peak from log-Gamma pairs
// (have_pair): the tail left after the stop is up to r / (1 - r) times the
// last term (r the ratio of the terms there), so 1/16 of tol covers ratios
// up to 0.94 within half an ulp.
constexpr double tol_compensated = tol / 16.0;
constexpr std::int64_t max_terms = 50000;  // cap on each side of the peak

// The largest term t_k of 2F1(a, b; c; x) and what the sums about it start
// from.  ln_tk is ln t_k; with have_product the term is also held as
// tk_mant * 2^tk_exp, with have_pair ln t_k as the pair ln_tk_pair.  first_forward = t_(k+1) / t_k.
// index_held: the peak lies beyond the 32-bit range and k is held at its end, so the sums about k
// are not the series (they overflow or stop at the cap).
struct series_peak {
    std::int32_t k;
    bool index_held;
    double ln_tk;
    bool have_product;
    double tk_mant;
    std::int64_t tk_exp;
    bool have_pair;
    double_double ln_tk_pair;
    double first_forward;
};

// Independent multiplication chains of the product form of the largest term.
constexpr int product_chains = 4;

// What the largest term takes from its index k alone, a, b, c being fixed:
// g = ln[(a)_k (b)_k / (c)_k], the error mass of the log-Gamma form of ln t_k
// so far, ln k and the Stirling error delta(k) (for k >= 1), and (once asked
// for) the product form's chains over n < k, each as num / den * 2^ex.
struct peak_index_part {
    bool filled;
    std::int32_t k;
    bool have_log_form;  // g, log_form_mass, log_k and stirling_k are set
    double g;
    double log_form_mass;
    double log_k;
    double stirling_k;
    bool have_chains;
    bool have_pair;        // g_pair is set
    double_double g_pair;  // ln[(a)_k (b)_k / ((c)_k k!)] as a pair
    double num[product_chains];
    double den[product_chains];
    std::int64_t ex[product_chains];
};

// ln Gamma(a), ln Gamma(b), ln Gamma(c): the constant half of the log-Gamma
// form, formed once per call when first needed.
struct log_gamma_base {
    bool filled;
    double la, lb, lc;
    bool pairs_filled;  // the same as pairs
    double_double la_pair, lb_pair, lc_pair;
};

// Those parts for the elements of one call (one a, b, c), direct-mapped by k:
// elements with the same peak index share them.
constexpr int peak_cache_size = 64;
struct peak_cache {
    log_gamma_base base;
    peak_index_part entry[peak_cache_size];
};

void peak_cache_clear(peak_cache& cache);

// Finds the peak index and the largest term for a, b, c > 0, 0 <= x < 1;
// false when the peak index is NaN (the result is then NaN).  cache, if not
// null, holds the parts of earlier elements with the same a, b, c; with or
// without it the results are the same.  p.ln_tk is formed only where
// series_finish reads it (want_log, or no product form).  For the value
// (not want_log) with k >= 1 the term is ln_tk_pair (have_pair), taken at
// x + x_lo: x_lo is the rounding error of x where x was rounded (the terms'
// ratios take x alone).
bool series_peak_setup(double a, double b, double c, double x, bool want_log, series_peak& p,
                       peak_cache* cache, double x_lo = 0.0);

// 2F1 (or its logarithm when want_log) from the peak and the two sums of
// t_j / t_k, j < k (s_b) and j > k (s_f).
double series_finish(const series_peak& p, double s_b, double s_f, bool want_log);

// 2F1 for a peak with have_pair from the sums s_b + comp_b and s_f + comp_f
// (comp: the sums' rounding errors, added up beside them).
double series_finish_compensated(const series_peak& p, double s_b, double comp_b, double s_f,
                                 double comp_f);

// One step of a compensated sum: s + t, the rounding error (exact by a fast
// two-sum, s >= t >= 0) added to comp.  Where the terms fall below an ulp of
// the sum, plain addition drops them, and the loss accumulates (about ten
// ulps for a thousand terms).
template <typename V>
inline V compensated_add(V s, V t, V& comp) {
    const V sum = s + t;
    comp = comp + (t - (sum - s));
    return sum;
}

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
