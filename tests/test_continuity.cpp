// Continuity across the region boundaries: each boundary point and its
// neighbours one and a few ulps away on either side are evaluated by different
// regions (or the centre), which use different exact representations of F.
// Their values must agree to within the evaluators' own rounding errors.
#include <gtest/gtest.h>

#include <cmath>

#include "core/family_constants.h"
#include "qelm/qelm.h"

namespace {

struct orders_case {
    double v1, v2;
    double max_ulps;  // allowed spread across a boundary, in ulps of the value
};

// Small and large orders, T clamped at 3 ((1,1), (3,1)) and at 20 ((30,30),
// (100,2)), T free ((4,2), (10,10)) and T moved past 20 ((100,100)).
const orders_case cases[] = {
    {1, 1, 8},     {3, 1, 8},      {2, 2, 8},        {4, 2, 16},     {10, 10, 32},
    {30, 30, 256}, {100, 2, 4096}, {100, 100, 4096}, {50, 20, 2048},
};

// One call at b - d, b, b + d: the symmetric second difference cancels the
// slope of F, so what remains is the jump between the two representations.
void check_boundary(const orders_case& oc, double b, double d) {
    const double z[3] = {b - d, b, b + d};
    double re[3] = {0, 0, 0}, im[3] = {0, 0, 0};
    double v1 = oc.v1, v2 = oc.v2;
    bool is_real = true;
    qelm::eval_hyp2f1_vec(v1, v2, z, re, im, 3, is_real);
    SCOPED_TRACE(testing::Message()
                 << "(" << oc.v1 << ", " << oc.v2 << ") at " << b << " +- " << d);
    const double jump_re = std::fabs(0.5 * (re[0] + re[2]) - re[1]);
    EXPECT_LE(jump_re, oc.max_ulps * 0x1p-52 * std::fabs(re[1]))
        << re[0] << " " << re[1] << " " << re[2];
    const double jump_im = std::fabs(0.5 * (im[0] + im[2]) - im[1]);
    EXPECT_LE(jump_im, oc.max_ulps * 0x1p-52 * std::fabs(im[1]))
        << im[0] << " " << im[1] << " " << im[2];
}

TEST(Continuity, ValuesAgreeAcrossEveryBoundary) {
    for (const orders_case& oc : cases) {
        const std::int32_t m = static_cast<std::int32_t>((oc.v1 - oc.v2) / 2);
        const double t = qelm::t_split(oc.v1, m);
        // z = 1 is excluded: F has its branch point there.  z = 0 meets the
        // centre value.
        for (double b : {-t, -1.0, 0.0, t}) {
            const double ulp = std::nextafter(std::fabs(b), INFINITY) - std::fabs(b);
            for (double k : {1.0, 2.0, 8.0, 64.0}) check_boundary(oc, b, k * ulp);
        }
    }
}

}  // namespace
