// Reproducible points in the regions of both families' tables, shared by the
// benchmarks, the timing driver and the bit-identity check.  The regions, their
// names and families are the rows of regions_even/even_regions.h and
// regions_odd/odd_regions.h; what is the benchmarks' own is how each region is
// sampled.
#ifndef QELM_BENCH_POINTS_H
#define QELM_BENCH_POINTS_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/family_constants.h"
#include "regions_even/even_regions.h"
#include "regions_odd/odd_regions.h"

namespace qelm {
namespace bench {

// A region's place in `regions`.  It is mixed into the seed of the region's
// points, so the list keeps its order: the saved bit-identity results hold the
// points it gave.
using region_id = int;

// A region as the benchmarks sample it: a row of one family's table (the
// branch points, single points, are not sampled) and how its points are drawn.
struct region_info {
    region_id id;
    const char* name;  // the row's name in its table
    bool even;         // the row's table: even_region_table, else odd_region_table
    int row;           // the row's index there
    double (*point_in)(double t, double u);  // a point of the region from u in [0, 1), T = t
    double sweep_point;                      // a fixed point inside it for every T in [3, 1000]
};

// The row of the table with the given name; a name the table lacks gives -1,
// which fails to compile where `regions` uses it.
template <typename Row, std::size_t R>
constexpr int row_named(const Row (&table)[R], std::string_view name) {
    for (std::size_t r = 0; r < R; ++r)
        if (name == table[r].name) return static_cast<int>(r);
    return -1;
}

constexpr region_info even_region(region_id id, std::string_view name,
                                  double (*point_in)(double, double), double sweep_point) {
    const int row = row_named(even_region_table, name);
    return {id, even_region_table[row].name, true, row, point_in, sweep_point};
}

constexpr region_info odd_region(region_id id, std::string_view name,
                                 double (*point_in)(double, double), double sweep_point) {
    const int row = row_named(odd_region_table, name);
    return {id, odd_region_table[row].name, false, row, point_in, sweep_point};
}

// Keeps interval points off the ends: u in [0, 1) to (open, 1 - open).
constexpr double interval_open = 1e-9;
inline double open_unit(double u) {
    return interval_open + (1.0 - 2.0 * interval_open) * u;
}

// Intervals are sampled uniformly (their ends excluded), the even rays
// log-uniformly over two decades beyond T, the odd rays log-uniformly over
// 1 + [0.01, 100).
constexpr region_info regions[] = {
    even_region(
        0, "even_right_unit", [](double, double u) { return open_unit(u); }, 0.5),
    even_region(
        1, "even_left_unit", [](double, double u) { return -1.0 + u; }, -0.5),
    even_region(
        2, "even_left_interval", [](double t, double u) { return -1.0 - (t - 1.0) * open_unit(u); },
        -2.0),
    even_region(
        3, "even_left_ray", [](double t, double u) { return -t * std::pow(100.0, u); }, -1e4),
    even_region(
        4, "even_right_interval", [](double t, double u) { return 1.0 + (t - 1.0) * open_unit(u); },
        2.0),
    even_region(
        5, "even_right_ray", [](double t, double u) { return t * std::pow(100.0, u); }, 1e4),
    odd_region(
        6, "odd_left_ray", [](double, double u) { return -1.0 - std::pow(10.0, 4.0 * u - 2.0); },
        -3.0),
    odd_region(
        7, "odd_interval", [](double, double u) { return -1.0 + 2.0 * open_unit(u); }, 0.5),
    odd_region(
        8, "odd_right_ray", [](double, double u) { return 1.0 + std::pow(10.0, 4.0 * u - 2.0); },
        3.0),
};

constexpr bool ids_are_places() {
    for (std::size_t r = 0; r < sizeof regions / sizeof regions[0]; ++r)
        if (regions[r].id != static_cast<region_id>(r)) return false;
    return true;
}
static_assert(ids_are_places(), "each region's id is its place in `regions`");

// True when z lies in the region by its row's own test (T = t).
inline bool in_region(const region_info& r, double z, double t) {
    return r.even ? even_region_table[r.row].contains(z, t)
                  : odd_region_table[r.row].contains(z, t);
}

// splitmix64: a fixed, portable stream of 64-bit words.
inline std::uint64_t next_word(std::uint64_t& state) {
    std::uint64_t r = (state += 0x9E3779B97F4A7C15ULL);
    r = (r ^ (r >> 30)) * 0xBF58476D1CE4E5B9ULL;
    r = (r ^ (r >> 27)) * 0x94D049BB133111EBULL;
    return r ^ (r >> 31);
}

// Uniform in [0, 1) with 53 random bits.
inline double next_unit(std::uint64_t& state) {
    return static_cast<double>(next_word(state) >> 11) * 0x1p-53;
}

// T of the even family for ordered orders v1 >= v2 >= 1 (3 for the odd family,
// which has no split point; only used to place points).
inline double split_point(double v1, double v2) {
    if (std::fmod(v1 + v2, 2.0) != 0.0) return 3.0;
    return make_even_constants(v1, v2).t_split;
}

// n points of region r for the ordered orders (v1, v2), from a fixed seed.
// Every point is checked against the region's own test: a sampler that
// strays (or a table whose rows changed) stops the program.
inline std::vector<double> region_points(region_id r, double v1, double v2, std::int64_t n,
                                         std::uint64_t seed = 12345) {
    const region_info& region = regions[r];
    const double t = split_point(v1, v2);
    std::uint64_t state = seed * 0x100000001B3ULL + static_cast<std::uint64_t>(r);
    std::vector<double> z(static_cast<std::size_t>(n));
    for (double& zi : z) {
        zi = region.point_in(t, next_unit(state));
        if (!in_region(region, zi, t)) {
            std::fprintf(stderr, "%s: sampled z = %.17g outside the region\n", region.name, zi);
            std::abort();
        }
    }
    return z;
}

}  // namespace bench
}  // namespace qelm

#endif
