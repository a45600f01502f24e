// The quantities that a call forms once for the region evaluators of its family.
#include <cstdint>

#include "driver/family.h"

namespace qelm {

even_constants make_even_constants(double v1, double v2) {
    even_constants ec{};
    ec.v1 = v1;
    ec.v2 = v2;
    ec.c_minus_1 = ((v1 + v2) - 1.0) * 0.5;
    ec.m = static_cast<std::int32_t>((v1 - v2) * 0.5);
    ec.v2_int = static_cast<std::int32_t>(v2);
    ec.two_m = 2 * ec.m;        // <= v1 - v2 < 2^31
    ec.two_m_1 = ec.two_m + 1;  // <= v1
    ec.m_half = static_cast<double>(ec.m) + 0.5;
    ec.t_split = t_split(v1, ec.m);
    return ec;
}

odd_constants make_odd_constants(double v1, double v2) {
    odd_constants oc{};
    oc.v1 = v1;
    oc.v2 = v2;
    oc.c_minus_1 = ((v1 + v2) - 1.0) * 0.5;
    oc.k = static_cast<std::int32_t>(((v1 - v2) - 1.0) * 0.5);
    return oc;
}

}  // namespace qelm
