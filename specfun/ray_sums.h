// The two sums of the connection formula to infinity on the far rays of the
// even family, z <= -T and z >= T, and the split point's test of them.
//
// In u = 2/(1 -+ z) the formula for 2F1(v2, v1; c; .) is degenerate, because
// the upper parameters differ by the integer 2m (v1 = v2 + 2m, h = m + 1/2,
// c = m + v2 + 1/2).  Up to the signs that the rays place, F = S1 + S2 with
// the finite sum
//   S1 = Gamma(c)/Gamma(v1) sum_{k<2m} (v2)_k Gamma(2m-k) / (k! Gamma(h-k)) u^(v2+k)
// and the logarithmic series
//   S2 = Gamma(c)/(pi Gamma(v2)) sum_k (v1)_k Gamma(h+k) / (k! (2m+k)!) u^(v1+k) L_k,
//   L_k = psi(1 + k) + psi(2m + 1 + k) - psi(v1 + k) - psi(h + k) - ln u.
// Both are summed for all elements of a ray together, term by term through
// the ratio of consecutive terms; the logarithmic series stops at the first
// pass after which every element's last term is negligible.
#ifndef QELM_RAY_SUMS_H
#define QELM_RAY_SUMS_H

#include <cstdint>

#include "specfun/double_double.h"
#include "specfun/stop_check.h"

namespace qelm {

// Default upper bound on the passes of the logarithmic series.
constexpr std::int32_t log_series_max_passes = 10000;

// An element has converged once the terms shrink and its last term d is
// below this against its sum.  The ratio of consecutive terms is then near
// u <= 1/2, so the tail after d is about d or less: the sum is as good as its
// rounding allows, and a smaller tolerance would only add passes.  The split
// point's test applies it to the sum of absolute terms, the mass it measures:
// a sum that cancels below its mass is known only to about eps times that
// mass in any case, and the measure is compared with a factor of 32.
constexpr double log_series_tolerance = 1e-16;

// psi(1), psi(2m + 1), psi(v1), psi(h): the digamma values of L_0.
struct ray_digammas {
    double psi_1;
    double psi_two_m_1;
    double psi_v1;
    double psi_h;
};

// The per-call constants of the two sums (a_fin only read when m >= 1).  The
// Gamma ratios are differences of ln Gamma values of size v ln v: carried as
// pairs (specfun/log_gamma_pair.h), their rounding stays far below an ulp of
// the first terms that exp makes of them.
struct ray_sum_constants {
    double v1;
    std::int32_t v2;
    std::int32_t m;
    double_double a_fin;  // ln(Gamma(c) Gamma(2m) / (Gamma(v1) Gamma(h))): S1's first term / u^v2
    double_double
        b_log;  // ln(Gamma(c) Gamma(h) / (Gamma(v2) (2m)!)): S2's first coefficient / u^v1
    // psi(1) + psi(2m + 1) - psi(v1) - psi(h) by digamma_pair: L_0 is this
    // minus ln u, both of size ln v, and may cancel to a small part of them.
    double_double bracket_constant;
    ray_digammas psi;
};

// 2/(s.hi + s.lo) for a pair s >= 1 (|s.lo| <= ulp(s.hi)/2) as a pair hi + lo,
// hi = fl(2/s.hi) and lo the rest (to about 2^-105; lo underflows where hi
// is subnormal, s > 2^1021), from the exact residual 2 - hi s.
double_double two_over(double_double s);

// u = 2/(1 + a) for a >= 0 (a = |z| on the rays) as a pair hi + lo with
// hi = fl(u) and lo its rounding error (to about 2^-105 of u): 1 + a is
// formed exactly by two_sum, then two_over.
// The first terms carry u^v: a rounded u alone would cost v/2 ulps.
double_double ray_argument(double a);

// How the logarithmic series ended: the passes run and the elements still
// pending after the last of them (nonzero only when the pass cap stopped it).
struct log_series_outcome {
    std::int32_t passes;
    std::int64_t pending;
};

// The first bracket L_0 = psi(1) + psi(2m + 1) - psi(v1) - psi(h) - ln u.
inline double log_series_first_bracket(const ray_digammas& psi, double log_u) {
    return ((psi.psi_1 - log_u) + psi.psi_two_m_1) - psi.psi_v1 - psi.psi_h;
}

// S1 of each of `count` elements whose first terms are in term: term_{k} =
// term_{k-1} f_k u, f_k = (h - k)(v2 + k - 1) / (k (2m - k)), k < 2m (m >= 1).
// sum receives the sums, term the last terms.  Returns early, the sums
// unfinished, once stop holds.
void ray_finite_sum(std::int64_t count, const double* u, double* term, double* sum, std::int32_t v2,
                    std::int32_t m, const stop_check& stop = {});

// From this many elements on, and from this pass on, the logarithmic series
// orders its elements by u and stops each one once its sum is final
// (run_log_series).
constexpr std::int64_t log_series_ordered_from = 16;
constexpr std::int32_t log_series_order_pass = 4;

// Advances the logarithmic series of `count` elements together, passes
// k = 1, 2, ..., until every element has converged (a NaN ratio never does; an
// element whose coefficient is 0 can no longer change and is not waited for)
// or max_passes have run.  u + u_lo is u (ray_argument), bracket_0 L_0; coef
// and sum hold the first coefficient and S2 = coef * L_0 of each element, and
// sum receives the sums; sum_lo (0 on entry) receives the compensation, which
// is added to sum on return.  Each sum is that of running all elements to the
// last pass, but from log_series_ordered_from elements on an element stops
// once no later term can change its sum: the elements are reordered while the
// passes run, u, u_lo and sum put back on return, and bracket_0, coef, sum_lo
// and order (2 * count doubles) left as work (below that count coef holds the
// last coefficients).  Returns early, the sums unfinished, once stop holds.
log_series_outcome run_log_series(std::int64_t count, double* u, double* u_lo, double* bracket_0,
                                  double* coef, double* sum, double* sum_lo, double* order,
                                  double v1, std::int32_t m,
                                  std::int32_t max_passes = log_series_max_passes,
                                  const stop_check& stop = {});

// One element's logarithmic series with its sum of absolute terms, all
// three (coef, sum, sum_abs) times 2^-scale_bits.
struct log_series_mass {
    double bracket;
    double coef;
    double sum;
    double sum_abs;
    std::int64_t scale_bits;
};

// The same passes for one element (the split point's test) that also sum the
// absolute terms; the element has converged once its last term is small
// against sum_abs.  Where sum_abs passes rescale_above, coef, sum and sum_abs
// are scaled by rescale_down and scale_bits grows by rescale_bits: from a
// first coefficient of 1 the terms outgrow the double range long before the
// series converges.  series holds L_0, c_0, c_0 L_0, |c_0 L_0| and the scale
// on entry and the end values on return.
log_series_outcome run_log_series_with_mass(double u, log_series_mass& series, double v1,
                                            std::int32_t m,
                                            std::int32_t max_passes = log_series_max_passes);

// ln(hi + lo) for hi > 0 (subnormal too) and |lo| <= ulp(hi), as a
// normalized pair: ln u of ray_argument's u, and alike of other exact pairs.
double_double ray_log_argument(double_double u);

// Both sums of the rays at `count` points u = u[i] + u_lo[i] (ray_argument):
// S1 with its terms times s1_sign, S2 with its terms times s2_factor, into s1
// and s2.  work holds 5 * count doubles; u and u_lo are reordered while the
// logarithmic series runs and put back on return.  log_u_hi, log_u_lo, if not
// null, hold ray_log_argument of each u, which is then not formed again; they
// may be work + count and work + 2 * count (each element's read before that
// element's entries there are written).  Returns early, the sums unfinished,
// once stop holds.
log_series_outcome ray_sums(std::int64_t count, double* u, double* u_lo,
                            const ray_sum_constants& rc, double s1_sign, double s2_factor,
                            double* work, double* s1, double* s2, const double* log_u_hi,
                            const double* log_u_lo, const stop_check& stop = {});

}  // namespace qelm

#endif
