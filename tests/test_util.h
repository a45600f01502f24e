// Helpers shared by the unit tests.
#ifndef QELM_TEST_UTIL_H
#define QELM_TEST_UTIL_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/region.h"
#include "regions_even/even_regions.h"
#include "regions_odd/odd_regions.h"

namespace qelm_test {

// Spacing of the doubles just above |x|: one unit in the last place of x.
inline double ulp_of(double x) {
    const double a = std::fabs(x);
    return std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
}

// Distance of got from ref in units in the last place of ref (the subnormal
// spacing below the normal range).  An infinite or zero ref must be met
// exactly, sign included (0 or infinity ulps); a non-finite got is infinitely
// far from a finite ref.
inline double ulp_error(double got, double ref) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    if (std::isinf(ref) || ref == 0.0)
        return (got == ref && std::signbit(got) == std::signbit(ref)) ? 0.0 : inf;
    if (!std::isfinite(got)) return inf;
    return std::fabs(got - ref) / ulp_of(ref);
}

// True when a and b have the same bit pattern.
inline bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A reference value of a function of N double arguments: f(args...) must lie
// within max_ulps of expected (see ulp_error for infinite and zero references).
template <std::size_t N>
struct ref_case {
    double args[N];
    double expected;
    double max_ulps;
};

template <typename F, std::size_t N, std::size_t... I>
double call_with_args(F& f, const ref_case<N>& c, std::index_sequence<I...>) {
    return f(c.args[I]...);
}

// Checks f on every case of the table (an array or vector of ref_case), each
// failure reported with the case, the value, the reference and the error in
// ulps; prints and returns the worst error.
template <typename F, typename Table>
double check_table(const char* name, F f, const Table& table) {
    double worst = 0.0;
    std::size_t cases = 0;
    for (const auto& c : table) {
        constexpr std::size_t n = sizeof c.args / sizeof c.args[0];
        const double got = call_with_args(f, c, std::make_index_sequence<n>{});
        const double e = ulp_error(got, c.expected);
        std::string call = std::string(name) + "(";
        char buf[200];
        for (std::size_t i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%s%.17g", i ? ", " : "", c.args[i]);
            call += buf;
        }
        std::snprintf(buf, sizeof buf, ") = %.17g, reference %.17g: %.3g ulps (allowed %.3g)", got,
                      c.expected, e, c.max_ulps);
        EXPECT_LE(e, c.max_ulps) << call << buf;
        if (e > worst) worst = e;
        ++cases;
    }
    std::printf("%s: max error %.2f ulps over %zu cases\n", name, worst, cases);
    return worst;
}

// The row of a region table with the given name (throws if there is none).
template <typename Constants, std::size_t R>
const qelm::region_entry<Constants>& region_row(const qelm::region_entry<Constants> (&table)[R],
                                                const std::string& name) {
    for (const auto& row : table)
        if (name == row.name) return row;
    throw std::invalid_argument("no region named " + name);
}

// What one evaluator call wrote.
struct region_output {
    std::vector<double> re, im;
    std::uint32_t notes = qelm::note_none;
};

// Guard doubles after the scratch share, checked after the call.
constexpr std::size_t scratch_guard = 16;
inline double guard_value(std::size_t g) {
    return 12345.0 + static_cast<double>(g);
}

// Runs one region's evaluator as the driver does, on the ascending positions
// idx of z: x_half formed (at every position) when the row asks for it, its
// scratch share filled with NaN (a read before a write shows) and followed by
// guard values that must survive, w_re and w_im starting at `fill`.
template <typename Constants>
region_output run_region(const qelm::region_entry<Constants>& row, const Constants& constants,
                         const std::vector<double>& z, const std::vector<std::int64_t>& idx,
                         double fill = 0.0) {
    const auto count = static_cast<std::int64_t>(idx.size());
    std::vector<double> x_half(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) x_half[i] = (z[i] + 1.0) * 0.5;
    const std::size_t share = static_cast<std::size_t>(qelm::scratch_arrays) * idx.size();
    std::vector<double> scratch(share + scratch_guard, std::nan(""));
    for (std::size_t g = 0; g < scratch_guard; ++g) scratch[share + g] = guard_value(g);
    region_output out;
    out.re.assign(z.size(), fill);
    out.im.assign(z.size(), fill);
    const qelm::region_batch batch{
        idx.data(),        count,         z.data(),      row.takes_x_half ? x_half.data() : nullptr,
        scratch.data(),    out.re.data(), out.im.data(), &out.notes,
        qelm::stop_check{}};
    row.evaluate(batch, constants);
    for (std::size_t g = 0; g < scratch_guard; ++g)
        if (!same_bits(scratch[share + g], guard_value(g)))
            throw std::runtime_error(std::string(row.name) + " wrote past its scratch share");
    return out;
}

// The same on every position of z (idx = 0 .. n-1).
template <typename Constants>
region_output run_region(const qelm::region_entry<Constants>& row, const Constants& constants,
                         const std::vector<double>& z) {
    std::vector<std::int64_t> idx(z.size());
    for (std::size_t i = 0; i < z.size(); ++i) idx[i] = static_cast<std::int64_t>(i);
    return run_region(row, constants, z, idx);
}

// The value of one element evaluated alone (position 0 of a one-element call).
struct value_pair {
    double re, im;
};
template <typename Constants>
value_pair evaluate_alone(const qelm::region_entry<Constants>& row, const Constants& constants,
                          double z) {
    const region_output out = run_region(row, constants, std::vector<double>{z});
    return {out.re[0], out.im[0]};
}

// The even and odd rows by name.
inline const qelm::even_region& even_row(const std::string& name) {
    return region_row(qelm::even_region_table, name);
}
inline const qelm::odd_region& odd_row(const std::string& name) {
    return region_row(qelm::odd_region_table, name);
}

}  // namespace qelm_test

#endif
