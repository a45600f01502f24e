// Bounds on the logarithm of a value that prove it beyond the double range,
// so that an evaluator can return the limit (an infinity or a zero) at once
// instead of running a recurrence or series whose length grows with the
// orders.  A bound is a sum of logarithmic parts formed in double arithmetic;
// it carries the scale of its own rounding error, and is widened by that
// before it is compared with the thresholds, so that a representable value
// is never cut off.
#ifndef QELM_LOG_BOUNDS_H
#define QELM_LOG_BOUNDS_H

namespace qelm {

// ln DBL_MAX + 1: a value of at least exp(log_overflow) exceeds e DBL_MAX and
// rounds to an infinity.
constexpr double log_overflow = 710.782712893384;
// ln 2^-1075 - 1: a value of magnitude at most exp(log_underflow) is below
// half the smallest subnormal and rounds to a zero.
constexpr double log_underflow = -746.1332191019412;

// Below this many recurrence or series steps per element an evaluator's loops
// cost about what a bound's log-Gamma calls do: it does not form the bounds.
constexpr double bounds_worth_steps = 10000.0;

// Each part of a bound is computed to a relative error far below this
// (log-Gamma and ln to a few ulps, the arguments of ln to a few roundings).
constexpr double log_part_relative_error = 1e-13;

// A sum of logarithmic parts and the sum of their magnitudes, its error scale.
struct log_sum {
    double value = 0.0;
    double mass = 0.0;
};

// Adds a part computed to relative accuracy.
void add_part(log_sum& s, double part);

// Adds n ln x for a factor x^n whose base carries a few roundings: ln x then
// errs by a few ulps of 1 whatever its size, which n carries.
void add_power(log_sum& s, double n, double log_x);

// Adds ln[(a)_j (b)_j / ((c)_j j!)] + j ln x, the logarithm of term j >= 0 of
// the Gauss series 2F1(a, b; c; x) for a, b, c > 0, 0 < x.
void add_gauss_term(log_sum& s, double a, double b, double c, double log_x, double j);

// The larger root of a2 j^2 + a1 j + a0 = 0 (a2 > 0), or 0 where it is not
// positive or the roots are not real.
double larger_root(double a2, double a1, double a0);

// The index nearest below the largest term of 2F1(a, b; c; x), a, b, c > 0,
// 0 < x < 1: the largest integer j >= 0 with x (a + j)(b + j) >= (c + j)(j + 1)
// by the root of that quadratic (0 where no term grows), at most max_index.
// Any index gives a term, so a lower bound; this one makes it tight.
double gauss_peak_index(double a, double b, double c, double x, double max_index);

// The largest and the smallest value the true logarithm can have.
double upper_end(const log_sum& s);
double lower_end(const log_sum& s);

// Whether a value whose logarithm is at least lower_end(s) overflows, and
// whether one whose logarithm is at most upper_end(s) underflows.
inline bool proves_overflow(const log_sum& s) {
    return lower_end(s) > log_overflow;
}
inline bool proves_underflow(const log_sum& s) {
    return upper_end(s) < log_underflow;
}

}  // namespace qelm

#endif
