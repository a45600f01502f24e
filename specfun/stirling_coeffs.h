// Coefficients of the Stirling correction series shared by gamma_fn and
// log_gamma: for large y, ln Gamma(y) = (y - 1/2) ln y - y + ln sqrt(2 pi)
// + (C6 + C5/y^2 + ... + C1/y^10 + C7/y^12) / y  (Cody's minimax fit, so the
// values differ slightly from the Bernoulli numbers; C7 is the outermost).
#ifndef QELM_STIRLING_COEFFS_H
#define QELM_STIRLING_COEFFS_H

namespace qelm {

// stirling_corr[i - 1] holds C(i), i = 1..7.
inline constexpr double stirling_corr[7] = {
    -0.001910444077728,     0.00084171387781295, -0.0005952379913043012, 0.0007936507935003503,
    -0.0027777777777776816, 0.08333333333333333, 0.0057083835261};

// ln of sqrt(2 pi).
inline constexpr double half_log_2pi = 0.9189385332046728;

}  // namespace qelm

#endif
