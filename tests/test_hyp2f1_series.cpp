// The series about its largest term and its three helpers: values and
// logarithms against high-precision references on every path (peak at 0,
// Gamma path, log-Gamma path, high peaks with want_log), plus the helpers'
// branch boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "specfun/specfun.h"
#include "test_util.h"

namespace qelm {
namespace {

using qelm_test::check_table;
using qelm_test::ref_case;
using qelm_test::ulp_error;
using qelm_test::ulp_of;

struct series_case {
    double a, b, c, x;
    std::int32_t k;  // index of the largest term
    double value;    // 2F1, or infinity where it overflows a double
    double log_value;
};

constexpr double inf = std::numeric_limits<double>::infinity();

double series_value(double a, double b, double c, double x) {
    return hyp2f1_series(a, b, c, x, false);
}
double series_log(double a, double b, double c, double x) {
    return hyp2f1_series(a, b, c, x, true);
}

// Reference: mpmath.hyp2f1(a, b, c, x, maxterms=10**7) and its log at
// mp.dps = 50, rounded to the nearest double; k from the peak formula.
const series_case series_table[] = {
    // k = 0: the forward sum alone.
    {0.5, 0.7, 2.0, 0.3, 0, 1.0606027386135939, 0.0588373678537024},
    {1.25, 0.5, 1.5, 0.45, 0, 1.276419029850012, 0.24405852431270297},
    {40.0, 0.5, 30.0, 0.9, 0, 248.1087810851829, 5.513867283401466},
    {50.5, 0.5, 1.5, 0.02, 0, 1.4732555442563622, 0.38747460801158895},
    // 1 <= k < 10, parameters below 10: the Gamma path.
    {3.0, 1.5, 2.5, 0.8, 3, 20.33717178346172, 3.0124503339250324},
    {2.5, 4.5, 3.5, 0.49, 2, 9.07826456087092, 2.2058830466885957},
    {9.5, 9.75, 2.5, 0.3, 8, 9449.701694694259, 9.15373845329053},
    {1.5, 2.5, 0.75, 0.6, 3, 39.59687871603532, 3.678750294851813},
    // k < 10 but a >= 10, and k >= 10 (also with all parameters below 10):
    // the log-Gamma path.
    {12.5, 2.0, 3.0, 0.5, 9, 911.5342134834265, 6.815129128777341},
    {20.0, 10.5, 16.5, 0.7, 29, 7854802.180369864, 15.876635645442564},
    {5.0, 5.0, 1.5, 0.9, 69, 5765952807.514068, 22.475236251514847},
    {7.5, 9.5, 9.9, 0.95, 116, 1933799427.747559, 21.382752520092463},
    {2.5, 3.5, 1.5, 0.9, 32, 69570.10852370442, 11.150090278837476},
    {30.5, 31.0, 1.5, 0.9, 545, 2.1289882869714514e+75, 173.44952885879226},
    // High peaks: only the logarithm is representable.
    {200.0, 200.5, 1.5, 0.9, 3678, inf, 1178.296434946286},
    {1000.5, 1001.0, 1.5, 0.9, 18477, inf, 5931.236642075906},
    {12000.0, 12000.5, 1.5, 0.6, 41234, inf, 35744.72024352573},
};

// The result carries the absolute error of ln t_k into its logarithm and,
// as a relative error, into its value.  On the log-Gamma path ln t_k is a
// sum of six log-Gamma values up to L = (m + k) ln(m + k), m the largest
// parameter, each good to about an ulp, hence a bound of 4 eps L; the
// summation and the final rounding add a few eps (1 + |ln 2F1|).
double error_bound(const series_case& r) {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    const double m = std::fmax(r.a, std::fmax(r.b, r.c));
    const bool gamma_path = r.k < 10 && m < 10.0;
    const double peak_log = gamma_path ? 0.0 : (m + r.k) * std::log(m + r.k);
    return 4.0 * eps * (peak_log + 1.0 + std::fabs(r.log_value));
}

// A peak of moderate index behind large log-Gamma values is taken from the
// product of the term ratios, so the value is good to a few roundings per
// index instead of an ulp of each log-Gamma value (cases of the table above,
// same references).
TEST(Hyp2f1Series, ModeratePeakValueFromTheProductOfRatios) {
    const series_case cases[] = {
        {20.0, 10.5, 16.5, 0.7, 29, 7854802.180369864, 15.876635645442564},
        {5.0, 5.0, 1.5, 0.9, 69, 5765952807.514068, 22.475236251514847},
        {7.5, 9.5, 9.9, 0.95, 116, 1933799427.747559, 21.382752520092463},
        {30.5, 31.0, 1.5, 0.9, 545, 2.1289882869714514e+75, 173.44952885879226},
    };
    // sqrt(k) growth of independent roundings, with room: 4 + 2 sqrt(5 k).
    std::vector<ref_case<4>> values;
    for (const series_case& r : cases)
        values.push_back({{r.a, r.b, r.c, r.x}, r.value, 4.0 + 2.0 * std::sqrt(5.0 * r.k)});
    check_table("hyp2f1_series", series_value, values);
}

// The bound of each case as ulps of its value (a relative bound) and of its
// logarithm (an absolute bound); a value beyond the double range must be +Inf.
TEST(Hyp2f1Series, MatchesReference) {
    std::vector<ref_case<4>> values, logs;
    for (const series_case& r : series_table) {
        const double bound = error_bound(r);
        values.push_back(
            {{r.a, r.b, r.c, r.x},
             r.value,
             std::isinf(r.value) ? 0.0 : bound * std::fabs(r.value) / ulp_of(r.value)});
        logs.push_back({{r.a, r.b, r.c, r.x}, r.log_value, bound / ulp_of(r.log_value)});
    }
    check_table("hyp2f1_series", series_value, values);
    check_table("hyp2f1_series (log)", series_log, logs);
}

TEST(Hyp2f1Series, DocumentedValues) {
    // Published figure, 17 digits, "within a few units in the last place";
    // it lies 4 ulps (1.4e-14) above the value (mpmath: 20.3371717834617204).
    EXPECT_NEAR(hyp2f1_series(3.0, 1.5, 2.5, 0.8, false), 20.337171783461734, 3e-14);
    // Peak at 29: the plain series from n = 0, summed in double precision,
    // agrees to about 1e-13.
    double term = 1.0;
    double sum = 1.0;
    for (int n = 0; n < 400; ++n) {
        term = term * (20.0 + n) * (10.5 + n) / (16.5 + n) / (n + 1.0) * 0.7;
        sum += term;
    }
    EXPECT_NEAR(hyp2f1_series(20.0, 10.5, 16.5, 0.7, false) / sum, 1.0, 1e-13);
}

TEST(Hyp2f1Series, ZeroArgument) {
    for (double a : {0.5, 3.0, 1e4}) {
        EXPECT_EQ(hyp2f1_series(a, 2.5, 1.5, 0.0, false), 1.0);
        EXPECT_EQ(hyp2f1_series(a, 2.5, 1.5, 0.0, true), 0.0);
    }
}

TEST(Hyp2f1Series, PeakBeyondIndexRangeStaysDefined) {
    // A peak index beyond 2^31 - 1 is held at 2^31 - 1.  The sums about that
    // index are not the series' peak, so only definedness is asserted: no
    // trap and no NaN (the capped sums overflow to +inf here).  A NaN
    // argument gives NaN.
    const double lv = hyp2f1_series(1e10, 1e10, 1.5, 0.5, true);
    EXPECT_FALSE(std::isnan(lv));
    EXPECT_TRUE(std::isnan(hyp2f1_series(2.0, 3.0, 1.5, std::nan(""), false)));
    EXPECT_TRUE(std::isnan(hyp2f1_series(std::nan(""), 3.0, 1.5, 0.5, true)));
}

TEST(StirlingErr, TableAndSeriesBranches) {
    struct case_t {
        std::int32_t n;
        double expected;  // mpmath: loggamma(n+1) - (n+1/2) ln n + n - ln sqrt(2 pi)
    };
    const case_t cases[] = {
        {1, 0.08106146679532726},
        {15, 0.005554733551962801},
        {16, 0.0052076559196096404},
        {35, 0.002380887608234112},
        {36, 0.002314755290514684},
        {80, 0.0010416612415616192},
        {81, 0.0010288013577107774},
        {500, 0.00016666664444446984},
        {501, 0.0001663339765799327},
        {100000, 8.333333333305556e-07},
        {2147483647, 3.8805107293714974e-11},
    };
    // delta(n) enters ln t_k as an absolute quantity: the series are cut
    // where the first omitted term is about 1e-16 (at n = 16, 36, 81, 501), so
    // the absolute error is bounded, not the relative one.
    double worst = 0.0;
    double worst_ulps = 0.0;
    for (const case_t& c : cases) {
        const double err = std::fabs(stirling_err(c.n) - c.expected);
        EXPECT_LE(err, 2e-16) << c.n;
        worst = std::fmax(worst, err);
        worst_ulps = std::fmax(worst_ulps, ulp_error(stirling_err(c.n), c.expected));
    }
    EXPECT_LE(ulp_error(stirling_err(15), 0.005554733551962801), 0.0);
    std::printf("stirling_err: max error %.2g absolute (%.0f ulps)\n", worst, worst_ulps);
    EXPECT_EQ(stirling_err(0), 0.0);
    const double s0 = 0.08333333333333333, s1 = 0.002777777777777778;
    EXPECT_EQ(stirling_err(100000), (s0 - s1 / 1e10) / 100000.0);
}

TEST(DevianceTerm, SeriesNearPeakAndDirectFormAway) {
    // {{k, x}, mpmath: k ln(k/x) + x - k at 50 digits, ulps}
    const ref_case<2> cases[] = {
        {{10, 10.5}, 0.01209835830567997, 4},  // series: |k - x| < 0.1 (k + x)
        {{100, 99.0}, 0.005033585350144119, 4},
        {{1000, 1000.001}, 4.999996666432699e-10, 4},
        {{1, 1.05}, 0.001209835830567999, 4},
        {{50, 45.5}, 0.21553397356206636, 4},
        {{2147483647, 2147483000.0}, 9.746502253104892e-05, 4},
        {{5, 0.3}, 9.367053583800182, 4},  // direct form
        {{1, 3.0}, 0.9013877113318903, 4},
        {{20, 14.0}, 1.1334988787746476, 8},
        {{3, 0.8}, 1.7652675199469583, 4},
    };
    check_table(
        "deviance_term",
        [](double k, double x) { return deviance_term(static_cast<std::int32_t>(k), x); }, cases);
}

TEST(Log1pAcc, CorrectedNearZeroDirectBeyond) {
    EXPECT_EQ(log1p_acc(1e-17), 1e-17);  // 1 + s rounds to 1; the correction is s
    EXPECT_EQ(log1p_acc(0.0), 0.0);
    EXPECT_EQ(log1p_acc(-0.5), std::log(0.5));
    EXPECT_EQ(log1p_acc(0.376), std::log(1.376));
    // {{s}, mpmath log1p at 50 digits, ulps}
    const ref_case<1> cases[] = {
        {{1e-10}, 9.999999999500001e-11, 2}, {{3e-08}, 2.9999999550000006e-08, 2},
        {{0.3}, 0.26236426446749106, 2},     {{-0.3}, -0.35667494393873234, 2},
        {{0.375}, 0.3184537311185346, 2},    {{-0.375}, -0.4700036292457356, 2},
        {{0.376}, 0.31918073951115195, 2},   {{2.5}, 1.252762968495368, 2},
        {{-0.9}, -2.302585092994046, 2},
    };
    check_table("log1p_acc", log1p_acc, cases);
}

// The cap of 50000 terms a side is reported, and only when it cut a sum
// short.  2F1(1, 1; 3/2; x) = arcsin(sqrt x) / sqrt(x (1 - x)) (mpmath, 40
// digits) has its peak at 0 and terms falling like x^n / sqrt(n): at
// x = 0.999 about 37000 of them reach the tolerance, at x = 1 - 2^-30 the cap
// stops the sum at a small fraction of the value.  Peaks of index ~5e8 with a
// width of ~1e4 (the even left interval at orders near 2^31) need more than
// the cap on both sides.
TEST(Hyp2f1SeriesCap, ReportedExactlyWhenASideIsCutShort) {
    struct cap_case {
        double a, b, c, x;
        bool capped;
        double value;  // reference, or 0 where only the flag is checked
    };
    const cap_case cases[] = {
        {1.0, 1.0, 1.5, 0.9, false, 4.163485907994182},
        {1.0, 1.0, 1.5, 0.999, false, 48.69712924207681},
        {12000.0, 12000.5, 1.5, 0.6, false, 0.0},  // peak 41234, both sides converge
        {1.0, 1.0, 1.5, 1.0 - 0x1p-30, true, 51470.854060383004},
        {2147483647.0, 1073741823.5, 1073741824.5, 0.2, true, 0.0},
        // Peak index beyond 2^31 - 1, held there: the sums overflow before
        // either cap, and are not the series.
        {1e10, 1e10, 1.5, 0.5, true, 0.0},
        {2147483647.0, 1073741823.5, 1073741824.5, 9.0 / 11.0, true, 0.0},
    };
    for (const cap_case& r : cases) {
        for (bool want_log : {false, true}) {
            bool capped = !r.capped;
            const double v = hyp2f1_series(r.a, r.b, r.c, r.x, want_log, &capped);
            EXPECT_EQ(capped, r.capped) << r.a << " " << r.b << " " << r.c << " " << r.x;
            if (r.value == 0.0 || want_log) continue;
            if (r.capped) {
                EXPECT_LT(v, 0.5 * r.value) << "a capped sum is a partial sum";
            } else {
                // Converged, to the tolerance's truncation of the tail (a few
                // hundred ulps where the terms fall by 0.999 per step).
                EXPECT_LE(std::fabs(v / r.value - 1.0), 1e-13) << r.x;
            }
        }
    }
    // No peak (NaN) and the single term x = 0: the flag is cleared.
    for (double x : {std::nan(""), 0.0}) {
        bool capped = true;
        hyp2f1_series(2.0, 3.0, 1.5, x, false, &capped);
        EXPECT_FALSE(capped) << x;
    }
}

}  // namespace
}  // namespace qelm
