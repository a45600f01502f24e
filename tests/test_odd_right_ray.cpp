// The odd ray z > 1: its two exact forms checked against each other where
// both are well conditioned, and the note of a connection series stopped at
// its term cap.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/family_constants.h"
#include "core/region.h"
#include "regions_odd/odd_right_ray_forms.h"
#include "test_util.h"

namespace {

using qelm::make_odd_constants;
using qelm::odd_constants;
using qelm::odd_right_ray_form;

// Both forms' losses at most this count as well conditioned.
constexpr double well_conditioned_loss = 1024.0;

// A bound on the relative error of each form in units of DBL_EPSILON, before
// its loss magnifies it: the roundings its parts are built from.
//   Euler: six per step of the contiguous relation (f, g, two products, their
//   sum, the quotient), k + 1 steps; the power (1 - x)^n with its own
//   rounding and that of 1 - x (exact below z = 3, at most DBL_EPSILON
//   relative above, where x/(x - 1) <= 2) raised to n = v2 + k.
//   Connection: u = 2/(1 + z) rounded twice, raised to v1; the order factors
//   C1, C2, products of k + 1 ratios of three roundings each, and the
//   terminating sum's k terms; the series' positive terms, the j-th carrying
//   about 3j roundings, up to j = (v1 + 50)/(1 - u) (past its peak at about
//   u (v1 - k - 2)/(1 - u) the terms fall geometrically).
double euler_roundings(double v2, int k) {
    return 6.0 * (k + 1) + (v2 + k) + 2.0;
}
double connection_roundings(double v1, int k, double u) {
    return (v1 + 1.0) + 10.0 * (k + 1) + 3.0 * (v1 + 50.0) / (1.0 - u);
}

// On z > 1 the recurrence in x and the connection formula about infinity are
// both exact, so where neither loses much they must agree to within the sum
// of their error bounds, each magnified by its own loss estimate.
TEST(OddRightRay, FormsAgreeWhereBothAreWellConditioned) {
    struct orders {
        int k;
        double v2;
    };
    const orders table[] = {{0, 1},   {0, 40},  {0, 300},  {3, 1},    {3, 40},
                            {3, 300}, {100, 1}, {100, 40}, {100, 300}};
    const double zs[] = {1.5, 2, 3, 5, 10, 100, 1e3, 1e4, 1e5, 1e6};
    for (const orders& o : table) {
        const double v1 = o.v2 + 2.0 * o.k + 1.0;
        const odd_constants oc = make_odd_constants(v1, o.v2);
        int compared = 0;
        for (double z : zs) {
            const odd_right_ray_form euler = qelm::odd_right_ray_euler(oc, z);
            const odd_right_ray_form conn = qelm::odd_right_ray_connection(oc, z);
            // Where F underflows both give 0 or a subnormal: no relative test.
            if (!(euler.loss <= well_conditioned_loss && conn.loss <= well_conditioned_loss &&
                  std::isnormal(conn.value)))
                continue;
            ++compared;
            const double u = 2.0 / (1.0 + z);
            const double bound = DBL_EPSILON * (euler.loss * euler_roundings(o.v2, o.k) +
                                                conn.loss * connection_roundings(v1, o.k, u));
            EXPECT_LE(std::fabs(euler.value - conn.value), bound * std::fabs(conn.value))
                << "v1 = " << v1 << ", v2 = " << o.v2 << ", z = " << z << ": Euler " << euler.value
                << " (loss " << euler.loss << "), connection " << conn.value << " (loss "
                << conn.loss << ")";
        }
        // Each row of orders has points where both forms hold.
        EXPECT_GE(compared, 4) << "v1 = " << v1 << ", v2 = " << o.v2;
    }
}

// Just above z = 1 the connection series needs more terms the nearer u = 2/(1 + z)
// is to 1.  For k = 10, v2 = 1 the Euler form loses more than its limit there,
// so the connection formula is tried: at z = 1 + 5e-5 its series runs into the
// cap of a million terms (noted, Euler value kept); at z = 1 + 1e-5 even the
// last ratio allowed exceeds 1, so it is not run and nothing is noted; at
// z = 1.5 it converges.
TEST(OddRightRay, NotesAConnectionSeriesStoppedAtItsCap) {
    const odd_constants oc = make_odd_constants(22.0, 1.0);
    const auto& row = qelm_test::odd_row("odd_right_ray");
    struct note_case {
        std::vector<double> z;
        bool noted;
    };
    const note_case cases[] = {
        {{1.00005}, true},
        {{1.5, 1.00005, 3.0}, true},
        {{1.00001}, false},
        {{1.5, 3.0, 1e6}, false},
    };
    for (const note_case& c : cases) {
        const qelm_test::region_output out = qelm_test::run_region(row, oc, c.z);
        EXPECT_EQ((out.notes & qelm::note_series_capped) != 0, c.noted) << "first z " << c.z[0];
    }
    // The capped element keeps the Euler value.
    const qelm_test::region_output out = qelm_test::run_region(row, oc, {1.00005});
    EXPECT_TRUE(qelm_test::same_bits(out.re[0], qelm::odd_right_ray_euler(oc, 1.00005).value));
}

}  // namespace
