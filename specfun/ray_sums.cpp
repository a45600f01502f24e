// The finite sum and the logarithmic series of the even rays' connection
// formula, summed for all elements of a ray together.
#include "specfun/ray_sums.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/numeric_constants.h"
#include "specfun/exp.h"
#include "specfun/lane_pair.h"
#include "specfun/log_gamma_pair.h"

namespace qelm {

namespace {

// The constants of pass k of the logarithmic series: the four increments of
// L_k = L_{k-1} + 1/k + 1/(2m+k) - 1/(v1+k-1) - 1/(m+k-1/2) and the ratio
// g_k = (v1+k-1)(m+k-1/2) / (k (2m+k)) of c_k = c_{k-1} g_k u.  m + k - 1/2
// is formed from the integer m + k, and k (2m+k) is an integer below 2^53
// for every pass up to the cap (k <= 10000, m < 2^31): both exact, so g_k
// takes two roundings and one division.
struct log_series_pass {
    double inv_k;
    double inv_two_m_k;
    double inv_v1_k_1;
    double inv_m_k_half;
    double ratio;
};

log_series_pass log_series_pass_at(std::int32_t k, double v1, std::int64_t m) {
    const double kd = static_cast<double>(k);
    const double two_m_k = static_cast<double>(2 * m + k);
    const double v1_k_1 = (v1 + kd) - 1.0;
    const double m_k_half = static_cast<double>(m + k) - 0.5;
    return {1.0 / kd, 1.0 / two_m_k, 1.0 / v1_k_1, 1.0 / m_k_half,
            (v1_k_1 * m_k_half) / (kd * two_m_k)};
}

// D_k - D_{k-1} = 1/k + 1/(2m+k) - 1/(v1+k-1) - 1/(m+k-1/2) as a pair (to
// about 2^-103 of its largest reciprocal).  In one double each pass would add
// up to an ulp of 1/k or so to every bracket: the brackets share that error,
// and where they change sign the series multiplies it by its coefficients'
// sum over its value (24 ulps of F at orders (50, 50), z = -20.25).  Four
// reciprocal pairs and four pair additions per pass, common to all elements.
double_double log_series_increment(std::int32_t k, double v1, std::int64_t m) {
    const double kd = static_cast<double>(k);
    const double_double up =
        dd_add(reciprocal_pair(kd), reciprocal_pair(static_cast<double>(2 * m + k)));
    const double_double down =
        dd_add(reciprocal_pair((v1 + kd) - 1.0), reciprocal_pair(static_cast<double>(m + k) - 0.5));
    return dd_sub(up, down);
}

// One pass of one element, or of two side by side (V = lane_pair): L_k, c_k
// and the sum from their previous values.  Returns the term c_k L_k.
template <typename V>
inline V log_series_step(const log_series_pass& p, V u, V& bracket, V& coef, V& sum) {
    bracket = (((bracket + p.inv_k) + p.inv_two_m_k) - p.inv_v1_k_1) - p.inv_m_k_half;
    coef = (coef * p.ratio) * u;
    const V d = coef * bracket;
    sum = sum + d;
    return d;
}

// True while the element still holds the passes: its coefficient is nonzero
// and its last term d is not small against its sum (a NaN ratio is pending).
// |d/sum| against the tolerance, multiplied out: no division.
inline bool log_series_pending(double coef, double d, double sum) {
    return (coef != 0.0) && !(std::fabs(d) < log_series_tolerance * std::fabs(sum));
}

// The largest u of the elements whose coefficient is nonzero (0 if none):
// once g_k times it is below 1, the terms of every element that can still
// change shrink.
double largest_live_u(std::int64_t count, const double* u, const double* coef) {
    double u_max = 0.0;
    for (std::int64_t i = 0; i < count; ++i)
        if (coef[i] != 0.0 && u[i] > u_max) u_max = u[i];
    return u_max;
}

}  // namespace

void ray_finite_sum(std::int64_t count, const double* u, double* term, double* sum, std::int32_t v2,
                    std::int32_t m, const stop_check& stop) {
    const std::int64_t m64 = m;
    const double h = static_cast<double>(m64) + 0.5;
    for (std::int64_t i = 0; i < count; ++i) sum[i] = term[i];
    std::int64_t work = 0;
    for (std::int64_t k = 1; k <= 2 * m64 - 1; ++k) {
        if (stop_requested_after(stop, work, count)) return;
        const double kd = static_cast<double>(k);
        const double f =
            (((h - kd) * static_cast<double>(static_cast<std::int64_t>(v2) + k - 1)) / kd) /
            static_cast<double>(2 * m64 - k);
        for (std::int64_t i = 0; i < count; ++i) {
            term[i] = (term[i] * f) * u[i];
            sum[i] = sum[i] + term[i];
        }
    }
}

namespace {

// 2^-55: a term below 2^-54 |sum| is below half an ulp of sum (sum normal or
// subnormal) and below log_series_tolerance |sum|, so that adding it changes
// neither the sum nor the compensation; the factor 2 covers the rounding of
// the bound itself and of the coefficients' recurrence over the passes.
constexpr double retire_margin = 0x1p-55;

// Sums below this are not retired: far down the recurrence's underflow would
// make the bound's relative argument unsound.
constexpr double retire_smallest_sum = 0x1p-960;

// The per-pass constants of the tail bound after pass k: g_hat >= g_i for
// every i > k, and 3/(k+1) >= |L_i - L_{i-1}|.  g_i = A_i B_i with
// A_i = (v1+i-1)/(2m+i) = 1 + (v2-1)/(2m+i) and B_i = 1 + (m-1/2)/i, each
// either falling with i (v2 >= 1; m >= 1) or below 1 and rising towards it,
// so g_hat = max(A_{k+1}, 1) max(B_{k+1}, 1), rounded up by a relative
// 2^-48.  Each of the four reciprocals of L's increment is at most 2/i
// (v1 >= 1, m + i - 1/2 >= i/2).
struct retire_bound {
    double g_hat;
    double three_over_k_1;
};

retire_bound retire_bound_after(std::int32_t k, double v1, std::int64_t m) {
    const double k_1 = static_cast<double>(k) + 1.0;
    const double a = (v1 + static_cast<double>(k)) / static_cast<double>(2 * m + k + 1);
    const double b = (static_cast<double>(m + k) + 0.5) / k_1;
    return {((a > 1.0 ? a : 1.0) * (b > 1.0 ? b : 1.0)) * (1.0 + 0x1p-48), 3.0 / k_1};
}

// The bound on every later term of an element after a pass: with
// q = g_hat u <= 1/2 the later coefficients are at most c_k q^n and the
// brackets at most |L_k| + 3n/(k+1), n passes on, so every later term is at
// most q^n (|d| + 3n |c_k|/(k+1)) <= q (|d| + 3 |c_k|/(k+1)) (n q^(n-1) <= 1).
// d and coef are the pass's term and coefficient.
inline double log_series_tail_bound(const retire_bound& b, double q, double d, double coef) {
    return q * (std::fabs(d) + std::fabs(coef) * b.three_over_k_1);
}

// True where no later pass can change the element's sum or compensation:
// q <= 1/2 and the tail bound below retire_margin |sum|, sum finite and not
// tiny.  d, coef and sum are the pass's term, coefficient and sum.
inline bool log_series_retirable(const retire_bound& b, double u, double d, double coef,
                                 double sum) {
    const double q = u * b.g_hat;
    const double size = std::fabs(sum);
    return q <= 0.5 && log_series_tail_bound(b, q, d, coef) <= retire_margin * size &&
           size >= retire_smallest_sum && size <= std::numeric_limits<double>::max();
}

// The arrays of the logarithmic series' elements.
struct series_arrays {
    const double* u;
    const double* u_lo;
    const double* bracket_0;
    double* coef;
    double* sum;
    double* sum_lo;
};

// One pass of the elements [begin, end) two at a time in lane pairs, each
// component the scalar arithmetic of run_log_series' tail loop; returns the
// number of converged elements (log_series_pending's complement) if counted,
// else 0.  c_k = c_{k-1} g_k (u + u_lo): the rounding of u would otherwise
// grow by one unit per pass.  An element whose coefficient is 0
// (underflowed, or z infinite) adds only 0 * L from then on: its sum cannot
// change, so it counts as converged.  The count is kept as doubles (1.0 under each
// mask, a or b as a + b - ab: a mask fed to an integer count, or two masks
// or-ed, cost GCC a round trip through the integer registers for each lane).
// A converged element adds 0 to its compensation, as the tail loop adds
// nothing.
template <bool counted>
inline std::int64_t log_series_pass_pairs(const series_arrays& a, std::int64_t begin,
                                          std::int64_t end, double ratio, double d_k,
                                          double d_k_lo) {
    const lane_pair one = {1.0, 1.0};
    const lane_pair zero = {0.0, 0.0};
    lane_pair converged_pairs = zero;
    for (std::int64_t i = begin; i < end; i += 2) {
        const lane_pair t = lane_load(a.coef + i) * ratio;
        const lane_pair s = t * lane_load(a.u + i) + t * lane_load(a.u_lo + i);
        const lane_pair d = s * ((lane_load(a.bracket_0 + i) + d_k) + d_k_lo);
        const lane_pair old = lane_load(a.sum + i);
        const lane_pair total = old + d;
        const lane_pair d_part = total - old;
        const lane_pair error = (old - (total - d_part)) + (d - d_part);
        lane_store(a.coef + i, s);
        lane_store(a.sum + i, total);
        const lane_mask small = lane_abs(d) < log_series_tolerance * lane_abs(total);
        lane_store(a.sum_lo + i, lane_load(a.sum_lo + i) + lane_select(small, zero, error));
        if (counted) {
            const lane_pair is_small = lane_select(small, one, zero);
            const lane_pair is_zero = lane_select(s == 0.0, one, zero);
            converged_pairs = converged_pairs + ((is_small + is_zero) - is_small * is_zero);
        }
    }
    return static_cast<std::int64_t>(converged_pairs[0] + converged_pairs[1]);
}

// Buckets of u for the ordering: an eighth of an octave each, from u >= 1/2
// (bucket 0) down to 2^-8 (smaller u in the last).  An element whose sum
// cannot retire (0, tiny, not finite: retire_smallest_sum) goes first,
// so that it does not hold the retiring of the others behind it.
constexpr std::int64_t u_buckets = 64;

inline std::int64_t u_bucket(double u, double sum) {
    const double size = std::fabs(sum);
    if (!(size >= retire_smallest_sum && size <= std::numeric_limits<double>::max())) return 0;
    std::uint64_t bits;
    std::memcpy(&bits, &u, sizeof bits);
    // The exponent and the first three bits of the significand.
    constexpr std::int64_t half_top = static_cast<std::int64_t>(0x3fe0000000000000ULL >> 49);
    const std::int64_t b = half_top - static_cast<std::int64_t>(bits >> 49);
    return b < 0 ? 0 : (b >= u_buckets ? u_buckets - 1 : b);
}

// Orders the elements of the arrays (u, u_lo, the sum, ...) by falling u
// (by buckets, counting sort through temp); order[j] receives the position
// element j came from.
void order_by_falling_u(std::int64_t count, double* const* arrays, int array_count, double* order,
                        double* temp) {
    std::int64_t start[u_buckets + 1] = {};
    const double* u = arrays[0];
    const double* sum = arrays[2];
    for (std::int64_t j = 0; j < count; ++j) ++start[u_bucket(u[j], sum[j]) + 1];
    for (std::int64_t b = 0; b < u_buckets; ++b) start[b + 1] += start[b];
    for (std::int64_t j = 0; j < count; ++j)  // where element j goes
        order[j] = static_cast<double>(start[u_bucket(u[j], sum[j])]++);
    for (int a = 0; a < array_count; ++a) {
        for (std::int64_t j = 0; j < count; ++j)
            temp[static_cast<std::int64_t>(order[j])] = arrays[a][j];
        std::memcpy(arrays[a], temp, sizeof(double) * static_cast<std::size_t>(count));
    }
    for (std::int64_t j = 0; j < count; ++j)
        temp[static_cast<std::int64_t>(order[j])] = static_cast<double>(j);
    std::memcpy(order, temp, sizeof(double) * static_cast<std::size_t>(count));
}

// Puts every array's element j back at position order[j], through temp.
void restore_order(std::int64_t count, double* const* arrays, int array_count, const double* order,
                   double* temp) {
    for (int a = 0; a < array_count; ++a) {
        std::memcpy(temp, arrays[a], sizeof(double) * static_cast<std::size_t>(count));
        for (std::int64_t j = 0; j < count; ++j)
            arrays[a][static_cast<std::int64_t>(order[j])] = temp[j];
    }
}

}  // namespace

log_series_outcome run_log_series(std::int64_t count, double* u, double* u_lo, double* bracket_0,
                                  double* coef, double* sum, double* sum_lo, double* order,
                                  double v1, std::int32_t m, std::int32_t max_passes,
                                  const stop_check& stop) {
    std::int64_t pending = count;
    std::int64_t work = 0;
    // Elements [0, active) still run.  Ordered by falling u, the last ones
    // need the fewest passes: once no later term can change the last
    // element's sum or compensation (log_series_retirable), it retires.
    // The passes of the others stay the same: a retired element would count
    // as converged at every later pass, and with g_k u < 1 from then on it
    // cannot hold the end test.  So every element keeps the bits of running
    // all elements to the common last pass, at the cost of the passes it
    // needs (a third of the common count on the rays' benchmark points, whose
    // |z| spans two decades).  order[j] is the original position of element j.
    // The ordering waits for pass log_series_order_pass: a series that ends
    // sooner (at large orders far out) would not repay it.
    std::int64_t active = count;
    bool ordered = false;
    double* const arrays[6] = {u, u_lo, sum, bracket_0, coef, sum_lo};
    double* temp = order + count;
    const auto finish = [&](log_series_outcome outcome) {
        for (std::int64_t j = 0; j < count; ++j) sum[j] += sum_lo[j];
        if (ordered) restore_order(count, arrays, 3, order, temp);
        return outcome;
    };
    // L_k = L_0 + D_k, D_k the sum of the pass increments, common to all
    // elements and carried as a pair, each increment a pair too
    // (log_series_increment): each element rounds its bracket about once per
    // pass instead of accumulating four roundings per pass (the series
    // multiplies an error common to its brackets by its mass over its value,
    // up to about 70).  The sum is compensated (two_sum, its errors in
    // sum_lo, added at the end): where L_k changes sign the terms cancel to
    // a sixteenth of their mass and more.
    double_double increments{0.0, 0.0};
    for (std::int32_t k = 1; k <= max_passes; ++k) {
        if (stop_requested_after(stop, work, active)) return finish({k - 1, active});
        if (k == log_series_order_pass && count >= log_series_ordered_from) {
            order_by_falling_u(count, arrays, 6, order, temp);
            ordered = true;
        }
        const log_series_pass p = log_series_pass_at(k, v1, m);
        const retire_bound rb = retire_bound_after(k, v1, m);
        increments = dd_add(increments, log_series_increment(k, v1, m));
        const double d_k = increments.hi;
        const double d_k_lo = increments.lo;
        // Elements two at a time (log_series_pass_pairs).  Ordered, the first
        // pair holds the largest u and mostly the last element to converge:
        // while one of it is pending, the others' convergence is not counted.
        const std::int64_t pairs_end = active - active % 2;
        const std::int64_t first_end = pairs_end < 2 ? pairs_end : 2;
        const series_arrays arrays_k{u, u_lo, bracket_0, coef, sum, sum_lo};
        std::int64_t converged =
            log_series_pass_pairs<true>(arrays_k, 0, first_end, p.ratio, d_k, d_k_lo);
        const bool counted = !ordered || converged == first_end || k == max_passes;
        if (counted) {
            converged +=
                log_series_pass_pairs<true>(arrays_k, first_end, pairs_end, p.ratio, d_k, d_k_lo);
        } else {
            log_series_pass_pairs<false>(arrays_k, first_end, pairs_end, p.ratio, d_k, d_k_lo);
        }
        // Uncounted, pending is only known to be nonzero.
        pending = counted ? pairs_end - converged : active;
        std::int64_t i = pairs_end;
        for (; i < active; ++i) {
            const double t = coef[i] * p.ratio;
            coef[i] = t * u[i] + t * u_lo[i];
            const double d = coef[i] * ((bracket_0[i] + d_k) + d_k_lo);
            const double_double total = two_sum(sum[i], d);
            sum[i] = total.hi;
            if (!(std::fabs(d) < log_series_tolerance * std::fabs(total.hi)))
                sum_lo[i] = sum_lo[i] + total.lo;
            pending += log_series_pending(coef[i], d, sum[i]);
        }
        // While the terms of the element of largest u still grow, a small
        // term only marks a sign change of L_k, not convergence.
        if (pending == 0 && p.ratio * largest_live_u(active, u, coef) < 1.0) return finish({k, 0});
        // The last elements have the smallest u and retire first.
        while (ordered && active > 0) {
            const std::int64_t j = active - 1;
            const double d = coef[j] * ((bracket_0[j] + d_k) + d_k_lo);
            if (!log_series_retirable(rb, u[j], d, coef[j], sum[j])) break;
            --active;
        }
    }
    // At the cap with the terms still growing no element has converged.
    return finish({max_passes, pending == 0 ? count : pending});
}

log_series_outcome run_log_series_with_mass(double u, log_series_mass& series, double v1,
                                            std::int32_t m, std::int32_t max_passes) {
    // The element in locals, so that it stays in registers across passes.
    double bracket = series.bracket, coef = series.coef, sum = series.sum;
    double sum_abs = series.sum_abs;
    std::int64_t scale_bits = series.scale_bits;
    log_series_outcome outcome{max_passes, 1};
    for (std::int32_t k = 1; k <= max_passes; ++k) {
        const log_series_pass p = log_series_pass_at(k, v1, m);
        const double d = log_series_step(p, u, bracket, coef, sum);
        sum_abs += std::fabs(d);
        // log_series_pending against sum_abs, multiplied out (sum_abs >= |d|).
        const bool pending = (coef != 0.0) && !(std::fabs(d) < log_series_tolerance * sum_abs);
        if (sum_abs > rescale_above) {
            coef *= rescale_down;
            sum *= rescale_down;
            sum_abs *= rescale_down;
            scale_bits += rescale_bits;
        }
        if (!pending && (coef == 0.0 || p.ratio * u < 1.0)) {
            outcome = {k, 0};
            break;
        }
    }
    series = {bracket, coef, sum, sum_abs, scale_bits};
    return outcome;
}

double_double two_over(double_double s) {
    const double hi = 2.0 / s.hi;
    if (hi == 0.0) return {0.0, 0.0};  // s infinite
    // two_prod's splits want factors below 2^995: far out, s is scaled
    // down and hi up by the same power of two (both exact).
    const bool far = s.hi > rescale_above;
    const double s_hi = far ? s.hi * rescale_down : s.hi;
    const double s_lo = far ? s.lo * rescale_down : s.lo;
    const double hi_scaled = far ? hi * rescale_up : hi;
    const double_double p = two_prod(hi_scaled, s_hi);
    // r = 2 - hi s, 2/s = hi + r/s = hi (1 + r/2) to 2^-105 (hi s = 2 to 2^-52).
    const double r = quotient_residual(2.0, hi_scaled, p, s_lo);
    return {hi, (r * 0.5) * hi};
}

double_double ray_argument(double a) {
    return two_over(two_sum(1.0, a));
}

double_double ray_log_argument(double_double u) {
    // log_pair_of wants a normal argument: a subnormal u (|z| near the top of
    // the double range) is scaled up by 2^rescale_bits first.
    const bool tiny = u.hi < rescale_below;
    const double_double scaled =
        log_of_pair({tiny ? u.hi * rescale_up : u.hi, tiny ? u.lo * rescale_up : u.lo});
    if (!tiny) return scaled;
    constexpr double bits = static_cast<double>(rescale_bits);
    return dd_sub(scaled, {bits * ln2_hi, bits * ln2_lo});
}

namespace {

// Below this logarithm a first term is formed 2^rescale_bits larger: a
// subnormal first term keeps too few bits for the sums that multiply it (a
// coefficient of one subnormal ulp times a bracket of about ln(1/u) = 373 gave
// twice the value at (2, 2), z = -1.1e162).
constexpr double log_scaled_below = -600.0;

// The u below which both first terms' logarithms, v ln u + ln Gamma ratio,
// lie below log_scaled_below (they grow with u): those elements' sums are
// formed scaled and scaled back once at the end, an exact scaling but for
// that last rounding.  0 where none is.
double scaled_below_u(const ray_sum_constants& rc) {
    double limit = elem_exp((log_scaled_below - rc.b_log.hi) / rc.v1);
    if (rc.m != 0) {
        const double limit_1 =
            elem_exp((log_scaled_below - rc.a_fin.hi) / static_cast<double>(rc.v2));
        if (limit_1 < limit) limit = limit_1;
    }
    return limit;
}

}  // namespace

log_series_outcome ray_sums(std::int64_t count, double* u, double* u_lo,
                            const ray_sum_constants& constants, double s1_sign, double s2_factor,
                            double* work, double* s1, double* s2, const double* log_u_hi,
                            const double* log_u_lo, const stop_check& stop) {
    double* term = work;
    double* bracket = work + count;
    double* coef = work + 2 * count;
    double* order = work + 3 * count;
    const ray_sum_constants rc = constants;  // a local copy: no store below can alias it
    const double v1 = rc.v1;
    const double v2 = static_cast<double>(rc.v2);

    // First terms u^v2 exp(a_fin) and u^v1 exp(b_log) as exp of one pair:
    // the order times ln u by dd_scale (a rounded ln u would cost v |ln u|
    // ulps) plus the Gamma ratio's pair, one log_pair_of and two exp of a
    // pair per element.  The first bracket L_0 likewise from bracket_constant and
    // ln u in pairs, rounded once: the series multiplies its absolute error
    // by the sum of its coefficients over its value.
    const double scaled_u = scaled_below_u(rc);
    const double_double scale_log = {static_cast<double>(rescale_bits) * ln2_hi,
                                     static_cast<double>(rescale_bits) * ln2_lo};
    // In two loops: the exponents first (into term and s1, coef and s2 as
    // hi and lo), then exp of all of them, so that the exps of different
    // elements overlap instead of each waiting for its ln u.
    for (std::int64_t i = 0; i < count; ++i) {
        if (u[i] == 0.0) {  // z infinite: L_0 = +Inf, as -ln u gives
            bracket[i] = std::numeric_limits<double>::infinity();
            continue;
        }
        const double_double log_u = log_u_hi != nullptr ? double_double{log_u_hi[i], log_u_lo[i]}
                                                        : ray_log_argument({u[i], u_lo[i]});
        const double_double shift = u[i] < scaled_u ? scale_log : double_double{0.0, 0.0};
        if (rc.m != 0) {
            const double_double e = dd_add(dd_add(dd_scale(v2, log_u), rc.a_fin), shift);
            term[i] = e.hi;
            s1[i] = e.lo;
        }
        bracket[i] = dd_sub(rc.bracket_constant, log_u).hi;
        const double_double e = dd_add(dd_add(dd_scale(v1, log_u), rc.b_log), shift);
        coef[i] = e.hi;
        s2[i] = e.lo;
    }
    for (std::int64_t i = 0; i < count; ++i) {
        if (u[i] == 0.0) {  // z infinite: first terms 0, as u^v gives
            term[i] = 0.0;
            coef[i] = 0.0;
            continue;
        }
        term[i] = (rc.m == 0) ? 0.0 : s1_sign * elementary::exp_pair(term[i], s1[i]);
        coef[i] = elementary::exp_pair(coef[i], s2[i]) * s2_factor;
    }
    if (rc.m == 0) {
        for (std::int64_t i = 0; i < count; ++i) s1[i] = 0.0;
    } else {
        ray_finite_sum(count, u, term, s1, rc.v2, rc.m, stop);
        if (stop_requested(stop)) return {0, count};
    }
    for (std::int64_t i = 0; i < count; ++i) {
        s2[i] = coef[i] * bracket[i];
        term[i] = 0.0;  // now the low part of S2
    }
    const log_series_outcome outcome = run_log_series(count, u, u_lo, bracket, coef, s2, term,
                                                      order, v1, rc.m, log_series_max_passes, stop);
    for (std::int64_t i = 0; i < count; ++i) {
        if (u[i] < scaled_u) {
            s1[i] *= rescale_down;
            s2[i] *= rescale_down;
        }
    }
    return outcome;
}

}  // namespace qelm
