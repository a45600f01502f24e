// Natural logarithm of the Gamma function for positive arguments, after
// W. J. Cody's rational Chebyshev approximations on (0, 1.5], (1.5, 4] and
// (4, 12], and Stirling's series beyond 12.
#include <cmath>

#include "specfun/log.h"
#include "specfun/specfun.h"
#include "specfun/stirling_coeffs.h"

namespace qelm {

namespace {

constexpr double small_arg = 2.22e-16;       // below: ln Gamma(y) = -ln y
constexpr double max_lgamma_arg = 2.55e305;  // ln Gamma overflows beyond
constexpr double no_corr_arg = 2.25e76;      // correction below rounding
constexpr double split_arg = 0.6796875;      // split of (0, 1.5]
constexpr double one_and_half = 1.5;
constexpr double four = 4.0;
constexpr double twelve = 12.0;

// ln Gamma(1 + t) = t (d1 + t P1(t)/Q1(t)), t = y - 1 (or y near 0).
constexpr double d1 = -0.5772156649015329;
constexpr double p1[8] = {4.945235359296727,  201.8112620856775,  2290.8383738313464,
                          11319.672059033808, 28557.246356716354, 38484.962284437934,
                          26377.487876241954, 7225.813979700288};
constexpr double q1[8] = {67.48212550303778,  1113.3323938571993, 7738.757056935398,
                          27639.870744033407, 54993.102062261576, 61611.22180066002,
                          36351.2759150194,   8785.536302431014};

// ln Gamma(2 + t) = t (d2 + t P2(t)/Q2(t)), t = y - 2 (or y - 1).
constexpr double d2 = 0.42278433509846713;
constexpr double p2[8] = {4.974607845568932,  542.4138599891071,  15506.93864978365,
                          184793.29044456323, 1088204.7694688288, 3338152.96798703,
                          5106661.678927353,  3074109.0548505397};
constexpr double q2[8] = {183.03283993705926, 7765.049321445006, 133190.38279660742,
                          1136705.8213219696, 5267964.117437947, 13467014.543111017,
                          17827365.303532742, 9533095.591844354};

// ln Gamma(4 + t) = d4 + t P4(t)/Q4(t), t = y - 4.
constexpr double d4 = 1.791759469228055;
constexpr double p4[8] = {14745.0216605994,  2426813.3694867045, 121475557.40450932,
                          2663432449.630977, 29403789566.34554,  170266573776.5399,
                          492612579337.7431, 560625185622.3951};
constexpr double q4[8] = {2690.5301758708993, 639388.5654300093,  41355999.30241388,
                          1120872109.616148,  14886137286.788137, 101680358627.24382,
                          341747634550.73773, 446315818741.9713};

}  // namespace

// ln Gamma(x) for x > 0; specfun_sentinel for x <= 0, NaN and x > 2.55e305.
double log_gamma(double x) {
    const double y = x;
    if (!(y > 0.0 && y <= max_lgamma_arg)) return specfun_sentinel;
    if (y <= small_arg) return -elem_log(y);

    if (y <= one_and_half) {
        // Near 0 the pole is split off as -ln y; between 0.5 and split_arg the
        // expansion about 2 (applied to y + 1) is the more accurate.
        double corr;
        double xm1;
        if (y < split_arg) {
            corr = -elem_log(y);
            xm1 = y;
        } else {
            corr = 0.0;
            xm1 = (y - 0.5) - 0.5;
        }
        if (y <= 0.5 || y >= split_arg) {
            double xden = 1.0;
            double xnum = 0.0;
            for (int i = 0; i < 8; ++i) {
                xnum = xnum * xm1 + p1[i];
                xden = xden * xm1 + q1[i];
            }
            return corr + xm1 * (d1 + xm1 * (xnum / xden));
        }
        const double xm2 = (y - 0.5) - 0.5;
        double xden = 1.0;
        double xnum = 0.0;
        for (int i = 0; i < 8; ++i) {
            xnum = xnum * xm2 + p2[i];
            xden = xden * xm2 + q2[i];
        }
        return corr + xm2 * (d2 + xm2 * (xnum / xden));
    }

    if (y <= four) {
        const double xm2 = y - 2.0;
        double xden = 1.0;
        double xnum = 0.0;
        for (int i = 0; i < 8; ++i) {
            xnum = xnum * xm2 + p2[i];
            xden = xden * xm2 + q2[i];
        }
        return xm2 * (d2 + xm2 * (xnum / xden));
    }

    if (y <= twelve) {
        const double xm4 = y - 4.0;
        double xden = -1.0;
        double xnum = 0.0;
        for (int i = 0; i < 8; ++i) {
            xnum = xnum * xm4 + p4[i];
            xden = xden * xm4 + q4[i];
        }
        return d4 + xm4 * (xnum / xden);
    }

    double res = 0.0;
    if (y <= no_corr_arg) {
        res = stirling_corr[6];
        const double ysq = y * y;
        for (int i = 0; i < 6; ++i) res = res / ysq + stirling_corr[i];
    }
    res = res / y;
    const double corr = elem_log(y);
    res = res + half_log_2pi - 0.5 * corr;
    return res + y * (corr - 1.0);
}

}  // namespace qelm
