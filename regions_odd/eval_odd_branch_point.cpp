// Odd family at z = 1: F = P_k(x)/(1 - x)^(c-1) has a pole with P_k(1) > 0, and
// the value written is the limit from below, +Infinity, whatever the orders.
//
// Accuracy: exact. Limits: none; constant cost.
#include <limits>

#include "regions_odd/odd_regions.h"

namespace qelm {

void eval_odd_branch_point(const region_batch& batch, const odd_constants& /*oc*/) {
    write_real_everywhere(batch, std::numeric_limits<double>::infinity());
}

}  // namespace qelm
