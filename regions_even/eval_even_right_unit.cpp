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
// Accuracy: docs/accuracy.md, even family, 0 < z < 1 (peak 6 ulps for orders
// up to 10, 14 up to 100, 1 up to 1000, 2 up to 10^4; median <= 1).  Each
// remedy below removes one part of the error of the long recurrences:
// - the roundings of q = (1 - z)(1 + z), of 1/q and of the first-order
//   steps' additions repeat the same way at every step (2.3e3 ulps at orders
//   4000 in one double): each value carries a first-order correction of them
//   beside it (two to three multiplications, two to four additions a step);
// - up to 48 steps the correction also takes the roundings of the factors of
//   the orders (the same for every z: an offset of about -4 ulps at (20, 20));
// - what remains is the random walk of the steps' own roundings (z y, the sum
//   z y + aux, t = g rq and sum t), about sqrt(steps)/2 ulps: medians of 5 to
//   8 and peaks of 38 to 96 ulps beyond orders 100.  Beyond 100 steps the
//   correction carries them too, formed exactly (a compensated recurrence):
//   per step with FMA (the AVX2 copy) about 1.1 to 1.2 times the plain step's
//   time in the three-term recurrence and 0.8 times in the first-order one
//   (four lanes), the same in the portable copy where the target has an FMA
//   instruction (QELM_NATIVE_FMA), else with Dekker's products 4 to 5 times.
// Limits: near z = 1 the values grow like (1 - z)^(-(v1 + v2 - 1)/2) and
// overflow to +Inf; near z = 0 they tend to the centre value.  Cost m + v2
// steps per element (multiplications by 1/q), except where the value provably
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
#include "specfun/double_double.h"
#include "specfun/isa_dispatch.h"
#include "specfun/log.h"
#include "specfun/log_bounds.h"

namespace qelm {

namespace {

// A value and its correction to first order (see raise_block).
struct corrected {
    double value;
    double fix;
};

// A step's factor of the orders, common to all elements: the exact factor is
// value (1 + rel), value rounded and rel its relative rounding error (or 0
// where it is not carried, see raise_block).
struct step_factor {
    double value;
    double rel;
};

// One step (2k - 1, 1) -> (2k + 1, 1) of one element, f = (k + 1/2) / k;
// carry: whether f.rel joins the correction.
template <bool carry>
inline corrected first_order_step(double z, double rq, double rel, corrected y, step_factor f) {
    const double_double sum = fast_two_sum(y.value, z);
    const double t = f.value * rq;
    const double step_rel = carry ? rel + f.rel : rel;
    return {sum.hi * t, ((y.fix + sum.lo) + sum.hi * step_rel) * t};
}

// One step of the three-term recurrence of one element: the next value from
// y (one step behind it) and aux (two steps behind).  Where z is small, z
// F_(j-1) lies far below an ulp of F_(j-2): the term in z goes to the
// correction alone, and with it the correction's own share of rel (it is no
// longer small beside rel y).
template <bool small_z, bool carry>
inline corrected both_orders_step(double z, double rq, double rel, corrected y, corrected aux,
                                  step_factor g) {
    const double t = g.value * rq;
    const double step_rel = carry ? rel + g.rel : rel;
    if constexpr (small_z) {
        const double fix_in = z * (y.fix + y.value) + aux.fix;
        return {aux.value * t, (fix_in + (aux.value + fix_in) * step_rel) * t};
    }
    const double sum = z * y.value + aux.value;
    return {sum * t, ((z * y.fix + aux.fix) + sum * step_rel) * t};
}

// The steps above, the roundings of their products and sums left out of the
// correction (see raise_block); carry as there.
template <bool carry>
struct plain_steps {
    static constexpr bool carry_factors = carry;
    static constexpr double unit = 1.0;  // the value at orders (2m, 0)
    static corrected first_order(double z, double rq, double rel, corrected y, step_factor f) {
        return first_order_step<carry>(z, rq, rel, y, f);
    }
    template <bool small_z>
    static corrected both_orders(double z, double rq, double rel, corrected y, corrected aux,
                                 step_factor g) {
        return both_orders_step<small_z, carry>(z, rq, rel, y, aux, g);
    }
};

// The compensated steps run on the values times 2^-64 (exact), so that the
// exact products stay in range: a value that ends finite stays below about
// 2^960 on its way (a first-order step multiplies by at least 1, a
// three-term step raises F_(j-2) by at least 3 and F_(j-1) by at least
// 3 z, z at least 2^-10 / (m + v2) outside the small-z steps), the factors
// t = g rq are below 2^106 (rq below 2^53, g at most 2m + 3), so products
// and splits stay below 2^995 (two_prod), and the values, at least 2^-64,
// and z y are far from underflow: Dekker's error is exact and the fused one
// the same double.  A value that passes 2^995 ends as +Inf in both copies,
// its correction (NaN in the portable copy) dropped.
constexpr double compensated_scale_down = 0x1p-64;
constexpr double compensated_scale_up = 0x1p64;

// The steps with every first-order rounding carried: the correction takes,
// besides what plain_steps carries (with the factors' roundings always), the
// exact errors of t = g rq, of z y, of the sum z y + aux and of the value
// sum t (their errors by two_prod_of<fused>: the same doubles either way),
// so that value + fix is the step's exact result on value + fix of its
// inputs to first order.
template <bool fused>
struct compensated_steps {
    static constexpr bool carry_factors = true;
    static constexpr double unit = compensated_scale_down;
    static corrected first_order(double z, double rq, double rel, corrected y, step_factor f) {
        const double_double sum = fast_two_sum(y.value, z * unit);
        const double_double t = two_prod_of<fused>(f.value, rq);
        const double_double next = two_prod_of<fused>(sum.hi, t.hi);
        const double t_rel = t.lo + t.hi * (rel + f.rel);
        return {next.hi, ((y.fix + sum.lo) * t.hi + sum.hi * t_rel) + next.lo};
    }
    template <bool small_z>
    static corrected both_orders(double z, double rq, double rel, corrected y, corrected aux,
                                 step_factor g) {
        const double_double t = two_prod_of<fused>(g.value, rq);
        const double t_rel = t.lo + t.hi * (rel + g.rel);
        if constexpr (small_z) {
            const double_double next = two_prod_of<fused>(aux.value, t.hi);
            const double fix_in = z * (y.fix + y.value) + aux.fix;
            return {next.hi, (fix_in * t.hi + (aux.value + fix_in) * t_rel) + next.lo};
        }
        const double_double zy = two_prod_of<fused>(z, y.value);
        const double_double sum = two_sum(zy.hi, aux.value);
        const double_double next = two_prod_of<fused>(sum.hi, t.hi);
        const double fix_in = (z * y.fix + aux.fix) + (zy.lo + sum.lo);
        return {next.hi, (fix_in * t.hi + sum.hi * t_rel) + next.lo};
    }
};

// Two steps (2k - 1, 1) -> (2k + 3, 1) over len elements in place, f_1 and
// f_2 the factors of the two steps.  (Two at a time, the values and
// corrections stay in registers between them: the steps are bound by their
// loads and stores.)
template <typename Steps, typename Len>
inline void step_first_order_twice(Len len, const double* __restrict zz,
                                   const double* __restrict rq, const double* __restrict rel,
                                   double* __restrict y, double* __restrict fix, step_factor f_1,
                                   step_factor f_2) {
    for (std::int64_t i = 0; i < len; ++i) {
        const corrected once = Steps::first_order(zz[i], rq[i], rel[i], {y[i], fix[i]}, f_1);
        const corrected twice = Steps::first_order(zz[i], rq[i], rel[i], once, f_2);
        y[i] = twice.value;
        fix[i] = twice.fix;
    }
}

// One step (2k - 1, 1) -> (2k + 1, 1) over len elements in place.
template <typename Steps, typename Len>
inline void step_first_order(Len len, const double* __restrict zz, const double* __restrict rq,
                             const double* __restrict rel, double* __restrict y,
                             double* __restrict fix, step_factor f) {
    for (std::int64_t i = 0; i < len; ++i) {
        const corrected once = Steps::first_order(zz[i], rq[i], rel[i], {y[i], fix[i]}, f);
        y[i] = once.value;
        fix[i] = once.fix;
    }
}

// Two steps of the three-term recurrence over len elements in place, g_1
// and g_2 their factors: y and aux move on by two steps (see
// step_first_order_twice for why two).
template <typename Steps, bool small_z, typename Len>
inline void step_both_orders_twice(Len len, const double* __restrict zz,
                                   const double* __restrict rq, const double* __restrict rel,
                                   double* __restrict y, double* __restrict aux,
                                   double* __restrict fix_y, double* __restrict fix_aux,
                                   step_factor g_1, step_factor g_2) {
    for (std::int64_t i = 0; i < len; ++i) {
        const corrected behind = {y[i], fix_y[i]};
        const corrected once = Steps::template both_orders<small_z>(zz[i], rq[i], rel[i], behind,
                                                                    {aux[i], fix_aux[i]}, g_1);
        const corrected twice =
            Steps::template both_orders<small_z>(zz[i], rq[i], rel[i], once, behind, g_2);
        aux[i] = once.value;
        fix_aux[i] = once.fix;
        y[i] = twice.value;
        fix_y[i] = twice.fix;
    }
}

// One step of the three-term recurrence over len elements in place: aux
// (with its correction fix_aux) becomes the step after y.
template <typename Steps, bool small_z, typename Len>
inline void step_both_orders(Len len, const double* __restrict zz, const double* __restrict rq,
                             const double* __restrict rel, const double* __restrict y,
                             double* __restrict aux, const double* __restrict fix_y,
                             double* __restrict fix_aux, step_factor g) {
    for (std::int64_t i = 0; i < len; ++i) {
        const corrected next = Steps::template both_orders<small_z>(
            zz[i], rq[i], rel[i], {y[i], fix_y[i]}, {aux[i], fix_aux[i]}, g);
        aux[i] = next.value;
        fix_aux[i] = next.fix;
    }
}

// Up to this many steps (m + v2) the plain steps carry the factors of the
// orders' rounding errors into the corrections (factor_of_ratio).  Those
// roundings are the same for every z and add up to an offset (-4 ulps on
// average over z next to 1 at (20, 20)); without it the products' own
// roundings remain, a random walk of about sqrt(m + v2)/2 ulps, under 4 ulps
// here.  Beyond this bound offset and walk are of a size and partly cancel in
// many elements, which would lose that (from 2 to 7 ulps at (50, 50), z =
// 0.9994): the factors stay as rounded.
constexpr std::int64_t carry_factor_errors_up_to = 48;

// Beyond this many steps (m + v2) the compensated steps run.  Up to it the
// plain steps' error stays small (peak 14 ulps, medians 1 to 3 over z) at a
// fourth of the portable copy's cost.
constexpr std::int64_t compensate_steps_above = 100;

// The factor n / (d_1 d_2) of integers n = n.hi + n.lo, d_1 and d_2 (each
// below 2^53): value = (n.hi / d_1) / d_2 as rounded, and, when carry holds,
// rel its relative error from the exact residual n - value d_1 d_2.
inline step_factor factor_of_ratio(double_double n, double d_1, double d_2, bool carry) {
    const double value = (n.hi / d_1) / d_2;
    if (!carry) return {value, 0.0};
    const double_double d = two_prod(d_1, d_2);
    const double_double p = two_prod(value, d.hi);
    const double residual = quotient_residual(n, value, p, d.lo);
    return {value, residual / n.hi};
}

// A value and its correction, the arrays the recurrence left them in.
struct raised {
    double* value;
    double* fix;
};

// Values of len elements, zz, rq and rel given, the first n_small of them
// with z small (below), y and fix holding the values at orders (1, 1) and
// their corrections (both times Steps::unit); the results are left in the
// arrays returned (each one of y, aux and of fix, fix_aux).  Steps takes one
// step of one element (plain_steps or compensated_steps).  Returns early,
// the values unfinished, once stop holds.
//
// Every step multiplies by rq, a double next to 1 / (1 - z^2), and adds a
// term in z to a value that may be far larger: where the roundings of both
// are the same at every step they add up over the m + v2 steps (to
// thousands of ulps at orders 10^4).  So beside each value runs its
// correction to first order, the same recurrence on the errors, and the
// value is y + fix; the correction needs only a few digits, so its own
// roundings do not matter.  It takes up rel y (rel = (1/(1 - z^2)) / rq - 1,
// to first order), in the first-order steps the exact rounding error of y + z
// (a fast two-sum), and in the three-term steps of a small z, where
// z F_(j-1) would be rounded to the grid of F_(j-2) the same way step after
// step, the whole term in z.  Per step that costs two to three
// multiplications and two to four additions more than the value alone; rq
// replaces the division of a plain step.  The roundings that vary from step
// to step (the products and the three-term sum) remain, a random walk; the
// compensated steps carry those as well.
template <typename Steps, typename Len>
raised raise_block(Len len, std::int64_t n_small, const double* zz, const double* rq,
                   const double* rel, double* y, double* aux, double* fix, double* fix_aux,
                   std::int64_t m, std::int64_t v2, const stop_check& stop) {
    std::int64_t work = 0;
    // (2k - 1, 1) -> (2k + 1, 1):
    //   F_{k} = (z + F_{k-1}) (k + 1/2) / (k (1 - z^2)).
    constexpr bool carry = Steps::carry_factors;
    const auto first_factor = [](std::int64_t k) {
        const double kd = static_cast<double>(k);
        return factor_of_ratio({0.5 + kd, 0.0}, kd, 1.0, carry);
    };
    std::int64_t k = 1;
    for (; k + 1 <= m; k += 2) {
        if (stop_requested_after(stop, work, 2 * len)) return {y, fix};
        step_first_order_twice<Steps>(len, zz, rq, rel, y, fix, first_factor(k),
                                      first_factor(k + 1));
    }
    if (k <= m) step_first_order<Steps>(len, zz, rq, rel, y, fix, first_factor(k));

    // (2m + j, j) -> (2m + j + 1, j + 1), starting from (2m, 0) where F = 1:
    //   F_{j} = (z F_{j-1} + F_{j-2}) (2m + 2j + 1)(2m + 2j - 1) / ((2m + j) j (1 - z^2)).
    // The integer factors are formed in 64 bits, so no order can overflow them.
    // The steps run in place, two at a time and a last single one.
    for (std::int64_t i = 0; i < len; ++i) {
        aux[i] = Steps::unit;
        fix_aux[i] = 0.0;
    }
    const std::int64_t two_m = 2 * m;
    const std::int64_t n_plain = static_cast<std::int64_t>(len) - n_small;
    const std::int64_t s = n_small;
    const auto both_factor = [two_m](std::int64_t j) {
        const double odd_hi = static_cast<double>(two_m + 2 * j + 1);
        const double odd_lo = static_cast<double>(two_m + 2 * j - 1);
        return factor_of_ratio(two_prod(odd_hi, odd_lo), static_cast<double>(two_m + j),
                               static_cast<double>(j), carry);
    };
    std::int64_t j = 1;
    for (; j + 1 <= v2 - 1; j += 2) {
        if (stop_requested_after(stop, work, 2 * len)) return {y, fix};
        const step_factor g_1 = both_factor(j);
        const step_factor g_2 = both_factor(j + 1);
        step_both_orders_twice<Steps, true>(n_small, zz, rq, rel, y, aux, fix, fix_aux, g_1, g_2);
        step_both_orders_twice<Steps, false>(n_plain, zz + s, rq + s, rel + s, y + s, aux + s,
                                             fix + s, fix_aux + s, g_1, g_2);
    }
    if (j <= v2 - 1) {
        const step_factor g = both_factor(j);
        step_both_orders<Steps, true>(n_small, zz, rq, rel, y, aux, fix, fix_aux, g);
        step_both_orders<Steps, false>(n_plain, zz + s, rq + s, rel + s, y + s, aux + s, fix + s,
                                       fix_aux + s, g);
        return {aux, fix_aux};
    }
    return {y, fix};
}

// The portable copy's exact products: by one fused multiply-add where the
// target has the instruction, else by Dekker's splitting.
constexpr bool portable_products_fused = QELM_NATIVE_FMA != 0;

// raise_block with every rounding of the steps carried (compensated_steps),
// the portable copy.
template <typename Len>
raised raise_block_compensated(Len len, std::int64_t n_small, const double* zz, const double* rq,
                               const double* rel, double* y, double* aux, double* fix,
                               double* fix_aux, std::int64_t m, std::int64_t v2,
                               const stop_check& stop) {
    return raise_block<compensated_steps<portable_products_fused>>(len, n_small, zz, rq, rel, y,
                                                                   aux, fix, fix_aux, m, v2, stop);
}

#if QELM_ISA_DISPATCH
// The same in the AVX2-and-FMA copy: the same operations on each element, the
// products' errors fused, everything inlined into the one wide function.
template <typename Len>
QELM_AVX2_FMA_COPY raised raise_block_compensated_fused(Len len, std::int64_t n_small,
                                                        const double* zz, const double* rq,
                                                        const double* rel, double* y, double* aux,
                                                        double* fix, double* fix_aux,
                                                        std::int64_t m, std::int64_t v2,
                                                        const stop_check& stop) {
    return raise_block<compensated_steps<true>>(len, n_small, zz, rq, rel, y, aux, fix, fix_aux, m,
                                                v2, stop);
}
#endif

// 1 - z^2 = hi + lo, 0 < z < 1, with the one rounding of hi, as 2d - d^2 with
// d = 1 - z: next to z = 1, 1 - z^2 is far below z^2, whose pair's rounding
// (2^-78 of it) would be up to 2^-50 of 1 - z^2, and the values, which go as
// (1 - z^2)^(-(v1 + v2 - 1)/2), took it times (v1 + v2 - 1)/2 (23 ulps at
// (58, 2), z = 1 - 2e-9); d^2 is below d (2 - d) = 1 - z^2.  d is exact from
// z = 1/2 on (Sterbenz); below, 1 - z = d + e with e its rounding error (a
// fast two-sum), and 1 - z^2 = 2d - d^2 + 2e z to below 2^-105.  No choice of
// form, so the loops that call this run in vector lanes.
inline double_double one_minus_square(double z) {
    const double_double d = fast_two_sum(1.0, -z);
    const double_double sq = split_square(d.hi);
    const double_double lead = fast_two_sum(2.0 * d.hi, -sq.hi);
    return fast_two_sum(lead.hi, (lead.lo - sq.lo) + d.lo * (2.0 * z));
}

// (m + v2) z^2 below this: the recurrence multiplies by 1 instead of about
// 1/(1 - z^2).
constexpr double near_one_bound = 0x1p-28;
// (m + v2) z below this: z is small for the three-term steps, which then
// carry their term in z in the correction alone (it stays below 2^-9 of the
// value).
constexpr double small_z_bound = 0x1p-10;

// From this many steps (about 0.8 ns each per element) on, the bounds are
// formed: once per call (eight log-Gamma calls) and for the few elements the
// comparisons in eval_even_right_unit leave.  Below it the elements that
// overflow (next to z = 1) cost fewer steps than the set-up.
constexpr double unit_bounds_worth_steps = 64.0;

}  // namespace

// Writes w_re[idx[i]] = F(z[idx[i]]) for the count listed elements (0 < z < 1).
// Works in its own block-sized arrays; the driver's scratch is not used.
void eval_even_right_unit(const region_batch& batch, const even_constants& ec) {
    std::int64_t place[element_block];  // positions of the points the recurrence takes
    double zz[element_block];           // those points, the small ones first
    double rq[element_block];           // about 1 / (1 - z^2)
    double rel[element_block];          // (1 / (1 - z^2)) / rq - 1, to first order
    double y[element_block];            // current value
    double aux[element_block];          // value one step behind y (three-term recurrence)
    double fix[element_block];          // corrections of y and aux (raise_block)
    double fix_aux[element_block];
    double q_rel[element_block];  // (1 - z^2) / q - 1
    // Until the recurrence starts, aux and fix_aux are free: they hold q = 1 -
    // z^2 > 0 rounded and z^2 rounded (fewer arrays, less of the cache taken).
    double* const q_hi = aux;
    double* const z_square_of = fix_aux;

    // Where F(0) overflows F does on all of 0 < z < 1: the recurrence, whose
    // cost grows with the orders, need not run.
    if (centre_overflows(ec)) {
        write_real_everywhere(batch, std::numeric_limits<double>::infinity());
        return;
    }
    const std::int64_t m = ec.m;
    const std::int64_t v2 = ec.v2_int;
    const double steps = static_cast<double>(m + v2);
    const bool no_steps = m == 0 && v2 == 1;
    const bool bounded = steps >= unit_bounds_worth_steps;
    const bool compensated = m + v2 > compensate_steps_above;
    const bool carry = m + v2 <= carry_factor_errors_up_to;
    const even_bound_constants bc =
        bounded ? make_even_bound_constants(ec) : even_bound_constants{};
    unit_overflow_record record;  // the z proven and refuted so far
    for_each_element_block(batch, [&](std::int64_t start, std::int64_t block_len) {
        const std::int64_t* ib = batch.idx + start;
        // The points the recurrence takes, small z (raise_block) first.  Below
        // unit_bounds_worth_steps no element is proven to overflow, and one pass
        // fills the small ones from the front and the others from the back
        // (the order of the elements does not change their values).
        std::int64_t len = 0;
        std::int64_t n_small = 0;
        if (!bounded) {
            std::int64_t back = block_len;
            for (std::int64_t i = 0; i < block_len; ++i) {
                const double zi = batch.z[ib[i]];
                const bool small = steps * zi < small_z_bound;
                const std::int64_t at = small ? n_small : back - 1;
                n_small += small ? 1 : 0;
                back -= small ? 0 : 1;
                place[at] = ib[i];
                zz[at] = zi;
            }
            len = block_len;
        }
        for (int small_pass = 1; bounded && small_pass >= 0; --small_pass) {
            for (std::int64_t i = 0; i < block_len; ++i) {
                const double zi = batch.z[ib[i]];
                if ((steps * zi < small_z_bound) != (small_pass == 1)) continue;
                if (unit_overflows(bc, zi, (1.0 + zi) * 0.5, record)) {
                    batch.w_re[ib[i]] = std::numeric_limits<double>::infinity();
                    continue;
                }
                place[len] = ib[i];
                zz[len] = zi;
                ++len;
            }
            if (small_pass == 1) n_small = len;
        }
        if (len == 0) return;
        // 1 - z^2 = q (1 + c) from one_minus_square, with the one rounding of
        // q (the rounded (1 - z)(1 + z) was off by up to 1.5 ulps, which the
        // steps multiplied by m + v2); then rq = 1 / q
        // rounded, q rq = 1 + r exactly as a pair, and 1/(1 - z^2) = rq (1 +
        // rel), rel = -(c + r) to first order.  Within a few ulps of 1, rq
        // would round the same way at every step (y (1 + z^2), z^2 below an
        // ulp); there rq is 1 and rel = z^2, as long as the second order,
        // ((m + v2) z^2)^2 / 2, stays below 2^-57.
        // At orders (1, 1) no step runs, and only q and c are needed.
        for (std::int64_t i = 0; no_steps && i < len; ++i) {
            const double_double q_pair = one_minus_square(zz[i]);
            q_hi[i] = q_pair.hi;
            q_rel[i] = q_pair.lo * (1.0 / q_pair.hi);
        }
        for (std::int64_t i = 0; !no_steps && i < len; ++i) {
            const double_double q_pair = one_minus_square(zz[i]);
            const double recip = 1.0 / q_pair.hi;
            const double_double unit = two_prod(q_pair.hi, recip);
            const double z_square = zz[i] * zz[i];
            const bool near_one = steps * z_square < near_one_bound;
            const double c = q_pair.lo * recip;
            q_hi[i] = q_pair.hi;
            q_rel[i] = c;
            z_square_of[i] = z_square;
            rq[i] = near_one ? 1.0 : recip;
            rel[i] = -((unit.hi - 1.0) + unit.lo) - c;
        }
        // Orders (1, 1): sqrt(q (1 + c)) = sqrt(q) (1 + c/2).  The square
        // root and rel's choice near 1 stay out of the loop above, which they
        // would keep from running in vector lanes.
        for (std::int64_t i = 0; i < len; ++i) {
            y[i] = (elem_asin(zz[i]) + half_pi) / std::sqrt(q_hi[i]);
            fix[i] = -0.5 * q_rel[i] * y[i];
        }
        for (std::int64_t i = 0; compensated && i < len; ++i) {
            y[i] *= compensated_scale_down;
            fix[i] *= compensated_scale_down;
        }
        for (std::int64_t i = 0; !no_steps && i < len; ++i) {
            const double z_square = z_square_of[i];
            rel[i] = steps * z_square < near_one_bound ? z_square : rel[i];
        }

        const raised result = with_block_length(len, [&](auto n) {
            if (carry) {
                return raise_block<plain_steps<true>>(n, n_small, zz, rq, rel, y, aux, fix, fix_aux,
                                                      m, v2, batch.stop);
            }
            if (!compensated) {
                return raise_block<plain_steps<false>>(n, n_small, zz, rq, rel, y, aux, fix,
                                                       fix_aux, m, v2, batch.stop);
            }
#if QELM_ISA_DISPATCH
            if (use_avx2_fma()) {
                return raise_block_compensated_fused(n, n_small, zz, rq, rel, y, aux, fix, fix_aux,
                                                     m, v2, batch.stop);
            }
#endif
            return raise_block_compensated(n, n_small, zz, rq, rel, y, aux, fix, fix_aux, m, v2,
                                           batch.stop);
        });
        // Where the value overflowed the correction is Inf or NaN (fx - fx is
        // 0 exactly where fx is finite) and is left out: adding 0 keeps the
        // positive value as it is.  The sums are formed in place first, in
        // vector lanes, then scattered.
        double* const value = result.value;
        for (std::int64_t i = 0; i < len; ++i) {
            const double fx = result.fix[i];
            value[i] = value[i] + ((fx - fx == 0.0) ? fx : 0.0);
        }
        for (std::int64_t i = 0; compensated && i < len; ++i) value[i] *= compensated_scale_up;
        for (std::int64_t i = 0; i < len; ++i) batch.w_re[place[i]] = value[i];
    });
}

}  // namespace qelm
