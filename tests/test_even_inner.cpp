// Even-family evaluators on the inner regions: 0 < z < 1, -1 <= z < 0,
// -T < z < -1 and the branch point z = 1, called directly with hand-built
// per-call constants.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "core/family_constants.h"
#include "qelm/qelm.h"
#include "test_util.h"

namespace {

using qelm::even_constants;

constexpr double inf_v = std::numeric_limits<double>::infinity();
constexpr double pi_half = 1.5707963267948966;

// The per-call constants the driver forms for the ordered even pair v1 >= v2 >= 1.
// T only decides which region an element belongs to; the tables carry it.
even_constants make_constants(double v1, double v2, double t) {
    even_constants ec = qelm::make_even_constants(v1, v2);
    ec.t_split = t;
    return ec;
}

using qelm::even_region;
using qelm_test::even_row;

// The value of the row's evaluator at z alone.
double eval_one(const even_region& row, const even_constants& ec, double z) {
    return qelm_test::evaluate_alone(row, ec, z).re;
}

bool is_row(const even_region& row, const char* name) {
    return std::strcmp(row.name, name) == 0;
}

using qelm_test::ulp_error;

// ---------------------------------------------------------------------------
// Reference values: F(z) = 2F1(v1, v2; (v1 + v2 + 1)/2; (1 + z)/2) by
// mpmath.hyp2f1 at 80 digits, at the exact double z, rounded to the nearest
// double (inf: the true value exceeds the double range; 0.0: it lies below
// the subnormal range).  The comment gives the region and 20 digits.  T was
// obtained with mpmath from the digamma formula of the driver.
struct reference_case {
    double v1, v2, t, z, value;
};

const reference_case reference_cases[] = {
    {1, 1, 3.0, 1e-300, 1.5707963267948966},                    // right 1.5707963267948966192
    {1, 1, 3.0, 1e-06, 1.570797326795682},                      // right 1.5707973267956820181
    {1, 1, 3.0, 0.1, 1.6793817546235017},                       // right 1.6793817546235016588
    {1, 1, 3.0, 0.5, 2.4183991523122903},                       // right 2.4183991523122904675
    {1, 1, 3.0, 0.9, 6.172581371221288},                        // right 6.1725813712212873163
    {1, 1, 3.0, 0.99, 21.26681313515602},                       // right 21.266813135156020451
    {1, 1, 3.0, 0.999, 69.26538246902008},                      // right 69.265382469020079302
    {1, 1, 3.0, -1.0, 1.0},                                     // left 1.0
    {1, 1, 3.0, -0.999, 1.0003334667238348},                    // left 1.0003334667238349325
    {1, 1, 3.0, -0.5, 1.2091995761561452},                      // left 1.2091995761561452337
    {1, 1, 3.0, -0.1, 1.4780376623747749},                      // left 1.4780376623747747978
    {1, 1, 3.0, -1e-06, 1.570795326795682},                     // left 1.5707953267956820167
    {1, 1, 3.0, -1.0000000000000002, 0.9999999999999999},       // interval 0.99999999999999992599
    {1, 1, 3.0, -1.000001, 0.9999996666668001},                 // interval 0.99999966666680002737
    {1, 1, 3.0, -1.5, 0.8608178819280081},                      // interval 0.86081788192800807778
    {1, 1, 3.0, -2.0, 0.7603459963009463},                      // interval 0.76034599630094634753
    {1, 1, 3.0, -2.9, 0.6343230862856034},                      // interval 0.63432308628560339575
    {1, 1, 3.0, -2.997, 0.6235515684429314},                    // interval 0.62355156844293140195
    {3, 1, 3.0, 1e-300, 2.356194490192345},                     // right 2.3561944901923449288
    {3, 1, 3.0, 1e-06, 2.3561974901958793},                     // right 2.3561974901958792246
    {3, 1, 3.0, 0.1, 2.69603296155076},                         // right 2.6960329615507601005
    {3, 1, 3.0, 0.5, 5.836798304624581},                        // right 5.8367983046245809349
    {3, 1, 3.0, 0.9, 55.83616872016807},                        // right 55.836168720168069681
    {3, 1, 3.0, 0.99, 1677.649231293166},                       // right 1677.6492312931658874
    {3, 1, 3.0, 0.999, 52724.64917635319},                      // right 52724.649176353189288
    {3, 1, 3.0, -1.0, 1.0},                                     // left 1.0
    {3, 1, 3.0, -0.999, 1.000600343047723},                     // left 1.0006003430477230002
    {3, 1, 3.0, -0.5, 1.4183991523122905},                      // left 1.4183991523122904675
    {3, 1, 3.0, -0.1, 2.087935852082992},                       // left 2.0879358520829921117
    {3, 1, 3.0, -1e-06, 2.3561914901958794},                    // left 2.3561914901958792166
    {3, 1, 3.0, -1.0000000000000002, 0.9999999999999999},       // interval 0.99999999999999986677
    {3, 1, 3.0, -1.000001, 0.9999994000003429},                 // interval 0.99999940000034290631
    {3, 1, 3.0, -1.5, 0.7670185416863903},                      // interval 0.76701854168639030667
    {3, 1, 3.0, -2.0, 0.6198270018495268},                      // interval 0.61982700184952682623
    {3, 1, 3.0, -2.9, 0.4586390513591896},                      // interval 0.45863905135918960991
    {3, 1, 3.0, -2.997, 0.44602463456701225},                   // interval 0.44602463456701226853
    {2, 2, 3.0, 1e-300, 3.0},                                   // right 3.0
    {2, 2, 3.0, 1e-06, 3.0000047123949805},                     // right 3.0000047123949803918
    {2, 2, 3.0, 0.1, 3.539206592310152},                        // right 3.53920659231015205
    {2, 2, 3.0, 0.5, 8.836798304624581},                        // right 8.8367983046245809349
    {2, 2, 3.0, 0.9, 103.50510369630253},                       // right 103.50510369630252791
    {2, 2, 3.0, 0.99, 3324.7454779604686},                      // right 3324.7454779604684273
    {2, 2, 3.0, 0.999, 105346.84905435368},                     // right 105346.8490543536721
    {2, 2, 3.0, -1.0, 1.0},                                     // left 1.0
    {2, 2, 3.0, -0.999, 1.0008005145906493},                    // left 1.0008005145906494473
    {2, 2, 3.0, -0.5, 1.5816008476877095},                      // left 1.5816008476877095325
    {2, 2, 3.0, -0.1, 2.5824128295834017},                      // left 2.5824128295834015545
    {2, 2, 3.0, -1e-06, 2.9999952876170197},                    // left 2.9999952876170196082
    {2, 2, 3.0, -1.0000000000000002, 0.9999999999999998},       // interval 0.99999999999999982236
    {2, 2, 3.0, -1.000001, 0.9999992000005143},                 // interval 0.99999920000051435122
    {2, 2, 3.0, -1.5, 0.6989443749408291},                      // interval 0.69894437494082908
    {2, 2, 3.0, -2.0, 0.5206919926018927},                      // interval 0.52069199260189269506
    {2, 2, 3.0, -2.9, 0.33989350211670033},                     // interval 0.33989350211670034401
    {2, 2, 3.0, -2.997, 0.3265283404053286},                    // interval 0.32652834040532856387
    {10, 4, 14.681595131525672, 1e-300, 47.666666666666664},    // right 47.666666666666666667
    {10, 4, 14.681595131525672, 1e-06, 47.66694306027836},      // right 47.666943060278363768
    {10, 4, 14.681595131525672, 0.1, 88.08592756731244},        // right 88.08592756731243988
    {10, 4, 14.681595131525672, 0.5, 2993.4424291889736},       // right 2993.4424291889734633
    {10, 4, 14.681595131525672, 0.9, 76663332.17484023},        // right 76663332.174840225386
    {10, 4, 14.681595131525672, 0.99, 225728696722733.16},      // right 225728696722733.14933
    {10, 4, 14.681595131525672, 0.999, 7.087260743019928e+20},  // right 7.0872607430199286115e+20
    {10, 4, 14.681595131525672, -1.0, 1.0},                     // left 1.0
    {10, 4, 14.681595131525672, -0.999, 1.002670985846982},     // left 1.0026709858469820207
    {10, 4, 14.681595131525672, -0.5, 4.778785405513268},       // left 4.7787854055132683431
    {10, 4, 14.681595131525672, -0.1, 27.502031952549167},      // left 27.50203195254916698
    {10, 4, 14.681595131525672, -1e-06, 47.666390274961635},    // left 47.666390274961636232
    {10, 4, 14.681595131525672, -1.0000000000000002,
     0.9999999999999994},                                        // interval 0.99999999999999940788
    {10, 4, 14.681595131525672, -1.000001, 0.9999973333376473},  // interval 0.99999733333764727275
    {10, 4, 14.681595131525672, -1.5, 0.30980455062719087},      // interval 0.30980455062719088579
    {10, 4, 14.681595131525672, -2.0, 0.1221833236233836},       // interval 0.12218332362338360247
    {10, 4, 14.681595131525672, -2.9, 0.03337408835976822},      // interval 0.033374088359768217917
    {10, 4, 14.681595131525672, -14.666913536394146,
     6.36468835143356e-05},                                   // interval 0.000063646883514335611858
    {50, 50, 20.0, 1e-300, 798124045036092.9},                // right 798124045036092.908
    {50, 50, 20.0, 1e-06, 798163555188996.9},                 // right 798163555188996.85204
    {50, 50, 20.0, 0.1, 1.4695214639714685e+17},              // right 146952146397146836.23
    {50, 50, 20.0, 0.5, 6.362183670413458e+29},               // right 6.362183670413457565e+29
    {50, 50, 20.0, 0.9, 2.5296843899665268e+64},              // right 2.5296843899665266859e+64
    {50, 50, 20.0, 0.99, 8.00141806823617e+113},              // right 8.0014180682361708881e+113
    {50, 50, 20.0, 0.999, 2.530329246396672e+163},            // right 2.5303292463966718429e+163
    {50, 50, 20.0, -1.0, 1.0},                                // left 1.0
    {50, 50, 20.0, -0.999, 1.0250677057865445},               // left 1.0250677057865444928
    {50, 50, 20.0, -0.5, 1531114.19955329},                   // left 1531114.1995532900292
    {50, 50, 20.0, -0.1, 7128906930120.474},                  // left 7128906930120.4732091
    {50, 50, 20.0, -1e-06, 798084536878499.1},                // left 798084536878499.077
    {50, 50, 20.0, -1.0000000000000002, 0.9999999999999944},  // interval 0.99999999999999450385
    {50, 50, 20.0, -1.000001, 0.9999752478372819},            // interval 0.99997524783728186813
    {50, 50, 20.0, -1.5, 1.5937472201351273e-05},             // interval 0.000015937472201351273178
    {50, 50, 20.0, -2.0, 1.9160988093779435e-09},             // interval 1.9160988093779435262e-9
    {50, 50, 20.0, -2.9, 4.378047874911718e-15},              // interval 4.3780478749117186321e-15
    {50, 50, 20.0, -19.98, 2.8445991317148465e-51},           // interval 2.8445991317148465265e-51
    {200, 100, 20.0, 1e-300, 2.0658361139404494e+41},         // right 2.065836113940449474e+41
    {200, 100, 20.0, 1e-06, 2.066127194435029e+41},           // right 2.0661271944350289683e+41
    {200, 100, 20.0, 0.1, 6.052049284023258e+47},             // right 6.0520492840232576961e+47
    {200, 100, 20.0, 0.5, 2.8263024427518373e+84},            // right 2.8263024427518371836e+84
    {200, 100, 20.0, 0.9, 2.9300411891176634e+187},           // right 2.9300411891176632216e+187
    {200, 100, 20.0, 0.99, inf_v},                            // right 4.3352573197303918867e+336
    {200, 100, 20.0, 0.999, inf_v},                           // right 1.2708901208785125601e+486
    {200, 100, 20.0, -1.0, 1.0},                              // left 1.0
    {200, 100, 20.0, -0.999, 1.0687220848387453},             // left 1.0687220848387454192
    {200, 100, 20.0, -0.5, 7.088983162256696e+16},            // left 70889831622566963.104
    {200, 100, 20.0, -0.1, 3.166317304530799e+35},            // left 3.1663173045307988729e+35
    {200, 100, 20.0, -1e-06, 2.0655450747625924e+41},         // left 2.0655450747625923295e+41
    {200, 100, 20.0, -1.0000000000000002, 0.9999999999999852},  // interval 0.99999999999998524621
    {200, 100, 20.0, -1.000001, 0.9999335570431447},            // interval 0.99993355704314471228
    {200, 100, 20.0, -1.5, 1.9272931429307428e-13},      // interval 1.9272931429307427137e-13
    {200, 100, 20.0, -2.0, 1.4167187675028638e-23},      // interval 1.4167187675028637188e-23
    {200, 100, 20.0, -2.9, 9.748030302193232e-38},       // interval 9.7480303021932323673e-38
    {200, 100, 20.0, -19.98, 2.498844912202393e-119},    // interval 2.4988449122023928506e-119
    {1000, 1000, 20.0, 1e-300, 7.577657170083669e+300},  // right 7.5776571700836688806e+300
    {1000, 1000, 20.0, 1e-06, 7.585234829466587e+300},   // right 7.5852348294665874995e+300
    {1000, 1000, 20.0, 0.1, inf_v},                      // right 4.1129383519798496302e+346
    {1000, 1000, 20.0, 0.5, inf_v},                      // right 5.7417302187725992952e+601
    {1000, 1000, 20.0, 0.9, inf_v},                      // right 2.3965354498623169713e+1300
    {1000, 1000, 20.0, 0.99, inf_v},                     // right 7.5785958969884069811e+2299
    {1000, 1000, 20.0, 0.999, inf_v},                    // right 2.3965651502186799949e+3299
    {1000, 1000, 20.0, -1.0, 1.0},                       // left 1.0
    {1000, 1000, 20.0, -0.999, 1.6485153650302646},      // left 1.6485153650302647053
    {1000, 1000, 20.0, -0.5, 7.521325371625091e+124},    // left 7.5213253716250907047e+124
    {1000, 1000, 20.0, -0.1, 3.217664108395675e+259},    // left 3.2176641083956753022e+259
    {1000, 1000, 20.0, -1e-06, 7.570087088358554e+300},  // left 7.5700870883585543453e+300
    {1000, 1000, 20.0, -1.0000000000000002, 0.999999999999889},  // interval 0.99999999999988903318
    {1000, 1000, 20.0, -1.000001, 0.9995003748542728},           // interval 0.99950037485427276917
    {1000, 1000, 20.0, -1.5, 1.3753552050302315e-97},   // interval 1.3753552050302313554e-97
    {1000, 1000, 20.0, -2.0, 9.925041725125271e-177},   // interval 9.9250417251252712253e-177
    {1000, 1000, 20.0, -2.9, 1.2891484992167323e-290},  // interval 1.289148499216732393e-290
    {1000, 1000, 20.0, -19.98, 0.0},                    // interval 5.4185024275034966354e-1021
    {1, 1, 3.0, 0.999999999, 70247.14832134564},        // right 70247.148321345632088
    {10, 4, 14.681595131525672, 0.999999,
     2.2394083986068783e+40},                               // right 2.2394083986068782018e+40
    {50, 50, 20.0, 0.9999, 8.001622209021762e+212},         // right 8.0016222090217611261e+212
    {200, 100, 20.0, 0.95, 1.9383343455536642e+232},        // right 1.9383343455536641335e+232
    {4, 2, 4.156129250662882, -4.15, 0.12089984721056744},  // interval 0.12089984721056744465
    {20, 20, 16.367358160186516, -16.36,
     4.647573765934293e-19},                               // interval 4.6475737659342935237e-19
    {1000, 1000, 20.0, -1.01, 0.006839442957317828},       // interval 0.0068394429573178274806
    {101, 1, 20.0, 0.261984031344887, 912.3272030750024},  // right 912.32720307500241397
    {101, 1, 20.0, -0.5, 1.9461499412320686},              // left 1.9461499412320687403
    {101, 1, 20.0, -17.236806728943694, 0.058593527869590524},  // interval 0.058593527869590523448
    {101, 1, 20.0, -19.9, 0.0507524611632593},                  // interval 0.050752461163259302831
    {500, 300, 20.0, 0.5895771368306654,
     1.0869900385255137e+266},  // right 1.0869900385255137941e+266
    {500, 300, 20.0, -0.03131471791266893,
     3.963675980910398e+109},  // left 3.9636759809103980956e+109
    {500, 300, 20.0, -12.570634511693918,
     4.2628597027999e-289},  // interval 4.262859702799899603e-289
    {20, 20, 16.367358160186516, -0.740887031084172,
     14.988174372098968},                                     // left 14.988174372098968214
    {50, 50, 20.0, -0.16540651383316174, 408560144466.8592},  // left 408560144466.8591802
};

// Allowed error in ulps.
//  0 < z < 1: the recurrences take m + v2 - 1 steps and every term is
//    positive; the rounding of q = (1 - z)(1 + z), divided in at every step,
//    alone gives about (m + v2) ulps near z = 1.
//  -1 <= z < 0 and -T < z < -1: the series' largest term comes from
//    differences of log-Gamma values at arguments up to about v1 + k, k the
//    peak index (~ v1 u/(1 - u) for the series variable u); their absolute
//    rounding error, ~ (v1 + k) ln(v1 + k) ulps of 1, becomes relative error
//    of the value.
double allowed_ulps(const even_region& row, double v1, double v2, double z) {
    const double steps = (v1 - v2) * 0.5 + v2;
    const double u = is_row(row, "even_left_unit") ? (z + 1.0) * 0.5 : (1.0 + z) / (z - 1.0);
    const double size = v1 + v2 + v1 * u / (1.0 - u);
    if (is_row(row, "even_right_unit")) return 8.0 + 3.0 * steps;
    if (is_row(row, "even_left_unit") || is_row(row, "even_left_interval"))
        return 16.0 + 8.0 * size * std::log(size);
    return 0.0;
}

TEST(EvenInnerRegions, MatchHighPrecisionReference) {
    double worst[qelm::even_region_count] = {};
    bool seen[qelm::even_region_count] = {};
    for (const auto& c : reference_cases) {
        const int r = qelm::even_region_of(c.z, c.t);
        ASSERT_LT(r, qelm::even_region_count) << "table z=" << c.z;
        const even_region& row = qelm::even_region_table[r];
        seen[r] = true;
        const even_constants ec = make_constants(c.v1, c.v2, c.t);
        const double got = eval_one(row, ec, c.z);
        SCOPED_TRACE(testing::Message()
                     << "(" << c.v1 << ", " << c.v2 << ") z=" << c.z << " " << row.name);
        if (std::isinf(c.value)) {  // true value beyond the double range
            EXPECT_EQ(got, inf_v);
            continue;
        }
        if (c.value == 0.0) {  // true value below the subnormal range
            EXPECT_EQ(got, 0.0);
            continue;
        }
        const double e = ulp_error(got, c.value);
        std::printf("  (%4.0f,%4.0f) %-18s z=%-20.17g ulps=%.0f\n", c.v1, c.v2, row.name, c.z, e);
        worst[r] = std::fmax(worst[r], e);
        EXPECT_LE(e, allowed_ulps(row, c.v1, c.v2, c.z)) << "got " << got << " want " << c.value;
    }
    for (int r = 0; r < qelm::even_region_count; ++r)
        if (seen[r])
            std::printf("  worst ulps on %s: %.0f\n", qelm::even_region_table[r].name, worst[r]);
}

// Published figures for these regions, given to 10 to 15 digits and some off by
// one in the last digit shown; abs_tol is two units of that digit.
struct figure_case {
    const char* where;  // the row
    double v1, v2, z, value, abs_tol;
};

TEST(EvenInnerRegions, MatchPublishedFigures) {
    const figure_case figures[] = {
        {"even_right_unit", 1, 1, 0.5, 2.41839915231229, 2e-14},
        {"even_right_unit", 3, 1, 0.5, 5.83679830462457, 2e-14},
        {"even_right_unit", 2, 2, 0.5, 8.83679830462457, 2e-14},
        {"even_right_unit", 4, 2, 0.3, 11.6514973856425, 2e-13},
        {"even_right_unit", 7, 3, 0.1, 23.7948862039304, 2e-13},
        {"even_right_unit", 5, 5, 0.9, 753689.829914, 2e-6},
        {"even_left_unit", 1, 1, -0.5, 1.2091995761561, 2e-13},
        {"even_left_unit", 3, 3, -0.5, 2.09199576156145, 2e-14},
        {"even_left_unit", 10, 4, -0.9, 1.31590627765199, 2e-14},
        {"even_left_interval", 1, 1, -2.0, 0.7603459963, 2e-10},
        {"even_left_interval", 4, 2, -3.0, 0.2105848765, 2e-10},
        {"even_left_interval", 5, 3, -2.5, 0.1574154901, 2e-10},
        {"even_left_interval", 3, 1, -2.9, 0.4586390514, 2e-10},
        {"even_left_interval", 2, 2, -1.000001, 0.9999992000, 2e-10},
    };
    for (const auto& f : figures) {
        const double got = eval_one(even_row(f.where), make_constants(f.v1, f.v2, 20.0), f.z);
        EXPECT_NEAR(got, f.value, f.abs_tol)
            << "(" << f.v1 << ", " << f.v2 << ") z=" << f.z << " " << f.where;
    }
}

// For the orders (1, 1) F has closed forms:
//   -1 <= z < 1:  (pi/2 + asin z) / sqrt(1 - z^2) = acos(-z) / sqrt(1 - z^2);
//   x = (1 + z)/2 < 0:  asinh(sqrt(-x)) / (sqrt(-x) sqrt(1 - x)).
// Evaluated in long double (64-bit significand) as the reference.  acos(-z) is
// taken as atan2(sqrt((1 - z)(1 + z)), -z): full relative accuracy near
// z = -1, where pi/2 + asin z cancels, and no reliance on an acosl that forms
// 1 - z^2 (MinGW-w64's loses about 1000 ulps there).
long double closed_form_1_1(double z) {
    const long double zl = z;
    if (zl >= -1.0L) {
        const long double root = std::sqrt((1.0L - zl) * (1.0L + zl));
        return std::atan2(root, -zl) / root;
    }
    const long double s = std::sqrt(-(1.0L + zl) / 2.0L);
    return std::asinh(s) / (s * std::sqrt(1.0L + s * s));
}

TEST(EvenInnerRegions, OrdersOneOneFollowClosedForm) {
    const even_constants ec = make_constants(1, 1, 3.0);
    struct sweep {
        const char* where;  // the row
        double from, to;
    };
    const sweep sweeps[] = {
        {"even_right_unit", 1e-9, 0.999999},
        {"even_left_unit", -1.0 + 1e-12, -1e-9},
        {"even_left_interval", -1.0 - 1e-9, -2.999},
    };
    constexpr int points = 400;
    for (const auto& s : sweeps) {
        double worst = 0.0;
        for (int p = 0; p <= points; ++p) {
            const double z = s.from + (s.to - s.from) * p / points;
            const double ref = static_cast<double>(closed_form_1_1(z));
            const double e = ulp_error(eval_one(even_row(s.where), ec, z), ref);
            worst = std::fmax(worst, e);
            EXPECT_LE(e, 4.0) << s.where << " z=" << z;
        }
        std::printf("  (1,1) %-18s worst %.0f ulps against the closed form\n", s.where, worst);
    }
}

// At z = 0 F takes Gauss's value sqrt(pi) Gamma(c) / (Gamma((v1+1)/2) Gamma((v2+1)/2));
// both neighbouring regions must tend to it, from below on the left (F increases).
TEST(EvenInnerRegions, BothSidesTendToCentreValue) {
    struct centre_case {
        double v1, v2, centre, slope_bound;
    };
    const centre_case cases[] = {
        {1, 1, 1.5707963267948966, 1.0},  // pi/2
        {2, 2, 3.0, 2.0},
        {3, 1, 2.3561944901923449, 2.0},    // 3 pi/4
        {10, 4, 47.666666666666667, 10.0},  // 143/3
    };
    for (const auto& c : cases) {
        const even_constants ec = make_constants(c.v1, c.v2, 20.0);
        for (double h : {1e-300, 1e-12, 1e-8}) {
            const double right = eval_one(even_row("even_right_unit"), ec, h);
            const double left = eval_one(even_row("even_left_unit"), ec, -h);
            SCOPED_TRACE(testing::Message() << "(" << c.v1 << ", " << c.v2 << ") h=" << h);
            const double tol = c.centre * (c.slope_bound * h + 64.0 * 2.220446049250313e-16);
            EXPECT_NEAR(right, c.centre, tol);
            EXPECT_NEAR(left, c.centre, tol);
            if (h >= 1e-12) {
                EXPECT_LT(left, right);
            }
        }
    }
}

// At z = -1 (x = 0) the series is exactly its first term; just below -1 the
// Pfaff form tends to 1 with 1 - F ~ (v1 v2 / c) |x| and no loss of accuracy.
TEST(EvenInnerRegions, ValueOneAtMinusOneAndTendsToItFromBelow) {
    const double orders[][2] = {{1, 1},       {2, 2},          {10, 4},
                                {1000, 1000}, {2147483647, 1}, {2147483647, 2147483647}};
    for (const auto& o : orders) {
        const even_constants ec = make_constants(o[0], o[1], 20.0);
        EXPECT_EQ(eval_one(even_row("even_left_unit"), ec, -1.0), 1.0) << o[0] << "," << o[1];
    }
    for (const auto& o : orders) {
        if (o[0] > 1e6) continue;  // the series below -1 needs orders it can sum
        const even_constants ec = make_constants(o[0], o[1], 20.0);
        const double c = (o[0] + o[1] + 1) * 0.5;
        for (double d : {1e-12, 1e-9, 1e-7}) {
            const double got = eval_one(even_row("even_left_interval"), ec, -1.0 - d);
            const double first_order = o[0] * o[1] / c * (d * 0.5);
            EXPECT_LT(got, 1.0);
            EXPECT_NEAR((1.0 - got) / first_order, 1.0, 2e-3 + 4.0 * first_order)
                << o[0] << "," << o[1] << " d=" << d;
        }
        const double next_below =
            eval_one(even_row("even_left_interval"), ec, std::nextafter(-1.0, -2.0));
        EXPECT_LE(next_below, 1.0);
        EXPECT_GT(next_below, 1.0 - 1e-12);
    }
}

// On -T < z < -1 F falls from 1 towards 0: values strictly inside (0, 1) and
// strictly decreasing as z moves away from -1.
TEST(EvenInnerRegions, LeftIntervalDecreasesInsideUnitRange) {
    const double cases[][3] = {
        {4, 2, 4.156129250662882}, {5, 3, 5.621}, {20, 20, 16.367358160186516}, {50, 50, 20.0}};
    for (const auto& c : cases) {
        const even_constants ec = make_constants(c[0], c[1], c[2]);
        double previous = 1.0;
        for (int p = 1; p < 200; ++p) {
            const double z = -1.0 - (c[2] - 1.0) * p / 200.0;
            const double got = eval_one(even_row("even_left_interval"), ec, z);
            ASSERT_GT(got, 0.0) << z;
            ASSERT_LT(got, previous) << c[0] << "," << c[1] << " z=" << z;
            previous = got;
        }
    }
}

// At z = 1 the real part tends to (-1)^v2, the same for every listed element.
TEST(EvenInnerRegions, BranchPointGivesSignOfSecondOrder) {
    const double cases[][3] = {{1, 1, -1.0}, {2, 2, 1.0},          {4, 2, 1.0},
                               {3, 1, -1.0}, {2147483646, 2, 1.0}, {2147483647, 2147483647, -1.0}};
    for (const auto& c : cases) {
        const even_constants ec = make_constants(c[0], c[1], 20.0);
        const std::vector<std::int64_t> idx = {1, 3, 4};
        const std::vector<double> w_re = qelm_test::run_region(even_row("even_branch_point"), ec,
                                                               {1.0, 1.0, 1.0, 1.0, 1.0}, idx, 9.5)
                                             .re;
        EXPECT_EQ(w_re[0], 9.5);
        EXPECT_EQ(w_re[2], 9.5);
        for (std::int64_t p : idx) EXPECT_EQ(w_re[p], c[2]) << c[0] << "," << c[1];
    }
}

}  // namespace

namespace {

// On 0 < z < 1 every coefficient of the series is positive, so F grows with z
// and F(z) >= F(0).  Across the orders where the centre value leaves the
// double range (F(0) ~ 2^v for v1 = v2 = v, near v = 1024) and far beyond,
// the values keep that order: where F(0) overflows, so does every F(z), and
// below, F(z) is not below F(0) (the right unit interval's shortcut for
// overflowing calls must not cut into finite values).
TEST(EvenInnerRegions, RightUnitIntervalNeverBelowTheCentreAcrossOverflow) {
    const std::vector<double> z = {0.0, 1e-300, 1e-12, 1e-3, 0.1, 0.5, 0.9};
    const double orders[][2] = {{1000, 1000}, {1022, 1022}, {1024, 1024}, {1025, 1023},
                                {1026, 1026}, {1030, 1030}, {1100, 900},  {2000, 2},
                                {1e7, 1e7},   {2147483647, 2147483647}};
    for (const auto& o : orders) {
        SCOPED_TRACE(testing::Message() << "(" << o[0] << ", " << o[1] << ")");
        const qelm::eval_result r = qelm::eval_hyp2f1_vec(o[0], o[1], z);
        ASSERT_EQ(r.status, qelm::qelm_ok);
        const double centre = r.re[0];
        for (std::size_t i = 1; i < z.size(); ++i) {
            if (std::isinf(centre)) {
                EXPECT_EQ(r.re[i], std::numeric_limits<double>::infinity()) << "z=" << z[i];
            } else {
                EXPECT_GE(r.re[i], centre * (1.0 - 1e-10)) << "z=" << z[i];
            }
            // Next to 0, F(z) / F(0) - 1 is about z d ln F/dz, far below 1e-8 here.
            if (!std::isinf(centre) && z[i] <= 1e-12) {
                EXPECT_LE(r.re[i], centre * (1.0 + 1e-8)) << "z=" << z[i];
            }
        }
    }
}

}  // namespace
