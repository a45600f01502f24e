// Stirling's error delta(n) = ln n! - (n + 1/2) ln n + n - ln sqrt(2 pi):
// tabulated up to 15, from its asymptotic series (fewer terms as n grows)
// beyond.  Used to form ln(x^k / k!) without cancellation (Loader).
#include <cmath>
#include <cstdint>
#include <limits>

#include "specfun/specfun.h"

namespace qelm {

namespace {

constexpr std::int32_t table_max = 15;

// delta(n), n = 0..15, each the double nearest the exact value; delta(0) = 0.
constexpr double stirling_table[table_max + 1] = {0.0,
                                                  0.08106146679532726,
                                                  0.0413406959554093,
                                                  0.02767792568499834,
                                                  0.020790672103765093,
                                                  0.016644691189821193,
                                                  0.013876128823070748,
                                                  0.01189670994589177,
                                                  0.010411265261972096,
                                                  0.009255462182712733,
                                                  0.00833056343336287,
                                                  0.007573675487951841,
                                                  0.00694284010720953,
                                                  0.006408994188004207,
                                                  0.0059513701127588475,
                                                  0.005554733551962801};

// delta(n) ~ S0/n - S1/n^3 + S2/n^5 - S3/n^7 + S4/n^9.
constexpr double s0 = 0.08333333333333333;    // 1/12
constexpr double s1 = 0.002777777777777778;   // 1/360
constexpr double s2 = 0.0007936507936507937;  // 1/1260
constexpr double s3 = 0.0005952380952380953;  // 1/1680
constexpr double s4 = 0.0008417508417508417;  // 1/1188

}  // namespace

// delta(n) for n >= 0; NaN for a negative n, where it is not defined.
double stirling_err(std::int32_t n) {
    if (n < 0) return std::numeric_limits<double>::quiet_NaN();
    if (n <= table_max) return stirling_table[n];
    const double nd = static_cast<double>(n);
    const double nn = nd * nd;
    if (n > 500) return (s0 - s1 / nn) / nd;
    if (n > 80) return (s0 - (s1 - s2 / nn) / nn) / nd;
    if (n > 35) return (s0 - (s1 - (s2 - s3 / nn) / nn) / nn) / nd;
    return (s0 - (s1 - (s2 - (s3 - s4 / nn) / nn) / nn) / nn) / nd;
}

}  // namespace qelm
