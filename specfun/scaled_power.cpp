#include "specfun/scaled_power.h"

#include <cmath>

namespace qelm {

namespace {
// mu^piece stays normal for mu in [0.5, 1) and piece <= 1022.
constexpr double max_piece = 1022.0;
constexpr std::int64_t exponent_clamp = 1 << 20;
}  // namespace

void scaled_power(double base, double n, double& mant, std::int64_t& exp2) {
    int eb = 0;
    const double mu = std::frexp(base, &eb);
    mant = 0.5;
    exp2 = 1;
    double remaining = n;
    while (remaining > 0.0) {
        const double piece = remaining < max_piece ? remaining : max_piece;
        int e = 0;
        mant = std::frexp(mant * std::pow(mu, piece), &e);
        exp2 += e;
        remaining -= piece;
    }
    exp2 += static_cast<std::int64_t>(eb) * static_cast<std::int64_t>(n);
}

double scaled_to_double(double mant, std::int64_t exp2) {
    if (exp2 > exponent_clamp) exp2 = exponent_clamp;
    if (exp2 < -exponent_clamp) exp2 = -exponent_clamp;
    return std::ldexp(mant, static_cast<int>(exp2));
}

double power_times_exp(double u, double n, double b) {
    double mant = 0.0;
    std::int64_t e = 0;
    scaled_power(u, n, mant, e);
    return scaled_to_double(mant * std::exp(b), e);
}

}  // namespace qelm
