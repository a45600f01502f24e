/*
 * Powers the mantissa in bounded pieces and adds the binary exponent separately, so range is lost
 * only in the final conversion to double.
 */
#include "specfun/scaled_power.h"
#include "specfun/exp.h"
#include "specfun/pow.h"

#include <cmath>

namespace qelm {

namespace {
// mu^piece stays normal for mu in [0.5, 1) and piece <= 1022.
constexpr double max_piece = 1022.0;
}  // namespace

scaled scaled_power(double base, double n) {
    int eb = 0;
    const double mu = std::frexp(base, &eb);
    scaled p{0.5, 1};
    double remaining = n;
    while (remaining > 0.0) {
        const double piece = remaining < max_piece ? remaining : max_piece;
        p = normalize(scaled{p.m * elem_pow(mu, piece), p.e});
        remaining -= piece;
    }
    // For 8^3, mu = 0.5 and eb = 4: the loop leaves 0.5 * 2^-2, and adding 12 gives 0.5 * 2^10 =
    // 512.
    p.e += static_cast<std::int64_t>(eb) * static_cast<std::int64_t>(n);
    return p;
}

double power_times_exp(double u, double n, double b) {
    const scaled p = scaled_power(u, n);
    return to_double(scaled{p.m * elem_exp(b), p.e});
}

}  // namespace qelm
