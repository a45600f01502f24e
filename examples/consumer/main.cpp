// Evaluates F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) with the installed qelm
// library for the orders (5, 3) at z = -3, 0.5 and 2.5 and prints the values
// (real part, and imaginary part where complex) with %.17g.
#include <cstdio>
#include <vector>

#include "qelm/qelm.h"

#ifndef QELM_FOUND_VERSION
#define QELM_FOUND_VERSION "unknown"
#endif

int main() {
    const std::vector<double> z = {-3.0, 0.5, 2.5};
    const qelm::eval_result r = qelm::eval_hyp2f1_vec(5, 3, z);
    if (r.status != qelm::qelm_ok) {
        std::fprintf(stderr, "qelm: %s\n", qelm::qelm_status_message(r.status));
        return 1;
    }
    std::printf("qelm %s, orders (5, 3):\n", QELM_FOUND_VERSION);
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (r.is_real)
            std::printf("%g %.17g\n", z[i], r.re[i]);
        else
            std::printf("%g %.17g %.17g\n", z[i], r.re[i], r.im[i]);
    }
    return 0;
}
