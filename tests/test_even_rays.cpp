// Even family on the far rays z <= -T and z >= T, and the split point T.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "core/family_constants.h"
#include "qelm/qelm.h"
#include "specfun/ray_sums.h"
#include "test_util.h"

namespace qelm {
namespace {

// Family constants as the driver forms them, for ordered orders v1 >= v2 >= 1.
even_constants make_even(double v1, double v2) {
    return make_even_constants(v1, v2);
}

struct ray_result {
    std::vector<double> re, im;
    bool is_real = true;
};

// Evaluates the points zs on the ray of their sign (all of one sign), all in
// one call, as the driver would with idx = 0..n-1.
ray_result eval_ray(double v1, double v2, const std::vector<double>& zs) {
    const even_constants ec = make_even(v1, v2);
    const std::int64_t n = static_cast<std::int64_t>(zs.size());
    std::vector<std::int64_t> idx(zs.size());
    for (std::int64_t i = 0; i < n; ++i) idx[i] = i;
    const qelm_test::region_output out = qelm_test::run_region(
        qelm_test::even_row(zs[0] < 0 ? "even_left_ray" : "even_right_ray"), ec, zs, idx);
    ray_result r;
    r.re = out.re;
    r.im = out.im;
    r.is_real = zs[0] < 0;
    return r;
}

using qelm_test::ulp_of;

// Values quoted to ten significant digits for these orders.
struct quoted_case {
    double v1, v2, z, re, im;
};

TEST(EvenRays, QuotedValues) {
    const quoted_case cases[] = {
        {1, 1, -7, 0.3801729982, 0},
        {1, 1, -1e6, 1.450865774e-05, 0},
        {3, 1, -7, 0.2068695938, 0},
        {4, 2, -10, 0.02371571614, 0},
        {5, 3, -12, 0.002358066972, 0},
        {10, 2, -20, 0.00343321644, 0},
        {1, 1, 7, -0.3801729982, -0.4534498411},
        {3, 1, 7, -0.2068695938, 0.01417030753},
        {4, 2, 10, 0.02371571614, -0.002416145865},
        {5, 3, 12, -0.002358066972, 0.0003401879069},
    };
    for (const quoted_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.v1 << "," << c.v2 << ") z=" << c.z);
        const ray_result r = eval_ray(c.v1, c.v2, {c.z});
        EXPECT_NEAR(r.re[0], c.re, 6e-10 * std::fabs(c.re));
        EXPECT_NEAR(r.im[0], c.im, 6e-10 * std::fabs(c.im));
        EXPECT_EQ(r.is_real, c.z < 0);
    }
}

// Reference values of F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2), for z > 1 the
// lower-side value F(x - i0), from mpmath 1.3.0 at 60 digits:
//   mp.hyp2f1(v1, v2, (v1+v2+1)/2, x) and, for z > 1, x - 1e-45j.
struct reference_case {
    double v1, v2, z, re, im;
};

// Error allowance in units of the last place of |F|: the prefactors
// exp(v ln u + const) carry the rounding of their exponent, about v1 |ln u|
// units, on top of a few units from the sums.
double allowance_ulps(double v1, double z) {
    return 16.0 + 4.0 * v1 * std::fabs(std::log(2.0 / (1.0 + std::fabs(z))));
}

TEST(EvenRays, MatchHighPrecisionReference) {
    const reference_case cases[] = {
        // left ray; the first row of each order group is at or near -T
        {1, 1, -3.0, 0.6232252401402305, 0.0},
        {1, 1, -1000000.0, 1.4508657738531223e-05, 0.0},
        {2, 2, -4.0, 0.22622172820157613, 0.0},
        {3, 1, -3.0, 0.44564526747370675, 0.0},
        {5, 5, -50.0, 3.1894589218967795e-07, 0.0},
        {10, 10, -7.463993214349308, 1.0488688381342611e-06, 0.0},
        {10, 2, -20.0, 0.003433216440353412, 0.0},
        {12, 4, -100.0, 2.437093856576933e-08, 0.0},
        {30, 30, -20.0, 7.043461632277993e-31, 0.0},
        {50, 50, -20.0, 2.713445979169309e-51, 0.0},
        {100, 100, -87.60872571056629, 1.3912259593891792e-164, 0.0},
        {100, 100, -300.0, 1.7765675363153886e-217, 0.0},
        {101, 1, -25.0, 0.040399340441140054, 0.0},
        {1000, 2, -20.0, 0.002507496148407278, 0.0},
        {1000, 2, -5000.0, 4.012024047612816e-08, 0.0},
        {150, 150, -140.0, 4.556141047665563e-277, 0.0},
        // right ray
        {1, 1, 3.0, -0.6232252401402305, -1.1107207345395915},
        {2, 2, 4.0, 0.22622172820157613, 0.6489245881557779},
        {3, 1, 3.0, -0.44564526747370675, 0.2082601377261734},
        {5, 5, 50.0, -3.1894589218967795e-07, -3.970298605701066e-07},
        {10, 2, 20.0, 0.003433216440353412, 8.42019620418158e-12},
        {12, 4, 100.0, 2.437093856576933e-08, 2.7660833898430083e-21},
        {30, 30, 20.0, 7.043461632277993e-31, 1.6295114056272144e-29},
        {100, 100, 300.0, 1.7765675363153886e-217, 4.477230996921779e-217},
        {1000, 2, 20.0, 0.002507496148407278, 5.01495453398375e-49},
        {101, 1, 25.0, -0.040399340441140054, -3.231841711149449e-48},
        {150, 150, 140.0, 4.556141047665563e-277, 4.888520458914976e-276},
        {7, 3, 100000000.0, -2.6249999999999994e-24, -1.8555031610264725e-54},
        {6, 2, 1000000000000.0, 1.75e-24, 4.123340358536603e-71},
    };
    for (const reference_case& c : cases) {
        const ray_result r = eval_ray(c.v1, c.v2, {c.z});
        const double unit = ulp_of(std::hypot(c.re, c.im));
        const double err_re = std::fabs(r.re[0] - c.re) / unit;
        const double err_im = std::fabs(r.im[0] - c.im) / unit;
        const double allowed = allowance_ulps(c.v1, c.z);
        EXPECT_LE(err_re, allowed) << "(" << c.v1 << "," << c.v2 << ") z=" << c.z;
        EXPECT_LE(err_im, allowed) << "(" << c.v1 << "," << c.v2 << ") z=" << c.z;
        if (c.z < 0) {
            EXPECT_EQ(r.im[0], 0.0);
        }
    }
}

// For v1 = v2 = 1, with x = (1 + z)/2:
//   z <= -3: F = asinh(sqrt(-x)) / (sqrt(-x) sqrt(1 - x));
//   z >= 3:  Re F = -(1/x) artanh(sqrt(y))/sqrt(y), y = 1 - 1/x, which is
//            -acosh(sqrt(x)) / sqrt(x (x - 1)) without the rounding of y,
//            Im F = -(pi/2)/sqrt(x (x - 1)).
TEST(EvenRays, ClosedFormForOrdersOneOne) {
    const double zs_left[] = {-3.0, -7.0, -40.0, -1e3, -1e8, -1e15};
    const double zs_right[] = {3.0, 7.0, 40.0, 1e3, 1e8, 1e15};
    std::vector<double> left(std::begin(zs_left), std::end(zs_left));
    std::vector<double> right(std::begin(zs_right), std::end(zs_right));
    const ray_result l = eval_ray(1, 1, left);
    const ray_result r = eval_ray(1, 1, right);
    for (std::size_t i = 0; i < left.size(); ++i) {
        const double x = (1.0 + left[i]) / 2.0;
        const double f = std::asinh(std::sqrt(-x)) / (std::sqrt(-x) * std::sqrt(1.0 - x));
        EXPECT_NEAR(l.re[i], f, allowance_ulps(1, left[i]) * ulp_of(f)) << "z=" << left[i];
    }
    for (std::size_t i = 0; i < right.size(); ++i) {
        const double x = (1.0 + right[i]) / 2.0;
        const double re = -std::acosh(std::sqrt(x)) / std::sqrt(x * (x - 1.0));
        const double im = -(3.141592653589793 / 2.0) / std::sqrt(x * (x - 1.0));
        const double unit = ulp_of(std::hypot(re, im));
        EXPECT_NEAR(r.re[i], re, allowance_ulps(1, right[i]) * unit) << "z=" << right[i];
        EXPECT_NEAR(r.im[i], im, allowance_ulps(1, right[i]) * unit) << "z=" << right[i];
    }
}

// An infinite z gives a NaN real part (0 * infinity in the logarithmic
// series) and neither spoils nor holds up its neighbours.
TEST(EvenRays, InfinityGivesNanAndLeavesOthersIntact) {
    const double inf = std::numeric_limits<double>::infinity();
    struct side {
        std::vector<double> with_inf;
        std::vector<double> alone;
    };
    const side sides[] = {{{-7.0, -inf, -1e3}, {-7.0, -1e3}}, {{7.0, inf, 1e3}, {7.0, 1e3}}};
    const double orders[][2] = {{1, 1}, {4, 2}};
    for (const auto& o : orders) {
        for (const side& s : sides) {
            const ray_result r = eval_ray(o[0], o[1], s.with_inf);
            const ray_result a = eval_ray(o[0], o[1], s.alone);
            EXPECT_TRUE(std::isnan(r.re[1]));
            EXPECT_EQ(r.im[1], 0.0);
            // It adds no passes, so the neighbours are bit for bit as alone.
            EXPECT_EQ(r.re[0], a.re[0]);
            EXPECT_EQ(r.re[2], a.re[1]);
            EXPECT_EQ(r.im[0], a.im[0]);
            EXPECT_EQ(r.im[2], a.im[1]);
        }
    }
}

TEST(EvenRays, PassLimitAndEarlyStop) {
    const even_constants ec = make_even(4, 2);
    // Converging elements stop after a few dozen passes; an infinite z
    // (coefficient 0, bracket infinite) does not keep them running, and one
    // that never settles (a NaN coefficient) runs to the limit and is
    // reported pending, as are all elements stopped by a short cap.
    const double u_ok[] = {2.0 / (1.0 + 10.0), 2.0 / (1.0 + 1e3)};
    const double u_inf[] = {2.0 / (1.0 + 10.0), 0.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    enum series_case { converging, infinite_z, nan_coefficient, short_cap };
    for (const series_case sc : {converging, infinite_z, nan_coefficient, short_cap}) {
        SCOPED_TRACE(static_cast<int>(sc));
        const double* u = sc == infinite_z || sc == nan_coefficient ? u_inf : u_ok;
        double bracket[2], coef[2], sum[2];
        for (int i = 0; i < 2; ++i) {
            bracket[i] = u[i] > 0 ? 1.0 - std::log(u[i]) : std::numeric_limits<double>::infinity();
            coef[i] = u[i] > 0 ? std::pow(u[i], 4.0) : 0.0;
            sum[i] = coef[i] * bracket[i];
        }
        if (sc == nan_coefficient) coef[1] = nan;
        const std::int32_t cap = sc == short_cap ? 3 : log_series_max_passes;
        double u_run[] = {u[0], u[1]};
        double u_lo[] = {0.0, 0.0};
        double sum_lo[] = {0.0, 0.0};
        double order[4];
        const log_series_outcome o =
            run_log_series(2, u_run, u_lo, bracket, coef, sum, sum_lo, order, ec.v1, ec.m, cap);
        switch (sc) {
            case converging:
            case infinite_z:
                EXPECT_GT(o.passes, 5);
                EXPECT_LT(o.passes, 60);
                EXPECT_EQ(o.pending, 0);
                break;
            case nan_coefficient:
                EXPECT_EQ(o.passes, log_series_max_passes);
                EXPECT_EQ(o.pending, 1);
                break;
            case short_cap:
                EXPECT_EQ(o.passes, 3);
                EXPECT_EQ(o.pending, 2);
                break;
        }
        if (sc == infinite_z || sc == nan_coefficient) {
            EXPECT_TRUE(std::isnan(sum[1]));
        }
    }
    // Far out with large order the log term underflows; the value is the
    // finite sum alone: (4, 2) at z = -1e100 is 2.5e-200 (mpmath).
    const ray_result r = eval_ray(4, 2, {-1e100, -10.0});
    EXPECT_NEAR(r.re[0], 2.5e-200, allowance_ulps(4, 1e100) * ulp_of(2.5e-200));
    EXPECT_NEAR(r.re[1], 0.02371571614, 6e-10 * 0.02371571614);
}

// The series stops each element once no later pass can change its sum (the
// elements ordered by u, the smallest stopping first): every element must keep
// the bits of a run to the common last pass, as in a run beside the slowest
// element alone (too few elements to be ordered), and the pass count must stay.
// Points log-spaced over the ray from T outward, one near the double range's
// top and one where the first terms are formed scaled.
TEST(EvenRays, StoppedElementsKeepTheirBits) {
    for (const auto& orders : {std::pair<double, double>{3, 1}, {2, 2}, {40, 10}, {1000, 2}}) {
        SCOPED_TRACE(orders.first);
        const even_constants ec = make_even(orders.first, orders.second);
        const ray_sum_constants sc = make_ray_constants(ec).sums;
        std::vector<double> z;
        for (int i = 0; i < 61; ++i) z.push_back(ec.t_split * std::pow(10.0, i / 15.0));
        z.push_back(1e300);
        z.push_back(1e160);
        const std::int64_t n = static_cast<std::int64_t>(z.size());
        auto sums = [&](const std::vector<double>& zs, std::vector<double>& s1,
                        std::vector<double>& s2) {
            const std::size_t count = zs.size();
            std::vector<double> u(count), u_lo(count), work(5 * count);
            s1.assign(count, 0.0);
            s2.assign(count, 0.0);
            for (std::size_t i = 0; i < count; ++i) {
                const double_double a = ray_argument(zs[i]);
                u[i] = a.hi;
                u_lo[i] = a.lo;
            }
            const log_series_outcome o =
                ray_sums(static_cast<std::int64_t>(count), u.data(), u_lo.data(), sc, 1.0, 1.0,
                         work.data(), s1.data(), s2.data(), nullptr, nullptr);
            for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(u[i], ray_argument(zs[i]).hi);
            return o.passes;
        };
        std::vector<double> s1, s2, p1, p2;
        const std::int32_t passes = sums(z, s1, s2);
        // The slowest element is the one at T (largest u).
        for (std::int64_t i = 1; i < n; ++i) {
            SCOPED_TRACE(z[i]);
            EXPECT_EQ(sums({z[0], z[i]}, p1, p2), passes);
            EXPECT_TRUE(qelm_test::same_bits(p2[1], s2[i]));
            EXPECT_TRUE(qelm_test::same_bits(p1[1], s1[i]));
        }
    }
}

// The split point's form of the passes: the arithmetic of the rays' form, with
// sums beyond 2^512 rescaled exactly.  At u = 2/21 and
// v1 = 4850 the terms grow by about 2^700 from a first coefficient of 1; the
// series started at 2^-512 needs no rescaling and must give the same bits.
TEST(EvenRays, SeriesWithMassRescalesExactly) {
    const double v1 = 4850;
    const std::int32_t m = 3;
    const double u = 2.0 / 21.0;
    const double bracket_0 = 0.25 - std::log(u);
    struct run {
        log_series_mass series;
        log_series_outcome outcome;
    };
    auto with_mass = [&](double coef_0) {
        run r{{bracket_0, coef_0, coef_0 * bracket_0, std::fabs(coef_0 * bracket_0), 0}, {}};
        r.outcome = run_log_series_with_mass(u, r.series, v1, m);
        return r;
    };
    const run unscaled = with_mass(1.0);
    const run prescaled = with_mass(0x1p-512);
    EXPECT_EQ(unscaled.series.scale_bits, 512);
    EXPECT_EQ(prescaled.series.scale_bits, 0);
    EXPECT_EQ(unscaled.outcome.pending, 0);
    EXPECT_EQ(unscaled.outcome.passes, prescaled.outcome.passes);
    EXPECT_TRUE(qelm_test::same_bits(unscaled.series.sum, prescaled.series.sum));
    EXPECT_TRUE(qelm_test::same_bits(unscaled.series.sum_abs, prescaled.series.sum_abs));
    EXPECT_GE(unscaled.series.sum_abs, std::fabs(unscaled.series.sum));

    // The rays' form (brackets and u in pairs), run for as many passes,
    // agrees to the split point's own measure, eps times the mass.
    double u_run = u, zero = 0.0, bracket = bracket_0, order[2];
    double coef = 0x1p-512, sum = coef * bracket_0, sum_lo = 0.0;
    run_log_series(1, &u_run, &zero, &bracket, &coef, &sum, &sum_lo, order, v1, m,
                   prescaled.outcome.passes);
    EXPECT_NEAR(sum, prescaled.series.sum, 1e-13 * prescaled.series.sum_abs);
    EXPECT_NEAR(coef, prescaled.series.coef, 1e-12 * std::fabs(prescaled.series.coef));
}

// Former worst cases of the rays (tests/data/accuracy_cases*.txt and the
// guard's sample, correctly rounded references): with the Gamma ratios and the
// exponents in pairs they stay within 16 ulps where a rounded exponent cost up
// to 7e4 ulps.  At (50, 50), |z| = 20.25 the brackets change sign and the
// series cancels 15-fold: bracket increments rounded per pass cost 19 ulps.
TEST(EvenRays, LargeOrdersWithinSixteenUlps) {
    const reference_case cases[] = {
        {30, 30, -0x1.4000000000004p+4, 0x1.c9259471c1300p-101, 0},
        {50, 50, -0x1.43fd7e5dc7b7bp+4, 0x1.219fcefa0af0fp-169, 0},
        {50, 50, 0x1.43fd7e5dc7b7bp+4, 0x1.219fcefa0af0fp-169, 0x1.51f9ebeb036cep-162},
        {99, 1, 0x1.4000000000000p+4, -0x1.9dc4d133ff2b2p-5, 0x1.ef3a05a44c32cp-424},
        {150, 150, -0x1.08d9e71031662p+7, 0x1.e7237abf692c4p-907, 0},
        {1000, 2, -0x1.249ad2594c37dp+332, 0x1.8916b884a54c3p-665, 0},
        {2001, 1, -0x1.249ad2594c37dp+332, 0x1.c02c44ad023a7p-333, 0},
        {10000, 10, -0x1.40000035afe53p+4, 0x1.ba396731c7efbp-44, 0},
        {10000, 10, 0x1.52018b55b40dbp+6, 0x1.ff9a7dae8e29dp-65, 0},
    };
    for (const reference_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.v1 << "," << c.v2 << ") z=" << c.z);
        const ray_result r = eval_ray(c.v1, c.v2, {c.z});
        EXPECT_LE(qelm_test::ulp_error(r.re[0], c.re), 16.0);
        if (c.im != 0) {
            EXPECT_LE(qelm_test::ulp_error(r.im[0], c.im), 16.0);
        }
    }
}

// Values below the normal range keep their digits: the first terms are formed
// scaled up where they would be subnormal, and the sums scaled back once.  At
// (2, 2), z = -1.1e162 the coefficient was one subnormal ulp and the value
// came out twice the true one (180 ulps); the real part on z >= T mirrors it.
// Reference: the accuracy guard's sample (mpmath at two agreeing precisions).
TEST(EvenRays, SubnormalValuesKeepTheirDigits) {
    const double z = -0x1.3479d65b52724p+538;
    const double value = 0x0.00000000000c1p-1022;
    EXPECT_LE(qelm_test::ulp_error(eval_ray(2, 2, {z}).re[0], value), 2.0);
    EXPECT_LE(qelm_test::ulp_error(eval_ray(2, 2, {-z}).re[0], value), 2.0);
}

// Ordinary ray inputs, from T to far out and infinite, raise no note.
TEST(EvenRays, NoNoteOnOrdinaryInputs) {
    const double inf = std::numeric_limits<double>::infinity();
    const double orders[][2] = {{1, 1},    {4, 2},       {30, 30},    {100, 100},
                                {1000, 2}, {2000, 2000}, {5000, 3000}};
    for (const auto& o : orders) {
        const even_constants ec = make_even(o[0], o[1]);
        const double t = ec.t_split;
        const std::vector<double> left = {-inf, -1e300, -1e6, -2.0 * t, -t};
        const std::vector<double> right = {t, 2.0 * t, 1e6, 1e300, inf};
        EXPECT_EQ(qelm_test::run_region(qelm_test::even_row("even_left_ray"), ec, left).notes,
                  note_none)
            << o[0] << "," << o[1];
        EXPECT_EQ(qelm_test::run_region(qelm_test::even_row("even_right_ray"), ec, right).notes,
                  note_none)
            << o[0] << "," << o[1];
    }
}

// The two rays at mirrored points: real parts equal up to the sign (-1)^v2.
TEST(EvenRays, MirroredPointsGiveRealPartsOfOppositeSign) {
    const even_constants ec = make_even(5, 3);
    const std::vector<double> z = {-12.0, 12.0, -30.0, 30.0, -1e4, 1e4};
    const std::vector<double> left =
        qelm_test::run_region(qelm_test::even_row("even_left_ray"), ec, z, {0, 2, 4}).re;
    const qelm_test::region_output right =
        qelm_test::run_region(qelm_test::even_row("even_right_ray"), ec, z, {1, 3, 5});
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(right.re[2 * k + 1], -left[2 * k], 4 * ulp_of(left[2 * k]));
        EXPECT_NE(right.im[2 * k + 1], 0.0);
    }
    EXPECT_NEAR(left[0], 0.002358066972, 6e-10 * 0.002358066972);
    EXPECT_NEAR(right.im[1], 0.0003401879069, 6e-10 * 0.0003401879069);
}

TEST(EvenRays, RightRayMakesTheCallComplexEvenForZeroImaginaryPart) {
    // z = +inf: imaginary part exactly 0, the result complex all the same.
    double v1 = 2, v2 = 2;
    const double z = std::numeric_limits<double>::infinity();
    double re = 0, im = 1;
    bool is_real = true;
    qelm::eval_hyp2f1_vec(v1, v2, &z, &re, &im, 1, is_real);
    EXPECT_EQ(im, 0.0);
    EXPECT_FALSE(is_real);
}

// Split point.  r = (2 - e)/e from the digamma combination, references
// from mpmath.digamma at 40 digits.
struct split_case {
    double v1;
    std::int32_t m;
    double expected;
    double tolerance;
};

TEST(SplitPoint, BasicRuleAndMovedSplit) {
    const split_case cases[] = {
        // basic rule T = min(20, max(3, r)), quoted values
        {1, 0, 3.0, 0.0},  // r = -0.5
        {3, 1, 3.0, 0.0},  // r = 2.695
        {4, 1, 4.1561, 5e-5},
        {10, 0, 7.4640, 5e-5},
        {20, 0, 16.367, 5e-4},
        {30, 0, 20.0, 0.0},                   // r = 25.27, ray sound at 20
        {100, 49, 20.0, 0.0},                 // (100, 2): finite sum carries the value
        {220, 20, 20.0, 0.0},                 // (220, 180)
        {2147483647, 1073741823, 20.0, 0.0},  // (2147483647, 1)
        // ray at |z| = 20 cancels: T moves out to r
        {60, 0, 51.987528032851963, 1e-12},
        {100, 0, 87.608725710566094, 1e-12},
        {200, 0, 176.66215968716209, 1e-12},
        {300, 0, 265.71571848589059, 1e-12},
        {1000, 0, 889.09097801483321, 1e-12},
        {202, 2, 320.56259622584747, 1e-12},  // (202, 198)
        // ray sound at 20 but cancelling by more than 4 there: T steps out
        // by 1.25 to where it does not
        {50, 0, 31.25, 0.0},   // r = 43.1
        {61, 1, 31.25, 0.0},   // (61, 59)
        {300, 19, 25.0, 0.0},  // (300, 262)
        // and is capped
        {2000, 0, 1000.0, 0.0},
        {2147483647, 0, 1000.0, 0.0},
    };
    for (const split_case& c : cases) {
        EXPECT_NEAR(t_split(c.v1, c.m), c.expected, c.tolerance * c.expected)
            << "v1=" << c.v1 << " m=" << c.m;
    }
}

// Next to |z| = 20, where the rays cancel by up to the factor 32 for these
// pairs (the old split there gave 80 ulps at (61, 59), 87 at (300, 262)),
// the value is within a few ulps: T has stepped out past the cancellation.
// References: tools/reference.py (mpmath, two agreeing precisions).
TEST(SplitPoint, NoCancellingRayNextToTwenty) {
    struct near_twenty_case {
        double v1, v2, z, re, im;
    };
    const near_twenty_case cases[] = {
        {61, 59, -20.0000002, 1.9231183517382403e-61, 0.0},
        {121, 109, -20.0000002, 1.5633345361297105e-116, 0.0},
        {300, 262, -20.0000002, 1.492596365624134e-282, 0.0},
        {50, 50, 20.000000000000014, 2.713445979169218e-51, 4.301723748477555e-49},
        {61, 59, 20.000000000000007, -1.923119439660769e-61, 5.671933353742717e-59},
    };
    for (const near_twenty_case& c : cases) {
        double re = 0, im = 0;
        bool is_real = true;
        qelm::eval_hyp2f1_vec(c.v1, c.v2, &c.z, &re, &im, 1, is_real);
        EXPECT_LE(std::fabs(re - c.re), 8 * ulp_of(c.re)) << c.v1 << " " << c.v2 << " " << c.z;
        if (c.im != 0.0) {
            EXPECT_LE(std::fabs(im - c.im), 8 * ulp_of(c.im)) << c.v1 << " " << c.z;
        }
    }
}

// Where the split moved, the ray is accurate from T outwards: the quoted
// cancellation at z = -20 for (200, 200) (seven digits) is gone at z = -T.
TEST(SplitPoint, RayAccurateAtMovedSplit) {
    const double v1 = 100;
    const double t = t_split(v1, 0);
    const ray_result r = eval_ray(v1, v1, {-t});
    // mpmath: F(100, 100; 100.5; (1 - T)/2) at T = 87.60872571056629
    const double ref = 1.3912259593891792e-164;
    EXPECT_NEAR(r.re[0], ref, allowance_ulps(v1, t) * ulp_of(ref));
}

}  // namespace
}  // namespace qelm
