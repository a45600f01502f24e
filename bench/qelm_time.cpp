// Timing driver for bench/compare.py:
//   qelm-time [--threads N] V1 V2 ZFILE [OUTFILE] [MIN_SECONDS]
// reads the points z as raw little-endian doubles from ZFILE, calls
// eval_hyp2f1_vec on all of them repeatedly until MIN_SECONDS (default 0.3)
// have passed (at least once), and prints "NS_PER_ELEMENT CALLS", the best
// (smallest) time of one call divided by the number of points.  The calls
// use at most N threads (eval_options.threads; default 0, OpenMP's default:
// OMP_NUM_THREADS, else every core).  OUTFILE, if given and not "-",
// receives the results as raw doubles re0 im0 re1 im1 ...
//   qelm-time --points REGION V1 V2 N FILE
// writes the benchmark's N points of REGION (a name of bench_points.h, e.g.
// even_right_ray) for the ordered orders V1 >= V2 to FILE as raw doubles.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_points.h"
#include "qelm/qelm.h"

namespace {

int write_points(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s --points REGION V1 V2 N FILE\n", argv[0]);
        return 2;
    }
    for (const auto& r : qelm::bench::regions) {
        if (std::strcmp(r.name, argv[2]) != 0) continue;
        const std::vector<double> z = qelm::bench::region_points(
            r.id, std::atof(argv[3]), std::atof(argv[4]), std::atoll(argv[5]));
        std::FILE* f = std::fopen(argv[6], "wb");
        if (!f) {
            std::perror(argv[6]);
            return 2;
        }
        std::fwrite(z.data(), sizeof(double), z.size(), f);
        std::fclose(f);
        return 0;
    }
    std::fprintf(stderr, "unknown region %s\n", argv[2]);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--points") == 0) return write_points(argc, argv);
    qelm::eval_options options;
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
        options.threads = std::atoi(argv[2]);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s [--threads N] V1 V2 ZFILE [OUTFILE] [MIN_SECONDS]\n",
                     argv[0]);
        return 2;
    }
    const double v1_in = std::atof(argv[1]);
    const double v2_in = std::atof(argv[2]);
    const double min_seconds = argc > 5 ? std::atof(argv[5]) : 0.3;

    std::FILE* f = std::fopen(argv[3], "rb");
    if (!f) {
        std::perror(argv[3]);
        return 2;
    }
    std::vector<double> z;
    double buf[4096];
    std::size_t got;
    while ((got = std::fread(buf, sizeof(double), 4096, f)) > 0) z.insert(z.end(), buf, buf + got);
    std::fclose(f);
    const std::int64_t n = static_cast<std::int64_t>(z.size());
    if (n == 0) {
        std::fprintf(stderr, "%s: no points\n", argv[3]);
        return 2;
    }

    std::vector<double> re(z.size()), im(z.size());
    double best = 1e300;
    double spent = 0.0;
    long calls = 0;
    while (calls == 0 || spent < min_seconds) {
        const auto t0 = std::chrono::steady_clock::now();
        double v1 = v1_in, v2 = v2_in;
        bool is_real = true;
        std::uint32_t notes = 0;
        if (qelm::eval_hyp2f1_vec(v1, v2, z.data(), re.data(), im.data(), n, is_real, notes,
                                  options) != qelm::qelm_ok) {
            std::fprintf(stderr, "bad orders\n");
            return 2;
        }
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        best = std::min(best, s);
        spent += s;
        ++calls;
    }
    std::printf("%.6g %ld\n", best * 1e9 / static_cast<double>(n), calls);

    if (argc > 4 && std::strcmp(argv[4], "-") != 0) {
        std::FILE* o = std::fopen(argv[4], "wb");
        if (!o) {
            std::perror(argv[4]);
            return 2;
        }
        for (std::int64_t i = 0; i < n; ++i) {
            const double pair[2] = {re[i], im[i]};
            std::fwrite(pair, sizeof(double), 2, o);
        }
        std::fclose(o);
    }
    return 0;
}
