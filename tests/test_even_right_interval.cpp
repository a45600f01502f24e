// Even family on 1 < z < T: F(x - i0) from the connection formula about x = 1,
// checked against published figures, the closed form for v1 = v2 = 1, and
// high-precision references, including orders whose factors leave the double
// range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "core/family_constants.h"
#include "specfun/exp.h"
#include "specfun/pow.h"
#include "specfun/specfun.h"
#include "test_util.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double pi = 3.141592653589793;

using qelm_test::ulp_error;

// The right interval's value at z alone, for ordered orders v1 >= v2 >= 1
// (v1 + v2 even) with the driver's per-call constants.
qelm_test::value_pair evaluate_one(std::int32_t v1, std::int32_t v2, double z) {
    return qelm_test::evaluate_alone(qelm_test::even_row("even_right_interval"),
                                     qelm::make_even_constants(v1, v2), z);
}

// Figures of the function's definition, rounded to the digits shown; the
// tolerance is one unit of the last digit given.
TEST(EvenRightInterval, PublishedFigures) {
    struct figure {
        std::int32_t v1, v2;
        double z, re, im, unit_re, unit_im;
    };
    const figure figures[] = {
        {1, 1, 2.0, -0.7603459963, -1.8137993642, 1e-10, 1e-10},
        {4, 2, 3.0, 0.2105848765, -0.3904877582, 1e-10, 1e-10},
        {5, 3, 2.5, -0.1574154901, 1.616720612, 1e-10, 1e-9},
    };
    for (const figure& f : figures) {
        SCOPED_TRACE(testing::Message() << "(" << f.v1 << "," << f.v2 << ") z=" << f.z);
        const qelm_test::value_pair w = evaluate_one(f.v1, f.v2, f.z);
        EXPECT_NEAR(w.re, f.re, f.unit_re);
        EXPECT_NEAR(w.im, f.im, f.unit_im);
    }
}

// v1 = v2 = 1: Re = -(1/x) artanh(sqrt y)/sqrt y, Im = -(pi/2)/sqrt(x(x - 1)),
// with y = (z - 1)/(z + 1); both closed forms are good to a few ulps in double.
TEST(EvenRightInterval, UnitOrdersClosedForm) {
    for (double z : {1.0 + 0x1p-40, 1.001, 1.5, 2.0, 2.5, 2.999}) {
        SCOPED_TRACE(testing::Message() << "z=" << z);
        const double x = (1.0 + z) * 0.5;
        const double y = (z - 1.0) / (z + 1.0);
        const double re = -(1.0 / x) * std::atanh(std::sqrt(y)) / std::sqrt(y);
        const double im = -(pi / 2.0) / std::sqrt(x * (x - 1.0));
        const qelm_test::value_pair w = evaluate_one(1, 1, z);
        EXPECT_LE(ulp_error(w.re, re), 8.0);
        EXPECT_LE(ulp_error(w.im, im), 8.0);
    }
}

struct reference_case {
    std::int32_t v1, v2;
    double z;
    double re, im;          // F(x - i0) rounded to double (0 / +-Inf beyond the range)
    double tol_re, tol_im;  // ulps
};

// References from mpmath at 45 and 70 digits (agreeing to 1e-30):
//   Re F = (-1)^v2 x^-v1 2F1(v1, m + 1/2; c; y), cross-checked against
//          (-1)^v2 F(-z) (real argument (1 - z)/2) for v1 <= 2000;
//   Im F = (-1)^(m+v2) exp(lnG(c) + lnG(c-1) - lnG(v1) - lnG(v2) - v1 ln x
//          + (1 - c) ln y) P(y), with the polynomial P summed exactly;
// the formulas were checked against mpmath's hyp2f1 at x - i*1e-40.
// z is the double shown, x = (1 + z)/2 and y = (z - 1)/(z + 1) exact.
// Trailing comments: measured error (re, im) in ulps.  For large orders the
// error is that of the logarithms summed (log-Gamma values of size ~ v1 ln v1
// whose differences form ln G and the series' peak term).
const reference_case ordinary_cases[] = {
    {1, 1, 1.0000000000000002, -0.9999999999999999, -149078413.4323951, 4, 4},       // 0.33, 0.89
    {1, 1, 1.25, -0.9241962407465938, -4.188790204786391, 4, 6},                     // 0.39, 1.5
    {1, 1, 2.9999999999999996, -0.6232252401402305, -1.1107207345395917, 4, 4},      // 0.49, 1.0
    {3, 1, 1.1, -0.9432479537441562, 48.96798006051833, 4, 4},                       // 0.39, 0.76
    {3, 1, 2.5, -0.5189122149054387, 0.3917438404841472, 8, 4},                      // 2.2, 0.78
    {3, 1, 2.9, -0.4586390513591896, 0.2336220442423858, 24, 12},                    // 6.4, 2.7
    {2, 2, 1.01, 0.992051125531587, 3340.399538915476, 4, 4},                        // 0.27, 0.38
    {2, 2, 2.99, 0.32746459081231494, 1.2595150393413832, 6, 4},                     // 1.1, 0.14
    {4, 2, 1.5, 0.6021112501183419, -20.231466425397294, 4, 6},                      // 0.35, 1.6
    {4, 2, 4.15, 0.12089984721056744, -0.09224966032808168, 4, 16},                  // 0.90, 4.1
    {5, 3, 1.2, -0.7281575805215605, 2466.502257816952, 4, 20},                      // 0.91, 5.2
    {5, 3, 5.6, -0.020189137679855484, 0.016906257949387223, 6, 24},                 // 1.4, 6.0
    {10, 10, 1.05, 0.7904334727232397, 1703389178541789.8, 4, 20},                   // 0.12, 5.0
    {10, 10, 4.0, 0.00016057767484467628, 0.023113360204005864, 20, 36},             // 4.6, 8.9
    {10, 10, 7.46, 1.0536154259115215e-06, 1.688893780115586e-05, 100, 140},         // 26, 36
    {20, 20, 1.3, 0.06540381872794876, 1.1821587181911222e+16, 4, 190},              // 0.79, 48
    {20, 20, 8.0, 1.7625467697850847e-13, 2.6534724041712024e-11, 140, 260},         // 34, 65
    {20, 20, 16.3, 4.973327672017921e-19, 6.810608876081112e-18, 120, 30},           // 31, 7.1
    {41, 3, 1.02, -0.9472316618270216, 1.3581305895809795e+34, 4, 230},              // 0.16, 58
    {41, 3, 5.0, -0.00921762726558486, 7.35293247779474e-25, 500, 120},              // 126, 30
    {41, 3, 19.9, -0.00014711832755113035, 8.190073820051192e-50, 10000, 400},       // 2550, 103
    {200, 200, 1.5, 4.6378552905532834e-20, 1.293151518991334e+120, 60, 7000},       // 15, 1710
    {200, 200, 19.99, 2.0374284049416092e-204, 9.90310214129188e-196, 2400, 5600},   // 601, 1400
    {200, 200, 50.0, 2.4170041375581446e-281, 7.54712406317705e-278, 6000, 5500},    // 1510, 1380
    {300, 300, 1.5, 9.44845613894599e-30, 2.0769255456747275e+180, 50, 6400},        // 12, 1600
    {300, 300, 19.99, 1.630907222147869e-306, 1.754653593961157e-293, 2800, 13000},  // 701, 3260
    {300, 100, 1.5, 7.896659223567553e-15, 1.0820404102482582e+92, 1000, 7600},      // 253, 1890
    {300, 100, 10.0, 2.2738413327403024e-93, 1.35559057534434e-209, 38000, 3100},    // 9520, 771
    {1000, 1000, 1.001, 0.6067580123734044, inf, 4, 0},                              // 0.91, exact
    {5000, 5000, 1.001, 0.08215683013364791, inf, 16, 0},                            // 3.7, exact
    {1000, 1000, 19.99, 0.0, 0.0, 0, 0},  // true ~3e-1021, ~1e-977
    // Beyond z = 20, up to where T could reach for these orders.
    {200, 200, 179.0, 0.0, 0.0, 0, 0},    // true ~1e-390
    {300, 300, 265.0, 0.0, 0.0, 0, 0},    // true ~1e-636
    {1000, 1000, 889.0, 0.0, 0.0, 0, 0},  // true ~1e-2647
};

// Elements whose leading imaginary term has a factor (or partial product)
// outside the normal range, or whose terms fall below it while the sum is
// small.  Taken as the plain product, these gave +Inf for a finite value,
// NaN (0 * Inf) for values that under- or overflow, or lost digits through a
// subnormal first term.
const reference_case extreme_cases[] = {
    {1000, 1000, 2.0, 9.925041725125271e-177, 7.579554668794685e+300, 2100,
     22000},                                                     // 517, 5580 (was +Inf)
    {1000, 1000, 5.0, 0.0, 1.320826802554468e-301, 0, 22000},    // re ~1e-477; 5560 (was 0)
    {10000, 2, 1.0001, 0.999800089957023, -inf, 4, 0},           // 0.40; im ~-1e18502 (was NaN)
    {10000, 2, 1.5, 0.44451851687063565, -0.0, 210000, 0},       // 51800; im ~-1e-478 (was NaN)
    {10000, 2, 19.999, 0.002500998367115786, -0.0, 6000000, 0},  // 1.5e6; im ~-1e-12999
    {5000, 5000, 1.5, 0.0, inf, 0, 0},                           // im ~+1e3009 (was NaN)
    {5000, 4998, 1.5, 0.0, -inf, 0, 0},                          // im ~-2e3009 (was NaN)
    {5000, 5000, 19.99, 0.0, 0.0, 0, 0},                         // ~1e-5105, ~1e-4887
    {300, 100, 19.999, 2.1794153783497258e-123, 1.2534881949629505e-300, 66000,
     3800},  // 16400, 944 (was 7e-4 rel.)
    {202, 200, 66.0, 1.880736968539283e-306, -6.301025524360699e-304, 3700, 2100},  // 918, 522
    {200, 200, 68.0, 1.5461622817469368e-307, 5.99484913634761e-305, 4800, 12000},  // 1190, 2990
    {200, 200, 80.0, 1.97e-321, 3.2266e-319, 1, 1},  // subnormal: 0.31, 0.05 (im was 0.25% off)
};

void check_cases(const reference_case* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const reference_case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "(" << c.v1 << "," << c.v2 << ") z=" << c.z);
        const qelm_test::value_pair w = evaluate_one(c.v1, c.v2, c.z);
        EXPECT_LE(ulp_error(w.re, c.re), c.tol_re) << "re " << w.re << " want " << c.re;
        EXPECT_LE(ulp_error(w.im, c.im), c.tol_im) << "im " << w.im << " want " << c.im;
    }
}

TEST(EvenRightInterval, HighPrecisionReferences) {
    check_cases(ordinary_cases, std::size(ordinary_cases));
}

TEST(EvenRightInterval, FactorsBeyondTheDoubleRange) {
    check_cases(extreme_cases, std::size(extreme_cases));
}

// The real parts of both intervals, exp(v1 ln(1 - t) + ln 2F1), where the two
// opposite logarithms of size v1 ln(1 - t) were carried in single doubles at
// the rounded t: the worst cases of tests/data/accuracy_cases*.txt before
// they were carried as pairs at the exact t, with their reference values
// (errors then 2.9e6, 3.8e6, 3220 and 812 ulps; the peak index of the first
// two lies beyond 65536, the series' backward terms drifted by the rounding
// of 1/x).
TEST(EvenIntervals, RealPartAtLargeOrders) {
    struct former_worst {
        const char* row;
        std::int32_t v1, v2;
        double z, re;
    };
    const former_worst cases[] = {
        {"even_left_interval", 7892, 2, -0x1.34ca9a72dff56p+4, 0x1.60089926ac827p-9},
        {"even_right_interval", 10000, 10, 0x1.3c5ba839c7df3p+4, 0x1.efda8949bc419p-44},
        {"even_left_interval", 150, 150, -0x1.a55a9a1468980p+6, 0x1.da7d7851a14b3p-858},
        {"even_left_interval", 100, 100, -0x1.5e6f559021663p+6, 0x1.9a30cb1425602p-545},
    };
    for (const former_worst& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " (" << c.v1 << "," << c.v2 << ") z=" << c.z);
        const double re = qelm_test::evaluate_alone(qelm_test::even_row(c.row),
                                                    qelm::make_even_constants(c.v1, c.v2), c.z)
                              .re;
        EXPECT_LE(ulp_error(re, c.re), 16.0);
    }
}

// The imaginary part where its leading term's logarithms (ln G, v1 ln x and
// (1 - c) ln y, each of size v ln v, and the rounding of y that v1 and 1 - c
// multiply) were carried in single doubles: the worst cases of
// tests/data/accuracy_cases*.txt before they were carried as pairs, with
// their reference values (errors then 37, 628, 8362 and 4.2e5 ulps).
TEST(EvenRightInterval, ImaginaryPartAtLargeOrders) {
    struct former_worst {
        std::int32_t v1, v2;
        double z, im;
    };
    const former_worst cases[] = {
        {8, 2, 0x1.6c46d15269a33p+3, -0x1.e7b512a191323p-23},
        {99, 1, 0x1.3fffffffffffep+4, 0x1.ef3a05a44c45fp-424},
        {150, 150, 0x1.0845547945a5cp+7, 0x1.fdad57c33052ap-903},
        {10000, 10000, 0x1.6e756a34f1a5dp+1, 0x1.fe78f231721b0p+1023},
    };
    for (const former_worst& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.v1 << "," << c.v2 << ") z=" << c.z);
        EXPECT_LE(ulp_error(evaluate_one(c.v1, c.v2, c.z).im, c.im), 32.0);
    }
}

}  // namespace
