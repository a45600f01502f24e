// Even family on 1 < z < T: F(x - i0), x = (1 + z)/2 > 1, the value on the
// lower side of the cut of 2F1(v1, v2; c; x), c = (v1 + v2 + 1)/2.
//
// The connection formula about x = 1, in y = 1 - 1/x = (z - 1)/(z + 1), has no
// logarithms because 1 - c is a half-integer, and splits into
//   Re F = (-1)^v2 x^-v1 2F1(v1, m + 1/2; c; y),
//   Im F = (-1)^(m+v2) G x^-v1 y^(1-c) P(y),
//   G = Gamma(c) Gamma(c - 1) / (Gamma(v1) Gamma(v2)),
//   P(y) = 2F1(1 - v2, m + 1/2; 2 - c; y) = sum_{k<v2} t_k / t_0,
// with x^-v1 = (1 - y)^v1.  All terms of both series are positive.
//
// The imaginary part's leading term is the product of factors that for large
// orders leave the double range on their own while the product does not (or
// does, but then 0 * Inf would give NaN).  Such elements take the term from
// its logarithm and carry their finite sum as mantissa * 2^e, which is the
// same recurrence in an unbounded exponent range, rounded once at the end.
// So does an element whose terms fall below the normal range while the sum is
// still small enough for their lost digits to matter.  The connection formula
// about x = 1 is that of DLMF 15.8(i) in the variable 1 - 1/x (after Pfaff's
// transformation, DLMF 15.8.1).
//
// The leading term is exp of its logarithm carried as a pair (ln G from
// log_gamma_pair, v1 ln x and (1 - c) ln y from the exact z - 1 and z + 1),
// and the polynomial, summed at the rounded y, is moved to the exact y by
// its slope (mean index estimate / y): in one double each of these of size
// v ln v cost up to 4e5 ulps at orders 10^4.
//
// The real part's exponent is carried as a pair as on -T < z < -1
// (even_interval_exponent, the series' pair form moved to the exact y).
//
// Accuracy: docs/accuracy.md, even family, 1 < z < T (real part as on
// -T < z < -1, peak 24 ulps up to 10^4; imaginary part peak 1 ulp for orders
// up to 10, 4 at orders 11 to 100, 17 at 150 and 48 up to 10^4, median <= 2).
// Limits: next to z = 1 the imaginary part grows like y^(1-c) and overflows;
// cost the series of the real part (as on -T < z < -1) and v2 - 1 terms of
// the imaginary part.  At large orders a part that the bounds of
// regions_even/even_range_bounds.h place beyond the double range is written
// as its signed infinity or zero without its sums; the other part is summed.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/element_block.h"
#include "core/numeric_constants.h"
#include "regions_even/even_interval_parts.h"
#include "regions_even/even_range_bounds.h"
#include "regions_even/even_regions.h"
#include "specfun/exp.h"
#include "specfun/hyp2f1_series_batch.h"
#include "specfun/lane_pair.h"
#include "specfun/log.h"
#include "specfun/log_bounds.h"
#include "specfun/log_gamma_pair.h"
#include "specfun/pow.h"
#include "specfun/scaled.h"
#include "specfun/specfun.h"

namespace qelm {

namespace {

constexpr double smallest_normal = DBL_MIN;  // 2^-1022
constexpr double largest_finite = DBL_MAX;
// Sums at least this large make a term below the normal range negligible:
// its error (< 2^-1074, grown at most by the polynomial's own dip-and-rise,
// far below 2^100) stays under the sum's half ulp.
constexpr double negligible_sum = 0x1p-900;

// How an element's imaginary sum is formed.
enum class im_status : std::uint8_t {
    plain,        // written arithmetic throughout
    log_leading,  // leading term from its logarithm, sum scaled
    scaled_sum,   // leading term as written, sum scaled
};

bool is_normal_finite(double v) {
    const double a = std::fabs(v);
    return a >= smallest_normal && a <= largest_finite;
}

// f_k = t_k / (t_(k-1) y) = (k - v2)(m + k - 1/2) / ((1 - c + k) k), k >= 1.
double term_ratio(std::int64_t k, std::int64_t v2, std::int64_t m, double one_minus_c) {
    const double kd = static_cast<double>(k);
    return ((static_cast<double>(k - v2) * (static_cast<double>(m + k) - 0.5)) /
            (one_minus_c + kd)) /
           kd;
}

// The constants of both parts, formed once per call.  ln G is a sum of four
// ln Gamma values of size v ln v: carried as a pair (log_gamma_pair), its
// rounding no longer becomes the imaginary part's relative error.
struct interval_constants {
    std::int64_t m;
    std::int64_t v2;
    double v1;
    double h;             // m + 1/2
    double c;             // m + v2 + 1/2
    double one_minus_c;   // 1 - c
    double s_re;          // (-1)^v2
    double s_im;          // (-1)^(m+v2)
    double_double log_g;  // ln G
};

interval_constants make_interval_constants(const even_constants& ec) {
    interval_constants ic{};
    ic.m = ec.m;
    ic.v2 = ec.v2_int;
    const std::int64_t m_plus_v2 = ic.m + ic.v2;
    ic.v1 = ec.v1;
    ic.h = static_cast<double>(ic.m) + 0.5;
    ic.c = static_cast<double>(m_plus_v2) + 0.5;
    const double c_less_1 = static_cast<double>(m_plus_v2) - 0.5;
    ic.one_minus_c = -ec.c_minus_1;
    ic.s_re = ec.sign_v2;
    ic.s_im = ec.sign_m_v2;
    ic.log_g = dd_sub(
        dd_sub(dd_add(log_gamma_pair(ic.c), log_gamma_pair(c_less_1)), log_gamma_pair(ec.v1)),
        log_gamma_pair(ec.v2));
    return ic;
}

// The parts of each element's interval_argument that the real part formed,
// kept for the imaginary part (t is y itself): forming ln(z + 1) as a pair
// once per element instead of once per part saves a logarithm pair, a third
// of the set-up at the smallest orders.
struct argument_parts {
    double* t_error;
    double* log_a_plus_1_hi;
    double* log_a_plus_1_lo;
};

// Re F = (-1)^v2 exp(v1 ln(1 - y) + ln 2F1(v1, h; c; y)) at y[0..len), the
// exponent as a pair (even_interval_exponent) at the exact y of z = re[i]
// on entry; re[i] is then overwritten by Re F, and element i's argument parts
// are written at i of parts.  log_series, log_lo, slope and work are work
// space (len doubles each; parts may lie over log_series, log_lo and slope).
// Returns whether the series stopped at its term cap for any element (re is
// unfinished once stop holds).
bool real_part(std::int64_t len, const double* y, const interval_constants& ic, double* log_series,
               double* log_lo, double* slope, double* work, double* re, const argument_parts& parts,
               const stop_check& stop) {
    const bool capped = hyp2f1_series_log_pair_batch(ic.v1, ic.h, ic.c, y, len, log_series, log_lo,
                                                     slope, stop, work);
    if (stop_requested(stop)) return capped;
    // Exponents first (into re and work), exponentials after: two short
    // loops whose iterations the processor overlaps, where one long one ran
    // each element's chain of pair arithmetic alone.
    for (std::int64_t i = 0; i < len; ++i) {
        const interval_argument arg = make_interval_argument(re[i]);
        const double_double exponent =
            even_interval_exponent(ic.v1, arg, {log_series[i], log_lo[i]}, slope[i]);
        parts.t_error[i] = arg.t_error;
        parts.log_a_plus_1_hi[i] = arg.log_a_plus_1.hi;
        parts.log_a_plus_1_lo[i] = arg.log_a_plus_1.lo;
        re[i] = exponent.hi;
        work[i] = exponent.lo;
    }
    for (std::int64_t i = 0; i < len; ++i) re[i] = ic.s_re * exp_of_pair({re[i], work[i]});
    return capped;
}

// The mean index of the terms of P(y), which moves the sum taken at the
// rounded y to the exact one (d ln P / dy = mean / y).  From the moment
// relation of the terms, E[(c - k) k] = y E[(v2 - 1 - k)(m + 1/2 + k)], with
// the variance taken as mean / (1 - y): the smaller root of
// (1 - y) u^2 - (c - 1 - y (v2 - m - 3/2)) u + y (v2 - 1)(m + 1/2) = 0
// (against mpmath within 0.1 for m > 0 and 12 for m = 0).
double polynomial_mean_index(double y, const interval_constants& ic) {
    const double md = static_cast<double>(ic.m);
    const double v2d = static_cast<double>(ic.v2);
    const double b = (ic.c - 1.0) - y * ((v2d - md) - 1.5);
    const double q = y * ((v2d - 1.0) * (md + 0.5));
    const double disc = b * b - 4.0 * (1.0 - y) * q;
    return 2.0 * q / (b + std::sqrt(disc > 0.0 ? disc : 0.0));
}

// ln|t_0| = ln G + v1 ln(1 - y) + (1 - c) ln y at the exact y (arg, ln y =
// log_y), plus the shift that moves P from the rounded y to the exact one
// (p_shift, polynomial_shift), as a pair: each part is of size v ln v and
// their sum much smaller.
double_double log_leading_term(const interval_argument& arg, double_double log_y, double p_shift,
                               const interval_constants& ic) {
    const double_double x_part = two_prod(ic.v1, arg.log_one_minus_t.hi);
    const double_double y_part = two_prod(ic.one_minus_c, log_y.hi);
    const double small = (ic.v1 * arg.log_one_minus_t.lo + ic.one_minus_c * log_y.lo) + p_shift;
    const double_double powers =
        dd_add(fast_two_sum(x_part.hi, x_part.lo), fast_two_sum(y_part.hi, y_part.lo + small));
    return dd_add(powers, ic.log_g);
}

// ln P at the exact y less ln P at the rounded y, slope times rounding:
// (mean / y) t_error.
double polynomial_shift(double y, double t_error, const interval_constants& ic) {
    return (polynomial_mean_index(y, ic) / y) * t_error;
}

// The leading imaginary term t_0 = (-1)^(m+v2) G (1 - y)^v1 y^(1-c) from its
// logarithm (log_leading_term, into log_t0_hi/lo), into t and im; status
// plain where it is a normal double, else log_leading.  y and parts are
// those of z (real_part's argument parts).  In three element loops (the
// polynomial's shifts, whose square roots and divisions vectorize; the
// logarithms; the exponentials), each short enough for the processor to
// overlap its iterations, where one long loop ran each element's chain of
// pair arithmetic alone.
void leading_term(std::int64_t len, const double* z, const double* y, const argument_parts& parts,
                  const interval_constants& ic, double* t, double* im, double* log_t0_hi,
                  double* log_t0_lo, im_status* status) {
    for (std::int64_t i = 0; i < len; ++i) t[i] = polynomial_shift(y[i], parts.t_error[i], ic);
    for (std::int64_t i = 0; i < len; ++i) {
        const interval_argument arg = interval_argument_of_parts(
            y[i], parts.t_error[i], {parts.log_a_plus_1_hi[i], parts.log_a_plus_1_lo[i]});
        const double_double log_t0 = log_leading_term(arg, log_interval_t(z[i], arg), t[i], ic);
        log_t0_hi[i] = log_t0.hi;
        log_t0_lo[i] = log_t0.lo;
    }
    for (std::int64_t i = 0; i < len; ++i) {
        const double t0 = ic.s_im * exp_of_pair({log_t0_hi[i], log_t0_lo[i]});
        t[i] = t0;
        im[i] = t0;
        status[i] = is_normal_finite(t0) ? im_status::plain : im_status::log_leading;
    }
}

// The remaining terms t_k = (y f_k) t_(k-1), k = 1 .. v2 - 1, added to im in
// written arithmetic.  A term below the normal range has lost digits, which
// matter while the sum is small: a plain element where that happened becomes
// scaled_sum.  Such a term goes on as 0, which keeps subnormal operands (many
// times slower) out of the loop and changes no sum: the ratios y f_k are
// positive and, for m >= 1, decrease in k (so do (m + k - 1/2)/k and
// (v2 - k)/(v2 - k + m - 1/2)), so a term below the first (or below
// sum / v2, the least a still rising term can be) is past the peak and no
// later term is larger; for m = 0, y f_k < (v2 - k)/(v2 - k - 1/2), whose
// products stay under sqrt(pi v2) < 2^60.  Every later term is thus below
// 2^-962, under half an ulp of any sum that meets it (>= negligible_sum for
// a plain element that keeps its sum, >= 1/2 for a scaled mantissa), and
// left the sum unchanged.  So the sum stays at its value where the first
// term fell below the range, and the final term is 0 exactly where one did:
// both tests wait for the end, which keeps the element loop free of them
// (it vectorizes).  Returns early, im unfinished, once stop holds.
template <typename Len>
void plain_terms(Len len, const double* y, const interval_constants& ic, double* t, double* im,
                 im_status* status, const stop_check& stop) {
    const std::int64_t pairs = len / 2;
    std::int64_t work = 0;
    for (std::int64_t k = 1; k < ic.v2; ++k) {
        if (stop_requested_after(stop, work, len)) return;
        const double f_k = term_ratio(k, ic.v2, ic.m, ic.one_minus_c);
        for (std::int64_t q = 0; q < pairs; ++q) {
            const lane_pair tq = (lane_load(y + 2 * q) * f_k) * lane_load(t + 2 * q);
            lane_store(im + 2 * q, lane_load(im + 2 * q) + tq);
            lane_store(t + 2 * q, lane_select(lane_abs(tq) >= smallest_normal, tq, lane_pair{}));
        }
        if (len % 2 != 0) {
            const std::int64_t i = len - 1;
            const double ti = (y[i] * f_k) * t[i];
            im[i] = im[i] + ti;
            t[i] = std::fabs(ti) >= smallest_normal ? ti : 0.0;
        }
    }
    for (std::int64_t i = 0; i < len; ++i)
        if (status[i] == im_status::plain && t[i] == 0.0 && std::fabs(im[i]) < negligible_sum)
            status[i] = im_status::scaled_sum;
}

// The leading term of an element that is not plain, as a scaled number: as
// found where that was normal (scaled_sum), else from its logarithm
// ln|t_0| = log_t0, split as e0 ln 2 + r.
scaled scaled_leading_term(double t0, double_double log_t0, im_status status,
                           const interval_constants& ic) {
    if (status == im_status::log_leading) {
        const double e0 = std::floor(log_t0.hi / ln2_hi);
        const double r = ((log_t0.hi - e0 * ln2_hi) - e0 * ln2_lo) + log_t0.lo;
        return normalize(scaled{ic.s_im * elem_exp(r), exponent_from_double(e0)});
    }
    return normalize(scaled{t0, 0});
}

// The imaginary sums of the elements that are not plain, gathered and summed
// again from scaled leading terms (the same recurrence in an unbounded
// exponent range, rounded once at the end), written over their im.  Returns
// early, im unfinished, once stop holds.
void scaled_terms(std::int64_t len, const double* y, const double* leading, const double* log_t0_hi,
                  const double* log_t0_lo, const interval_constants& ic, const im_status* status,
                  double* im, const stop_check& stop) {
    std::int64_t place[element_block];
    double ys[element_block + 1];
    double term[element_block + 1];
    double sum_m[element_block + 1];  // the sums as sum_m * 2^sum_e
    std::int64_t sum_e[element_block + 1];
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < len; ++i) {
        if (status[i] == im_status::plain) continue;
        const scaled t0 =
            scaled_leading_term(leading[i], {log_t0_hi[i], log_t0_lo[i]}, status[i], ic);
        place[n] = i;
        ys[n] = y[i];
        term[n] = t0.m;
        sum_m[n] = t0.m;
        sum_e[n] = t0.e;
        ++n;
    }
    if (n == 0) return;
    // The pad lane of an odd count carries zeros.
    ys[n] = 0.0;
    term[n] = 0.0;
    sum_m[n] = 0.0;
    sum_e[n] = 0;
    const std::int64_t pairs = (n + 1) / 2;
    std::int64_t work = 0;
    for (std::int64_t k = 1; k < ic.v2; ++k) {
        if (stop_requested_after(stop, work, n)) return;
        const double f_k = term_ratio(k, ic.v2, ic.m, ic.one_minus_c);
        lane_mask any_big = {0, 0};
        for (std::int64_t q = 0; q < pairs; ++q) {
            const lane_pair tq = (lane_load(ys + 2 * q) * f_k) * lane_load(term + 2 * q);
            const lane_pair mq = lane_load(sum_m + 2 * q) + tq;
            // A term below the normal range goes on as 0 (plain_terms: exact).
            lane_store(term + 2 * q, lane_select(lane_abs(tq) >= smallest_normal, tq, lane_pair{}));
            lane_store(sum_m + 2 * q, mq);
            any_big = any_big | (lane_abs(mq) > rescale_above);
        }
        // The rescaling after this term, where some sum is due for it.
        if ((any_big[0] | any_big[1]) != 0) {
            for (std::int64_t j = 0; j < n; ++j)
                rescale_term_sum(std::fabs(sum_m[j]), sum_m[j], term[j], sum_e[j]);
        }
    }
    for (std::int64_t j = 0; j < n; ++j) im[place[j]] = to_double(scaled{sum_m[j], sum_e[j]});
}

// Where the imaginary part of an element lies against the double range, by
// the bounds (inside where they prove nothing).
enum class im_range : std::uint8_t { inside, overflows, underflows };

im_range imag_range(const even_bound_constants& bc, double z, double y) {
    const double log_u = elem_log(2.0 / (1.0 + z));
    const double log_y = elem_log(y);
    if (proves_overflow(even_imag_log_lower(bc, log_u, log_y))) return im_range::overflows;
    if (proves_underflow(even_imag_log_upper(bc, log_u, log_y))) return im_range::underflows;
    return im_range::inside;
}

}  // namespace

// Writes w_re[idx[i]] + i w_im[idx[i]] = F(x - i0) for the listed elements
// (1 < z < T).  The real part is one series call over all elements whose
// real part the bounds leave inside the range (the series shares its setup
// across a call), in scratch arrays 0 to 7; the imaginary part goes a block
// at a time in its own arrays.
void eval_even_right_interval(const region_batch& batch, const even_constants& ec) {
    const std::int64_t count = batch.count;
    const interval_constants ic = make_interval_constants(ec);
    const double reach = even_real_bound_reach(ec.v2, ec.m == 0);
    const bool bound_re = reach < ec.t_split;
    const bool bound_im = ec.v2 - 1.0 >= imag_bounds_worth_terms;
    const even_bound_constants bc =
        (bound_re || bound_im) ? make_even_bound_constants(ec) : even_bound_constants{};
    double* y = batch.scratch;
    double* log_series = batch.scratch + count;
    double* re = batch.scratch + 2 * count;
    double* y_summed = batch.scratch + 3 * count;  // y of the real parts to be summed
    double* re_log_bound = batch.scratch + 4 * count;
    double* work = batch.scratch + 5 * count;
    double* log_series_lo = batch.scratch + 6 * count;
    double* slope = batch.scratch + 7 * count;
    std::int64_t n_summed = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double zi = batch.z[batch.idx[i]];
        y[i] = (zi - 1.0) / (zi + 1.0);
        re_log_bound[i] =
            zi > reach ? upper_end(even_real_log_upper(bc, elem_log(2.0 / (1.0 + zi)))) : 0.0;
        if (!(re_log_bound[i] < log_underflow)) {
            re[n_summed] = zi;
            y_summed[n_summed++] = y[i];
        }
    }
    // Element i's argument parts, at j of the summed elements until the
    // write-out moves them to i.
    const argument_parts parts{slope, log_series, log_series_lo};
    if (real_part(n_summed, y_summed, ic, log_series, log_series_lo, slope, work, re, parts,
                  batch.stop))
        *batch.notes |= note_series_capped;
    if (stop_requested(batch)) return;
    // Backwards, so that moving the parts from j <= i to i overwrites none
    // still to be read.
    for (std::int64_t i = count - 1, j = n_summed - 1; i >= 0; --i) {
        if (re_log_bound[i] < log_underflow) {
            batch.w_re[batch.idx[i]] = ic.s_re * 0.0;
            const interval_argument arg = make_interval_argument(batch.z[batch.idx[i]]);
            parts.t_error[i] = arg.t_error;
            parts.log_a_plus_1_hi[i] = arg.log_a_plus_1.hi;
            parts.log_a_plus_1_lo[i] = arg.log_a_plus_1.lo;
            continue;
        }
        batch.w_re[batch.idx[i]] = re[j];
        parts.t_error[i] = parts.t_error[j];
        parts.log_a_plus_1_hi[i] = parts.log_a_plus_1_hi[j];
        parts.log_a_plus_1_lo[i] = parts.log_a_plus_1_lo[j];
        --j;
    }

    std::int64_t place[element_block];
    double y_block[element_block];
    double z_block[element_block];
    double t_error_block[element_block];
    double log_a_plus_1_hi_block[element_block];
    double log_a_plus_1_lo_block[element_block];
    const argument_parts block_parts{t_error_block, log_a_plus_1_hi_block, log_a_plus_1_lo_block};
    double term[element_block];
    double leading[element_block];
    double log_t0_hi[element_block];
    double log_t0_lo[element_block];
    double im[element_block];
    im_status status[element_block];
    for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
        std::int64_t len = 0;
        for (std::int64_t i = start; i < start + block_len; ++i) {
            const im_range range =
                bound_im ? imag_range(bc, batch.z[batch.idx[i]], y[i]) : im_range::inside;
            if (range == im_range::overflows) {
                batch.w_im[batch.idx[i]] = ic.s_im * std::numeric_limits<double>::infinity();
            } else if (range == im_range::underflows) {
                batch.w_im[batch.idx[i]] = ic.s_im * 0.0;
            } else {
                place[len] = batch.idx[i];
                y_block[len] = y[i];
                z_block[len] = batch.z[batch.idx[i]];
                block_parts.t_error[len] = parts.t_error[i];
                block_parts.log_a_plus_1_hi[len] = parts.log_a_plus_1_hi[i];
                block_parts.log_a_plus_1_lo[len] = parts.log_a_plus_1_lo[i];
                ++len;
            }
        }
        if (len == 0) return;
        leading_term(len, z_block, y_block, block_parts, ic, term, im, log_t0_hi, log_t0_lo,
                     status);
        for (std::int64_t i = 0; i < len; ++i) leading[i] = term[i];
        // Blocks without a plain element (at large orders, most) leave the
        // plain sums to the scaled ones.
        bool any_plain = false;
        for (std::int64_t i = 0; i < len; ++i)
            any_plain = any_plain || status[i] == im_status::plain;
        if (any_plain) {
            with_block_length(
                len, [&](auto n) { plain_terms(n, y_block, ic, term, im, status, batch.stop); });
        }
        scaled_terms(len, y_block, leading, log_t0_hi, log_t0_lo, ic, status, im, batch.stop);
        for (std::int64_t i = 0; i < len; ++i) batch.w_im[place[i]] = im[i];
    });
}

}  // namespace qelm
