// The elementary functions of specfun/ against correctly rounded values from
// mpmath (tests/data/elementary_cases.txt, tools/elementary_cases.py): every
// result within 1 ulp of the correctly rounded one, the error distribution
// and the correctly rounded fraction per function and range printed; and the
// special values of IEEE 754 and C99 Annex F.
#if defined(__GNUC__) && !defined(__clang__)
// Four-double lanes pass through helpers compiled without AVX only inside
// the AVX2 wrapper below, into which they are inlined (flatten).
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "specfun/asin.h"
#include "specfun/exp.h"
#include "specfun/isa_dispatch.h"
#include "specfun/lane_pair.h"
#include "specfun/log.h"
#include "specfun/log1p.h"
#include "specfun/pow.h"
#include "specfun/sin.h"
#include "specfun/tan.h"

namespace {

using namespace qelm;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Maps a function name from the data file or the special-case table to its implementation. Only
// pow reads y; the others ignore it, so callers pass a placeholder. An unknown name records a
// non-fatal failure and yields NaN, so the surrounding loop goes on to the remaining cases.
double call(const std::string& fn, double x, double y) {
    if (fn == "exp") return elem_exp(x);
    if (fn == "log") return elem_log(x);
    if (fn == "log1p") return elem_log1p(x);
    if (fn == "pow") return elem_pow(x, y);
    if (fn == "asin") return elem_asin(x);
    if (fn == "sin") return elem_sin(x);
    if (fn == "tan") return elem_tan(x);
    ADD_FAILURE() << "unknown function " << fn;
    return nan;
}

// Position of a double on the line of all doubles (-0 and +0 together).
std::int64_t ordinal(double d) {
    // Reading the bits as a signed integer makes neighbouring doubles differ by 1. Negative
    // doubles have the sign bit set and would count the wrong way, so their magnitude bits are
    // negated: -0x1p-1074 gives -1, both zeros give 0, 0x1p-1074 gives 1. The difference of two
    // ordinals is therefore a distance in representable steps, also across zero.
    std::int64_t i;
    std::memcpy(&i, &d, sizeof i);
    return i < 0 ? -(i & INT64_MAX) : i;
}

// Spacing from |d| up to the next larger double, 2^-52 for d = 1. At a power of two this is the
// wider of the two neighbouring gaps; at zero it is the smallest subnormal, so it can still be
// divided by.
double ulp_above(double d) {
    const double a = std::fabs(d);
    return std::nextafter(a, inf) - a;
}

// Tallies for one function and range, started from zero when its key is first seen. The within
// counters are cumulative: an error of 0.5005 ulp counts under 0.501 and 0.51 but not in the
// first.
struct range_stats {
    int n = 0;
    int correctly_rounded = 0;
    double max_err = 0.0;
    int within[3] = {0, 0, 0};  // error below 0.5 + 2^-20, 0.501, 0.51 ulp
};

// Two measures are taken for each row: the integer distance to the correctly rounded value, which
// decides pass or fail, and the real-valued error against the exact result, which only feeds the
// printed table.
TEST(Elementary, WithinOneUlpOfCorrectRoundingOnTheReferenceData) {
    std::ifstream in(std::string(QELM_TEST_DATA_DIR) + "/elementary_cases.txt");
    ASSERT_TRUE(in) << "missing tests/data/elementary_cases.txt";
    std::map<std::string, range_stats> stats;
    std::string text;
    int failures = 0;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream row(text);
        std::string fn, range, xs, ys, crs;
        double frac = 0.0;
        // Six whitespace-separated fields, so a range name cannot contain a space; the table below
        // relies on this when it splits the key. The numbers are read as text because strtod also
        // takes hexadecimal floats and infinities.
        row >> fn >> range >> xs >> ys >> crs >> frac;
        const double x = std::strtod(xs.c_str(), nullptr);
        // A dash stands for the missing second argument of a one-argument function.
        const double y = ys == "-" ? 0.0 : std::strtod(ys.c_str(), nullptr);
        const double cr = std::strtod(crs.c_str(), nullptr);
        const double got = call(fn, x, y);
        const std::int64_t distance = ordinal(got) - ordinal(cr);
        // An infinite reference needs equality: the largest finite double is only one step from
        // infinity and would otherwise pass as one ulp off.
        const bool ok = std::isinf(cr) ? got == cr : (distance >= -1 && distance <= 1);
        // The failure count rises for each bad row, but only the first 20 are reported in detail;
        // the total is checked after the loop.
        if (!ok && ++failures <= 20) {
            ADD_FAILURE() << fn << "(" << xs << (ys == "-" ? "" : ", " + ys) << ") = " << got
                          << ", correctly rounded " << crs << " (" << distance << " ulps)";
        }
        range_stats& s = stats[fn + " " + range];
        ++s.n;
        if (got == cr) ++s.correctly_rounded;
        // frac is the offset of the exact value from the rounded one, in ulps. With frac = 0.3, a
        // result equal to cr has error 0.3, one ulp above it 0.7, one ulp below it 1.3. Rows with
        // an infinite reference count as error 0, since the quotient would be meaningless.
        const double err = std::isinf(cr) ? 0.0 : std::fabs((got - cr) / ulp_above(cr) - frac);
        s.max_err = std::max(s.max_err, err);
        if (err <= 0.5 + 0x1p-20) ++s.within[0];
        if (err <= 0.501) ++s.within[1];
        if (err <= 0.51) ++s.within[2];
    }
    EXPECT_EQ(failures, 0);
    // Keeps an empty or badly truncated data file from passing with nothing tested.
    EXPECT_GT(stats.size(), 30u);
    std::printf(
        "| function | range | cases | correctly rounded | max error (ulp) | <= 0.5 + 2^-20 | <= "
        "0.501 | <= 0.51 |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|---:|\n");
    // The map is sorted by key, so the ranges of one function print together. An entry exists only
    // once a row has been counted in it, so s.n is at least 1 in the division.
    for (const auto& [key, s] : stats) {
        const std::string fn = key.substr(0, key.find(' '));
        const std::string range = key.substr(key.find(' ') + 1);
        std::printf("| %s | %s | %d | %.4f%% | %.4f | %d | %d | %d |\n", fn.c_str(), range.c_str(),
                    s.n, 100.0 * s.correctly_rounded / s.n, s.max_err, s.within[0], s.within[1],
                    s.within[2]);
    }
}

// One argument pair and its required result; y matters only when fn is "pow".
struct special_case {
    const char* fn;
    double x;
    double y;
    double expected;  // compared bit for bit (NaN: any NaN)
};

// IEEE 754 and C99 Annex F: zeros keep their sign, infinities and NaN as
// specified, the ends of the domains.
const special_case special_cases[] = {
    {"exp", 0.0, 0, 1.0},
    {"exp", -0.0, 0, 1.0},
    {"exp", inf, 0, inf},
    {"exp", -inf, 0, 0.0},
    {"exp", nan, 0, nan},
    {"exp", 1000.0, 0, inf},
    {"exp", -1000.0, 0, 0.0},
    {"exp", 0x1p-1074, 0, 1.0},
    {"log", 1.0, 0, 0.0},
    {"log", 0.0, 0, -inf},
    {"log", -0.0, 0, -inf},
    {"log", -1.0, 0, nan},
    {"log", -inf, 0, nan},
    {"log", inf, 0, inf},
    {"log", nan, 0, nan},
    {"log1p", 0.0, 0, 0.0},
    {"log1p", -0.0, 0, -0.0},
    {"log1p", -1.0, 0, -inf},
    {"log1p", -2.0, 0, nan},
    {"log1p", inf, 0, inf},
    {"log1p", -inf, 0, nan},
    {"log1p", nan, 0, nan},
    {"log1p", 0x1p-1074, 0, 0x1p-1074},
    {"asin", 0.0, 0, 0.0},
    {"asin", -0.0, 0, -0.0},
    {"asin", 1.0, 0, 0x1.921fb54442d18p+0},
    {"asin", -1.0, 0, -0x1.921fb54442d18p+0},
    {"asin", std::nextafter(1.0, 2.0), 0, nan},
    {"asin", inf, 0, nan},
    {"asin", nan, 0, nan},
    {"sin", 0.0, 0, 0.0},
    {"sin", -0.0, 0, -0.0},
    {"sin", inf, 0, nan},
    {"sin", nan, 0, nan},
    {"sin", 1e7, 0, nan},  // beyond the exact reduction
    {"tan", 0.0, 0, 0.0},
    {"tan", -0.0, 0, -0.0},
    {"tan", -inf, 0, nan},
    {"tan", nan, 0, nan},
    {"pow", nan, 0.0, 1.0},
    {"pow", nan, -0.0, 1.0},
    {"pow", 1.0, nan, 1.0},
    {"pow", 1.0, inf, 1.0},
    {"pow", nan, 1.0, nan},
    {"pow", 2.0, nan, nan},
    {"pow", 0.0, -3.0, inf},
    {"pow", -0.0, -3.0, -inf},
    {"pow", -0.0, -2.0, inf},
    {"pow", -0.0, -0.5, inf},
    {"pow", 0.0, -inf, inf},
    {"pow", 0.0, 3.0, 0.0},
    {"pow", -0.0, 3.0, -0.0},
    {"pow", -0.0, 2.0, 0.0},
    {"pow", -0.0, inf, 0.0},
    {"pow", -1.0, inf, 1.0},
    {"pow", -1.0, -inf, 1.0},
    {"pow", 0.5, -inf, inf},
    {"pow", -0.5, -inf, inf},
    {"pow", 2.0, -inf, 0.0},
    {"pow", 0.5, inf, 0.0},
    {"pow", -2.0, inf, inf},
    {"pow", -inf, -3.0, -0.0},
    {"pow", -inf, -2.0, 0.0},
    {"pow", -inf, 3.0, -inf},
    {"pow", -inf, 2.5, inf},
    {"pow", inf, -1.0, 0.0},
    {"pow", inf, 0.5, inf},
    {"pow", -2.0, 0.5, nan},
    {"pow", -8.0, 1.0 / 3.0, nan},
    {"pow", -2.0, 3.0, -8.0},
    {"pow", -2.0, 1e300, inf},  // even: every double this large is
    {"pow", -2.0, -1e300, 0.0},
    {"pow", -0.5, 1e300, 0.0},
    {"pow", 2.0, 1e300, inf},
    {"pow", 0.5, 1e300, 0.0},
    {"pow", -2.0, 1025.0, -inf},
    {"pow", -2.0, -1075.0, -0.0},
    {"pow", 0x1p-1074, 1.0, 0x1p-1074},
    {"pow", 0x1.8p-1070, 1.0, 0x1.8p-1070},
};

TEST(Elementary, SpecialValuesAsIeeeAndC99AnnexFSpecify) {
    for (const special_case& c : special_cases) {
        const double got = call(c.fn, c.x, c.y);
        // NaN compares unequal to itself, so it needs its own test; its sign and payload are left
        // open.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << c.fn << "(" << c.x << ", " << c.y << ") = " << got;
        } else {
            // Equality alone treats -0 and +0 as the same, so pow(-0, 3) returning +0 would go
            // unnoticed without the sign check.
            EXPECT_EQ(std::signbit(got), std::signbit(c.expected))
                << c.fn << "(" << c.x << ", " << c.y << ") = " << got;
            EXPECT_EQ(got, c.expected) << c.fn << "(" << c.x << ", " << c.y << ")";
        }
    }
}

// The functions are odd where the mathematics is: the same bits up to sign.
TEST(Elementary, OddFunctionsAreExactlyOdd) {
    for (const double x : {1e-9, 0.1, 0.5, 0.75, 0.999999, 1.0, 2.0, 3.0, 1e5}) {
        // Above 1 asin gives NaN, which would fail the equality even if both sides agreed.
        if (x <= 1.0) {
            EXPECT_EQ(elem_asin(-x), -elem_asin(x)) << x;
        }
        EXPECT_EQ(elem_sin(-x), -elem_sin(x)) << x;
        EXPECT_EQ(elem_tan(-x), -elem_tan(x)) << x;
    }
}

// exp_pair and log_pair (at shift) of n arguments in lanes V, n a multiple
// of the width: exp of hi + lo into exp_out, ln of the doubles with bits
// into log_hi, log_lo.
template <typename V>
void lanes_forms(std::int64_t n, const double* hi, const double* lo, const std::uint64_t* bits,
                 std::int64_t shift, double* exp_out, double* log_hi, double* log_lo) {
    // Each step loads and stores a whole vector, so an n that is not a multiple of the width would
    // run past the ends of the arrays.
    constexpr std::int64_t width = lane_traits<V>::width;
    for (std::int64_t i = 0; i < n; i += width) {
        lanes_store<V>(exp_out + i, elementary::exp_pair_lanes<false>(lanes_load<V>(hi + i),
                                                                      lanes_load<V>(lo + i)));
        lane_bits<V> b;
        // Copies the bit patterns unchanged; no conversion between integer and floating point
        // takes place.
        std::memcpy(&b, bits + i, sizeof b);
        lane_ints<V> s{};
        for (std::int64_t l = 0; l < width; ++l) s[l] = shift;
        const pair_of<V> l = elementary::log_pair_lanes<V>(b, s);
        lanes_store<V>(log_hi + i, l.hi);
        lanes_store<V>(log_lo + i, l.lo);
    }
}

#if QELM_LANE_QUAD
// Compiled for AVX2 and FMA whatever the rest of the program targets, so it may be called only
// after use_avx2_fma() has confirmed the processor has them.
QELM_TARGET_AVX2_FMA __attribute__((flatten)) void quad_forms(std::int64_t n, const double* hi,
                                                              const double* lo,
                                                              const std::uint64_t* bits,
                                                              std::int64_t shift, double* exp_out,
                                                              double* log_hi, double* log_lo) {
    lanes_forms<lane_quad>(n, hi, lo, bits, shift, exp_out, log_hi, log_lo);
}
#endif

// Stricter than ==: tells -0 from +0, and accepts two NaNs only if their bits match.
bool same_double(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The lanes forms of exp_pair and log_pair (the series' set-up and finish
// run them) give every lane the bits of the scalar form, across the fast
// range, its edges (exp's special arguments lane by lane among fast ones)
// and the log's table subintervals and exponents.
TEST(Elementary, LanesFormsGiveTheScalarBits) {
    // hi, lo and bits run in parallel and must end up equally long. Their common length, 4000, is
    // a multiple of both two and four, as lanes_forms requires.
    std::vector<double> hi, lo;
    std::vector<std::uint64_t> bits;
    for (const double x :
         {0.0,    -0.0,   1e-310, -1e-300, 707.9, -707.9, 708.0, -708.0, 709.7, 709.8,
          -745.1, -745.2, -760.0, inf,     -inf,  nan,    1.0,   -1.0,   0.5,   0x1p-30}) {
        hi.push_back(x);
        // A tail far below the last place of hi. For an infinite or NaN hi the product would not
        // be finite either, so the tail is 0.
        lo.push_back(std::isfinite(x) ? x * 0x1p-60 : 0.0);
    }
    // A linear congruential generator modulo 2^64 with a fixed seed, so each run tests the same
    // arguments. The shift drops the weak low bits and leaves 53, which convert to double exactly.
    std::uint64_t state = 0x9e3779b97f4a7c15;
    auto next = [&state]() {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return state >> 11;
    };
    while (hi.size() < 4000) {
        const double u = static_cast<double>(next()) * 0x1p-53;  // [0, 1)
        // Covers [-750, 750), past both ends of exp's range: overflow near 709.78 and underflow to
        // zero near -745.13. For example, u = 0.75 gives 375.
        const double x = (u - 0.5) * 1500.0;
        hi.push_back(x);
        // A random tail of either sign, at most |x| * 2^-53 in size, so it stays within about one
        // ulp of hi.
        lo.push_back(x * (static_cast<double>(next()) * 0x1p-53 - 0.5) * 0x1p-52);
    }
    // Chosen edges first: 0.6875 and 1.375 each with the double just below, 1 with both
    // neighbours, and the smallest and largest normal doubles.
    for (const double x :
         {1.0, 0x1.6p-1, std::nextafter(0x1.6p-1, 0.0), 0x1.6p0, std::nextafter(0x1.6p0, 0.0),
          std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0), 0x1p-1022, 0x1.fffffffffffffp1023}) {
        std::uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        bits.push_back(b);
    }
    while (bits.size() < hi.size()) {
        // Positive normals: every exponent, every table subinterval.
        const std::uint64_t b = (next() % 0x7fe0000000000000) + 0x0010000000000000;
        bits.push_back(b);
    }
    const std::int64_t n = static_cast<std::int64_t>(hi.size());
    std::vector<double> e(hi.size()), l_hi(hi.size()), l_lo(hi.size());
    // Captures the output vectors by reference and compares whatever they hold now, so it must
    // follow directly on the run it checks; the next run overwrites them. The shift has to be the
    // one that run used, since the scalar log is recomputed with it.
    auto check = [&](const char* lanes, std::int64_t shift) {
        for (std::int64_t i = 0; i < n; ++i) {
            EXPECT_TRUE(same_double(e[i], elementary::exp_pair(hi[i], lo[i])))
                << lanes << " exp(" << hi[i] << " + " << lo[i] << ")";
            const double_double l = elementary::log_pair(bits[i], shift);
            EXPECT_TRUE(same_double(l_hi[i], l.hi) && same_double(l_lo[i], l.lo))
                << lanes << " log of bits " << bits[i] << " shift " << shift;
        }
    };
    for (const std::int64_t shift : {0, -52}) {
#if QELM_LANE_VECTORS
        lanes_forms<lane_pair>(n, hi.data(), lo.data(), bits.data(), shift, e.data(), l_hi.data(),
                               l_lo.data());
        check("pairs", shift);
#endif
#if QELM_LANE_QUAD
        // Decided at run time: on a processor without AVX2 and FMA the four-lane form is skipped
        // rather than failed.
        if (use_avx2_fma()) {
            quad_forms(n, hi.data(), lo.data(), bits.data(), shift, e.data(), l_hi.data(),
                       l_lo.data());
            check("quads", shift);
        }
#endif
    }
}

}  // namespace
