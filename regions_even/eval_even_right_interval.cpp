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
// still small enough for their lost digits to matter.

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "core/numeric_constants.h"
#include "regions_even/even_regions.h"
#include "specfun/hyp2f1_series_batch.h"
#include "specfun/specfun.h"

namespace qelm {

namespace {

constexpr double smallest_normal = DBL_MIN;  // 2^-1022
constexpr double largest_finite = DBL_MAX;
// Sums at least this large make a term below the normal range negligible:
// its error (< 2^-1074, grown at most by the polynomial's own dip-and-rise,
// far below 2^100) stays under the sum's half ulp.
constexpr double negligible_sum = 0x1p-900;
// Binary exponents beyond this give 0 or an infinity for any mantissa in
// [0.5, 2^512); clamping keeps ldexp's int argument representable.
constexpr double exponent_clamp = 4000.0;

// Element status in the imaginary sum.
constexpr double status_plain = 0.0;   // written arithmetic throughout
constexpr double status_log = 1.0;     // leading term from its logarithm
constexpr double status_scaled = 2.0;  // leading term as written, sum scaled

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

}  // namespace

// Writes w_re[idx[i]] + i w_im[idx[i]] = F(x - i0) for the listed elements
// (1 < z < T) and clears is_real; uses all scratch arrays, no other position
// is touched.
void eval_even_right_interval(const region_batch& batch, const even_constants& ec) {
    const std::int64_t* idx = batch.idx;
    const std::int64_t count = batch.count;
    const double* z = batch.z;
    double* scratch = batch.scratch;
    double* w_re = batch.w_re;
    double* w_im = batch.w_im;
    const std::int64_t m = ec.m;
    const std::int64_t v2 = ec.v2_int;
    const std::int64_t m_plus_v2 = m + v2;
    const double v1 = ec.v1;
    const double c = static_cast<double>(m_plus_v2) + 0.5;
    const double c_less_1 = static_cast<double>(m_plus_v2) - 0.5;
    const double one_minus_c = -ec.c_minus_1;
    const double h = static_cast<double>(m) + 0.5;
    const double s_re = (v2 % 2 == 0) ? 1.0 : -1.0;
    const double s_im = (m_plus_v2 % 2 == 0) ? 1.0 : -1.0;
    const double log_g =
        ((log_gamma(c) + log_gamma(c_less_1)) - log_gamma(ec.v1)) - log_gamma(ec.v2);
    const double g = std::exp(log_g);

    double* y = scratch;               // y of each element
    double* t = scratch + count;       // running imaginary term
    double* im = scratch + 2 * count;  // imaginary sum
    double* re = scratch + 3 * count;  // real part
    double* status = scratch + 4 * count;

    for (std::int64_t i = 0; i < count; ++i) {
        const double zi = z[idx[i]];
        y[i] = (zi - 1.0) / (zi + 1.0);
    }

    // Real part: (-1)^v2 exp(v1 ln(1 - y) + ln 2F1(v1, h; c; y)), the
    // logarithms of the series held in t until the imaginary part needs it.
    if (hyp2f1_series_batch(v1, h, c, y, count, true, t)) *batch.notes |= note_series_capped;
    for (std::int64_t i = 0; i < count; ++i) {
        re[i] = s_re * std::exp(v1 * log1p_acc(-y[i]) + t[i]);
    }
    for (std::int64_t i = 0; i < count; ++i) w_re[idx[i]] = re[i];

    // Leading imaginary term t_0 = (-1)^(m+v2) G (1 - y)^v1 y^(1-c).
    std::int64_t unusual = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const double power_x = std::pow(1.0 - y[i], v1);
        const double power_y = std::pow(y[i], one_minus_c);
        const double p1 = power_x * s_im;
        const double p2 = p1 * power_y;
        const double t0 = p2 * g;
        t[i] = t0;
        im[i] = t0;
        const bool plain = is_normal_finite(power_x) && is_normal_finite(power_y) &&
                           is_normal_finite(g) && is_normal_finite(p1) && is_normal_finite(p2) &&
                           is_normal_finite(t0);
        status[i] = plain ? status_plain : status_log;
        if (!plain) ++unusual;
    }

    // Remaining terms t_k = (y f_k) t_(k-1), k = 1 .. v2 - 1.
    for (std::int64_t k = 1; k < v2; ++k) {
        const double f_k = term_ratio(k, v2, m, one_minus_c);
        for (std::int64_t i = 0; i < count; ++i) {
            t[i] = (y[i] * f_k) * t[i];
            im[i] = im[i] + t[i];
        }
        // A term below the normal range has lost digits, which matter while
        // the sum is small; those elements are summed again, scaled.
        for (std::int64_t i = 0; i < count; ++i) {
            if (status[i] == status_plain && !(std::fabs(t[i]) >= smallest_normal) &&
                std::fabs(im[i]) < negligible_sum) {
                status[i] = status_scaled;
                ++unusual;
            }
        }
    }

    if (unusual > 0) {
        // Gather the unusual elements: local index, y, scaled term and sum,
        // binary exponent (true value = scaled value * 2^e).
        double* local = scratch + 5 * count;
        double* ys = t;
        double* ts = scratch + 6 * count;
        double* ss = scratch + 7 * count;
        double* es = re;
        std::int64_t n_unusual = 0;
        for (std::int64_t i = 0; i < count; ++i) {
            if (status[i] == status_plain) continue;
            const double yi = y[i];
            double t0;
            if (status[i] == status_scaled) {
                t0 = ((std::pow(1.0 - yi, v1) * s_im) * std::pow(yi, one_minus_c)) * g;
            } else {
                // ln|t_0| = v1 ln(1 - y) + (1 - c) ln y + ln G.
                const double log_t0 = (v1 * log1p_acc(-yi) + one_minus_c * std::log(yi)) + log_g;
                t0 = s_im * std::exp(log_t0);
                if (!is_normal_finite(t0)) {
                    const double e0 = std::floor(log_t0 / ln2_hi);
                    const double r = (log_t0 - e0 * ln2_hi) - e0 * ln2_lo;
                    local[n_unusual] = static_cast<double>(i);
                    ys[n_unusual] = yi;
                    ts[n_unusual] = s_im * std::exp(r);
                    ss[n_unusual] = ts[n_unusual];
                    es[n_unusual] = e0;
                    ++n_unusual;
                    continue;
                }
            }
            int e_int = 0;
            const double mant = std::frexp(t0, &e_int);
            local[n_unusual] = static_cast<double>(i);
            ys[n_unusual] = yi;
            ts[n_unusual] = mant;
            ss[n_unusual] = mant;
            es[n_unusual] = static_cast<double>(e_int);
            ++n_unusual;
        }

        for (std::int64_t k = 1; k < v2; ++k) {
            const double f_k = term_ratio(k, v2, m, one_minus_c);
            for (std::int64_t j = 0; j < n_unusual; ++j) {
                ts[j] = (ys[j] * f_k) * ts[j];
                ss[j] = ss[j] + ts[j];
                if (std::fabs(ss[j]) > rescale_above) {
                    ss[j] = ss[j] * rescale_down;
                    ts[j] = ts[j] * rescale_down;
                    es[j] = es[j] + static_cast<double>(rescale_bits);
                }
            }
        }

        for (std::int64_t j = 0; j < n_unusual; ++j) {
            const double e = std::fmin(exponent_clamp, std::fmax(-exponent_clamp, es[j]));
            im[static_cast<std::int64_t>(local[j])] = std::ldexp(ss[j], static_cast<int>(e));
        }
    }

    for (std::int64_t i = 0; i < count; ++i) w_im[idx[i]] = im[i];
}

}  // namespace qelm
