// Regions of the real line and reproducible points in them, shared by the
// benchmarks, the timing driver and the bit-identity check.
#ifndef QELM_BENCH_POINTS_H
#define QELM_BENCH_POINTS_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/family_constants.h"

namespace qelm {
namespace bench {

enum class region_id {
    even_right_unit,      // 0 < z < 1
    even_left_unit,       // -1 <= z < 0
    even_left_interval,   // -T < z < -1
    even_left_ray,        // z <= -T
    even_right_interval,  // 1 < z < T
    even_right_ray,       // z >= T
    odd_left_ray,         // z <= -1
    odd_interval,         // -1 < z < 1
    odd_right_ray,        // z > 1
};

struct region_info {
    region_id id;
    const char* name;
    bool even;  // family of orders the region belongs to
};

constexpr region_info regions[] = {
    {region_id::even_right_unit, "even_right_unit", true},
    {region_id::even_left_unit, "even_left_unit", true},
    {region_id::even_left_interval, "even_left_interval", true},
    {region_id::even_left_ray, "even_left_ray", true},
    {region_id::even_right_interval, "even_right_interval", true},
    {region_id::even_right_ray, "even_right_ray", true},
    {region_id::odd_left_ray, "odd_left_ray", false},
    {region_id::odd_interval, "odd_interval", false},
    {region_id::odd_right_ray, "odd_right_ray", false},
};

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

// A point of the region, from u in [0, 1).  Intervals are sampled uniformly
// (their ends excluded), rays log-uniformly over two decades beyond their end.
inline double point_in(region_id r, double t, double u) {
    const double open = 1e-9;  // keeps interval points off the ends
    const double u_open = open + (1.0 - 2.0 * open) * u;
    switch (r) {
        case region_id::even_right_unit:
            return u_open;
        case region_id::even_left_unit:
            return -1.0 + u;
        case region_id::even_left_interval:
            return -1.0 - (t - 1.0) * u_open;
        case region_id::even_left_ray:
            return -t * std::pow(100.0, u);
        case region_id::even_right_interval:
            return 1.0 + (t - 1.0) * u_open;
        case region_id::even_right_ray:
            return t * std::pow(100.0, u);
        case region_id::odd_left_ray:
            return -1.0 - std::pow(10.0, 4.0 * u - 2.0);
        case region_id::odd_interval:
            return -1.0 + 2.0 * u_open;
        case region_id::odd_right_ray:
            return 1.0 + std::pow(10.0, 4.0 * u - 2.0);
    }
    return 0.0;
}

// n points of region r for the ordered orders (v1, v2), from a fixed seed.
inline std::vector<double> region_points(region_id r, double v1, double v2, std::int64_t n,
                                         std::uint64_t seed = 12345) {
    const double t = split_point(v1, v2);
    std::uint64_t state = seed * 0x100000001B3ULL + static_cast<std::uint64_t>(r);
    std::vector<double> z(static_cast<std::size_t>(n));
    for (double& zi : z) zi = point_in(r, t, next_unit(state));
    return z;
}

}  // namespace bench
}  // namespace qelm

#endif
