// The regions of the even family (v1 + v2 even) in the order the driver
// evaluates them, with their tests on z (T the split point).  z = 0 and NaN
// fall in none of them: the driver writes those.  The infinities have rows of
// their own, the limits of F, so that the rays take finite z only.
#ifndef QELM_EVEN_REGIONS_H
#define QELM_EVEN_REGIONS_H

#include <cfloat>

#include "core/family_constants.h"
#include "core/region.h"

namespace qelm {

void eval_even_right_unit(const region_batch& batch, const even_constants& ec);
void eval_even_left_unit(const region_batch& batch, const even_constants& ec);
void eval_even_left_interval(const region_batch& batch, const even_constants& ec);
void eval_even_left_ray(const region_batch& batch, const even_constants& ec);
void eval_even_right_interval(const region_batch& batch, const even_constants& ec);
void eval_even_right_ray(const region_batch& batch, const even_constants& ec);
void eval_even_branch_point(const region_batch& batch, const even_constants& ec);
void eval_even_minus_infinity(const region_batch& batch, const even_constants& ec);
void eval_even_plus_infinity(const region_batch& batch, const even_constants& ec);

using even_region = region_entry<even_constants>;

// name, test, evaluator, takes x_half, complex
inline constexpr even_region even_region_table[] = {
    {"even_right_unit", [](double z, double) -> bool { return (0.0 < z) & (z < 1.0); },
     eval_even_right_unit, false, false},
    {"even_left_unit", [](double z, double) -> bool { return (-1.0 <= z) & (z < 0.0); },
     eval_even_left_unit, true, false},
    {"even_left_interval", [](double z, double t) -> bool { return (-t < z) & (z < -1.0); },
     eval_even_left_interval, false, false},
    {"even_left_ray", [](double z, double t) -> bool { return (-DBL_MAX <= z) & (z <= -t); },
     eval_even_left_ray, false, false},
    {"even_right_interval", [](double z, double t) -> bool { return (1.0 < z) & (z < t); },
     eval_even_right_interval, false, true},
    {"even_right_ray", [](double z, double t) -> bool { return (z >= t) & (z <= DBL_MAX); },
     eval_even_right_ray, false, true},
    {"even_branch_point", [](double z, double) -> bool { return z == 1.0; }, eval_even_branch_point,
     false, false},
    {"even_minus_infinity", [](double z, double) -> bool { return z < -DBL_MAX; },
     eval_even_minus_infinity, false, false},
    {"even_plus_infinity", [](double z, double) -> bool { return z > DBL_MAX; },
     eval_even_plus_infinity, false, true},
};

constexpr int even_region_count = static_cast<int>(sizeof even_region_table / sizeof(even_region));

// The row of even_region_table holding z, or even_region_count for none.
inline int even_region_of(double z, double t) {
    return region_index<even_region_table>(z, t);
}

}  // namespace qelm

#endif
