#include "specfun/digamma_pair.h"

#include "specfun/log_gamma_pair.h"

namespace qelm {

namespace {

// Stirling's series of psi starts here (as log_gamma_pair's).
constexpr double digamma_series_from = 16.0;

}  // namespace

double_double digamma_pair(double x) {
    double_double shift{0.0, 0.0};  // sum of 1/(x + i) over the raising steps
    double y = x;                   // x + i, exact by the contract
    while (y < digamma_series_from) {
        shift = dd_add(shift, reciprocal_pair(y));
        y += 1.0;
    }
    const double w = 1.0 / (y * y);
    // -1/(12y^2) + 1/(120y^4) - 1/(252y^6) + 1/(240y^8) - 1/(132y^10)
    // + 691/(32760y^12) - 1/(12y^14), Horner in w.
    const double tail =
        w * (-1.0 / 12.0 +
             w * (1.0 / 120.0 +
                  w * (-1.0 / 252.0 +
                       w * (1.0 / 240.0 +
                            w * (-1.0 / 132.0 + w * (691.0 / 32760.0 + w * (-1.0 / 12.0)))))));
    const double_double half_inv = reciprocal_pair(2.0 * y);
    double_double psi = dd_sub(log_pair_of(y), half_inv);
    psi = dd_add(psi, {tail, 0.0});
    return dd_sub(psi, shift);
}

}  // namespace qelm
