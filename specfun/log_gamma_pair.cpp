// ln Gamma in double-double: Stirling's series (DLMF 5.11.1) from 16 on, the
// recurrence Gamma(x + 1) = x Gamma(x) (DLMF 5.5.1) below.
#include "specfun/log_gamma_pair.h"

#include "specfun/exp.h"
#include "specfun/log.h"

namespace qelm {

double_double log_gamma_pair(double x) {
    using log_gamma_parts::stirling_from;
    if (x >= stirling_from) return stirling_pair_of<false>(x, 0.0);
    // prod_{i < n} (x + i) and x + n, each x + i as an exact pair.
    double_double product{x, 0.0};
    double_double raised = two_sum(x, 1.0);
    while (raised.hi < stirling_from) {
        product = dd_mul(product, raised);
        const double_double next = two_sum(raised.hi, 1.0);
        raised = {next.hi, next.lo + raised.lo};
    }
    return dd_sub(stirling_pair_of<false>(raised.hi, raised.lo), log_of_pair(product));
}

}  // namespace qelm
