// Logarithmic bounds that prove a value beyond the double range.
#include "specfun/log_bounds.h"

#include <cmath>

#include "specfun/specfun.h"

namespace qelm {

void add_part(log_sum& s, double part) {
    s.value += part;
    s.mass += std::fabs(part);
}

void add_power(log_sum& s, double n, double log_x) {
    s.value += n * log_x;
    s.mass += std::fabs(n) * (std::fabs(log_x) + 1.0);
}

void add_gauss_term(log_sum& s, double a, double b, double c, double log_x, double j) {
    add_part(s, log_gamma(a + j));
    add_part(s, -log_gamma(a));
    add_part(s, log_gamma(b + j));
    add_part(s, -log_gamma(b));
    add_part(s, -log_gamma(c + j));
    add_part(s, log_gamma(c));
    add_part(s, -log_gamma(j + 1.0));
    add_power(s, j, log_x);
}

double larger_root(double a2, double a1, double a0) {
    const double d = a1 * a1 - 4.0 * a2 * a0;
    if (!(d >= 0.0)) return 0.0;
    // The root of larger magnitude without cancellation, the other from the
    // product of the roots.
    const double q = -0.5 * (a1 + std::copysign(std::sqrt(d), a1));
    const double r1 = q / a2;
    const double r2 = (q != 0.0) ? a0 / q : r1;
    const double r = std::fmax(r1, r2);
    return (r > 0.0) ? r : 0.0;
}

double gauss_peak_index(double a, double b, double c, double x, double max_index) {
    // The terms grow while (c + j)(j + 1) - x (a + j)(b + j), that is
    // (1 - x) j^2 + (c + 1 - x (a + b)) j + (c - x a b), is negative.
    const double j = larger_root(1.0 - x, (c + 1.0) - x * (a + b), c - x * (a * b));
    return std::floor(std::fmin(j, max_index));
}

double upper_end(const log_sum& s) {
    return s.value + log_part_relative_error * s.mass;
}

double lower_end(const log_sum& s) {
    return s.value - log_part_relative_error * s.mass;
}

}  // namespace qelm
