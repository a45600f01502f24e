// Gauss series 2F1(a, b; c; x) = sum t_n, t_n = (a)_n (b)_n / ((c)_n n!) x^n,
// for a, b, c > 0 and 0 <= x < 1, summed outward from its largest term t_k:
// 2F1 = t_k (1 + sum_{n<k} t_n/t_k + sum_{n>k} t_n/t_k).  ln t_k is formed in
// closed form, ln[(a)_k (b)_k/(c)_k] from Gamma or log-Gamma values and
// ln(x^k/k!) by Loader's saddle-point form, so that neither the terms nor
// their sum overflow when the peak is high.  The value and the logarithm as
// a pair take ln t_k from log-Gamma pairs instead (k >= 1) and sum
// compensated, with first moments (series_peak_term, side_totals).

#if defined(__GNUC__) && !defined(__clang__)
// The log-Gamma pairs in lanes return lane vectors by value; for the
// four-double lanes GCC notes that such a function compiled without AVX has
// another calling convention.  None is: every helper is inlined into the
// AVX2 copy (index_pairs_quad, flatten), so no such call exists.  (Before the
// headers: GCC places the note at the helpers' definitions.)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/numeric_constants.h"
#include "specfun/exp.h"
#include "specfun/hyp2f1_series_parts.h"
#include "specfun/lane_pair.h"
#include "specfun/log.h"
#include "specfun/log_gamma_pair.h"
#include "specfun/scaled_power.h"
#include "specfun/specfun.h"
#include "specfun/stirling_coeffs.h"

namespace qelm {

using series_parts::backward_ratio;
using series_parts::backward_step;
using series_parts::first_step_index;
using series_parts::forward_ratio;
using series_parts::forward_step;
using series_parts::inverse_split;
using series_parts::last_step_index;
using series_parts::peak_index_part;
using series_parts::product_chains;
using series_parts::series_peak;
using series_parts::side_cut;

namespace {

constexpr double gamma_limit = 10.0;             // Gamma path below this
constexpr double tiny = 4.450147717014403e-308;  // 2^-1021
// The product form of the largest term is tried up to this peak index; it
// costs one division per index, the log-Gamma form a fixed handful of calls.
constexpr std::int32_t product_peak_max = 65536;
// Roundings per index of the product form: two factor products and two
// running products (plus a few per chain at the end).
constexpr double product_roundings_per_index = 4.0;
// The product form must promise at least this factor less error.
constexpr double product_margin = 2.0;
// Below 1 by far more than the relative rounding of two short sums.
constexpr double certain_fraction = 1.0 - 0x1p-40;

// t_k = x^k prod_{n<k} (a + n)(b + n) / prod_{n<k} (c + n)(n + 1) as
// mant * 2^e, every factor positive.  Numerator and denominator are carried
// apart, so the loop has no division, in product_chains independent chains
// (index n goes to chain n mod product_chains) so that the multiplications
// overlap; all rescaling is by exact powers of two.  The chains depend on k
// alone; x^k joins them at the end (peak_term_product).
//
// advance_chains takes the chains from their state over n < chains.k to
// their state over n < to.  Each chain is multiplied by its factor and then
// rescaled if it left [rescale_below, rescale_above] (numerator) or passed
// rescale_above (denominator), the shared bounds of core/numeric_constants.h,
// one index after the other (the bounds decide only when the exact scaling
// happens, not the rounded products); a rescaled chain lies in [1/2, 1), so
// the test leaves it alone until its next factor, and the state reached does
// not depend on where the run started.
void advance_chains(double a, double b, double c, std::int64_t to,
                    series_parts::product_chain_state& chains) {
    double* num = chains.num;
    double* den = chains.den;
    std::int64_t* ex = chains.ex;
    for (std::int64_t n = chains.k; n < to; ++n) {
        const int q = static_cast<int>(n % product_chains);
        const double nd = static_cast<double>(n);
        num[q] = num[q] * ((a + nd) * (b + nd));
        den[q] = den[q] * ((c + nd) * (nd + 1.0));
        if (num[q] > rescale_above || num[q] < rescale_below) {
            int ei = 0;
            num[q] = std::frexp(num[q], &ei);
            ex[q] += ei;
        }
        if (den[q] > rescale_above) {
            int ei = 0;
            den[q] = std::frexp(den[q], &ei);
            ex[q] -= ei;
        }
    }
    if (to != chains.k) chains.have_product = false;
    chains.k = to;
}

// The chains' product at their index, normalized: formed once per index,
// for every element whose peak lies there.
void chain_product(series_parts::product_chain_state& chains) {
    if (chains.have_product) return;
    double m = 1.0;
    std::int64_t e = 0;
    for (int q = 0; q < product_chains; ++q) {
        int em = 0;
        m = std::frexp(m * (chains.num[q] / chains.den[q]), &em);
        e += chains.ex[q] + em;
    }
    chains.product_mant = m;
    chains.product_exp = e;
    chains.have_product = true;
}

// x^k times the chains at k, as mant * 2^e.
void peak_term_product(double a, double b, double c, double x, std::int32_t k,
                       series_parts::product_chain_state& chains, double& mant, std::int64_t& e) {
    if (chains.k > k) series_parts::product_chains_reset(chains);
    advance_chains(a, b, c, k, chains);
    chain_product(chains);
    const scaled xk = scaled_power(x, static_cast<double>(k));
    int em = 0;
    mant = std::frexp(xk.m * chains.product_mant, &em);
    e = xk.e + chains.product_exp + em;
}

// Whether the largest term at index k takes the log-Gamma form (else the
// Gamma form, or k = 0).
bool log_gamma_form(double a, double b, double c, std::int32_t k) {
    return k != 0 && !(k < 10 && a < gamma_limit && b < gamma_limit && c < gamma_limit);
}

// ln Gamma of a, b and c, formed once into base.
const series_parts::log_gamma_base& base_log_gammas(double a, double b, double c,
                                                    series_parts::log_gamma_base& base) {
    if (!base.filled) {
        base.la = log_gamma(a);
        base.lb = log_gamma(b);
        base.lc = log_gamma(c);
        base.filled = true;
    }
    return base;
}

// g = ln[(a)_k (b)_k / (c)_k] and the sum of the magnitudes of the logarithms
// that make it: their rounding errors, each about an ulp of its own size,
// become the relative error of t_k.  Only the log-Gamma form is measured (the
// Gamma form is exact to a few ulps).
void fill_index_part(double a, double b, double c, std::int32_t k, peak_index_part& part,
                     series_parts::log_gamma_base& base) {
    const double kd = static_cast<double>(k);
    double g;
    double log_form_mass = 0.0;
    if (k == 0) {
        // Both forms below give exactly 0 here (each Gamma or log-Gamma value
        // meets itself), so their six evaluations are skipped.
        g = 0.0;
    } else if (!log_gamma_form(a, b, c, k)) {
        g = elem_log(
            ((((gamma_fn(a + kd) / gamma_fn(a)) * gamma_fn(b + kd)) / gamma_fn(b)) * gamma_fn(c)) /
            gamma_fn(c + kd));
    } else {
        const series_parts::log_gamma_base& lg = base_log_gammas(a, b, c, base);
        const double la_k = log_gamma(a + kd), la = lg.la;
        const double lb_k = log_gamma(b + kd), lb = lg.lb;
        const double lc = lg.lc, lc_k = log_gamma(c + kd);
        g = ((((la_k - la) + lb_k) - lb) + lc) - lc_k;
        log_form_mass = std::fabs(la_k) + std::fabs(la) + std::fabs(lb_k) + std::fabs(lb) +
                        std::fabs(lc) + std::fabs(lc_k);
    }
    part.filled = true;
    part.k = k;
    part.have_log_form = true;
    part.g = g;
    part.log_form_mass = log_form_mass;
    part.have_pair = false;
    if (k >= 1) {
        part.log_k = elem_log(kd);
        part.stirling_k = stirling_err(k);
    }
}

// The entry for k without its log-Gamma form (whose only use would have been
// to lose to the product form).
void claim_index_part(std::int32_t k, peak_index_part& part) {
    part.filled = true;
    part.k = k;
    part.have_log_form = false;
    part.have_pair = false;
}

// ln Gamma of a, b and c as pairs, formed once into base.
const series_parts::log_gamma_base& base_log_gamma_pairs(double a, double b, double c,
                                                         series_parts::log_gamma_base& base) {
    if (!base.pairs_filled) {
        base.la_pair = log_gamma_pair(a);
        base.lb_pair = log_gamma_pair(b);
        base.lc_pair = log_gamma_pair(c);
        base.pairs_filled = true;
    }
    return base;
}

// True when a + k, b + k and c + k are exact (always for the orders'
// integers and half-integers), as the log-Gamma pairs need.
bool shifts_exact(double a, double b, double c, double kd) {
    return two_sum(a, kd).lo == 0.0 && two_sum(b, kd).lo == 0.0 && two_sum(c, kd).lo == 0.0;
}

// ln Gamma(x) as a pair: for one double any x (log_gamma_pair), for lanes
// x >= stirling_from in every lane (Stirling's series directly, the same
// bits as log_gamma_pair there).
template <bool fused, typename V>
inline pair_of<V> log_gamma_pair_lanes(const V& x) {
    if constexpr (lane_traits<V>::width == 1) {
        return log_gamma_pair(x);
    } else {
        return stirling_pair_of<fused>(x, V{});
    }
}

// The pair p in every lane.
template <typename V>
inline pair_of<V> pair_lanes_of(const double_double& p) {
    return pair_of<V>{lanes_of<V>(p.hi), lanes_of<V>(p.lo)};
}

// g_pair = ln[(a)_k (b)_k / ((c)_k k!)] at kd = k from log-Gamma pairs (a + k,
// b + k, c + k and k + 1 are exact), given those of a, b and c in lg.
// Carried in one double these logarithms, each of size up to (a + k) ln(a +
// k), lose about an ulp of their own size each, which becomes the relative
// error of t_k (hundreds of ulps at orders 1000, where the product of the
// term ratios is no better); as pairs the error stays near 2^-70 of them.
// Four log-Gamma pairs per peak index.  V and fused as for
// log_gamma_pair_lanes.
template <bool fused, typename V>
inline pair_of<V> index_pair_of(double a, double b, double c, const V& kd,
                                const series_parts::log_gamma_base& lg) {
    // Equal orders (a = b) share their log-Gamma pair.
    const pair_of<V> la_k = log_gamma_pair_lanes<fused>(a + kd);
    const pair_of<V> lb_k = b == a ? la_k : log_gamma_pair_lanes<fused>(b + kd);
    const pair_of<V> up = dd_add(dd_sub_of(la_k, pair_lanes_of<V>(lg.la_pair)),
                                 dd_sub_of(lb_k, pair_lanes_of<V>(lg.lb_pair)));
    const pair_of<V> down =
        dd_add(dd_sub_of(log_gamma_pair_lanes<fused>(c + kd), pair_lanes_of<V>(lg.lc_pair)),
               log_gamma_pair_lanes<fused>(kd + 1.0));
    return dd_sub_of(up, down);
}

// Whether every log-Gamma argument of index_pair_of at k, a + k, b + k, c + k
// and k + 1, reaches Stirling's series (k >= 1 and a, b, c > 0).
bool index_pair_in_lanes(double a, double b, double c, std::int32_t k) {
    using log_gamma_parts::stirling_from;
    const double kd = static_cast<double>(k);
    return kd + 1.0 >= stirling_from && a + kd >= stirling_from && b + kd >= stirling_from &&
           c + kd >= stirling_from;
}

// g[i] = index_pair_of at ks[i], i < n, given lg: in lanes V for whole blocks
// of indices whose arguments all reach Stirling's series, else one by one.
template <bool fused, typename V>
inline void index_pairs(double a, double b, double c, const std::int32_t* ks, std::int64_t n,
                        const series_parts::log_gamma_base& lg, double_double* g) {
    constexpr std::int64_t width = lane_traits<V>::width;
    std::int64_t i = 0;
    while (i < n) {
        bool block = width > 1 && i + width <= n;
        for (std::int64_t l = 0; block && l < width; ++l)
            block = index_pair_in_lanes(a, b, c, ks[i + l]);
        if (!block) {
            g[i] = index_pair_of<false>(a, b, c, static_cast<double>(ks[i]), lg);
            ++i;
            continue;
        }
        if constexpr (width > 1) {
            V kd{};
            for (std::int64_t l = 0; l < width; ++l) kd[l] = static_cast<double>(ks[i + l]);
            const pair_of<V> gl = index_pair_of<fused>(a, b, c, kd, lg);
            for (std::int64_t l = 0; l < width; ++l) g[i + l] = {gl.hi[l], gl.lo[l]};
        }
        i += width;
    }
}

// The lanes of the portable copy of index_pairs: pairs where they are
// vectors with integer lanes (as the logarithm in lanes needs).
#if QELM_LANE_VECTORS
using portable_index_lanes = lane_pair;
#else
using portable_index_lanes = double;
#endif

#if QELM_LANE_QUAD
// index_pairs in lanes of four, compiled for AVX2 and FMA.
QELM_AVX2_FMA_COPY void index_pairs_quad(double a, double b, double c, const std::int32_t* ks,
                                         std::int64_t n, const series_parts::log_gamma_base& lg,
                                         double_double* g) {
    index_pairs<true, lane_quad>(a, b, c, ks, n, lg, g);
}
#endif

// True when the product form of t_k is sure to be chosen from the constant
// half of the log-Gamma form's error mass alone: the full mass adds only
// nonnegative terms to |ln Gamma(a)| + |ln Gamma(b)| + |ln Gamma(c)|, and the
// margin covers the roundings of both sums, so the test below agrees with
// the full one and the log-Gamma values at a + k, b + k, c + k are not needed.
bool product_form_certain(double a, double b, double c, std::int32_t k,
                          series_parts::log_gamma_base& base) {
    if (k < 1 || k > product_peak_max || !log_gamma_form(a, b, c, k)) return false;
    const series_parts::log_gamma_base& lg = base_log_gammas(a, b, c, base);
    const double base_mass = (std::fabs(lg.la) + std::fabs(lg.lb)) + std::fabs(lg.lc);
    return product_margin * product_roundings_per_index * static_cast<double>(k) <
           base_mass * certain_fraction;
}

// Whether the largest term at index k takes its logarithm from log-Gamma
// pairs: the value and the logarithm as a pair take t_k from pairs, ln t_k =
// g_pair + k ln x (then exp_of_pair for the value, about 1 ulp); per element
// that costs a logarithm pair.  The product and log-Gamma forms lose up to
// tens of ulps at peak indices of a few dozen behind orders of thousands,
// and an ulp of ln t_k is what a caller cancelling the logarithm multiplies.
bool pair_form(double a, double b, double c, std::int32_t k, bool want_log, bool log_pair) {
    return k >= 1 && (log_pair || !want_log) && shifts_exact(a, b, c, static_cast<double>(k));
}

// Whether the cache entry part holds g_pair at k.
bool holds_index_pair(const peak_index_part& part, std::int32_t k) {
    return part.filled && part.k == k && part.have_pair;
}

// g_pair at k into the cache entry part (claimed for k if it held another).
void keep_index_pair(std::int32_t k, const double_double& g_pair, peak_index_part& part) {
    if (!(part.filled && part.k == k)) claim_index_part(k, part);
    part.g_pair = g_pair;
    part.have_pair = true;
}

// part.g_pair at k (pair_form), formed unless part holds it.
void pair_index_part(double a, double b, double c, std::int32_t k, peak_index_part& part,
                     series_parts::log_gamma_base& base) {
    if (holds_index_pair(part, k)) return;
    const series_parts::log_gamma_base& lg = base_log_gamma_pairs(a, b, c, base);
    keep_index_pair(k, index_pair_of<false>(a, b, c, static_cast<double>(k), lg), part);
}

}  // namespace

namespace series_parts {

void peak_pair_parts(double a, double b, double c, const std::int32_t* ks, std::int64_t n,
                     bool want_log, bool log_pair, bool wide, peak_cache& cache, bool* is_pair,
                     double_double* g_pair) {
    // The indices whose g_pair the cache lacks, formed together.
    std::int32_t missing_k[peak_batch_max];
    std::int64_t missing_at[peak_batch_max];
    double_double formed[peak_batch_max];
    std::int64_t n_missing = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int32_t k = ks[i];
        is_pair[i] = pair_form(a, b, c, k, want_log, log_pair);
        if (!is_pair[i]) continue;
        const peak_index_part& part = cache.entry[static_cast<std::uint32_t>(k) % peak_cache_size];
        if (holds_index_pair(part, k)) {
            g_pair[i] = part.g_pair;
        } else {
            missing_k[n_missing] = k;
            missing_at[n_missing++] = i;
        }
    }
    if (n_missing == 0) return;
    const log_gamma_base& lg = base_log_gamma_pairs(a, b, c, cache.base);
#if QELM_LANE_QUAD
    if (wide) {
        index_pairs_quad(a, b, c, missing_k, n_missing, lg, formed);
    } else {
        index_pairs<false, portable_index_lanes>(a, b, c, missing_k, n_missing, lg, formed);
    }
#else
    (void)wide;
    index_pairs<false, portable_index_lanes>(a, b, c, missing_k, n_missing, lg, formed);
#endif
    for (std::int64_t m = 0; m < n_missing; ++m) {
        const std::int32_t k = missing_k[m];
        keep_index_pair(k, formed[m], cache.entry[static_cast<std::uint32_t>(k) % peak_cache_size]);
        g_pair[missing_at[m]] = formed[m];
    }
}

void peak_cache_clear(peak_cache& cache) {
    cache.base.filled = false;
    cache.base.pairs_filled = false;
    for (auto& e : cache.entry) e.filled = false;
}

void product_chains_reset(product_chain_state& chains) {
    chains.k = 0;
    for (int q = 0; q < product_chains; ++q) {
        chains.num[q] = 1.0;
        chains.den[q] = 1.0;
        chains.ex[q] = 0;
    }
    chains.have_product = false;
}

bool peak_index_of_root(double root, std::int32_t& k, bool& held) {
    // The peak index is a 32-bit integer.  A root outside that range (only
    // for parameters around 1e8 and beyond, or x outside [0, 1)) is held at
    // the nearest end of the range; a NaN root has no peak and gives NaN.
    if (std::isnan(root)) return false;
    if (root >= peak_limit) {
        k = std::numeric_limits<std::int32_t>::max();
    } else if (root < -peak_limit) {
        k = std::numeric_limits<std::int32_t>::min();
    } else {
        k = static_cast<std::int32_t>(root);
    }
    held = !(root < peak_limit && root >= -peak_limit);
    return true;
}

bool series_peak_index(double a, double b, double c, double x, std::int32_t& k, bool& held) {
    return peak_index_of_root(peak_root(a, b, c, x), k, held);
}

void series_peak_term(double a, double b, double c, double x, std::int32_t k, bool held,
                      bool want_log, series_peak& p, peak_cache* cache, product_chain_state& chains,
                      double x_lo, bool log_pair) {
    const double kd = static_cast<double>(k);

    // Without a cache the constant half is formed for this element alone
    // (filled only where it is missing, so left unset otherwise).
    log_gamma_base local_base;
    if (cache == nullptr) {
        local_base.filled = false;
        local_base.pairs_filled = false;
    }
    log_gamma_base& base = cache != nullptr ? cache->base : local_base;
    peak_index_part local;
    local.filled = false;
    peak_index_part* part = &local;
    if (cache != nullptr)
        part = &cache->entry[static_cast<std::uint32_t>(k) % series_parts::peak_cache_size];
    if (pair_form(a, b, c, k, want_log, log_pair)) {
        pair_index_part(a, b, c, k, *part, base);
        series_parts::pair_peak_set_index(p, k, held);
        series_parts::pair_peak_set_log(p,
                                        series_parts::pair_log_term(part->g_pair, x, x_lo / x, kd));
        return;
    }
    if (!(part->filled && part->k == k)) {
        if (product_form_certain(a, b, c, k, base)) {
            claim_index_part(k, *part);
        } else {
            fill_index_part(a, b, c, k, *part, base);
        }
    }

    // Where the log-Gamma form loses more than the plain product of the term
    // ratios would (a few roundings per index), the largest term is taken from
    // that product instead: for a peak of moderate index behind large
    // log-Gamma values the logarithmic form costs hundreds to tens of
    // thousands of ulps.  The term is then kept as mant * 2^e.
    double ln_tk = 0.0;
    bool have_product = !part->have_log_form;
    if (part->have_log_form) {
        const double g = part->g;
        double log_form_mass = part->log_form_mass;
        // ln t_k = g + ln(x^k / k!), with
        // ln(x^k / k!) = x - ln sqrt(2 pi) - ln(k)/2 - delta(k) - bd0(k, x).
        ln_tk = g;
        if (kd > tiny * x) {
            const double bd0 = deviance_term(k, x);
            const double log_k = k >= 1 ? part->log_k : elem_log(kd);
            const double stirling_k = k >= 1 ? part->stirling_k : stirling_err(k);
            ln_tk = g - half_log_2pi - 0.5 * log_k - stirling_k - bd0 + x;
            log_form_mass += std::fabs(bd0) + 0.5 * std::fabs(log_k) + half_log_2pi + x;
        }
        have_product = k >= 1 && k <= product_peak_max &&
                       product_margin * product_roundings_per_index * kd < log_form_mass;
    }
    double tk_mant = 0.0;
    std::int64_t tk_exp = 0;
    if (have_product) {
        peak_term_product(a, b, c, x, k, chains, tk_mant, tk_exp);
        if (want_log) {
            const double e = static_cast<double>(tk_exp);
            ln_tk = elem_log(tk_mant) + (e * ln2_hi + e * ln2_lo);
        }
    }

    p.k = k;
    p.index_held = held;
    p.ln_tk = ln_tk;
    p.have_product = have_product;
    p.tk_mant = tk_mant;
    p.tk_exp = tk_exp;
    p.have_pair = false;
    p.compensated = !want_log || log_pair;
    p.ln_tk_pair = {ln_tk, 0.0};
}

// Dekker's exact product x hi = p + e (the halves of Veltkamp's split
// multiply exactly), so that 1 - x hi = (1 - p) - e, whose first difference
// is exact (p lies within an ulp of 1); that remainder over x is lo.
inverse_split split_inverse(double x) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double hi = 1.0 / x;
    const double xs = splitter * x;
    const double x_high = xs - (xs - x);
    const double x_low = x - x_high;
    const double hs = splitter * hi;
    const double hi_high = hs - (hs - hi);
    const double hi_low = hi - hi_high;
    const double p = x * hi;
    const double e =
        (((x_high * hi_high - p) + x_high * hi_low) + x_low * hi_high) + x_low * hi_low;
    return {hi, ((1.0 - p) - e) * hi};
}

// 2F1 = t_k ((s_b + 1) + s_f), or its logarithm.
double series_finish(const series_peak& p, double s_b, double s_f, bool want_log) {
    if (!want_log) {
        if (p.have_product) {
            // The exponent is at most 65536 * 2200 in size, well inside int.
            return std::ldexp(p.tk_mant * ((s_b + 1.0) + s_f), static_cast<int>(p.tk_exp));
        }
        return elem_exp(p.ln_tk) * ((s_b + 1.0) + s_f);
    }
    return log1p_acc(s_b + s_f) + p.ln_tk;
}

}  // namespace series_parts

// 2F1(a, b; c; x) for a, b, c > 0 and 0 <= x < 1 (ln 2F1 when want_log);
// *capped (if given) is set when a side stopped at max_terms unconverged or
// the peak index was held at the end of its range.
double hyp2f1_series(double a, double b, double c, double x, bool want_log, bool* capped) {
    if (capped != nullptr) *capped = false;
    std::int32_t k = 0;
    bool held = false;
    if (!series_parts::series_peak_index(a, b, c, x, k, held))
        return std::numeric_limits<double>::quiet_NaN();
    series_parts::product_chain_state chains;
    series_parts::product_chains_reset(chains);
    series_peak p;
    series_parts::series_peak_term(a, b, c, x, k, held, want_log, p, nullptr, chains);
    bool cut = false;
    // A peak from log-Gamma pairs is summed compensated, to the finer
    // tolerance.
    // Compensated sums carry their first moments and step backward by the
    // high part of 1/x alone (series_finish_compensated).
    const bool compensated = p.compensated;
    const double stop_tol = series_parts::side_tolerance(p);

    // Backward: t_j / t_k for j = k-1 down to 0.
    double s_b = 0.0;
    double comp_b = 0.0;
    double mom_b = 0.0;
    double inv_x = 0.0;  // 1/x rounded, for k >= 1
    if (k >= 1) {
        const inverse_split inv = series_parts::split_inverse(x);
        inv_x = inv.hi;
        const std::int64_t last = last_step_index(true, k);
        double t = 1.0;
        for (std::int64_t j = first_step_index(true, k);; --j) {
            const double jd = static_cast<double>(j);
            const double g = backward_ratio(a, b, c, jd);
            t = compensated ? series_parts::backward_step_hi(t, inv.hi, g)
                            : backward_step(t, inv.hi, inv.lo, g);
            if (compensated) {
                mom_b = mom_b + t * jd;
                s_b = series_parts::compensated_add(s_b, t, comp_b);
            } else {
                s_b = s_b + t;
            }
            if (t <= stop_tol * s_b || j == last) break;
        }
        cut = side_cut(true, k, t, s_b, stop_tol);
    }

    // Forward: t_(i+1) / t_k for i = k, k+1, ...; a first term that is not
    // above the tolerance (0, or NaN) is the whole side.
    const double first = series_parts::first_forward_term(a, b, c, x, k);
    double s_f = first;
    double comp_f = 0.0;
    double mom_f = first * (static_cast<double>(k) + 1.0);
    if (series_parts::forward_continues(first, stop_tol)) {
        const std::int64_t last = last_step_index(false, k);
        double t = first;
        for (std::int64_t i = first_step_index(false, k) + 1;; ++i) {
            const double id = static_cast<double>(i);
            t = forward_step(t, x, forward_ratio(a, b, c, id));
            if (compensated) {
                mom_f = mom_f + t * (id + 1.0);
                s_f = series_parts::compensated_add(s_f, t, comp_f);
            } else {
                s_f = s_f + t;
            }
            if (t <= stop_tol * s_f || i == last) break;
        }
        cut = cut || side_cut(false, k, t, s_f, stop_tol);
    }

    if (capped != nullptr) *capped = cut || p.index_held;
    if (compensated) {
        const series_parts::side_totals totals{s_b, comp_b, mom_b, s_f, comp_f, mom_f};
        return series_parts::series_finish_compensated(p, x, inv_x, 0.0, totals);
    }
    return series_parts::series_finish(p, s_b, s_f, want_log);
}

}  // namespace qelm
