// Split point T of the even family between the intervals about the unit
// interval (-T < z < -1, 1 < z < T) and the two rays |z| >= T.
//
// The rays expand about infinity in u = 2/(1 + |z|).  Their logarithmic
// series has the first bracket L_0 = ln(e/u), with e = exp(s) and
// s = psi(1) + psi(2m + 1) - psi(v1) - psi(m + 1/2); r = (2 - e)/e is the |z|
// at which L_0 = 0.  The basic rule is T = min(20, max(3, r)).
//
// Where r > 20, L_0 is negative between |z| = 20 and r.  For small m (the
// logarithmic series carries the value) its terms then grow to about
// (1 - u)^(-v1) times the value before they cancel: at |z| = 20 that loses
// 7, 11 and 14 digits for v1 = v2 = 200, 250, 300.  So when r > 20 the rays
// are first checked at |z| = 20: if the series' sum of absolute terms
// exceeds the value by more than ray_max_cancellation, T moves out to r
// (L_0 >= 0 beyond it, and the cancellation there is a factor of about 1),
// capped at t_split_max.  The check forms both of the rays' sums with the
// rays' own passes and tolerance (specfun/ray_sums.h).
//
// A ray that passes that check may still cancel by up to the factor 32 next
// to |z| = 20, which the terms' own roundings (a few ulps each) turn into
// errors of up to ~90 ulps ((61, 59), (121, 109), (300, 262) at z = -20),
// while the intervals are accurate to a few ulps there.  The cancellation
// falls fast as |z| grows towards r (to ~1 by |z| = 25-30), so T is moved
// out in steps of ray_refine_step to the first |z| at which the ray cancels
// by at most ray_close_cancellation: of the two valid forms the one with the
// smaller error bound is taken.  Cost: at most ~20 checks once per call for
// the pairs with r > 20; the intervals' elements up to the new T take about
// 20 T terms.
#include <algorithm>
#include <cmath>

#include "core/family_constants.h"
#include "core/numeric_constants.h"
#include "specfun/exp.h"
#include "specfun/log.h"
#include "specfun/log1p.h"
#include "specfun/ray_sums.h"
#include "specfun/specfun.h"

namespace qelm {

namespace {

constexpr double t_split_low = 3.0;
constexpr double t_split_high = 20.0;
// Largest T: keeps the interval series (about 20 T terms near |z| = T) well
// inside their term limit.
constexpr double t_split_max = 1000.0;
// Largest acceptable ratio of the ray's sum of absolute logarithmic terms to
// its value at |z| = t_split_high (a loss of about 5 bits).
constexpr double ray_max_cancellation = 32.0;
// Cancellation (a loss of 2 bits) up to which the ray is preferred to the
// interval next to the split, and the factor by which T steps out to find it.
constexpr double ray_close_cancellation = 4.0;
constexpr double ray_refine_step = 1.25;
// Beyond this log-ratio one of the two sums is negligible next to the other.
constexpr double log_negligible = 40.0;

// The test works on the rays' sums at u = 2/(1 + t_split_high), both divided
// by S2's first coefficient Gamma(c) Gamma(h) u^v1 / (pi Gamma(v2) (2m)!), so
// that the logarithmic series starts from sigma_0 = (-1)^m.

// ln rho, rho = pi exp(A - B) u^(-2m): S1's first term on that scale (m >= 1).
double log_finite_scale(double v1, std::int32_t m, double log_u) {
    const double md = static_cast<double>(m);
    const double v2 = v1 - 2.0 * md;
    const double h = md + 0.5;
    return elem_log(pi) +
           ((((log_gamma(2.0 * md) + log_gamma(2.0 * md + 1.0)) + log_gamma(v2)) - log_gamma(v1)) -
            2.0 * log_gamma(h)) -
           2.0 * md * log_u;
}

// An upper bound on ln sum_k |sigma_k L_k| from the growth of the terms:
// sigma_k <= (v1)_k u^k / k!, so sum sigma_k <= (1 - u)^(-v1), and |L_k| grows
// at most like 4 ln k from |L_0|.
double log_series_mass_bound(double v1, double u, double first_bracket) {
    return -v1 * elem_log1p(-u) +
           elem_log(std::fabs(first_bracket) + 4.0 + 4.0 * elem_log(1.0 + 10.0 * v1));
}

// The logarithmic series on that scale, with the rays' passes: its sum and
// sum of absolute terms, each times 2^-scale_bits.  converged is false when
// the pass cap stopped it.
struct scaled_series {
    log_series_mass terms;
    bool converged;
};
scaled_series scaled_log_series(double v1, std::int32_t m, double u, double first_bracket) {
    const double sign = (m % 2 == 0) ? 1.0 : -1.0;
    scaled_series s{{first_bracket, sign, sign * first_bracket, std::fabs(first_bracket), 0},
                    false};
    s.converged = run_log_series_with_mass(u, s.terms, v1, m).pending == 0;
    return s;
}

// ln of the sum of absolute terms of the series s.
double log_mass(const scaled_series& s) {
    const double e = static_cast<double>(s.terms.scale_bits);
    return (elem_log(s.terms.sum_abs) + e * ln2_lo) + e * ln2_hi;
}

// S1 on the scale of s (m >= 1): rho times the finite sum from first term 1.
double scaled_finite_sum(double log_rho, const scaled_series& s, double u, double v1,
                         std::int32_t m) {
    const std::int32_t v2 = static_cast<std::int32_t>(v1) - 2 * m;
    double term = 1.0;
    double sum = 0.0;
    ray_finite_sum(1, &u, &term, &sum, v2, m);
    const double e = static_cast<double>(s.terms.scale_bits);
    return elem_exp((log_rho - e * ln2_hi) - e * ln2_lo) * sum;
}

// True when the ray expansion is well conditioned at |z| = t: the value
// S1 + S2 is formed without losing more than the factor max_cancellation to
// cancellation in the logarithmic series S2.  An unconverged series counts as
// unsound.
bool ray_sound_at(double v1, std::int32_t m, const ray_digammas& psi, double t,
                  double max_cancellation) {
    const double u = 2.0 / (1.0 + t);
    const double log_u = elem_log(u);
    const double first_bracket = log_series_first_bracket(psi, log_u);

    // A finite sum far above any mass the series can have carries the value
    // alone.
    const double log_rho = m >= 1 ? log_finite_scale(v1, m, log_u) : 0.0;
    if (m >= 1 && log_rho > log_series_mass_bound(v1, u, first_bracket) + log_negligible)
        return true;

    const scaled_series series = scaled_log_series(v1, m, u, first_bracket);
    if (!series.converged) return false;

    double finite = 0.0;
    if (m >= 1) {
        const double mass = log_mass(series);
        if (log_rho > mass + log_negligible) return true;
        if (log_rho > mass - log_negligible) finite = scaled_finite_sum(log_rho, series, u, v1, m);
    }
    const double cancellation = series.terms.sum_abs / std::fabs(finite + series.terms.sum);
    return cancellation <= max_cancellation;  // false for NaN
}

}  // namespace

// T for the ordered orders v1 >= v2 >= 1 of the even family, m = (v1 - v2)/2.
double t_split(double v1, std::int32_t m) {
    const ray_digammas psi = make_ray_digammas(v1, m);
    const double s = ((psi.psi_1 + psi.psi_two_m_1) - psi.psi_v1) - psi.psi_h;
    const double e = elem_exp(s);
    const double r = (2.0 - e) / e;
    const double t = std::min(t_split_high, std::max(t_split_low, r));
    if (!(r > t_split_high)) return t;
    if (!ray_sound_at(v1, m, psi, t_split_high, ray_max_cancellation))
        return std::min(t_split_max, r);
    for (double near = t_split_high; near < r; near *= ray_refine_step) {
        if (ray_sound_at(v1, m, psi, near, ray_close_cancellation))
            return std::min(t_split_max, near);
    }
    return std::min(t_split_max, r);
}

}  // namespace qelm
