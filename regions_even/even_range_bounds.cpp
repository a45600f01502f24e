// Bounds on ln |F| in the even family (see even_range_bounds.h).
#include "regions_even/even_range_bounds.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "specfun/exp.h"
#include "specfun/log.h"
#include "specfun/ray_sums.h"
#include "specfun/specfun.h"

namespace qelm {

namespace {

// The exponent e of the real part's bound |F| <= u^e (0 < F <= u^v2 for
// m >= 1, F <= u^(v2 - 1/2) for m = 0).
double real_bound_exponent(double v2, bool m_zero) {
    return m_zero ? v2 - 0.5 : v2;
}

// The peak index of the unit interval's series is taken at most this large:
// a smaller index still gives a term, and the log-Gamma calls stay accurate.
constexpr double unit_peak_index_max = 0x1p52;

// G u^v1 y^(1-c) times the factor whose logarithm is factor_log.
log_sum imag_from(const even_bound_constants& b, const log_sum& factor_log, double log_u,
                  double log_y) {
    log_sum s = b.log_g;
    add_part(s, factor_log.value);
    s.mass += factor_log.mass;
    add_power(s, b.v1, log_u);
    add_power(s, 1.0 - b.c, log_y);
    return s;
}

}  // namespace

even_bound_constants make_even_bound_constants(const even_constants& ec) {
    even_bound_constants b{};
    const std::int64_t m = ec.m;
    b.v1 = ec.v1;
    b.v2 = ec.v2;
    b.h = static_cast<double>(m) + 0.5;
    b.c = static_cast<double>(m + ec.v2_int) + 0.5;
    b.m_zero = (m == 0);
    const double c_less_1 = static_cast<double>(m + ec.v2_int) - 0.5;
    add_part(b.log_g, log_gamma(b.c));
    add_part(b.log_g, log_gamma(c_less_1));
    add_part(b.log_g, -log_gamma(b.v1));
    add_part(b.log_g, -log_gamma(b.v2));
    add_part(b.log_p1, log_gamma(b.h));
    add_part(b.log_p1, log_gamma(b.v1));
    add_part(b.log_p1, -log_gamma(c_less_1));
    add_part(b.log_p1, -log_gamma(static_cast<double>(2 * m + 1)));
    return b;
}

log_sum even_real_log_upper(const even_bound_constants& b, double log_u) {
    log_sum s;
    add_power(s, real_bound_exponent(b.v2, b.m_zero), log_u);
    return s;
}

log_sum even_imag_log_lower(const even_bound_constants& b, double log_u, double log_y) {
    // P(y) >= 1 and P(y) >= P(1) y^(v2-1).
    log_sum top = b.log_p1;
    add_power(top, b.v2 - 1.0, log_y);
    const log_sum with_one = imag_from(b, log_sum{}, log_u, log_y);
    const log_sum with_top = imag_from(b, top, log_u, log_y);
    return lower_end(with_top) > lower_end(with_one) ? with_top : with_one;
}

log_sum even_imag_log_upper(const even_bound_constants& b, double log_u, double log_y) {
    return imag_from(b, b.log_p1, log_u, log_y);
}

log_sum even_unit_log_lower(const even_bound_constants& b, double x) {
    const double j = gauss_peak_index(b.v1, b.v2, b.c, x, unit_peak_index_max);
    log_sum s;
    add_gauss_term(s, b.v1, b.v2, b.c, elem_log(x), j);
    return s;
}

namespace {

constexpr double centre_finite_below = 2000.0;

}  // namespace

bool centre_overflows(const even_constants& ec) {
    if (ec.v1 + ec.v2 < centre_finite_below) return false;
    return log_centre_value(ec.v1, ec.v2).hi > log_overflow;
}

bool unit_overflows(const even_bound_constants& b, double z, double x,
                    unit_overflow_record& record) {
    if (z >= record.proved_from) return true;
    if (z <= record.failed_up_to) return false;
    if (proves_overflow(even_unit_log_lower(b, x))) {
        record.proved_from = z;
        return true;
    }
    record.failed_up_to = z;
    return false;
}

double even_real_bound_reach(double v2, bool m_zero) {
    // e ln u < log_underflow needs u < exp(log_underflow / e), that is |z| >
    // 2 exp(-log_underflow / e) - 1; an eighth less than that stays below it
    // whatever the roundings of this estimate (and the bound's own margin
    // only moves the true edge outwards).
    const double e = real_bound_exponent(v2, m_zero);
    return 0.875 * (2.0 * elem_exp(-log_underflow / e) - 1.0);
}

std::int64_t gather_ray_in_range(const region_batch& batch, bool bounded,
                                 const even_bound_constants& b, double* u, double* u_lo,
                                 double* log_bound) {
    const double reach =
        bounded ? even_real_bound_reach(b.v2, b.m_zero) : std::numeric_limits<double>::infinity();
    std::int64_t n = 0;
    for (std::int64_t i = 0; i < batch.count; ++i) {
        const double abs_z = std::fabs(batch.z[batch.idx[i]]);
        const double_double ui = ray_argument(abs_z);
        log_bound[i] = abs_z > reach ? upper_end(even_real_log_upper(b, elem_log(ui.hi))) : 0.0;
        if (log_bound[i] < log_underflow) continue;
        u[n] = ui.hi;
        u_lo[n] = ui.lo;
        ++n;
    }
    return n;
}

}  // namespace qelm
