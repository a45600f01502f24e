// Pieces of the Gauss series about its largest term shared by the one-element
// routine (hyp2f1_series) and the many-element one (hyp2f1_series_batch):
// the per-element set-up of the peak, the two term recurrences and the final
// combination.  Both routines run exactly these operations per element, so
// their results agree bit for bit.
//
// A term ratio is the product of a factor of the index alone and one of the
// argument alone:
//   t_(i+1) / t_i = x f_i,        f_i = (a + i)(b + i) / ((c + i)(i + 1)),
//   t_j / t_(j+1) = g_j / x,      g_j = (j + 1)(c + j) / ((a + j)(b + j)).
// f_i and g_j are the same for every element of a call, so a many-element
// routine forms each once per index; 1/x is carried as a sum of two doubles,
// so that a backward step multiplies instead of dividing and no division
// lies on the chain from one term to the next.
#ifndef QELM_HYP2F1_SERIES_PARTS_H
#define QELM_HYP2F1_SERIES_PARTS_H

#include <cmath>
#include <cstdint>

#include "specfun/double_double.h"
#include "specfun/lane_pair.h"
#include "specfun/log_gamma_pair.h"

namespace qelm {
namespace series_parts {

constexpr double tol = 1e-16;  // relative stopping tolerance
// The tolerance of the value's sums about a peak from log-Gamma pairs
// (have_pair): the tail left after the stop is up to r / (1 - r) times the
// last term (r the ratio of the terms there), so 1/16 of tol covers ratios
// up to 0.94 within half an ulp.
constexpr double tol_compensated = tol / 16.0;
constexpr std::int64_t max_terms = 50000;  // cap on each side of the peak

// The largest term t_k of 2F1(a, b; c; x).  ln_tk is ln t_k; with
// have_product the term is also held as tk_mant * 2^tk_exp, with have_pair
// ln t_k as the pair ln_tk_pair (its sums are then compensated, to
// tol_compensated).  index_held: the
// peak lies beyond the 32-bit range and k is held at its end, so the sums
// about k are not the series (they overflow or stop at the cap).
struct series_peak {
    std::int32_t k;
    bool index_held;
    double ln_tk;
    bool have_product;
    double tk_mant;
    std::int64_t tk_exp;
    bool have_pair;
    double_double ln_tk_pair;
    bool compensated;  // its sums are compensated (the value, or the logarithm as a pair)
};

// Independent multiplication chains of the product form of the largest term.
constexpr int product_chains = 4;

// What the largest term takes from its index k alone, a, b, c being fixed:
// g = ln[(a)_k (b)_k / (c)_k], the error mass of the log-Gamma form of ln t_k
// so far, ln k and the Stirling error delta(k) (for k >= 1).
struct peak_index_part {
    bool filled;
    std::int32_t k;
    bool have_log_form;  // g, log_form_mass, log_k and stirling_k are set
    double g;
    double log_form_mass;
    double log_k;
    double stirling_k;
    bool have_pair;        // g_pair is set
    double_double g_pair;  // ln[(a)_k (b)_k / ((c)_k k!)] as a pair
};

// The product form's chains over n < k, each as num / den * 2^ex, and (once
// asked for at this k) their product as product_mant * 2^product_exp,
// product_mant in [1/2, 1).  They depend on k alone and are carried forward
// from one peak index to the next.
struct product_chain_state {
    std::int64_t k;
    double num[product_chains];
    double den[product_chains];
    std::int64_t ex[product_chains];
    bool have_product;
    double product_mant;
    std::int64_t product_exp;
};

// The chains over no index (k = 0).
void product_chains_reset(product_chain_state& chains);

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

// Floor of the positive root of
// (1 - x) k^2 + (c - 1 - (a + b - 2) x) k - (a - 1)(b - 1) x = 0, the index
// where t_k / t_(k-1) = 1, as a double; 0 when already t_1 <= t_0 (the root
// exceeds 1 whenever t_1 > t_0), or x is NaN.  V is double or lanes, whose
// components take the same operations.
template <typename V>
inline V peak_root(double a, double b, double c, const V& x) {
    const V p = 1.0 - c + (a + b - 2.0) * x;
    const V root = lane_floor((p + lane_sqrt(p * p + (a - 1.0) * 4.0 * (b - 1.0) * x * (1.0 - x))) /
                              (2.0 * (1.0 - x)));
    return lane_select(x > c / (a * b), root, V{});
}

constexpr double peak_limit = 2147483648.0;  // 2^31: k must stay below

// The peak index k of a peak root (peak_root), and whether it is held at the
// end of the 32-bit range; false when the root is NaN (the result is then
// NaN).
bool peak_index_of_root(double root, std::int32_t& k, bool& held);

// The peak index k of 2F1(a, b; c; x) for a, b, c > 0, 0 <= x < 1, as
// peak_index_of_root(peak_root(a, b, c, x)).
bool series_peak_index(double a, double b, double c, double x, std::int32_t& k, bool& held);

// The largest term at that index into p.  cache, if not null, holds the parts
// of earlier elements with the same a, b, c; chains is moved to k (forward
// from its own index, or from 0 when that lies beyond k): with or without a
// cache, and from whatever chains, the results are the same.  p.ln_tk is
// formed only where series_finish reads it (want_log, or no product form).
// For the value (not want_log) at peak index k >= 1 the term is ln_tk_pair
// (have_pair), taken at x + x_lo: x_lo is the rounding error of x where x
// was rounded (the terms' ratios take x alone).  With log_pair (want_log)
// every peak index k >= 1 takes the pair, at x alone.
void series_peak_term(double a, double b, double c, double x, std::int32_t k, bool held,
                      bool want_log, series_peak& p, peak_cache* cache, product_chain_state& chains,
                      double x_lo = 0.0, bool log_pair = false);

// For the distinct peak indices ks[0..n), n <= peak_batch_max: whether the
// largest term at ks[i] takes its logarithm as a pair (series_peak_term's
// have_pair, the same for every x) into is_pair[i], and then g_pair[i] =
// ln[(a)_k (b)_k / ((c)_k k!)] from the cache, those missing there formed
// together (in lanes of four where wide, use_avx2_fma(); the same bits) and
// kept in the cache, so that a many-element routine forms each once for all
// elements of one peak index and their terms with pair_log_term.
constexpr std::int64_t peak_batch_max = 256;
void peak_pair_parts(double a, double b, double c, const std::int32_t* ks, std::int64_t n,
                     bool want_log, bool log_pair, bool wide, peak_cache& cache, bool* is_pair,
                     double_double* g_pair);

// ln t_k = g_pair + k ln(x + x_lo) as a pair, rel_lo = x_lo / x: ln(x +
// x_lo) = ln x + x_lo / x, as the rounding of x would otherwise come back k
// times in x^k; k ln x as two_prod(k, ln x) plus k times the low part.
// fused: compiled for FMA (two_prod_of; the same bits).  V is double or
// lanes (lane_pair.h), the same operations per lane.
template <bool fused = false, typename V>
inline pair_of<V> pair_log_term(const pair_of<V>& g_pair, const V& x, const V& rel_lo,
                                const V& kd) {
    const pair_of<V> ln_x_rounded = log_pair_of(x);
    const pair_of<V> ln_x = fast_two_sum(ln_x_rounded.hi, ln_x_rounded.lo + rel_lo);
    const pair_of<V> k_ln_x = two_prod_of<fused>(kd, ln_x.hi);
    const pair_of<V> ln_xk = fast_two_sum(k_ln_x.hi, k_ln_x.lo + kd * ln_x.lo);
    return dd_add(g_pair, ln_xk);
}

// p as series_peak_term leaves a peak with its logarithm as a pair, at index
// k (held as there), but for ln_tk_pair and ln_tk (pair_peak_set_log).
inline void pair_peak_set_index(series_peak& p, std::int32_t k, bool held) {
    p.k = k;
    p.index_held = held;
    p.have_pair = true;
    p.compensated = true;
    p.have_product = false;
    p.tk_mant = 0.0;
    p.tk_exp = 0;
}
inline void pair_peak_set_log(series_peak& p, double_double ln_tk_pair) {
    p.ln_tk_pair = ln_tk_pair;
    p.ln_tk = ln_tk_pair.hi;
}

// 2F1 (or its logarithm when want_log) from the peak and the two sums of
// t_j / t_k, j < k (s_b) and j > k (s_f).
double series_finish(const series_peak& p, double s_b, double s_f, bool want_log);

// A compensated side's totals: sums of t_n / t_k, their rounding errors and
// first moments (sums of n t_n / t_k), for one element (double) or lanes V.
// The backward side must have stepped by g_j hi alone (backward_step with
// lo = 0, 1/x = hi + lo): its drift by the rounding of hi is taken out by the
// finishing routines.
template <typename V>
struct side_totals_lanes {
    V s_b, comp_b, mom_b;
    V s_f, comp_f, mom_f;
};
using side_totals = side_totals_lanes<double>;

// 1 + s_b + s_f as a pair from compensated sums, the backward sum's drift
// taken out.  The backward terms were stepped by g_j hi, hi = 1/x rounded:
// where the factor lies near 1, the low part of 1/x falls below its half
// ulp, so every step carried the same relative error eta = x hi - 1, and
// t_n came out (1 + eta)^(k - n) too large, a drift of up to 10^-14 over
// the thousands of terms at orders 10^4 that rounding alone would leave at
// 10^-16.  To first order the backward sum loses eta sum (k - n) t_n =
// eta (k s_b - mom_b) (eta is exact: x hi lies within an ulp of 1).
// kd is the peak index k as a double, inv_x 1/x rounded (its drift is taken
// for k >= 1 only); V is double or lanes (lane_pair.h), the same operations
// per lane; fused as for pair_log_term.
template <bool fused = false, typename V>
inline pair_of<V> corrected_total_lanes(const V& kd, const V& x, const V& inv_x,
                                        const side_totals_lanes<V>& s) {
    const pair_of<V> x_hi = two_prod_of<fused>(x, inv_x);
    const V eta = (x_hi.hi - 1.0) + x_hi.lo;
    const V drift = lane_select(kd >= 1.0, eta * (kd * s.s_b - s.mom_b), V{});
    const pair_of<V> with_b = two_sum(lanes_of<V>(1.0), s.s_b);
    const pair_of<V> total = two_sum(with_b.hi, s.s_f);
    return fast_two_sum(total.hi, (with_b.lo + total.lo) + ((s.comp_b - drift) + s.comp_f));
}

// corrected_total_lanes for the peak p of one element (inv_x read only for
// k >= 1).
template <bool fused = false>
inline double_double corrected_total(const series_peak& p, double x, double inv_x,
                                     const side_totals& s) {
    return corrected_total_lanes<fused>(static_cast<double>(p.k), x, p.k >= 1 ? inv_x : 0.0, s);
}

// The sum 1 + s_b + s_f of a compensated peak at x + x_lo (corrected_total
// moved there by its slope; x_lo is the rounding of x, as for
// series_peak_term), given rel_lo = x_lo / x (0 where x_lo is 0) and
// k_unpaired, the peak index k where the largest term was taken at x alone
// (not have_pair), else 0.  V and fused as for corrected_total_lanes.
template <bool fused = false, typename V>
inline V compensated_sum(const V& kd, const V& k_unpaired, const V& x, const V& inv_x,
                         const V& rel_lo, const side_totals_lanes<V>& s) {
    const pair_of<V> total = corrected_total_lanes<fused>(kd, x, inv_x, s);
    // d ln(1 + s_b + s_f) / dx = sum (n - k) t_n / (x sum t_n).
    const V spread = (s.mom_b + s.mom_f) - kd * (s.s_b + s.s_f);
    const V shift = lane_select(rel_lo != 0.0, (spread / total.hi + k_unpaired) * rel_lo, V{});
    return total.hi + (total.lo + total.hi * shift);
}

// 2F1 at x + x_lo for a peak with compensated sums: the sums, taken at x, are
// moved to x + x_lo by their slope (compensated_sum), given inv_x = 1/x
// rounded (read only for k >= 1) and rel_lo = x_lo / x (0 where x_lo is 0),
// which the set-up formed already; fused as for pair_log_term.
template <bool fused = false>
inline double series_finish_compensated(const series_peak& p, double x, double inv_x, double rel_lo,
                                        const side_totals& s) {
    const double k = static_cast<double>(p.k);
    const double sum =
        compensated_sum<fused>(k, p.have_pair ? 0.0 : k, x, p.k >= 1 ? inv_x : 0.0, rel_lo, s);
    if (p.have_pair) return exp_of_pair(p.ln_tk_pair) * sum;
    // The exponent is at most 65536 * 2200 in size, well inside int.
    if (p.have_product) return std::ldexp(p.tk_mant * sum, static_cast<int>(p.tk_exp));
    return elem_exp(p.ln_tk) * sum;
}

// ln 2F1 as a pair and its slope d ln 2F1 / dx, for one element (double) or
// lanes V.
template <typename V>
struct log_with_slope_lanes {
    pair_of<V> log;
    V slope;
};
using log_with_slope = log_with_slope_lanes<double>;

// ln 2F1 = ln t_k + ln(sum) as a pair for a peak at index kd (a double) with
// compensated sums and ln t_k as the pair ln_tk, sum = corrected_total, and
// the slope (mean index) / x, the mean from moments = mom_b + mom_f.  V is
// double or lanes (lane_pair.h), the same operations per lane.
template <typename V>
inline log_with_slope_lanes<V> log_pair_of_total_lanes(const V& kd, const pair_of<V>& ln_tk,
                                                       const V& x, const pair_of<V>& sum,
                                                       const V& moments) {
    const pair_of<V> ln_sum = log_of_pair_lanes(sum);
    const V mean = (kd + moments) / sum.hi;
    return {dd_add(ln_tk, ln_sum), mean / x};
}

// The same for the peak p of one element (ln_tk_pair).
inline log_with_slope log_pair_of_total(const series_peak& p, double x, double_double sum,
                                        double moments) {
    return log_pair_of_total_lanes(static_cast<double>(p.k), p.ln_tk_pair, x, sum, moments);
}

// The stopping tolerance of the sums about peak p.
inline double side_tolerance(const series_peak& p) {
    return p.compensated ? tol_compensated : tol;
}

// One step of a compensated sum: s + t, the rounding error (exact by a fast
// two-sum, s >= t >= 0) added to comp.  Where the terms fall below an ulp of
// the sum, plain addition drops them, and the loss accumulates (about ten
// ulps for a thousand terms).  V as in forward_step.
template <typename V>
inline V compensated_add(const V& s, const V& t, V& comp) {
    const V sum = s + t;
    comp = comp + (t - (sum - s));
    return sum;
}

// A compensated side sums its terms in groups of group_size indices, fixed by
// the index alone (step indices n with the same n / group_size), so that
// the grouping of an element is the same whatever the elements beside it.
// Within a group the terms are of one sign and differ by a few factors of the
// ratio, so their plain sum P errs by a few ulps of P only; P joins the
// compensated sum once per group, and the group's first moment comes from P
// and the sum Q of its running sums P_1, ..., P_L (sum l t_l = (L + 1) P -
// Q), two additions per term instead of the six of a compensated step with
// its moment.  The stopping test is asked at the end of each group (and at
// the side's last allowed step) only: the sum never stops sooner than
// a test after every step would stop it.
constexpr std::int64_t group_size = 8;

// Whether the step at index n closes its group (backward steps run down).
inline bool closes_group(bool backward, std::int64_t n) {
    return backward ? n % group_size == 0 : n % group_size == group_size - 1;
}

// The term t into its group's sum p and running-sum total q.
template <typename V>
inline void group_add(const V& t, V& p, V& q) {
    p = p + t;
    q = q + p;
}

// A group closed: p into the compensated sum s (its rounding error into
// comp), its moment into mom, with last_index the index of its last term;
// p and q start again from 0.
template <typename V>
inline void group_flush(V& s, V& comp, V& mom, V& p, V& q, double last_index, bool backward) {
    const V moment = backward ? (last_index - 1.0) * p + q : (last_index + 1.0) * p - q;
    const V sum = s + p;
    comp = comp + two_sum_error(s, p, sum);
    s = sum;
    mom = mom + moment;
    p = V{};
    q = V{};
}

// The sums on each side of the peak: the backward side takes t_j / t_k for
// j = k - 1 down to 0 and stops after the first term within the tolerance
// (tol, or tol_compensated for a compensated sum) of its sum,
// after max_terms terms, or after j = 0; the forward side takes t_i / t_k for
// i = k + 1, k + 2, ... and stops after the first term within the tolerance
// of its sum or after 1 + max_terms terms (the first of them alone when it is not above
// the tolerance of itself).  In index terms: a step at index n produces the
// term t_n (backward) or t_(n+1) (forward), from t = 1 at the peak.

// f_i, i integral (i + 1 exact below 2^53).
inline double forward_ratio(double a, double b, double c, double i) {
    return ((a + i) * (b + i)) / ((c + i) * (i + 1.0));
}

// g_j, j integral.
inline double backward_ratio(double a, double b, double c, double j) {
    return ((j + 1.0) * (c + j)) / ((a + j) * (b + j));
}

// 1/x = hi + lo: hi the rounded quotient, lo its remainder to about 2^-100
// relative, for x > 0 whose quotient is a normal double.
struct inverse_split {
    double hi;
    double lo;
};
inverse_split split_inverse(double x);

// The next term from t: t_(n+1) / t_k = t (x f_n).  V is double, or a vector
// of doubles (one element per component, the same operations), taken by
// reference (a vector of four passed by value to a function compiled without
// AVX would change its calling convention, which GCC notes).
template <typename V>
inline V forward_step(const V& t, const V& x, double f) {
    return t * (x * f);
}

// The next term from t: t_n / t_k = t (g_n hi + g_n lo), 1/x = hi + lo.
template <typename V>
inline V backward_step(const V& t, const V& inv_hi, const V& inv_lo, double g) {
    return t * (g * inv_hi + g * inv_lo);
}

// The next term of a compensated side, t (g_n hi) (side_totals): the same
// bits as backward_step with lo = 0 (g_n hi + 0 is g_n hi, g_n hi >= 0),
// without its two operations.
template <typename V>
inline V backward_step_hi(const V& t, const V& inv_hi, double g) {
    return t * (g * inv_hi);
}

// The forward side's first term t_(k+1) / t_k, the step at index k from 1;
// the side goes on past it only when it lies above the tolerance of itself.
inline double first_forward_term(double x, double f_k) {
    return forward_step(1.0, x, f_k);
}
inline double first_forward_term(double a, double b, double c, double x, std::int32_t k) {
    return first_forward_term(x, forward_ratio(a, b, c, static_cast<double>(k)));
}
inline bool forward_continues(double first, double stop_tol) {
    return first > stop_tol * first;
}

// The index of a side's first step and of its last allowed step (the term
// cap, or j = 0 backward) for peak index k.
inline std::int64_t first_step_index(bool backward, std::int32_t k) {
    return backward ? static_cast<std::int64_t>(k) - 1 : static_cast<std::int64_t>(k);
}
inline std::int64_t last_step_index(bool backward, std::int32_t k) {
    if (!backward) return static_cast<std::int64_t>(k) + max_terms;
    const std::int64_t capped = static_cast<std::int64_t>(k) - max_terms;
    return capped > 0 ? capped : 0;
}

// Whether a side that stopped on a term t with sum s was cut short: it
// ended at the cap (not at j = 0) on a term still above the tolerance.
inline bool side_cut(bool backward, std::int32_t k, double t, double s, double stop_tol) {
    if (t <= stop_tol * s) return false;
    return !backward || last_step_index(true, k) > 0;
}

}  // namespace series_parts
}  // namespace qelm

#endif
