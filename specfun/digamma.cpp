// Digamma function psi(x) = d/dx ln Gamma(x), after W. J. Cody's rational
// Chebyshev approximation: reflection psi(x) = psi(1 - x) - pi cot(pi x) for
// x < 1/2, a rational function times (x - x0) on [1/2, 3] (x0 the positive
// zero of psi), and ln x plus a rational correction in 1/x^2 beyond 3.
#include <cmath>
#include <cstdint>

#include "specfun/log.h"
#include "specfun/specfun.h"
#include "specfun/tan.h"

namespace qelm {

namespace {

constexpr double neg_limit = 4.5e15;       // x <= -neg_limit: no fraction left
constexpr double min_abs_arg = 2.23e-308;  // 1/x would overflow below
constexpr double small_arg = 5.8e-9;       // pi cot(pi x) = 1/x to rounding
constexpr double large_arg = 2.71e14;      // correction to ln x below rounding
constexpr double three = 3.0;
constexpr double pi_over_4 = 0.7853981633974483;
constexpr double zero_hi = 1.4609375;  // x0 = zero_hi + zero_lo
constexpr double zero_lo = 0.0006946449683623413;

// psi(x) / (x - x0) = P1(x) / Q1(x) on [1/2, 3].
constexpr double p1[9] = {0.004510468124576294, 5.493285583300039, 376.4669317592928,
                          7952.5490849152,      71451.59581895193, 306559.76301987364,
                          636069.9778896446,    580413.1278353757, 165856.95029761022};
constexpr double q1[8] = {96.14165477422236,  2628.771579058119,    29862.497022250278,
                          162065.66091533672, 434878.8071276833,    542563.8453726999,
                          242421.85002017985, 6.415522378357623e-08};

// psi(x) - ln x + 1/(2x) = P2(w) / Q2(w), w = 1/x^2, for x > 3.
constexpr double p2[7] = {-2.7103228277757836,   -15.16627177689612,  -19.78455414871922,
                          -8.810095882831222,    -1.4479614616899843, -0.07368960033239455,
                          -6.513538773271817e-21};
constexpr double q2[6] = {44.992760373789366, 202.40955312679932, 247.3697900331529,
                          107.42543875702279, 17.46396506067857,  0.8842752039887348};

// The refused-argument result: large with the sign psi has on that side.
double refused(double x) {
    return x > 0.0 ? -specfun_sentinel : specfun_sentinel;
}

}  // namespace

// psi(x) for real x; -specfun_sentinel for 0 < x < 2.23e-308, +specfun_sentinel
// for x <= 0 near zero, at the negative integers and for x <= -4.5e15.
double digamma(double x) {
    double w = std::fabs(x);
    double adj = 0.0;

    if (-x >= neg_limit || w < min_abs_arg) return refused(x);

    if (x < 0.5) {
        if (w <= small_arg) {
            adj = -(1.0 / x);
        } else {
            // -pi cot(pi x) from the fractional part of |x| reduced to an octant:
            // nq counts quarter periods, w becomes the position inside one, and
            // the octant decides between tangent and cotangent and the sign.
            double sgn = x < 0.0 ? pi_over_4 : -pi_over_4;
            w = w - std::trunc(w);
            // w * 4 lies in [0, 4) for every finite x here; NaN counts as 0 so
            // that it reaches the result instead of an undefined conversion.
            const double w4 = w * 4.0;
            const std::int32_t nq = (w4 >= 0.0 && w4 < 4.0) ? static_cast<std::int32_t>(w4) : 0;
            w = (w - static_cast<double>(nq) * 0.25) * 4.0;
            std::int32_t n = nq / 2;
            if (n + n != nq) w = 1.0 - w;
            const double zz = pi_over_4 * w;
            if (n % 2 != 0) sgn = -sgn;
            n = (nq + 1) / 2;
            if (n % 2 != 0) {
                adj = 4.0 * elem_tan(zz) * sgn;
            } else {
                if (zz == 0.0) return refused(x);
                adj = 4.0 / elem_tan(zz) * sgn;
            }
        }
        x = 1.0 - x;
    }

    if (x <= three) {
        double den = x;
        double upper = p1[0] * x;
        for (int i = 0; i < 7; ++i) {
            den = (den + q1[i]) * x;
            upper = (upper + p1[i + 1]) * x;
        }
        den = (upper + p1[8]) / (den + q1[7]);
        x = (x - zero_hi) - zero_lo;
        return den * x + adj;
    }

    if (x < large_arg) {
        w = 1.0 / (x * x);
        double den = w;
        double upper = p2[0] * w;
        for (int i = 0; i < 5; ++i) {
            den = (den + q2[i]) * w;
            upper = (upper + p2[i + 1]) * w;
        }
        adj = adj + ((upper + p2[6]) / (den + q2[5]) - 0.5 / x);
    }
    return elem_log(x) + adj;
}

}  // namespace qelm
