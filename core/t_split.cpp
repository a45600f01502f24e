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
// capped at t_split_max.  Otherwise T stays 20.
#include <algorithm>
#include <cmath>

#include "core/family_constants.h"
#include "core/numeric_constants.h"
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
constexpr std::int32_t check_max_terms = 10000;
constexpr double check_tolerance = 1e-17;
constexpr double rescale_above = 1e250;
constexpr double rescale_factor = 1e-250;
constexpr double log_rescale = 575.64627324851142;  // 250 ln 10
// Beyond this log-ratio one of the two sums is negligible next to the other.
constexpr double log_negligible = 40.0;

// True when the ray expansion is well conditioned at |z| = t_split_high:
// with u = 2/(1 + 20), the value S1 + S2 is formed without losing more than
// a factor ray_max_cancellation to cancellation in the logarithmic series S2.
// Both sums are scaled by exp(v1 ln u + B) / pi (B as in the rays); s is the
// digamma combination of the first bracket.
bool ray_sound_at_high(double v1, std::int32_t m, double s) {
    const std::int64_t m64 = m;
    const double md = static_cast<double>(m64);
    const double v2 = v1 - 2.0 * md;
    const double h = md + 0.5;
    const double u = 2.0 / (1.0 + t_split_high);
    const double log_u = std::log(u);

    // Scale of the finite sum relative to S2: rho = pi exp(A - B) u^(-2m).
    double log_rho = 0.0;
    if (m64 >= 1) {
        log_rho =
            std::log(pi) +
            ((((log_gamma(2.0 * md) + log_gamma(2.0 * md + 1.0)) + log_gamma(v2)) - log_gamma(v1)) -
             2.0 * log_gamma(h)) -
            2.0 * md * log_u;
        // sigma_k <= (v1)_k u^k / k!, so sum sigma_k <= (1 - u)^(-v1); |L_k|
        // grows at most like 4 ln k.  A finite sum this far above that bound
        // carries the value alone.
        const double log_mass_bound =
            -v1 * std::log1p(-u) +
            std::log(std::fabs(s - log_u) + 4.0 + 4.0 * std::log(1.0 + 10.0 * v1));
        if (log_rho > log_mass_bound + log_negligible) return true;
    }

    // Logarithmic series: sum and sum of absolute values of sigma_k L_k.
    double bracket = s - log_u;
    double sigma = 1.0;
    double sum = bracket;
    double sum_abs = std::fabs(bracket);
    double log_scale = 0.0;
    bool done = false;
    for (std::int32_t k = 1; k <= check_max_terms && !done; ++k) {
        const double kd = static_cast<double>(k);
        const double two_m_k = static_cast<double>(2 * m64 + k);
        const double m_k_half = static_cast<double>(m64 + k) - 0.5;
        const double v1_k_1 = (v1 + kd) - 1.0;
        bracket = bracket + 1.0 / kd + 1.0 / two_m_k - 1.0 / v1_k_1 - 1.0 / m_k_half;
        const double ratio = u * (v1_k_1 * m_k_half) / (kd * two_m_k);
        sigma *= ratio;
        const double term = sigma * bracket;
        sum += term;
        sum_abs += std::fabs(term);
        if (sum_abs > rescale_above) {
            sigma *= rescale_factor;
            sum *= rescale_factor;
            sum_abs *= rescale_factor;
            log_scale += log_rescale;
        }
        done = ratio < 1.0 && std::fabs(term) < check_tolerance * sum_abs;
    }
    if (!done) return false;
    if (m64 % 2 != 0) sum = -sum;

    // Finite sum, on the scale of S2.
    double finite = 0.0;
    if (m64 >= 1) {
        const double log_mass = std::log(sum_abs) + log_scale;
        if (log_rho > log_mass + log_negligible) return true;
        if (log_rho > log_mass - log_negligible) {
            double t = 1.0;
            double acc = 1.0;
            for (std::int64_t k = 1; k <= 2 * m64 - 1; ++k) {
                const double kd = static_cast<double>(k);
                t *= u * ((h - kd) * (v2 + kd - 1.0)) / (kd * static_cast<double>(2 * m64 - k));
                acc += t;
            }
            finite = std::exp(log_rho - log_scale) * acc;
        }
    }
    const double cancellation = sum_abs / std::fabs(finite + sum);
    return cancellation <= ray_max_cancellation;  // false for NaN
}

}  // namespace

// T for the ordered orders v1 >= v2 >= 1 of the even family, m = (v1 - v2)/2.
double t_split(double v1, std::int32_t m) {
    const std::int64_t two_m_1 = 2 * static_cast<std::int64_t>(m) + 1;
    const double s = ((digamma(1.0) + digamma(static_cast<double>(two_m_1))) - digamma(v1)) -
                     digamma(static_cast<double>(m) + 0.5);
    const double e = std::exp(s);
    const double r = (2.0 - e) / e;
    const double t = std::min(t_split_high, std::max(t_split_low, r));
    if (!(r > t_split_high) || ray_sound_at_high(v1, m, s)) return t;
    return std::min(t_split_max, r);
}

}  // namespace qelm
