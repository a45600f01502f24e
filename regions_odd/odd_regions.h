// The regions of the odd family (v1 + v2 odd) in the order the driver
// evaluates them, with their tests on z.  Only NaN falls in none of them.
// The infinities have rows of their own, the limits of F, so that the rays
// take finite z only.
#ifndef QELM_ODD_REGIONS_H
#define QELM_ODD_REGIONS_H

#include <cfloat>

#include "core/family_constants.h"
#include "core/region.h"

namespace qelm {

void eval_odd_left_ray(const region_batch& batch, const odd_constants& oc);
void eval_odd_interval(const region_batch& batch, const odd_constants& oc);
void eval_odd_right_ray(const region_batch& batch, const odd_constants& oc);
void eval_odd_branch_point(const region_batch& batch, const odd_constants& oc);
void eval_odd_minus_infinity(const region_batch& batch, const odd_constants& oc);
void eval_odd_plus_infinity(const region_batch& batch, const odd_constants& oc);

using odd_region = region_entry<odd_constants>;

// name, test, evaluator, takes x_half, complex
inline constexpr odd_region odd_region_table[] = {
    {"odd_left_ray", [](double z, double) -> bool { return (-DBL_MAX <= z) & (z <= -1.0); },
     eval_odd_left_ray, true, false},
    {"odd_interval", [](double z, double) -> bool { return (-1.0 < z) & (z < 1.0); },
     eval_odd_interval, false, false},
    {"odd_right_ray", [](double z, double) -> bool { return (1.0 < z) & (z <= DBL_MAX); },
     eval_odd_right_ray, true, false},
    {"odd_branch_point", [](double z, double) -> bool { return z == 1.0; }, eval_odd_branch_point,
     false, false},
    {"odd_minus_infinity", [](double z, double) -> bool { return z < -DBL_MAX; },
     eval_odd_minus_infinity, false, false},
    {"odd_plus_infinity", [](double z, double) -> bool { return z > DBL_MAX; },
     eval_odd_plus_infinity, false, false},
};

constexpr int odd_region_count = static_cast<int>(sizeof odd_region_table / sizeof(odd_region));

// The row of odd_region_table holding z, or odd_region_count for none.
inline int odd_region_of(double z) {
    return region_index<odd_region_table>(z, 0.0);
}

}  // namespace qelm

#endif
