// The threshold of the odd family's corrections (see odd_powers.h).
#include "regions_odd/odd_powers.h"

#include <cfloat>
#include <cmath>

namespace qelm {

double correction_threshold(double roundings) {
    return DBL_EPSILON * (2.0 * std::sqrt(roundings) + 4.0);
}

}  // namespace qelm
