// Even family on the ray z >= T, value on the lower side of the cut, F(x - i0):
// the connection formula to infinity in u = 2/(1 + z) (0 < u <= 1/2), with
// ln(-x) = ln x + i pi.  Re F = S1 + S2, the two sums of ray_sums.h, S1 times
// (-1)^v2 and S2 times (-1)^(m+v2).  Im F is the i pi part, (-1)^(m+v2)
// Gamma(c) Gamma(h) / (Gamma(v2) (2m)!) u^v1 2F1(v1, h; 2m+1; u), evaluated
// after Pfaff's transformation as (1 - u)^(-h) times a polynomial of degree
// v2 - 1 in q = u/(u - 1).  The degenerate connection formula is DLMF 15.8.8,
// Pfaff's transformation DLMF 15.8.1.
//
// Accuracy: docs/accuracy.md, even family, z >= T (real part as on z <= -T,
// peak 3 ulps for orders up to 10; imaginary part peak 3 at every order).
// Limits: finite z only (z = +Inf is the row even_plus_infinity); both parts
// underflow far out for large orders.  Cost as on z <= -T plus v2 - 1 terms
// of the imaginary part; at large orders a part that the bounds of
// regions_even/even_range_bounds.h place below the double range is written as
// its signed zero without its sums, the other part being summed.
#include <cmath>
#include <limits>

#include "core/numeric_constants.h"
#include "regions_even/even_range_bounds.h"
#include "regions_even/even_regions.h"
#include "specfun/exp.h"
#include "specfun/log.h"
#include "specfun/log_bounds.h"
#include "specfun/log_gamma_pair.h"
#include "specfun/ray_sums.h"
#include "specfun/specfun.h"

namespace qelm {

// Writes Re F and Im F into w_re, w_im at the positions idx[0..count) (all
// with z >= T); notes a logarithmic series stopped at its pass cap.  The
// sums run over the elements whose part the bounds leave inside the range,
// gathered to the front of the scratch arrays in order.
void eval_even_right_ray(const region_batch& batch, const even_constants& ec) {
    const std::int64_t* idx = batch.idx;
    const std::int64_t count = batch.count;
    const double* z = batch.z;
    double* scratch = batch.scratch;
    double* w_re = batch.w_re;
    double* w_im = batch.w_im;
    const ray_constants rc = make_ray_constants(ec);
    const std::int64_t m = ec.m;
    const std::int64_t v2_int = ec.v2_int;
    const double v1 = ec.v1;
    const double v2 = static_cast<double>(v2_int);
    const double sign_1 = ec.sign_v2;
    const double sign_2 = ec.sign_m_v2;
    const double two_m = static_cast<double>(m) * 2.0;
    const double r = sign_2 / pi;
    const bool bound_re = v1 >= ray_bounds_worth_order;
    const bool bound_im = v2 - 1.0 >= imag_bounds_worth_terms;
    const even_bound_constants bc =
        (bound_re || bound_im) ? make_even_bound_constants(ec) : even_bound_constants{};

    double* u = scratch;
    double* u_lo = scratch + count;
    double* s1 = scratch + 2 * count;
    double* work = scratch + 3 * count;
    double* s2 = scratch + 8 * count;
    double* log_bound = scratch + 9 * count;
    // The imaginary part goes first, in arrays that ray_sums uses later, and
    // leaves ln u of every gathered element for ray_sums where they are the
    // elements in order (no bound on the real part): its input arrays are
    // ray_sums' own bracket and coefficient arrays (read before written).
    double* t = work;
    double* im = s1;
    double* q = work + 3 * count;
    double* q_lo = s2;
    double* log_im_upper = work + 4 * count;
    double* log_u_hi = work + count;
    double* log_u_lo = work + 2 * count;
    const bool reuse_log_u = !bound_re;

    const std::int64_t n = gather_ray_in_range(batch, bound_re, bc, u, u_lo, log_bound);

    // Imaginary part: the terms of the polynomial all carry the sign (-1)^(m+v2).
    // Its first term exp(b_log + v1 ln u - h ln(1 - u)), with 1 - u = u (z - 1)/2,
    // is exp(b_log + h ln 2 + (c - 1) ln u - h ln(z - 1)): ln u from the pair
    // u, z - 1 exact (two_sum), the products by dd_scale and the sum in pairs,
    // so that neither the Gamma ratio nor a rounded logarithm times an order
    // reaches the value (about 2 log_pair_of per element).  q = u/(u - 1) =
    // -2/(z - 1) as a pair: its rounding would grow by one unit per term.
    const double_double b_im = dd_add(rc.sums.b_log, dd_scale(rc.h, {ln2_hi, ln2_lo}));
    const double c_1 = rc.c - 1.0;
    constexpr double inf = std::numeric_limits<double>::infinity();
    std::int64_t n_im = 0;
    // Without the real part's bound every element was gathered in order, so
    // u[i] + u_lo[i] is this element's ray_argument (one two_over less), and
    // its ln u is the one the real part's first terms want (one log less).
    for (std::int64_t i = 0; i < count; ++i) {
        const double zi = z[idx[i]];
        log_im_upper[i] = 0.0;
        if (bound_im) {
            const double ui = 2.0 / (zi + 1.0);
            log_im_upper[i] =
                upper_end(even_imag_log_upper(bc, elem_log(ui), elem_log((zi - 1.0) / (zi + 1.0))));
            if (log_im_upper[i] < log_underflow) continue;
        }
        if (!(zi < inf)) {  // z = +Inf: every term 0 (exp of -Inf)
            t[n_im] = -inf;
            im[n_im] = 0.0;
            q[n_im] = 0.0;
            q_lo[n_im] = 0.0;
            ++n_im;
            continue;
        }
        const double_double z_1 = two_sum(zi, -1.0);
        const double_double log_u =
            ray_log_argument(bound_re ? ray_argument(zi) : double_double{u[i], u_lo[i]});
        if (reuse_log_u) {
            log_u_hi[i] = log_u.hi;
            log_u_lo[i] = log_u.lo;
        }
        const double_double log_z_1 = ray_log_argument({z_1.hi, z_1.lo});
        const double_double e = dd_add(dd_sub(dd_scale(c_1, log_u), dd_scale(rc.h, log_z_1)), b_im);
        t[n_im] = e.hi;  // the exponent's pair in t and im until the next loop
        im[n_im] = e.lo;
        // q enters the terms k >= 1 only: at v2 = 1 the part is its first term.
        if (v2_int > 1) {
            const double_double w = two_over(z_1);
            q[n_im] = -w.hi;
            q_lo[n_im] = -w.lo;
        }
        ++n_im;
    }
    // The first terms' exps in a loop of their own, so that the elements'
    // exps overlap instead of each waiting for its two logarithms.
    for (std::int64_t i = 0; i < n_im; ++i) {
        t[i] = sign_2 * elementary::exp_pair(t[i], im[i]);
        im[i] = t[i];
    }
    // t_k = t_{k-1} q p_k, p_k = (k - v2)(m + k - 1/2) / ((2m + k) k): numerator
    // and denominator exact below 2^53, one rounding; q's low part carried.
    std::int64_t polled = 0;
    for (std::int64_t k = 1; k <= v2_int - 1 && n_im > 0; ++k) {
        if (stop_requested_after(batch.stop, polled, n_im)) return;
        const double p = (static_cast<double>(k - v2_int) * (static_cast<double>(m + k) - 0.5)) /
                         ((two_m + static_cast<double>(k)) * static_cast<double>(k));
        for (std::int64_t i = 0; i < n_im; ++i) {
            t[i] = (q[i] * p) * t[i] + (q_lo[i] * p) * t[i];
            im[i] += t[i];
        }
    }
    // An underflowed part is the zero of the terms' sign (q_lo p t may be a
    // zero of the other sign).
    for (std::int64_t i = 0, j = 0; i < count; ++i) {
        double part = 0.0;
        if (!(log_im_upper[i] < log_underflow)) part = im[j++];
        w_im[idx[i]] = (part == 0.0) ? sign_2 * 0.0 : part;
    }
    if (n > 0) {
        const log_series_outcome series =
            ray_sums(n, u, u_lo, rc.sums, sign_1, r, work, s1, s2, reuse_log_u ? log_u_hi : nullptr,
                     reuse_log_u ? log_u_lo : nullptr, batch.stop);
        if (stop_requested(batch)) return;
        if (series.pending != 0) *batch.notes |= note_series_capped;
    }

    // Re F(z) = (-1)^v2 F(-z) with F(-z) > 0 (Pfaff: a series of positive
    // terms), so an underflowed real part is the zero of sign (-1)^v2.
    for (std::int64_t i = 0, j = 0; i < count; ++i) {
        double re = 0.0;
        if (!(log_bound[i] < log_underflow)) {
            re = s1[j] + s2[j];
            ++j;
        }
        w_re[idx[i]] = (re == 0.0) ? sign_1 * 0.0 : re;
    }
}

}  // namespace qelm
