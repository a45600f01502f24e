// ln(1 + s) with the rounding of u = 1 + s corrected: u - 1 is exact, so
// (u - 1) - s is the error in u and ((u - 1) - s)/u its first-order effect
// on ln u.
#include <cmath>

#include "specfun/log.h"
#include "specfun/specfun.h"

namespace qelm {

namespace {

constexpr double log1p_split = 0.375;  // beyond, ln(1 + s) is accurate as is

}  // namespace

// ln(1 + s) for s > -1, accurate to rounding also for small |s|.
double log1p_acc(double s) {
    const double u = 1.0 + s;
    if (std::fabs(s) > log1p_split) return elem_log(u);
    return elem_log(u) - ((u - 1.0) - s) / u;
}

}  // namespace qelm
