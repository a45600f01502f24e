// The two exact forms of F on the odd ray z > 1 at one point each, as the
// evaluator forms them, for tests that check one against the other.
#ifndef QELM_ODD_RIGHT_RAY_FORMS_H
#define QELM_ODD_RIGHT_RAY_FORMS_H

#include "core/family_constants.h"

namespace qelm {

// A value of F and its form's loss: the factor by which the rounding errors
// of the parts it is summed from are magnified in it.
struct odd_right_ray_form {
    double value;
    double loss;
};

// F = P_k(x) / (1 - x)^(v2 + k) by Gauss's contiguous relation; loss is the
// recurrence's magnitude bound over |P_k|.
odd_right_ray_form odd_right_ray_euler(const odd_constants& oc, double z);

// How the connection formula sums the 2F1(v1, k + 1; 2k + 2; u) of its T1:
// as the evaluator chooses, by its series, or by Pfaff's polynomial of
// degree v2 - 1.
enum class connection_t1_sum { chosen, series, polynomial };

// F by the connection formula about infinity (u = 2/(1 + z)); loss is
// (|T1| + |T2|) / |T1 + T2|, infinite when the series of T1 stopped at its
// term cap unconverged.
odd_right_ray_form odd_right_ray_connection(const odd_constants& oc, double z,
                                            connection_t1_sum way = connection_t1_sum::chosen);

}  // namespace qelm

#endif
