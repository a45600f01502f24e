// Helpers shared by the unit tests.
#ifndef QELM_TEST_UTIL_H
#define QELM_TEST_UTIL_H

#include <cmath>
#include <limits>

namespace qelm_test {

// Spacing of the doubles just above |x|: one unit in the last place of x.
inline double ulp_of(double x) {
    const double a = std::fabs(x);
    return std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
}

// Distance of got from ref in units in the last place of ref.
inline double ulp_error(double got, double ref) {
    return std::fabs(got - ref) / ulp_of(ref);
}

}  // namespace qelm_test

#endif
