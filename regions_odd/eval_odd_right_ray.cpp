// Odd family on the ray z > 1, where F is a rational function of x = (1 + z)/2:
//   F = P_k(x) / (1 - x)^(v2 + k),   P_j(x) = 2F1(-j, k + 1; c; x),
// with P_k built by Gauss's contiguous relation in the first parameter.
//
// That form is exact but not always well conditioned.  Where P_k is small
// against the terms that make it up (large z or large k), the recurrence
// cancels; there the connection formula about infinity, which for this family
// has no logarithmic terms, is used instead (u = 1/x):
//   F = (-1)^v2 C2 u^v2 sum_{j=0..k} (v2)_j (-k)_j / ((-2k)_j j!) u^j
//     + (-1)^(v2+k) C1 u^v1 2F1(v1, k + 1; 2k + 2; u),
//   C2 = (v2+k)! (2k)! / ((v2+2k)! k!),  C1 = (v2+k)! k! / ((2k+1)! (v2-1)!),
// both sums having positive terms.  Far out the 2F1 of T1 is summed as its
// series; nearer z = 1, where that takes ever more terms (about
// (v2 + k + 42)/(1 - u)), as the polynomial of degree v2 - 1 that Pfaff's
// transformation makes of it (the powers then of the exact z - 1 and of
// 1 + z with its rounding error carried).  The choice between the forms is
// made per element by running error bounds of the two; next to z = 1, where
// the Euler form's loss is that of its first step only, it is kept.  The
// contiguous relation is DLMF 15.5.11; the connection formula is that of
// DLMF 15.8(ii), whose logarithmic terms vanish for this family; Pfaff's
// transformation is DLMF 15.8.1.
//
// Where T2 dominates, its sum is short and T1's polynomial too (v2 <= k/8),
// the connection formula is taken first, without the recurrence, at every k:
// there the recurrence's own rounding walk, which grows with k even where
// nothing cancels (15 ulps at (287, 2) next to z = 3e8, a median of 3 at
// orders 101 to 1000 on the large data), exceeds the connection formula's
// (a median of 0 and peak 3 there); it costs no more than the recurrence
// followed by the connection formula where that cancels (the connection
// series' stretch, which depends on the orders alone, is formed once per
// call).
//
// Accuracy: docs/accuracy.md, odd family, z > 1 (peak 1 ulp for orders up to
// 10 on the data, 4 on a random sample; about 10 at orders 11 to 100 next to
// z = 1; next to a zero of F within about 1 ulp of z; at orders to 10^4
// below about 90, the connection formula being taken where the recurrence's
// own roundings would exceed its own, the rounding of x being corrected).
// Limits: just above z = 1 the value grows like (z - 1)^-(c-1) and overflows;
// where the recurrence leaves the double range it is run again rescaled.
// Cost k steps per element, plus for the elements where the recurrence
// cancels k terms of T2 and the fewer of T1's series terms and v2 - 1; the
// elements the connection formula takes first, T2's terms until they no
// longer count, v2 - 1 and four powers, without the steps; at
// large orders an element that the bounds of regions_odd/odd_range_bounds.h
// place beyond the double range is written as its signed infinity or zero
// without the steps.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/element_block.h"
#include "core/numeric_constants.h"
#include "regions_odd/odd_powers.h"
#include "regions_odd/odd_range_bounds.h"
#include "regions_odd/odd_regions.h"
#include "regions_odd/odd_right_ray_forms.h"
#include "specfun/double_double.h"
#include "specfun/exp.h"
#include "specfun/log.h"
#include "specfun/log_bounds.h"
#include "specfun/pow.h"
#include "specfun/scaled_power.h"

namespace qelm {

namespace {

// One step of len scaled sums of positive-ratio series: term_i *= coef x_i,
// sum_i += term_i, rescaled where the sum leaves the range.
void add_scaled_terms(std::int64_t len, double coef, const double* x, double* term, scaled* sum) {
    for (std::int64_t i = 0; i < len; ++i) {
        double t = term[i] * coef * x[i];
        double m = sum[i].m + t;
        std::int64_t e = sum[i].e;
        rescale_term_sum(m, m, t, e);
        sum[i] = scaled{m, e};
        term[i] = t;
    }
}

// Keep the Euler form while the terms of the recurrence exceed |P_k| by at most
// this factor (a loss of 4 bits).
constexpr double euler_loss_limit = 16.0;
// The other form must promise at least this factor less loss to be chosen.
constexpr double switch_margin = 4.0;
// Below z = 3 the difference 1 - x formed from the rounded x loses more than a
// bit, while (1 - z)/2 is exact.
constexpr double exact_difference_below = 3.0;

// The recurrence runs at the rounded x = fl(1 + z)/2, which misses the exact
// x by x rho, rho = l/h for 1 + z = h + l (two-sum).  That error, magnified
// |x F'/F| times, reached 1.6e4 ulps at v2 = 10^4 above z = 3.  It is
// removed to first order:
// P_k(x) = P_k + rho x P_k' with x P_k' = k (P_k - P_(k-1)) (from x F' =
// a (F(a + 1) - F), DLMF 15.5(ii), at a = -k), the recurrence's last two
// values; above z = 3, where the power is taken of the rounded 1 - x too,
// (1 - x)^-n = (1 - x~)^-n (1 - rho n x/(x - 1)).  The correction is always
// applied, a few operations per element: applied only where it exceeded a
// bound of the recurrence's own roundings (2 sqrt(6 (k + 1)) + 4 eps), it
// was left out where it was as large as the result's whole error (139 ulps
// at (1501, 234), 18 at (41, 28)).

// Terms of 2F1(v1, k + 1; 2k + 2; u) are added until they fall below this
// fraction of the sum, at most connection_max_terms of them.
constexpr double series_tol = 0x1p-60;
constexpr std::int64_t connection_max_terms = 1000000;

// prod_{i=lo..hi} (num0 + i) / (den0 + i) (integral num0, den0), held scaled
// (all factors positive), renormalized (exactly) whenever the running
// mantissa leaves [rescale_below, rescale_above]: with v2 > k + 1 the factors
// of C1 exceed 1 and their product passes the double range at large orders.
// Each factor is formed as a pair (the quotient and its exact remainder) and
// the product carried as a pair: in one double its two roundings a factor
// made C2 at k = 5000 err by 20 ulps, the connection formula's whole error
// far out.  Once per call, about thirty operations a factor.
scaled ratio_product(double num0, double den0, std::int64_t lo, std::int64_t hi) {
    double_double p{1.0, 0.0};
    std::int64_t e = 0;
    for (std::int64_t i = lo; i <= hi; ++i) {
        const double id = static_cast<double>(i);
        const double num = num0 + id;
        const double den = den0 + id;
        const double q = num / den;
        const double_double qd = two_prod(q, den);
        p = dd_mul(p, {q, quotient_residual(num, qd) / den});
        if (p.hi < rescale_below || p.hi > rescale_above) {
            const scaled n = normalize(scaled{p.hi, 0});
            const double f = p.hi == 0.0 ? 1.0 : n.m / p.hi;  // a power of two
            p = {p.hi * f, p.lo * f};
            e += n.e;
        }
    }
    return normalize(scaled{p.hi + p.lo, e});
}

// The factors of the connection formula that depend on the orders alone:
// C1, C2 and the leading coefficient of Pfaff's polynomial of T1
// (connection_polynomials), prod_{j<v2} (k + j)(v2 - j) / ((2k + 1 + j) j) =
// prod_{j<v2} (k + j) / (2k + 1 + j).
struct connection_factors {
    scaled c1;
    scaled c2;
    scaled poly_top;
};

connection_factors make_connection_factors(double v2, std::int64_t k) {
    const double kd = static_cast<double>(k);
    return {ratio_product(v2, kd + 1.0, 0, k), ratio_product(kd, v2 + kd, 1, k),
            ratio_product(kd, 2.0 * kd + 1.0, 1, static_cast<std::int64_t>(v2) - 1)};
}

// The terminating sum of T2 at len points u[i], the j = 1..k in step: the
// ratio of consecutive coefficients (v2)_j (-k)_j / ((-2k)_j j!) is formed
// once per j for all points.  Returns a[i] (unnormalized) and its first
// moment moment[i] = sum_j j t_j relative to the same 2^e: summed in the
// rounded u = u_exact (1 - d), the sum misses d times it to first order
// (connection_value adds it back).  The term ratios fall with j, so once
// every point's ratio is at most 1/2 and its term below series_tol of its
// sum (less than a quarter of an ulp of it, with the rest of the terms
// together), the later terms could not change the sums: they stop there
// (far out after a few dozen of the k terms).  term is work space.  Returns
// early, the sums unfinished, once stop holds.
void terminating_sums(std::int64_t len, const double* __restrict u, double v2, std::int64_t k,
                      scaled* __restrict a, double* __restrict moment, double* __restrict term,
                      const stop_check& stop) {
    const double kd = static_cast<double>(k);
    for (std::int64_t i = 0; i < len; ++i) {
        a[i] = scaled{1.0, 0};
        moment[i] = 0.0;
        term[i] = 1.0;
    }
    std::int64_t work = 0;
    bool all_negligible = false;
    for (std::int64_t j = 1; j <= k && !all_negligible; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        const double jd = static_cast<double>(j);
        const double coef = ((v2 + jd - 1.0) * (kd - jd + 1.0)) / ((2.0 * kd - jd + 1.0) * jd);
        all_negligible = true;
        for (std::int64_t i = 0; i < len; ++i) {
            double t = term[i] * coef * u[i];
            double m = a[i].m + t;
            double mo = moment[i] + jd * t;
            std::int64_t e = a[i].e;
            if (m > rescale_above) {
                m *= rescale_down;
                t *= rescale_down;
                mo *= rescale_down;
                e += rescale_bits;
            }
            all_negligible = all_negligible && coef * u[i] <= 0.5 && t <= series_tol * m;
            a[i] = scaled{m, e};
            moment[i] = mo;
            term[i] = t;
        }
    }
}

// The coefficient of the term ratio coef_j u of 2F1(v1, k + 1; 2k + 2; u),
// (v1 + j - 1)(k + j) / ((2k + 1 + j) j), j and k as doubles.
inline double connection_ratio_coef(double v1, double kd, double jd) {
    return ((v1 + jd - 1.0) * (kd + jd)) / ((2.0 * kd + 1.0 + jd) * jd);
}

// One term of 2F1(v1, k + 1; 2k + 2; u) at one point, ratio = coef_j u: the
// term and the sum (the term relative to the sum's 2^e; all terms positive)
// advanced.  True once
// the sum has converged: the terms fall and this one is below series_tol of
// the sum.
inline bool connection_step(double ratio, double& term, double& sum, std::int64_t& e) {
    term = term * ratio;
    sum += term;
    rescale_term_sum(sum, sum, term, e);
    return ratio < 1.0 && term <= series_tol * sum;
}

// 2F1(v1, k + 1; 2k + 2; u[i]) for len points, positive terms summed from the
// start until connection_step reports convergence, at most
// connection_max_terms of them.  The points' term counts differ by orders of
// magnitude (a few dozen far out, more the nearer u is to 1), so the points
// still summing are kept in a list, and each term's ratio coefficient is
// formed once for all of them.
// Returns the scaled sums b_m[i] 2^b_e[i] (unnormalized, as two arrays: the
// live-list loop addresses them faster so) and whether each converged; live
// and term are work space.  Returns early, the sums unfinished, once stop
// holds.
void connection_series(std::int64_t len, const double* __restrict u, double v1, std::int64_t k,
                       double* __restrict b_m, std::int64_t* __restrict b_e,
                       bool* __restrict converged, std::int64_t* __restrict live,
                       double* __restrict term, const stop_check& stop) {
    const double kd = static_cast<double>(k);
    for (std::int64_t i = 0; i < len; ++i) {
        b_m[i] = 1.0;
        b_e[i] = 0;
        term[i] = 1.0;
        converged[i] = false;
        live[i] = i;
    }
    std::int64_t n_live = len;
    std::int64_t j = 1;
    std::int64_t work = 0;
    for (; j <= connection_max_terms && n_live > 1; ++j) {
        if (stop_requested_after(stop, work, n_live)) return;
        const double jd = static_cast<double>(j);
        const double coef = connection_ratio_coef(v1, kd, jd);
        for (std::int64_t l = 0; l < n_live;) {
            const std::int64_t i = live[l];
            if (connection_step(coef * u[i], term[i], b_m[i], b_e[i])) {
                converged[i] = true;
                live[l] = live[--n_live];
            } else {
                ++l;
            }
        }
    }
    // The last point still summing (often the one nearest u = 1, with by far
    // the most terms) goes on alone, its sums held in registers.
    if (n_live == 1) {
        const std::int64_t i = live[0];
        const double ui = u[i];
        double t = term[i], sum = b_m[i];
        std::int64_t e = b_e[i];
        for (; j <= connection_max_terms; ++j) {
            if (stop_requested_after(stop, work, 1)) return;
            const double jd = static_cast<double>(j);
            if (connection_step(connection_ratio_coef(v1, kd, jd) * ui, t, sum, e)) {
                converged[i] = true;
                break;
            }
        }
        b_m[i] = sum;
        b_e[i] = e;
    }
}

// -ln series_tol: a tail falling at ratio r takes this over -ln r terms.
constexpr double series_tol_log = 41.588830833596716;

// The stretch s of connection_series_terms, depending on the orders alone:
// s - 1 - ln s = series_tol_log / a, a = v1 - k - 2, by Newton's method from
// above (the left side is convex and increasing for s > 1); 1 where a <= 0.
// Formed once per call (eight logarithms).
double connection_stretch(double v1, double kd) {
    const double a = (v1 - kd) - 2.0;
    double stretch = 1.0;
    if (a > 0.0) {
        const double c = series_tol_log / a;
        stretch = 2.0 + c + std::sqrt(2.0 * c);
        for (int i = 0; i < 8; ++i)
            stretch -= ((stretch - 1.0) - elem_log(stretch) - c) / (1.0 - 1.0 / stretch);
    }
    return stretch;
}

// The terms the connection series takes at u, estimated from below.  They
// grow up to the index j_p where coef_j u falls below 1, the larger root of
// (2k + 1 + j) j = u (v1 + j - 1)(k + j), and then fall at ratios above u
// until below series_tol of the sum, so at least series_tol_log / -ln u
// terms more (infinitely many at u = 1).  Far out, as t_j ~ j^a u^j (a = v1 -
// k - 2), they take j = s j_p with s = connection_stretch(v1, kd) (j_p about
// a / -ln u there).  A caller that only asks whether the terms reach
// `enough` gets the first estimate once it does.
double connection_series_terms(double v1, double kd, double stretch, double u,
                               double enough = std::numeric_limits<double>::infinity()) {
    const double minus_log_u = -elem_log(u);
    // u rounds to 1 next to z = 1: the terms never fall.
    if (!(minus_log_u > 0.0)) return std::numeric_limits<double>::infinity();
    const double peak =
        larger_root(1.0 - u, (2.0 * kd + 1.0) - u * ((v1 + kd) - 1.0), -u * ((v1 - 1.0) * kd));
    const double past_peak = peak + series_tol_log / minus_log_u;
    if (past_peak >= enough) return past_peak;
    const double a = (v1 - kd) - 2.0;
    return std::fmax(past_peak, stretch * (a / minus_log_u));
}

// Whether 2F1(v1, k + 1; 2k + 2; u) is summed by Pfaff's polynomial rather
// than by its series, given the series' terms: the polynomial's v2 - 1 steps
// are no more than the series would take, or the series would run past its
// cap.
bool connection_by_polynomial(double v2, double series_terms) {
    return v2 - 1.0 <= series_terms || series_terms > connection_max_terms;
}

// Just above z = 1, where the connection series would take more than
// near_one_series_terms terms (z - 1 below about 4 (v2 + k + 42) / 10^6), the
// Euler form's loss is that of its first step, P_1 = 1 - x q with x q near
// (k + 1)/(k + v2 + 1): one rounding magnified once, which the steps after it
// do not grow, and its error stays far below that bound (at orders up to 100
// within about 60 ulps, as the connection formula's, whose powers of the
// rounded u and y carry about v1 + k roundings).  The Euler form is kept
// there unless its loss passes near_one_loss_limit, as at orders so large
// that the recurrence itself breaks down.
constexpr double near_one_loss_limit = 0x1p20;
constexpr double near_one_series_terms = 0.5 * static_cast<double>(connection_max_terms);

bool euler_kept_near_one(double series_terms, double euler_loss) {
    return euler_loss <= near_one_loss_limit && series_terms > near_one_series_terms;
}

// (1 + z)^n for z >= 1 and integral n >= 0 as a scaled number, from the
// rounded sum h = fl(1 + z) and its exact remainder l = (1 + z) - h (Fast2Sum,
// z >= 1): h^n (1 + l/h)^n, the last factor exp(n l/h) since |l/h| <= 2^-53.
// The power of the rounded sum alone would carry its rounding n times.
scaled power_of_one_plus(double z, double n) {
    const double h = z + 1.0;
    const double l = 1.0 - (h - z);
    const scaled p = scaled_power(h, n);
    return normalize(scaled{p.m * elem_exp(n * (l / h)), p.e});
}

// Pfaff's polynomial of T1 below (connection_polynomials) in its own powers
// of q = 2/(z - 1), its terms falling as j grows far out: sum_j a_j q^j into
// b (scaled, unnormalized) at len points; q and term are work space.
void polynomial_from_constant(std::int64_t len, const double* __restrict z, double v2,
                              std::int64_t k, scaled* __restrict b, double* __restrict q,
                              double* __restrict term, const stop_check& stop) {
    const double kd = static_cast<double>(k);
    for (std::int64_t i = 0; i < len; ++i) {
        b[i] = scaled{1.0, 0};
        term[i] = 1.0;
        q[i] = 2.0 / (z[i] - 1.0);
    }
    std::int64_t work = 0;
    const std::int64_t degree = static_cast<std::int64_t>(v2) - 1;
    for (std::int64_t j = 1; j <= degree; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        const double jd = static_cast<double>(j);
        const double coef = ((kd + jd) * (v2 - jd)) / ((2.0 * kd + 1.0 + jd) * jd);
        add_scaled_terms(len, coef, q, term, b);
    }
}

// The same polynomial from its leading term down, in the exact y' =
// (z - 1)/2 = 1/q: sum_j (a_j / a_top) y'^(v2-1-j) into b (scaled,
// unnormalized) at len points; y_half and term are work space.
void polynomial_from_top(std::int64_t len, const double* __restrict z, double v2, std::int64_t k,
                         scaled* __restrict b, double* __restrict y_half, double* __restrict term,
                         const stop_check& stop) {
    const double kd = static_cast<double>(k);
    for (std::int64_t i = 0; i < len; ++i) {
        b[i] = scaled{1.0, 0};
        term[i] = 1.0;
        y_half[i] = (z[i] - 1.0) * 0.5;
    }
    std::int64_t work = 0;
    const std::int64_t degree = static_cast<std::int64_t>(v2) - 1;
    for (std::int64_t j = degree; j >= 1; --j) {
        if (stop_requested_after(stop, work, len)) return;
        const double jd = static_cast<double>(j);
        const double coef = ((2.0 * kd + 1.0 + jd) * jd) / ((kd + jd) * (v2 - jd));
        add_scaled_terms(len, coef, y_half, term, b);
    }
}

// Up to this y' = (z - 1)/2 the polynomial is summed from its leading term:
// a term, at most about 2^513 after a rescaling, times a ratio below 2^120
// (orders up to 2^31) and y', stays finite.
constexpr double from_top_below = 0x1p256;

// u^v1 2F1(v1, k + 1; 2k + 2; u), u = 2/(1 + z), at len <= element_block
// points z > 1 by Pfaff's transformation (DLMF 15.8.1) on its second
// parameter, c - a = 1 - v2 being a nonpositive integer:
//   2F1 = y^-(k+1) sum_{j<v2} a_j q^j,
//   a_j = (k+1)_j (1-v2)_j / ((2k+2)_j j!) (-1)^j,  q = -u/(u-1) = 2/(z - 1),
// y = 1 - u = (z - 1)/(z + 1).  (1 - v2)_j and (u/(u - 1))^j both have the
// sign (-1)^j, so every term is positive; consecutive terms have the ratio
// (k + j)(v2 - j) / ((2k + 1 + j) j) q, formed once per j for all points.
// Summed in the rounded q, the polynomial carried that rounding times its mean
// degree: 312 ulps at (6001, 2000) next to z = 2.55.  So up to from_top_below
// it is summed from its leading term down, in the exact y' = (z - 1)/2:
//   sum_j a_j q^j = a_top y'^-(v2-1) sum_j (a_j / a_top) y'^(v2-1-j),
// a_top = cf.poly_top; beyond, where q < 2^-255 makes every term past the
// first negligible, in q.  The powers are taken of exact bases,
//   u^v1 y^-(k+1) y'^-(v2-1) = 2^(v1+v2-1) (1 + z)^-(v2+k) (z - 1)^-(v2+k),
// z - 1 being exact and 1 + z held as its rounded value and remainder.
// Returns the values as scaled numbers in b; x and term are work space.
// Returns early, the values unfinished, once stop holds.
void connection_polynomials(std::int64_t len, const double* __restrict z, double v1, double v2,
                            std::int64_t k, const scaled& poly_top, scaled* __restrict b,
                            double* __restrict x, double* __restrict term, const stop_check& stop) {
    const double kd = static_cast<double>(k);
    std::int64_t order[element_block];  // the points from the top first
    double zs[element_block];
    scaled sums[element_block];
    std::int64_t n_top = 0;
    for (std::int64_t i = 0; i < len; ++i)
        if ((z[i] - 1.0) * 0.5 <= from_top_below) order[n_top++] = i;
    std::int64_t n = n_top;
    for (std::int64_t i = 0; i < len; ++i)
        if (!((z[i] - 1.0) * 0.5 <= from_top_below)) order[n++] = i;
    for (std::int64_t i = 0; i < len; ++i) zs[i] = z[order[i]];
    polynomial_from_top(n_top, zs, v2, k, sums, x, term, stop);
    polynomial_from_constant(len - n_top, zs + n_top, v2, k, sums + n_top, x, term, stop);
    if (stop_requested(stop)) return;
    const std::int64_t degree = static_cast<std::int64_t>(v2) - 1;
    for (std::int64_t i = 0; i < len; ++i) {
        const double zi = zs[i];
        const bool from_top = i < n_top;
        const scaled below = multiply(power_of_one_plus(zi, v2 + kd),
                                      scaled_power(zi - 1.0, from_top ? v2 + kd : kd + 1.0));
        const scaled sum = from_top ? multiply(poly_top, normalize(sums[i])) : normalize(sums[i]);
        const std::int64_t two_power = static_cast<std::int64_t>(v1) + (from_top ? degree : 0);
        b[order[i]] = normalize(scaled{sum.m / below.m, (sum.e + two_power) - below.e});
    }
}

// Work space of connection_t1_sums for up to element_block points.
struct t1_work {
    std::int64_t place[element_block];
    double gathered[element_block];
    double b_m[element_block];
    std::int64_t b_e[element_block];
    bool converged[element_block];
    std::int64_t live[element_block];
    double term[element_block];
    scaled poly[element_block];
};

// 2F1(v1, k + 1; 2k + 2; u[i]) at len <= element_block points u[i] =
// 2/(1 + z[i]), each by the shorter of its series and its polynomial: into b,
// with converged false where a series stopped at its term cap, and times
// u^v1 where by_polynomial is set.  The points of
// each way are gathered and summed together.  Returns early, the values
// unfinished, once stop holds.
void connection_t1_sums(std::int64_t len, const double* u, const double* z,
                        const double* series_terms, double v1, double v2, std::int64_t k,
                        const connection_factors& cf, scaled* b, bool* converged,
                        bool* by_polynomial, t1_work& w, const stop_check& stop) {
    std::int64_t n_series = 0;
    for (std::int64_t i = 0; i < len; ++i) {
        converged[i] = true;
        by_polynomial[i] = connection_by_polynomial(v2, series_terms[i]);
        if (by_polynomial[i]) continue;
        w.place[n_series] = i;
        w.gathered[n_series] = u[i];
        ++n_series;
    }
    if (n_series > 0) {
        connection_series(n_series, w.gathered, v1, k, w.b_m, w.b_e, w.converged, w.live, w.term,
                          stop);
        if (stop_requested(stop)) return;
        for (std::int64_t s = 0; s < n_series; ++s) {
            b[w.place[s]] = scaled{w.b_m[s], w.b_e[s]};
            converged[w.place[s]] = w.converged[s];
        }
    }
    std::int64_t n_poly = 0;
    for (std::int64_t i = 0; i < len; ++i) {
        if (!by_polynomial[i]) continue;
        w.place[n_poly] = i;
        w.gathered[n_poly] = z[i];
        ++n_poly;
    }
    if (n_poly == 0) return;
    connection_polynomials(n_poly, w.gathered, v1, v2, k, cf.poly_top, w.poly, w.b_m, w.term, stop);
    if (stop_requested(stop)) return;
    for (std::int64_t p = 0; p < n_poly; ++p) b[w.place[p]] = w.poly[p];
}

// F from the connection formula about infinity at u = 2/(1 + z), given its two
// sums a (T2) and b (T1, converged or not; times u^v1 already where
// b_with_power), and its loss
// (|T1| + |T2|) / |T1 + T2|, the factor by which rounding errors of the two
// terms are magnified in their sum (infinite for an unconverged T1).
// u_rounding is d in fl(2/(1 + z)) = u (1 - d) (regions_odd/odd_powers.h):
// the powers u^v2 and u^v1 of the rounded u, which would carry it v2 and v1
// times (hundreds of ulps at orders near 10^4), are corrected for it, and so
// is T2's sum by d times its first moment a_moment where that exceeds the
// sum's own roundings (its mean index is in the hundreds at v2 u of
// hundreds).
odd_right_ray_form connection_value(double u, double u_rounding, double v1, double v2,
                                    std::int64_t k, const connection_factors& cf, scaled a,
                                    double a_moment, scaled b, bool converged, bool b_with_power) {
    const double kd = static_cast<double>(k);
    // The first moment's correction, d times the mean index relative, where
    // it exceeds the sum's own noise: its terms carry three roundings a
    // ratio, but the realized error of the sum stayed within 0.8 sqrt(mean
    // index) eps on orders to 10^4 (the threshold of half a rounding an index).
    const double mean_index = a_moment / a.m;
    if (std::fabs(u_rounding * mean_index) > correction_threshold(0.5 * mean_index))
        a.m += u_rounding * a_moment;
    const scaled u_v2 = scaled_power(u, v2);
    const scaled u_v2_corrected{corrected_for_base(u_v2.m, v2, u_rounding, 0.0), u_v2.e};
    scaled t2 = multiply(multiply(cf.c2, u_v2_corrected), normalize(a));
    scaled t1 = multiply(cf.c1, b);
    if (!b_with_power) {
        const scaled u_v1 = scaled_power(u, v1);
        const scaled u_v1_corrected{corrected_for_base(u_v1.m, v1, u_rounding, 0.0), u_v1.e};
        t1 = multiply(multiply(cf.c1, u_v1_corrected), normalize(b));
    }

    // Signs: T2 carries (-1)^v2, T1 carries (-1)^(v2 + k).
    if (std::fmod(v2, 2.0) == 1.0) t2.m = -t2.m;
    if (std::fmod(v2 + kd, 2.0) == 1.0) t1.m = -t1.m;

    const aligned_pair terms = align(t1, t2);
    const double sum = terms.a + terms.b;
    const double loss = converged ? (std::fabs(terms.a) + std::fabs(terms.b)) / std::fabs(sum)
                                  : std::numeric_limits<double>::infinity();
    return {to_double(scaled{sum, terms.e}), loss};
}

// P / (1 - x)^n, P = p 2^p_exp, for a (1 - x)^n outside the normal range,
// n = v2 + k integral.
double euler_scaled_quotient(double p, std::int64_t p_exp, double one_minus_x, double n) {
    const scaled pw = scaled_power(std::fabs(one_minus_x), n);
    const scaled q = normalize(scaled{p, p_exp});
    double m = q.m / pw.m;
    if (std::fmod(n, 2.0) == 1.0) m = -m;  // negative base, odd exponent
    return to_double(scaled{m, q.e - pw.e});
}

// Coefficients of step j of Gauss's contiguous relation for P_j, depending on
// j alone: A_j = 2j + k + v2 + 3, B_j = k + j + 2, C_j = j + 1,
// D_j = j + 2 + k + v2 (kv2 = k + v2 formed once as a double), and 1 / D_j.
struct euler_coefficients {
    double a, a_minus_b, b, c, d, inv_d;
};

inline euler_coefficients euler_step_coefficients(std::int64_t j, std::int64_t k, double v2,
                                                  double kv2) {
    euler_coefficients s;
    s.a = (static_cast<double>(k + 2 * j + 4) + v2) - 1.0;
    s.a_minus_b = static_cast<double>(j + 1) + v2;
    s.b = static_cast<double>(k + j + 2);
    s.c = static_cast<double>(j + 2) - 1.0;
    s.d = static_cast<double>(j + 2) + kv2;
    s.inv_d = 1.0 / s.d;
    return s;
}

// The recurrence's argument y per element: the rounded x = fl(1 + z)/2, or
// next to z = 1 the exact x - 1 = (z - 1)/2.  There the rounded x loses the
// digits of x - 1, and the factors A - B x and 1 - x q cancel (by about
// (k + 1)/v2 at z -> 1): with x - 1 they are (A - B) - B (x - 1), A - B =
// j + v2 + 1, and P_1 = (v2 - (k + 1)(x - 1))/(k + v2 + 1), the same
// operations (orders up to 100: 66 ulps to about 10).  Farther out the
// rounded x is kept, its rounding corrected afterwards where that matters
// (euler_value).
enum class euler_argument { rounded_x, x_minus_1 };
constexpr double x_minus_1_below = 1.25;

// P_0 = 1 and P_1 = 1 - x q, q = (k + 1)/(k + v2 + 1), with their magnitude
// bounds (m_1 = 1 + x q), from y as Arg says.
template <euler_argument Arg>
inline void euler_start(double y, std::int64_t k, double v2, double& p_prev, double& p_cur,
                        double& m_prev, double& m_cur) {
    const double kd = static_cast<double>(k);
    p_prev = 1.0;
    m_prev = 1.0;
    if constexpr (Arg == euler_argument::rounded_x) {
        const double q = (1.0 + kd) / ((kd + v2) + 1.0);
        p_cur = 1.0 - y * q;
        m_cur = 1.0 + y * q;
    } else {
        const double k1 = kd + 1.0;
        const double d1 = (kd + v2) + 1.0;
        p_cur = (v2 - k1 * y) / d1;
        m_cur = (v2 + k1 * (y + 2.0)) / d1;
    }
}

// One step of the contiguous relation, (P_(j-1), P_j) -> (P_j, P_(j+1)), with
// the same recurrence on magnitudes beside it, which bounds the terms whose
// cancellation makes P_k: the running error bound of the form.
template <euler_argument Arg>
inline void euler_step(double y, euler_coefficients s, double& p_prev, double& p_cur,
                       double& m_prev, double& m_cur) {
    double f, g;
    if constexpr (Arg == euler_argument::rounded_x) {
        f = s.a - s.b * y;
        g = (y - 1.0) * s.c;
    } else {
        f = s.a_minus_b - s.b * y;
        g = y * s.c;
    }
    const double p_next = (f * p_cur + g * p_prev) / s.d;
    const double m_next = (std::fabs(f) * m_cur + std::fabs(g) * m_prev) * s.inv_d;
    p_prev = p_cur;
    p_cur = p_next;
    m_prev = m_cur;
    m_cur = m_next;
}

// euler_step over len elements.
template <euler_argument Arg, typename Len>
inline void euler_block_step(Len len, const double* __restrict y, double* __restrict p_prev,
                             double* __restrict p_cur, double* __restrict m_prev,
                             double* __restrict m_cur, euler_coefficients s) {
    for (std::int64_t i = 0; i < len; ++i)
        euler_step<Arg>(y[i], s, p_prev[i], p_cur[i], m_prev[i], m_cur[i]);
}

// P_k and its magnitude bound for len elements (the argument y as Arg says).
template <euler_argument Arg, typename Len>
void euler_block(Len len, const double* y, double* p_prev, double* p_cur, double* m_prev,
                 double* m_cur, std::int64_t k, double v2, const stop_check& stop) {
    const double kd = static_cast<double>(k);
    if (k == 0) {
        for (std::int64_t i = 0; i < len; ++i) {
            p_prev[i] = 1.0;  // P_k - P_(k-1) is taken times k = 0
            p_cur[i] = 1.0;
            m_cur[i] = 1.0;
        }
        return;
    }
    for (std::int64_t i = 0; i < len; ++i)
        euler_start<Arg>(y[i], k, v2, p_prev[i], p_cur[i], m_prev[i], m_cur[i]);
    const double kv2 = kd + v2;
    std::int64_t work = 0;
    for (std::int64_t j = 0; j <= k - 2; ++j) {
        if (stop_requested_after(stop, work, len)) return;
        euler_block_step<Arg>(len, y, p_prev, p_cur, m_prev, m_cur,
                              euler_step_coefficients(j, k, v2, kv2));
    }
}

// P_k and its magnitude bound for one element whose unscaled recurrence left
// the double range (large k with x well above 1): the steps of euler_block,
// with p and m scaled by rescale_down whenever the bound passes rescale_above
// and by rescale_up when it falls below rescale_below, so that P_k = p 2^e and
// the bound is m 2^e.  Linear and homogeneous, the recurrence commutes with
// that exact scaling.  Returns early, p and m meaningless, once stop holds.
template <euler_argument Arg>
void euler_rescaled(double y, std::int64_t k, double v2, double& p_before, double& p, double& m,
                    std::int64_t& e, const stop_check& stop) {
    const double kd = static_cast<double>(k);
    double p_prev, p_cur, m_prev, m_cur;
    euler_start<Arg>(y, k, v2, p_prev, p_cur, m_prev, m_cur);
    e = 0;
    const double kv2 = kd + v2;
    // Polled at the first step too: after a stop, each further element
    // returns at once.
    std::int64_t work = stop_poll_work;
    for (std::int64_t j = 0; j <= k - 2; ++j) {
        if (stop_requested_after(stop, work, 1)) break;
        euler_step<Arg>(y, euler_step_coefficients(j, k, v2, kv2), p_prev, p_cur, m_prev, m_cur);
        if (m_cur > rescale_above) {
            p_prev *= rescale_down;
            p_cur *= rescale_down;
            m_prev *= rescale_down;
            m_cur *= rescale_down;
            e += rescale_bits;
        } else if (m_cur < rescale_below && m_prev < rescale_above) {
            p_prev *= rescale_up;
            p_cur *= rescale_up;
            m_prev *= rescale_up;
            m_cur *= rescale_up;
            e -= rescale_bits;
        }
    }
    p_before = p_prev;
    p = p_cur;
    m = m_cur;
}

// The Euler form at one element: F = P_k / (1 - x)^(v2 + k) from the
// unscaled recurrence's p = P_k and its bound (rerun scaled where they left
// the normal range), and the loss bound / |P_k| (infinite where undefined).
// p_zero tells an exact zero of P_k.
struct euler_result {
    odd_right_ray_form form;
    bool p_zero;
};

template <euler_argument Arg>
euler_result euler_value(double z, double y, double p_prev, double p, double bound, std::int64_t k,
                         double v2, const stop_check& stop) {
    const double n = v2 + static_cast<double>(k);
    std::int64_t p_exp = 0;
    // Where the recurrence left the normal range (overflow, NaN from 0 * inf,
    // or underflow of the bound), it is run again with rescaling.
    if (!(bound >= DBL_MIN && bound <= DBL_MAX) && std::isfinite(z) && k >= 2)
        euler_rescaled<Arg>(y, k, v2, p_prev, p, bound, p_exp, stop);
    const double x = y;  // used as x with the rounded x only
    double one_minus_x = (Arg == euler_argument::rounded_x) ? 1.0 - x : -y;
    if (Arg == euler_argument::rounded_x && z < exact_difference_below) {
        const double exact = (1.0 - z) * 0.5;
        if (exact != one_minus_x) one_minus_x = exact;
    }
    const bool p_zero = p == 0.0;
    const double_double one_plus_z = two_sum(z, 1.0);  // x = hi/2
    const double rho = one_plus_z.lo / one_plus_z.hi;
    if (Arg == euler_argument::rounded_x && rho != 0.0 && std::isfinite(p)) {
        double dp = static_cast<double>(k) * (p - p_prev) * rho;
        if (!(z < exact_difference_below)) dp -= p * (rho * (n * (x / (x - 1.0))));
        if (std::isfinite(dp)) p += dp;
    }
    const double pw = elem_pow(one_minus_x, n);
    double value;
    if (p_exp == 0 && std::fabs(pw) >= DBL_MIN && std::isfinite(pw) && std::isfinite(p))
        value = p / pw;
    else if (std::isfinite(p) && p != 0.0 && std::isfinite(one_minus_x))
        value = euler_scaled_quotient(p, p_exp, one_minus_x, n);
    else
        value = p / pw;
    const double loss = bound / std::fabs(p);
    return {{value, std::isnan(loss) ? std::numeric_limits<double>::infinity() : loss}, p_zero};
}

// True when the bounds place F(z) beyond the double range; limit is then its
// value there, an infinity or a zero of F's sign.  F = T2 + T1 with |T2| <= 1:
// F overflows with T1 (sign (-1)^(v2+k)), and underflows where both do, with
// the sign of the larger or, for even k, their common sign.
odd_right_ray_bounds right_ray_bounds(const odd_bound_constants& bc, double z) {
    const double u = 2.0 / (1.0 + z);
    return odd_right_ray_log_bounds(bc, u, elem_log(u), elem_log((z - 1.0) / (z + 1.0)));
}

// The bounds of right_ray_bounds but T1's lower one, for the test that T2
// dominates.
odd_right_ray_bounds right_ray_dominance_bounds(const odd_bound_constants& bc, double z) {
    const double u = 2.0 / (1.0 + z);
    return odd_right_ray_dominance_bounds(bc, elem_log(u), elem_log((z - 1.0) / (z + 1.0)));
}

bool right_ray_limit(const odd_bound_constants& bc, const odd_right_ray_bounds& r, double& limit) {
    const double sign_t2 = (std::fmod(bc.v2, 2.0) == 1.0) ? -1.0 : 1.0;
    const double sign_t1 = (std::fmod(bc.v2 + bc.k, 2.0) == 1.0) ? -1.0 : 1.0;
    if (proves_overflow(r.t1_lower)) {
        limit = sign_t1 * std::numeric_limits<double>::infinity();
        return true;
    }
    const double t1_upper = upper_end(r.t1_upper);
    const double t2_upper = upper_end(r.t2_upper);
    // |T1| + |T2| <= 2 max(|T1|, |T2|).
    if (!(std::fmax(t1_upper, t2_upper) + ln2_hi < log_underflow)) return false;
    if (t1_upper < lower_end(r.t2_lower) || sign_t1 == sign_t2) {
        limit = sign_t2 * 0.0;
        return true;
    }
    if (t2_upper < lower_end(r.t1_lower)) {
        limit = sign_t1 * 0.0;
        return true;
    }
    return false;
}

// The Euler recurrence's own roundings (about six a step, correlated from
// step to step at a fixed x: 612 ulps at (8395, 36) next to z = 20) grow with
// k even where nothing cancels (loss near 1): their walk, measured against
// the exact rational P_k at the rounded x, gave a median of 2.5 ulps at
// k = 40 to 60 and 4 to 5 at k = 100 to 200 (15 ulps at (287, 2) next to
// z = 3e8), every kind of rounding of the step (the factors, the products,
// their sum, the quotient) contributing alike, so that only compensating
// them all would remove it.  They exceed those of the connection formula
// where T2 dominates it and its sum is short: T1 at most T2 / 16 by the
// bounds (the loss below 1.07), and v2 u <= connection_sum_reach.  The terms
// of T2's sum, whose ratios (v2 + j - 1)(k - j + 1) / ((2k - j + 1) j) u fall
// with j, peak near j = v2 u / (2 - u), so its mean index is below about
// v2 u: positive terms carrying a few roundings per index, and the rounding
// of u that mean index times, which its first moment removes
// (connection_value).  There it errs by a median of 0.7 ulps and at most
// about 6 at every k from 10 to 200 (at orders to 10^4 by at most 7, the
// recurrence up to 98); at v2 u of 64 and more its errors reach the
// recurrence's typical ones (about 18 ulps), and the recurrence is kept.
// There the connection formula is taken without the recurrence: T2's terms
// until they no longer count, T1's polynomial of v2 - 1 terms (or its shorter
// series) and four powers, in place of the recurrence's k steps.  That costs
// no more than the recurrence (with its connection formula where it cancels)
// from k = connection_cheaper_from_k on, and where T1's polynomial is short,
// v2 <= k / 8 (on the region's bench points (43, 2), k = 20, and (287, 2),
// k = 142, took 0.99 and 0.91 times the time of the recurrence first; at
// (500, 99), k = 200, it took 1.3 times).
constexpr std::int64_t connection_cheaper_from_k = 500;
constexpr double short_polynomial_share = 0.125;

bool connection_preferred_for(std::int64_t k, double v2) {
    return k >= connection_cheaper_from_k || v2 <= short_polynomial_share * static_cast<double>(k);
}
constexpr double connection_sum_reach = 16.0;
constexpr double log_dominance_factor = 2.772588722239781;  // ln 16

bool t2_sum_short(double v2, double z) {
    return v2 * (2.0 / (1.0 + z)) <= connection_sum_reach;
}

bool t2_dominates(const odd_right_ray_bounds& r) {
    return upper_end(r.t1_upper) + log_dominance_factor < lower_end(r.t2_lower);
}

}  // namespace

// Writes F(z) at the positions idx[0..count) (all with z > 1), and notes a
// connection series stopped at its term cap (its element keeps the Euler
// value).  Works in its own block-sized arrays; the driver's scratch is not
// used.
void eval_odd_right_ray(const region_batch& batch, const odd_constants& oc) {
    const double* z = batch.z;
    double* w_re = batch.w_re;
    const std::int64_t k = oc.k;
    const double v2 = oc.v2;
    const double kd = static_cast<double>(k);
    std::int64_t place[element_block];  // positions of the points the forms take
    double ys[element_block];           // the recurrence's argument (euler_argument)
    double p_prev[element_block];
    double p_cur[element_block];
    double m_prev[element_block];
    double m_cur[element_block];
    // The elements of a block whose Euler form loses too much, for the
    // connection formula: their place in the block and the Euler form's loss.
    std::int64_t cand[element_block];
    double cand_loss[element_block];
    double u[element_block];
    double cand_z[element_block];
    double cand_terms[element_block];  // the connection series' estimated terms
    scaled a[element_block];
    double a_moment[element_block];
    scaled b[element_block];
    bool converged[element_block];
    bool by_polynomial[element_block];
    double term[element_block];
    t1_work work;
    connection_factors cf{};
    bool have_factors = false;
    // connection_series_terms at u, its stretch formed at the first use.
    double stretch = 0.0;
    bool have_stretch = false;
    auto series_terms = [&](double ui, double enough) {
        if (!have_stretch) {
            stretch = connection_stretch(oc.v1, kd);
            have_stretch = true;
        }
        return connection_series_terms(oc.v1, kd, stretch, ui, enough);
    };
    bool capped = false;

    // The recurrence takes k steps, and a power (1 - x)^(v2 + k) beyond the
    // double range is formed scaled, a step per 1022 units of v2 + k.
    const bool bounded = kd + v2 >= bounds_worth_steps;
    const bool connection_preferred = connection_preferred_for(k, v2);
    const odd_bound_constants bc =
        (bounded || connection_preferred) ? make_odd_bound_constants(oc) : odd_bound_constants{};
    // Per element of a block: the form it takes first (0: the recurrence in
    // the rounded x, 1: in x - 1, 2: the connection formula), or -1 once
    // written (beyond the double range).
    int form[element_block];
    for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
        const std::int64_t* ib = batch.idx + start;
        for (std::int64_t i = 0; i < block_len; ++i) {
            const double zi = z[ib[i]];
            form[i] = zi < x_minus_1_below ? 1 : 0;
            if (!connection_preferred && !bounded) continue;
            const bool short_sum =
                connection_preferred && std::isfinite(zi) && t2_sum_short(v2, zi);
            if (!bounded) {
                // Only the dominance test: T1's lower bound is not needed.
                if (short_sum && t2_dominates(right_ray_dominance_bounds(bc, zi))) form[i] = 2;
                continue;
            }
            const odd_right_ray_bounds r = right_ray_bounds(bc, zi);
            double limit = 0.0;
            if (right_ray_limit(bc, r, limit)) {
                w_re[ib[i]] = limit;
                form[i] = -1;
            } else if (short_sum && t2_dominates(r)) {
                form[i] = 2;
            }
        }
        // The elements of the rounded x first, then those of x - 1, then
        // those of the connection formula alone.
        std::int64_t len = 0;
        std::int64_t n_rounded = 0;
        std::int64_t len_euler = 0;
        for (int group = 0; group < 3; ++group) {
            for (std::int64_t i = 0; i < block_len; ++i) {
                if (form[i] != group) continue;
                const double zi = z[ib[i]];
                place[len] = ib[i];
                ys[len] = group == 1 ? (zi - 1.0) * 0.5 : batch.x_half[ib[i]];
                ++len;
            }
            if (group == 0) n_rounded = len;
            if (group == 1) len_euler = len;
        }
        if (len == 0) return;
        const std::int64_t o = n_rounded;
        if (n_rounded > 0) {
            with_block_length(n_rounded, [&](auto n) {
                euler_block<euler_argument::rounded_x>(n, ys, p_prev, p_cur, m_prev, m_cur, k, v2,
                                                       batch.stop);
            });
        }
        if (len_euler > o) {
            with_block_length(len_euler - o, [&](auto n) {
                euler_block<euler_argument::x_minus_1>(n, ys + o, p_prev + o, p_cur + o, m_prev + o,
                                                       m_cur + o, k, v2, batch.stop);
            });
        }

        std::int64_t n_cand = 0;
        for (std::int64_t i = 0; i < len_euler; ++i) {
            const double zi = z[place[i]];
            const euler_result euler =
                i < o ? euler_value<euler_argument::rounded_x>(zi, ys[i], p_prev[i], p_cur[i],
                                                               m_cur[i], k, v2, batch.stop)
                      : euler_value<euler_argument::x_minus_1>(zi, ys[i], p_prev[i], p_cur[i],
                                                               m_cur[i], k, v2, batch.stop);
            w_re[place[i]] = euler.form.value;
            // An exact zero of P_k is kept: no other form can do better there.
            if (!(euler.form.loss <= euler_loss_limit) && !euler.p_zero && std::isfinite(zi)) {
                const double ui = 2.0 / (1.0 + zi);
                const double terms = series_terms(ui, std::numeric_limits<double>::infinity());
                if (euler_kept_near_one(terms, euler.form.loss)) continue;
                cand[n_cand] = i;
                cand_loss[n_cand] = euler.form.loss;
                u[n_cand] = ui;
                cand_z[n_cand] = zi;
                cand_terms[n_cand] = terms;
                ++n_cand;
            }
        }
        for (std::int64_t i = len_euler; i < len; ++i) {
            const double zi = z[place[i]];
            cand[n_cand] = i;
            cand_loss[n_cand] = std::numeric_limits<double>::infinity();
            u[n_cand] = 2.0 / (1.0 + zi);
            cand_z[n_cand] = zi;
            // Used only to choose T1's polynomial (v2 - 1 terms) or series.
            cand_terms[n_cand] = series_terms(u[n_cand], v2 - 1.0);
            ++n_cand;
        }
        if (n_cand == 0) return;

        if (!have_factors) {
            cf = make_connection_factors(v2, k);
            have_factors = true;
        }
        terminating_sums(n_cand, u, v2, k, a, a_moment, term, batch.stop);
        connection_t1_sums(n_cand, u, cand_z, cand_terms, oc.v1, v2, k, cf, b, converged,
                           by_polynomial, work, batch.stop);
        if (stop_requested(batch)) return;
        for (std::int64_t c = 0; c < n_cand; ++c) {
            capped = capped || !converged[c];
            const double d = two_over_one_minus_rounding(-cand_z[c], u[c]);
            const odd_right_ray_form conn = connection_value(
                u[c], d, oc.v1, v2, k, cf, a[c], a_moment[c], b[c], converged[c], by_polynomial[c]);
            if (conn.loss * switch_margin < cand_loss[c])
                w_re[place[cand[c]]] = conn.value;
            else if (cand[c] >= len_euler)  // taken without the recurrence, in vain
                w_re[place[cand[c]]] = odd_right_ray_euler(oc, cand_z[c]).value;
        }
    });
    if (capped) *batch.notes |= note_series_capped;
}

odd_right_ray_form odd_right_ray_euler(const odd_constants& oc, double z) {
    double p_prev = 0.0, p_cur = 0.0, m_prev = 0.0, m_cur = 0.0;
    if (z < x_minus_1_below) {
        const double y = (z - 1.0) * 0.5;
        euler_block<euler_argument::x_minus_1>(std::int64_t{1}, &y, &p_prev, &p_cur, &m_prev,
                                               &m_cur, oc.k, oc.v2, stop_check{});
        return euler_value<euler_argument::x_minus_1>(z, y, p_prev, p_cur, m_cur, oc.k, oc.v2,
                                                      stop_check{})
            .form;
    }
    const double x = (z + 1.0) * 0.5;
    euler_block<euler_argument::rounded_x>(std::int64_t{1}, &x, &p_prev, &p_cur, &m_prev, &m_cur,
                                           oc.k, oc.v2, stop_check{});
    return euler_value<euler_argument::rounded_x>(z, x, p_prev, p_cur, m_cur, oc.k, oc.v2,
                                                  stop_check{})
        .form;
}

odd_right_ray_form odd_right_ray_connection(const odd_constants& oc, double z,
                                            connection_t1_sum way) {
    const double u = 2.0 / (1.0 + z);
    const connection_factors cf = make_connection_factors(oc.v2, oc.k);
    double term = 0.0, a_moment = 0.0;
    scaled a{}, b{};
    bool converged = true;
    t1_work work;
    bool by_polynomial = (way == connection_t1_sum::polynomial);
    terminating_sums(1, &u, oc.v2, oc.k, &a, &a_moment, &term, stop_check{});
    if (way == connection_t1_sum::series) {
        connection_series(1, &u, oc.v1, oc.k, &work.b_m[0], &work.b_e[0], &converged, work.live,
                          work.term, stop_check{});
        b = scaled{work.b_m[0], work.b_e[0]};
    } else if (way == connection_t1_sum::polynomial) {
        connection_polynomials(1, &z, oc.v1, oc.v2, oc.k, cf.poly_top, &b, work.b_m, work.term,
                               stop_check{});
    } else {
        const double kd = static_cast<double>(oc.k);
        const double terms = connection_series_terms(oc.v1, kd, connection_stretch(oc.v1, kd), u);
        connection_t1_sums(1, &u, &z, &terms, oc.v1, oc.v2, oc.k, cf, &b, &converged,
                           &by_polynomial, work, stop_check{});
    }
    return connection_value(u, two_over_one_minus_rounding(-z, u), oc.v1, oc.v2, oc.k, cf, a,
                            a_moment, b, converged, by_polynomial);
}

}  // namespace qelm
