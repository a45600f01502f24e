// Bit-identity check for speed work: evaluates a fixed large set of points for
// a fixed list of orders and either saves every result bit pattern
//   qelm-bitcheck save FILE
// or compares them with a saved file, element by element, bit for bit
//   qelm-bitcheck compare FILE
// (exit status 1 on any difference).  Each call gets the points of every
// region of both families plus the special points, so each region evaluator
// sees the same set of elements before and after a change (the rays' common
// stopping pass depends on that set).  A comparison also counts the results
// and differences per region, each point attributed by the driver's own
// region tests (with the call's T).
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_points.h"
#include "qelm/qelm.h"
#include "regions_even/even_regions.h"
#include "regions_odd/odd_regions.h"

namespace {

using qelm::bench::region_points;
using qelm::bench::regions;
using qelm::bench::split_point;

struct order_pair {
    double v1, v2;
};

// The benchmark's orders, the order sweeps of both families, and a few more.
const order_pair orders[] = {
    {1, 1},       {3, 1},        {2, 1},
    {10, 10},     {21, 10},      {100, 100},
    {1000, 1000}, {1001, 10},    {1000000, 1000000},
    {100, 10},    {1000, 10},    {10000, 10},
    {100000, 10}, {1000000, 10}, {10, 11},
    {100, 11},    {1000, 11},    {10000, 11},
    {100000, 11}, {1000000, 11}, {7, 2},
    {40, 2},      {301, 300},    {64, 4},
    {5000, 3000}, {2000001, 20}, {123457, 98765},
};

std::vector<double> points_for(double v1, double v2) {
    const double big = v1 + v2;
    const std::int64_t per_region = big > 3e5 ? 100 : (big > 3e4 ? 400 : 2000);
    std::vector<double> z;
    for (const auto& r : regions) {
        const std::vector<double> p = region_points(r.id, v1, v2, per_region, 777);
        z.insert(z.end(), p.begin(), p.end());
    }
    const double t = split_point(v1, v2);
    const double inf = std::numeric_limits<double>::infinity();
    const double special[] = {-inf,
                              -1e300,
                              -1e20,
                              -t,
                              -std::nextafter(t, 0.0),
                              -1.0,
                              -std::nextafter(1.0, 2.0),
                              -std::nextafter(1.0, 0.0),
                              -0.5,
                              -1e-300,
                              -0.0,
                              0.0,
                              5e-324,
                              1e-300,
                              0.5,
                              std::nextafter(1.0, 0.0),
                              1.0,
                              std::nextafter(1.0, 2.0),
                              1.5,
                              std::nextafter(t, 0.0),
                              t,
                              1e20,
                              1e300,
                              inf,
                              std::numeric_limits<double>::quiet_NaN()};
    z.insert(z.end(), std::begin(special), std::end(special));
    return z;
}

// The name of the region row that evaluates z for the orders v1, v2 (t the
// even family's T), or "none" for the points the driver writes itself.
const char* region_name(double v1, double v2, double t, double z) {
    if (std::fmod(v1 + v2, 2.0) == 0.0) {
        const int r = qelm::even_region_of(z, t);
        return r < qelm::even_region_count ? qelm::even_region_table[r].name : "none";
    }
    const int r = qelm::odd_region_of(z);
    return r < qelm::odd_region_count ? qelm::odd_region_table[r].name : "none";
}

// Results and differing results of one region.
struct region_tally {
    std::int64_t results = 0;
    std::int64_t differing = 0;
};

std::uint64_t bits(double d) {
    std::uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "save") != 0 && std::strcmp(argv[1], "compare") != 0)) {
        std::fprintf(stderr, "usage: %s save|compare FILE\n", argv[0]);
        return 2;
    }
    const bool save = std::strcmp(argv[1], "save") == 0;
    std::FILE* f = std::fopen(argv[2], save ? "wb" : "rb");
    if (!f) {
        std::perror(argv[2]);
        return 2;
    }
    std::int64_t total = 0, differing = 0;
    std::map<std::string, region_tally> by_region;
    for (const order_pair& o : orders) {
        double v1 = o.v1, v2 = o.v2;
        const std::vector<double> z = points_for(v1, v2);
        const double t = split_point(std::fmax(v1, v2), std::fmin(v1, v2));
        const std::int64_t n = static_cast<std::int64_t>(z.size());
        std::vector<double> re(z.size(), 0.0), im(z.size(), 0.0);
        bool is_real = true;
        qelm::eval_hyp2f1_vec(v1, v2, z.data(), re.data(), im.data(), n, is_real);
        std::vector<std::uint64_t> out(2 * z.size());
        for (std::size_t i = 0; i < z.size(); ++i) {
            out[2 * i] = bits(re[i]);
            out[2 * i + 1] = bits(im[i]);
        }
        if (save) {
            std::fwrite(out.data(), sizeof(std::uint64_t), out.size(), f);
        } else {
            std::vector<std::uint64_t> ref(out.size());
            if (std::fread(ref.data(), sizeof(std::uint64_t), ref.size(), f) != ref.size()) {
                std::fprintf(stderr, "%s: too short\n", argv[2]);
                return 2;
            }
            std::int64_t d = 0;
            for (std::size_t i = 0; i < z.size(); ++i) {
                region_tally& tally = by_region[region_name(o.v1, o.v2, t, z[i])];
                ++tally.results;
                if (out[2 * i] != ref[2 * i] || out[2 * i + 1] != ref[2 * i + 1]) {
                    ++tally.differing;
                    if (d < 3)
                        std::printf("  (%.0f, %.0f) z = %.17g: %.17g %.17g, was %016" PRIx64
                                    " %016" PRIx64 "\n",
                                    o.v1, o.v2, z[i], re[i], im[i], ref[2 * i], ref[2 * i + 1]);
                    ++d;
                }
            }
            differing += d;
        }
        total += n;
    }
    std::fclose(f);
    if (save) {
        std::printf("saved %" PRId64 " results (%zu order pairs) to %s\n", total,
                    sizeof orders / sizeof orders[0], argv[2]);
        return 0;
    }
    for (const auto& r : by_region)
        std::printf("  %-20s %" PRId64 " of %" PRId64 " differ\n", r.first.c_str(),
                    r.second.differing, r.second.results);
    std::printf("%" PRId64 " of %" PRId64 " results differ from %s\n", differing, total, argv[2]);
    return differing == 0 ? 0 : 1;
}
