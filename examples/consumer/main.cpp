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
    double v1 = 5, v2 = 3;  // the library orders them in place (v1 >= v2)
    const std::vector<double> z = {-3.0, 0.5, 2.5};
    std::vector<double> re(z.size(), 0.0), im(z.size(), 0.0);  // zero on entry
    bool is_real = true;
    const qelm::qelm_status status = qelm::eval_hyp2f1_vec(
        v1, v2, z.data(), re.data(), im.data(), static_cast<std::int64_t>(z.size()), is_real);
    if (status != qelm::qelm_ok) {
        std::fprintf(stderr, "qelm: %s\n", qelm::qelm_status_message(status));
        return 1;
    }
    std::printf("qelm %s, orders (5, 3):\n", QELM_FOUND_VERSION);
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (is_real)
            std::printf("%g %.17g\n", z[i], re[i]);
        else
            std::printf("%g %.17g %.17g\n", z[i], re[i], im[i]);
    }
    return 0;
}
