// Per-element cost along the whole real line for a few order pairs:
//   qelm-cost-sweep [--all] [--copies N] [V1 V2 ...]
// For each pair (default: a few of each family with orders up to 100) it
// times calls of eval_hyp2f1_vec on N copies (default 64) of one z, for z
// approaching 1, -1 and 0 from both sides (distance 10^-k, k = 1..15), a
// dense log scan of z - 1 in [1e-8, 1e2] (where the odd ray changes its form),
// the even split points +-T from both sides, and far points out to DBL_MAX.
// The cost of an element is the best call time over N.  Prints the worst
// point of each pair (every point with --all): region row, z, ns per element.
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_points.h"
#include "qelm/qelm.h"

namespace {

struct order_pair {
    double v1, v2;
};

const order_pair default_pairs[] = {{18, 1},  {53, 2},    {90, 1}, {100, 99}, {99, 2},
                                    {10, 10}, {100, 100}, {21, 1}, {100, 2},  {41, 40}};

// A call is repeated until this much time has passed, at least min_calls times.
constexpr double min_seconds_per_point = 2e-3;
constexpr int min_calls = 3;

std::vector<double> sweep_points(double t) {
    std::vector<double> z;
    for (int k = 1; k <= 15; ++k) {
        const double d = std::pow(10.0, -k);
        for (double centre : {1.0, -1.0}) {
            z.push_back(centre + d);
            z.push_back(centre - d);
        }
        z.push_back(d);
        z.push_back(-d);
        for (double end : {t, -t}) {
            z.push_back(end * (1.0 + d));
            z.push_back(end * (1.0 - d));
        }
    }
    // z - 1 from 1e-8 to 1e2, 40 points a decade.
    for (int i = 0; i <= 400; ++i) z.push_back(1.0 + std::pow(10.0, -8.0 + i / 40.0));
    for (double far : {1e3, 1e6, 1e10, 1e30, 1e100, 1e300, DBL_MAX}) {
        z.push_back(far);
        z.push_back(-far);
    }
    for (double inner : {0.5, -0.5, 2.0, -2.0, 5.0, -5.0}) z.push_back(inner);
    return z;
}

// Best nanoseconds per element over repeated calls on `copies` copies of z.
double cost_ns(double v1, double v2, double z, std::int64_t copies) {
    const std::vector<double> zs(static_cast<std::size_t>(copies), z);
    std::vector<double> re(zs.size()), im(zs.size());
    double best = 1e300, spent = 0.0;
    for (int calls = 0; calls < min_calls || spent < min_seconds_per_point; ++calls) {
        bool is_real = true;
        const auto t0 = std::chrono::steady_clock::now();
        qelm::eval_hyp2f1_vec(v1, v2, zs.data(), re.data(), im.data(), copies, is_real);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
        spent += s;
    }
    return best * 1e9 / static_cast<double>(copies);
}

const char* row_name(double v1, double v2, double z, double t) {
    if (std::fmod(v1 + v2, 2.0) != 0.0) {
        const int r = qelm::odd_region_of(z);
        return r < qelm::odd_region_count ? qelm::odd_region_table[r].name : "none";
    }
    const int r = qelm::even_region_of(z, t);
    return r < qelm::even_region_count ? qelm::even_region_table[r].name : "none";
}

}  // namespace

int main(int argc, char** argv) {
    bool all = false;
    std::int64_t copies = 64;
    std::vector<order_pair> pairs;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--all") == 0) {
            all = true;
        } else if (std::strcmp(argv[a], "--copies") == 0 && a + 1 < argc) {
            copies = std::max<std::int64_t>(1, std::atoll(argv[++a]));
        } else if (a + 1 < argc) {
            const double v1 = std::atof(argv[a]), v2 = std::atof(argv[a + 1]);
            pairs.push_back({std::max(v1, v2), std::min(v1, v2)});
            ++a;
        } else {
            std::fprintf(stderr, "usage: %s [--all] [--copies N] [V1 V2 ...]\n", argv[0]);
            return 2;
        }
    }
    if (pairs.empty()) pairs.assign(std::begin(default_pairs), std::end(default_pairs));

    double worst_all = 0.0;
    for (const order_pair& p : pairs) {
        const double t = qelm::bench::split_point(p.v1, p.v2);
        double worst = 0.0, worst_z = 0.0;
        for (double z : sweep_points(t)) {
            const double ns = cost_ns(p.v1, p.v2, z, copies);
            if (all)
                std::printf("%g %g %-20s z = %-24.17g %10.1f ns\n", p.v1, p.v2,
                            row_name(p.v1, p.v2, z, t), z, ns);
            if (ns > worst) {
                worst = ns;
                worst_z = z;
            }
        }
        std::printf("(%g, %g) worst %-20s z = %-24.17g %10.1f ns per element\n", p.v1, p.v2,
                    row_name(p.v1, p.v2, worst_z, t), worst_z, worst);
        worst_all = std::max(worst_all, worst);
    }
    std::printf("worst over all pairs: %.1f ns per element\n", worst_all);
    return 0;
}
