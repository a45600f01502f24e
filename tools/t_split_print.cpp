// t_split_print: prints the even-family split point T of the library for each
// order pair read from standard input ("V1 V2" per line), as "V1 V2 T" with T
// in C99 hex, so that tools can place points exactly at and next to +-T.
// Built by tools/reference.py from the library sources.
#include <cstdio>

#include "core/family_constants.h"

int main() {
    double v1 = 0.0, v2 = 0.0;
    while (std::scanf("%lf %lf", &v1, &v2) == 2) {
        if (v2 > v1) {
            const double t = v1;
            v1 = v2;
            v2 = t;
        }
        const qelm::even_constants ec = qelm::make_even_constants(v1, v2);
        std::printf("%.0f %.0f %a\n", v1, v2, ec.t_split);
    }
    return 0;
}
