// Times one eval_hyp2f1_vec call on the points of a file of raw doubles:
//     time_cpp_call V1 V2 FILE REPEATS
// prints the best wall time of REPEATS calls in seconds.  The Python
// benchmark compares qelm.qelm on the same points against it.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "qelm/qelm.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: time_cpp_call V1 V2 FILE REPEATS\n", stderr);
        return 2;
    }
    const double v1 = std::atof(argv[1]);
    const double v2 = std::atof(argv[2]);
    std::FILE* f = std::fopen(argv[3], "rb");
    if (f == nullptr) return 2;
    std::vector<double> z;
    double value = 0.0;
    while (std::fread(&value, sizeof value, 1, f) == 1) z.push_back(value);
    std::fclose(f);
    const int repeats = std::atoi(argv[4]);
    const std::int64_t n = static_cast<std::int64_t>(z.size());
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        // Fresh outputs each time, as the Python call allocates its own.
        const auto start = std::chrono::steady_clock::now();
        std::vector<double> re(z.size()), im(z.size());
        bool is_real = true;
        if (qelm::eval_hyp2f1_vec(v1, v2, z.data(), re.data(), im.data(), n, is_real) !=
            qelm::qelm_ok)
            return 1;
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
        if (t.count() < best) best = t.count();
    }
    std::printf("%.6f\n", best);
    return 0;
}
