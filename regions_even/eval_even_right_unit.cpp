// Even family on 0 < z < 1: F(z) = 2F1(v1, v2; (v1 + v2 + 1)/2; (1 + z)/2).
//
// There x = (1 + z)/2 lies in (1/2, 1) and the power series converges slowly,
// so the value is built from the closed form for the orders (1, 1),
//   2F1(1, 1; 3/2; x) = (pi/2 + asin z) / sqrt(1 - z^2),
// raised to (2m + 1, 1) by a two-term recurrence in the first order (step +2)
// and then to (2m + v2, v2) = (v1, v2) by a three-term recurrence that raises
// both orders by one.  Every step is exact algebra in z; all terms are positive.
// The closed form is 2F1(1/2, 1/2; 3/2; sin^2 t) = t / sin t (DLMF 15.4.4)
// under Euler's transformation (DLMF 15.8.1), with sin^2 t = x; the two
// recurrences are Gauss's contiguous relations (DLMF 15.5(ii)) in the orders.
//
// Accuracy: docs/accuracy.md, even family, 0 < z < 1 (about 1 ulp per step:
// peak 11 ulps for orders up to 10, 2.3e3 at orders up to 4000).
// Limits: near z = 1 the values grow like (1 - z)^(-(v1 + v2 - 1)/2) and
// overflow to +Inf; near z = 0 they tend to the centre value.  Cost m + v2
// steps per element, two divisions each, except where the value provably
// overflows: where the centre value itself does, every value is +Inf, and at
// long recurrences an element whose largest series term overflows
// (regions_even/even_range_bounds.h) is +Inf; both are written without the
// steps.

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/element_block.h"
#include "core/numeric_constants.h"
#include "regions_even/even_range_bounds.h"
#include "regions_even/even_regions.h"
#include "specfun/asin.h"
#include "specfun/log.h"
#include "specfun/log_bounds.h"

namespace qelm {

namespace {

// One step (2k - 1, 1) -> (2k + 1, 1) over len elements.
template <typename Len>
inline void step_first_order(Len len, const double* __restrict zz, const double* __restrict q,
                             double* __restrict y, double f) {
    for (std::int64_t i = 0; i < len; ++i) y[i] = ((zz[i] + y[i]) * f) / q[i];
}

// One step of the three-term recurrence over len elements: out from y and aux.
template <typename Len>
inline void step_both_orders(Len len, const double* __restrict zz, const double* __restrict q,
                             const double* __restrict y, const double* __restrict aux,
                             double* __restrict out, double g) {
    for (std::int64_t i = 0; i < len; ++i) out[i] = ((zz[i] * y[i] + aux[i]) * g) / q[i];
}

// Values of len elements, zz and q given; the result is left in the array
// the returned pointer points to (one of y, aux, next).  Returns early, the
// values unfinished, once stop holds.
template <typename Len>
double* raise_block(Len len, const double* zz, const double* q, double* y, double* aux,
                    double* next, std::int64_t m, std::int64_t v2, const stop_check& stop) {
    std::int64_t work = 0;
    // (2k - 1, 1) -> (2k + 1, 1):
    //   F_{k} = (z + F_{k-1}) (k + 1/2) / (k (1 - z^2)).
    for (std::int64_t k = 1; k <= m; ++k) {
        if (stop_requested_after(stop, work, len)) return y;
        const double kd = static_cast<double>(k);
        const double f = (0.5 + kd) / kd;
        step_first_order(len, zz, q, y, f);
    }

    // (2m + j, j) -> (2m + j + 1, j + 1), starting from (2m, 0) where F = 1:
    //   F_{j} = (z F_{j-1} + F_{j-2}) (2m + 2j + 1)(2m + 2j - 1) / ((2m + j) j (1 - z^2)).
    // The integer factors are formed in 64 bits, so no order can overflow them.
    // The three arrays take turns instead of being copied.
    for (std::int64_t i = 0; i < len; ++i) aux[i] = 1.0;
    const std::int64_t two_m = 2 * m;
    for (std::int64_t j = 1; j <= v2 - 1; ++j) {
        if (stop_requested_after(stop, work, len)) return y;
        const double odd_hi = static_cast<double>(two_m + 2 * j + 1);
        const double odd_lo = static_cast<double>(two_m + 2 * j - 1);
        const double g =
            ((odd_hi * odd_lo) / static_cast<double>(two_m + j)) / static_cast<double>(j);
        step_both_orders(len, zz, q, y, aux, next, g);
        double* const older = aux;
        aux = y;
        y = next;
        next = older;
    }
    return y;
}

// Below this order sum F(0) cannot overflow: F(0) = sqrt(pi) Gamma(a + b - 1/2)
// / (Gamma(a) Gamma(b)), a + b = (v1 + v2)/2 + 1, is below sqrt(pi) / B(a, b)
// <= sqrt(pi) (a + b - 1) 2^(a + b - 2), far inside the double range.
constexpr double centre_finite_below = 2000.0;

// True when F overflows on all of 0 < z < 1: every coefficient of the series
// is positive, so F grows with x = (1 + z)/2 and F(z) > F(0).  Then the
// recurrence, whose cost grows with the orders, need not run.
bool overflows_on_unit_interval(const even_constants& ec) {
    if (ec.v1 + ec.v2 < centre_finite_below) return false;
    return log_centre_value(ec.v1, ec.v2).hi > log_overflow;
}

}  // namespace

// Writes w_re[idx[i]] = F(z[idx[i]]) for the count listed elements (0 < z < 1).
// Works in its own block-sized arrays; the driver's scratch is not used.
void eval_even_right_unit(const region_batch& batch, const even_constants& ec) {
    std::int64_t place[element_block];  // positions of the points the recurrence takes
    double zz[element_block];           // those points
    double q[element_block];            // (1 - z)(1 + z) > 0
    double y[element_block];            // current value
    double aux[element_block];          // value one step behind y (three-term recurrence)
    double next[element_block];

    if (overflows_on_unit_interval(ec)) {
        write_real_everywhere(batch, std::numeric_limits<double>::infinity());
        return;
    }
    const std::int64_t m = ec.m;
    const std::int64_t v2 = ec.v2_int;
    const bool bounded = static_cast<double>(m + v2) >= bounds_worth_steps;
    const even_bound_constants bc =
        bounded ? make_even_bound_constants(ec) : even_bound_constants{};
    for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
        const std::int64_t* ib = batch.idx + start;
        std::int64_t len = 0;
        for (std::int64_t i = 0; i < block_len; ++i) {
            const double zi = batch.z[ib[i]];
            if (bounded && proves_overflow(even_unit_log_lower(bc, (1.0 + zi) * 0.5))) {
                batch.w_re[ib[i]] = std::numeric_limits<double>::infinity();
                continue;
            }
            place[len] = ib[i];
            zz[len] = zi;
            ++len;
        }
        if (len == 0) return;
        for (std::int64_t i = 0; i < len; ++i) q[i] = (1.0 - zz[i]) * (1.0 + zz[i]);
        // Orders (1, 1).
        for (std::int64_t i = 0; i < len; ++i)
            y[i] = (elem_asin(zz[i]) + half_pi) / std::sqrt(q[i]);

        const double* result = with_block_length(
            len, [&](auto n) { return raise_block(n, zz, q, y, aux, next, m, v2, batch.stop); });
        for (std::int64_t i = 0; i < len; ++i) batch.w_re[place[i]] = result[i];
    });
}

}  // namespace qelm
