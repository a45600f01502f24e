// libFuzzer target for eval_hyp2f1_vec: decodes two orders and a vector of z
// from the input and checks the driver's contract on it.
//
// Input layout (missing bytes read as 0):
//   byte 0        order selectors: bits 0-1 for v1, bits 2-3 for v2
//                   0: small order, u16 % 2000
//                   1: near the top, 2147483647 - (u16 % 2048)
//                   2: any order, u32 & 0x7fffffff
//                   3: any double (8 bytes): NaN, infinities, -0, fractions,
//                      negatives, 2^31 and beyond, for the validation path
//   then          the payload of v1's selector, then v2's
//   then          elements until the input ends (at most max_elements), each a
//                 tag byte and its payload:
//                   tag % 5 == 0: a raw double (8 bytes): NaN payloads,
//                                 infinities, subnormals, huge values
//                   tag % 5 == 1: special_points[byte % count]
//                   tag % 5 == 2: int16 / 64, a grid over [-512, 512)
//                   tag % 5 == 3: a raw float (4 bytes)
//                   tag % 5 == 4: +-T (the even split point of the orders)
//                                 moved by a signed byte of ulps
//
// Bounded cost.  The recurrences run O(order) steps per region, so one call
// with orders near 2^31 takes seconds to a minute.  Each element is charged the
// steps of its region (step_cost: the driver's region choice of
// regions_even/even_regions.h and regions_odd/odd_regions.h, and one cost per
// row, checked against the tables at compile time); while the charge of the
// whole vector exceeds step_budget, the most expensive element is replaced by
// its mirror -z (which for the even family with v2 large moves it into the
// cheap regions z <= 0) or, if that is no cheaper, by NaN.  So small orders
// keep their z, and huge orders reach only the regions that are cheap for them:
// the validation path, the zero-order path, z = 0, z = 1, the infinities and
// NaN always; the
// even family's series regions -T < z < 0; the odd interval with small k; the
// even interval 1 < z < T with small v2.  The costs are estimates (the true
// step counts depend on convergence); they only need to keep one input well
// below a second.
//
// Invariants checked (any failure aborts, and the sanitizers catch invalid
// accesses and undefined behaviour):
//   - nothing is written outside w_re[0..n) and w_im[0..n) (guard zones) and
//     z is not written;
//   - invalid orders: qelm_bad_order, nothing written, is_real true;
//   - the written positions: w_re and w_im at every element, NaN included
//     (w_im 0 unless the call is complex: an even-family element z > 1,
//     +Inf included), and is_real false exactly when the call is complex;
//   - for nonzero orders a NaN element gives NaN (in w_im too when the call
//     is complex) and an infinite one a zero in each part written;
//   - exchanging v1 and v2 gives the same bits and notes;
//   - each element evaluated alone gives the same bits as in the vector,
//     except on the even rays |z| >= T, whose series stop for the whole region
//     at once: there within ray_ulps units in the last place.
// A series stopped at its term cap is legal (the call notes it); such inputs
// are reported on stderr, one line each with the orders and the element.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/family_constants.h"
#include "qelm/qelm.h"
#include "regions_even/even_regions.h"
#include "regions_odd/odd_regions.h"
#include "specfun/hyp2f1_series_parts.h"
#include "specfun/ray_sums.h"

namespace {

constexpr std::size_t max_elements = 48;
constexpr std::size_t guard = 16;
constexpr double step_budget = 1.0e6;
constexpr double max_order = 2147483647.0;
constexpr std::uint32_t small_orders = 2000;
constexpr std::uint32_t top_range = 2048;
// Caps of the ray series, of the series about its peak (both sides) and of
// the odd connection series.
constexpr double ray_passes = static_cast<double>(qelm::log_series_max_passes);
constexpr double series_terms = 2.0 * static_cast<double>(qelm::series_parts::max_terms);
constexpr double connection_terms = 1.0e6;
constexpr double ray_ulps = 4.0;
constexpr std::uint64_t max_capped_lines = 16;
// A bit pattern no evaluator produces: a NaN with a recognisable payload.
constexpr std::uint64_t sentinel_bits = 0x7ff4dead0000beefULL;

const double special_points[] = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 0.5,
                                 -0.5,
                                 2.0,
                                 -2.0,
                                 3.0,
                                 -3.0,
                                 20.0,
                                 -20.0,
                                 1000.0,
                                 -1000.0,
                                 std::nextafter(1.0, 0.0),
                                 std::nextafter(1.0, 2.0),
                                 std::nextafter(-1.0, 0.0),
                                 std::nextafter(-1.0, -2.0),
                                 std::numeric_limits<double>::denorm_min(),
                                 -std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min(),
                                 -std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::max(),
                                 -std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(),
                                 1e-300,
                                 -1e-300,
                                 1e300,
                                 -1e300,
                                 1e-8,
                                 -1e-8,
                                 1e8,
                                 -1e8,
                                 0x1p53,
                                 -0x1p53};
constexpr std::size_t special_count = sizeof(special_points) / sizeof(special_points[0]);

std::uint64_t bits_of(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

double from_bits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

[[noreturn]] void fail(const char* what, double v1, double v2, std::size_t i, double z) {
    std::fprintf(stderr,
                 "invariant violated: %s (v1 = %.17g, v2 = %.17g, element %zu, z = %.17g)\n", what,
                 v1, v2, i, z);
    std::abort();
}

// A capped series is legal (the call notes it) but worth knowing: one line
// per input, the first max_capped_lines of them and then every 2^j-th, and
// their number when the process exits.
struct capped_inputs {
    std::uint64_t seen = 0;
    ~capped_inputs() {
        if (seen > 0)
            std::fprintf(stderr, "series capped on %llu inputs\n",
                         static_cast<unsigned long long>(seen));
    }
};
capped_inputs capped_count;

void report_capped(double v1, double v2, std::size_t i, std::size_t n, double z) {
    const std::uint64_t seen = ++capped_count.seen;
    if (seen > max_capped_lines && (seen & (seen - 1)) != 0) return;
    std::fprintf(stderr,
                 "series capped (input %llu with a cap): v1 = %.17g, v2 = %.17g, element %zu of "
                 "%zu, z = %.17g\n",
                 static_cast<unsigned long long>(seen), v1, v2, i, n, z);
}

// Sequential reader; bytes past the end read as 0.
struct reader {
    const std::uint8_t* p;
    std::size_t left;
    std::uint64_t take(std::size_t bytes) {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            std::uint64_t b = 0;
            if (left > 0) {
                b = *p++;
                --left;
            }
            v |= b << (8 * i);
        }
        return v;
    }
};

double read_order(reader& r, unsigned selector) {
    switch (selector & 3u) {
        case 0:
            return static_cast<double>(r.take(2) % small_orders);
        case 1:
            return max_order - static_cast<double>(r.take(2) % top_range);
        case 2:
            return static_cast<double>(r.take(4) & 0x7fffffffu);
        default:
            return from_bits(r.take(8));
    }
}

bool is_valid_order(double v) {
    return v >= 0.0 && v <= max_order && v == std::floor(v);
}

struct call_shape {
    bool even;
    double m_or_k;  // m (even) or k (odd)
    double v2;
    double t;  // split point (even)
};

// What one element costs in its region, in steps, for the ordered orders of
// `s` (valid and nonzero); each region also costs a constant, counted as 1.
using region_cost = double (*)(const call_shape& s, double z);

struct cost_row {
    const char* region;  // the name of the region table's row
    region_cost cost;
};

// The series about its peak: terms grow with the orders and, after Pfaff's
// map of |z| up to T, with T; at most the cap on both sides of the peak.
double series_cost(double estimate) {
    return std::fmin(series_terms, estimate);
}

double even_order_sum(const call_shape& s) {
    return 2.0 * s.m_or_k + 2.0 * s.v2;
}

// The even intervals' series near |z| = T.
double even_interval_series(const call_shape& s) {
    return series_cost((even_order_sum(s) + 50.0) * (s.t + 1.0));
}

// The rays may form their leading powers u^v in pieces of 1022 (pow calls,
// counted as 4 steps each), and so may every odd region.
double even_ray_powers(const call_shape& s) {
    return (even_order_sum(s) + 2.0 * s.v2) / 256.0;
}
double odd_powers(const call_shape& s) {
    return (2.0 * s.m_or_k + 1.0 + 2.0 * s.v2) / 256.0;
}

// An odd region's steps, k and the powers, without the constant.
double odd_steps(const call_shape& s) {
    return s.m_or_k + odd_powers(s);
}

// The odd right ray may also sum the connection formula about infinity: k
// terms of T2, and of T1 the fewer of its series' terms and the v2 - 1 of its
// polynomial.  The series' terms in u = 2/(1 + z) peak near j = v1 u and
// decay like u^j j^(v1 - k - 2): about 6 (v1 - k)/(1 - u) of them near z = 1
// (measured), capped at connection_terms.
double odd_right_ray_cost(const call_shape& s, double z) {
    const double v1 = 2.0 * s.m_or_k + 1.0 + s.v2;
    const double u = 2.0 / (1.0 + z);
    const double series = 4.0 * v1 * u + 1000.0 + 6.0 * (v1 - s.m_or_k) / (1.0 - u);
    return odd_steps(s) + s.m_or_k + std::fmin(std::fmin(connection_terms, series), s.v2) + 1.0;
}

// One cost per row of regions_even/even_regions.h, in its order.
constexpr cost_row even_costs[] = {
    {"even_right_unit", [](const call_shape& s, double) { return s.m_or_k + s.v2 + 1.0; }},
    {"even_left_unit",
     [](const call_shape& s, double) { return series_cost(4.0 * even_order_sum(s) + 1000.0); }},
    {"even_left_interval", [](const call_shape& s, double) { return even_interval_series(s); }},
    {"even_left_ray",
     [](const call_shape& s, double) { return 2.0 * s.m_or_k + ray_passes + even_ray_powers(s); }},
    {"even_right_interval",
     [](const call_shape& s, double) { return s.v2 + even_interval_series(s); }},
    {"even_right_ray",
     [](const call_shape& s, double) {
         return 2.0 * s.m_or_k + s.v2 + ray_passes + even_ray_powers(s);
     }},
    {"even_branch_point", [](const call_shape&, double) { return 1.0; }},
    {"even_minus_infinity", [](const call_shape&, double) { return 1.0; }},
    {"even_plus_infinity", [](const call_shape&, double) { return 1.0; }},
};

// One cost per row of regions_odd/odd_regions.h, in its order.
constexpr cost_row odd_costs[] = {
    {"odd_left_ray", [](const call_shape& s, double) { return odd_steps(s) + 1.0; }},
    {"odd_interval", [](const call_shape& s, double) { return odd_steps(s) + 1.0; }},
    {"odd_right_ray", odd_right_ray_cost},
    {"odd_branch_point", [](const call_shape&, double) { return 1.0; }},
    {"odd_minus_infinity", [](const call_shape&, double) { return 1.0; }},
    {"odd_plus_infinity", [](const call_shape&, double) { return 1.0; }},
};

constexpr bool same_name(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// True when costs has one row per row of the region table, named alike.
template <typename Row, std::size_t R, std::size_t C>
constexpr bool costs_follow_table(const Row (&table)[R], const cost_row (&costs)[C]) {
    if (R != C) return false;
    for (std::size_t i = 0; i < R; ++i) {
        if (!same_name(table[i].name, costs[i].region)) return false;
    }
    return true;
}

static_assert(costs_follow_table(qelm::even_region_table, even_costs),
              "every even region needs its cost, in the table's order");
static_assert(costs_follow_table(qelm::odd_region_table, odd_costs),
              "every odd region needs its cost, in the table's order");

// The steps of z's region, by the driver's own region choice; an element in
// no region (NaN, the even family's z = 0) is written by the driver.
double step_cost(const call_shape& s, double z) {
    if (s.even) {
        const int r = qelm::even_region_of(z, s.t);
        return r < qelm::even_region_count ? even_costs[r].cost(s, z) : 1.0;
    }
    const int r = qelm::odd_region_of(z);
    return r < qelm::odd_region_count ? odd_costs[r].cost(s, z) : 1.0;
}

// Replaces the most expensive elements (by -z, or NaN) until the vector's
// charge fits the budget.
void bound_cost(const call_shape& s, std::vector<double>& z) {
    for (;;) {
        double total = 0.0;
        std::size_t worst = 0;
        double worst_cost = -1.0;
        for (std::size_t i = 0; i < z.size(); ++i) {
            const double c = step_cost(s, z[i]);
            total += c;
            if (c > worst_cost) {
                worst_cost = c;
                worst = i;
            }
        }
        if (total <= step_budget) return;
        const double mirrored = -z[worst];
        z[worst] = step_cost(s, mirrored) < worst_cost ? mirrored
                                                       : std::numeric_limits<double>::quiet_NaN();
    }
}

struct outcome {
    qelm::qelm_status status;
    bool is_real;
    std::uint32_t notes;
    double v1, v2;
    std::vector<double> re, im;  // n values each
    std::vector<bool> re_written, im_written;
};

// One driver call with guard zones around w_re and w_im.  With `prefill` the
// result arrays start as the sentinel instead of 0, which shows which
// positions were written (no evaluator reads them before writing).
outcome call(double v1, double v2, const std::vector<double>& z, bool prefill) {
    const std::size_t n = z.size();
    const double s = from_bits(sentinel_bits);
    std::vector<double> re(n + 2 * guard, s), im(n + 2 * guard, s);
    for (std::size_t i = 0; i < n; ++i) {
        re[guard + i] = prefill ? s : 0.0;
        im[guard + i] = prefill ? s : 0.0;
    }
    // An exactly sized copy of z, so that a read past its end is caught.
    std::vector<double> zc(z);
    outcome o;
    o.v1 = v1;
    o.v2 = v2;
    o.is_real = false;
    o.notes = qelm::qelm_note_none;
    o.status = qelm::eval_hyp2f1_vec(o.v1, o.v2, zc.data(), re.data() + guard, im.data() + guard,
                                     static_cast<std::int64_t>(n), o.is_real, o.notes);
    for (std::size_t i = 0; i < guard; ++i) {
        if (bits_of(re[i]) != sentinel_bits || bits_of(re[guard + n + i]) != sentinel_bits)
            fail("write outside w_re", v1, v2, i, 0.0);
        if (bits_of(im[i]) != sentinel_bits || bits_of(im[guard + n + i]) != sentinel_bits)
            fail("write outside w_im", v1, v2, i, 0.0);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (bits_of(zc[i]) != bits_of(z[i])) fail("z written", v1, v2, i, z[i]);
    }
    o.re.assign(re.begin() + guard, re.begin() + guard + n);
    o.im.assign(im.begin() + guard, im.begin() + guard + n);
    o.re_written.resize(n);
    o.im_written.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        o.re_written[i] = !prefill || bits_of(o.re[i]) != sentinel_bits;
        o.im_written[i] = !prefill || bits_of(o.im[i]) != sentinel_bits;
    }
    return o;
}

bool same_bits(double a, double b) {
    return bits_of(a) == bits_of(b) || (std::isnan(a) && std::isnan(b));
}

// a and b agree to `ulps` units in the last place of the larger.
bool close_ulps(double a, double b, double ulps) {
    if (same_bits(a, b)) return true;
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    const double scale = std::fmax(std::fabs(a), std::fabs(b));
    const double ulp = std::nextafter(scale, std::numeric_limits<double>::infinity()) - scale;
    return std::fabs(a - b) <= ulps * ulp;
}

void check(double v1, double v2, const std::vector<double>& z) {
    const std::size_t n = z.size();
    const outcome a = call(v1, v2, z, false);
    const outcome b = call(v2, v1, z, true);  // exchanged orders, writes marked

    const bool valid = is_valid_order(v1) && is_valid_order(v2);
    if ((a.status == qelm::qelm_ok) != valid || (b.status == qelm::qelm_ok) != valid)
        fail("status", v1, v2, 0, 0.0);
    if (!valid) {
        if (!a.is_real || !b.is_real) fail("is_real after bad orders", v1, v2, 0, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            if (bits_of(a.re[i]) != 0 || bits_of(a.im[i]) != 0 ||
                bits_of(b.re[i]) != sentinel_bits || bits_of(b.im[i]) != sentinel_bits)
                fail("written after bad orders", v1, v2, i, z[i]);
        }
        return;
    }

    const bool trivial = v1 == 0.0 || v2 == 0.0;
    const double hi = std::fmax(v1, v2), lo = std::fmin(v1, v2);
    const bool even = std::fmod(v1 + v2, 2.0) == 0.0;
    double t = 0.0;
    if (even && !trivial) t = qelm::make_even_constants(hi, lo).t_split;

    bool any_im = false;
    for (std::size_t i = 0; i < n; ++i) any_im = any_im || (!trivial && even && z[i] > 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        const bool want_re = true;
        const bool want_im = true;
        if (b.re_written[i] != want_re)
            fail("w_re written at the wrong positions", v1, v2, i, z[i]);
        if (b.im_written[i] != want_im)
            fail("w_im written at the wrong positions", v1, v2, i, z[i]);
        if (!any_im && !same_bits(b.im[i], 0.0)) fail("w_im not 0 in a real call", v1, v2, i, z[i]);
        const double re_b = b.re_written[i] ? b.re[i] : 0.0;
        const double im_b = b.im_written[i] ? b.im[i] : 0.0;
        if (!same_bits(a.re[i], re_b) || !same_bits(a.im[i], im_b))
            fail("not symmetric in v1 and v2", v1, v2, i, z[i]);
        if (trivial && a.re[i] != 1.0) fail("zero order does not give 1", v1, v2, i, z[i]);
        if (!trivial && std::isnan(z[i]) &&
            (!std::isnan(a.re[i]) || (any_im && !std::isnan(a.im[i]))))
            fail("NaN element does not give NaN", v1, v2, i, z[i]);
        if (!trivial && std::isinf(z[i]) && (a.re[i] != 0.0 || (want_im && a.im[i] != 0.0)))
            fail("infinite element does not give a zero", v1, v2, i, z[i]);
    }
    if (a.is_real == any_im || b.is_real == any_im) fail("is_real", v1, v2, 0, 0.0);
    if (a.notes != b.notes) fail("notes not symmetric in v1 and v2", v1, v2, 0, 0.0);

    // Each element alone; the first whose series was capped is reported.
    bool reported = false;
    if (n == 1 && (a.notes & qelm::qelm_note_series_capped) != 0) {
        report_capped(v1, v2, 0, 1, z[0]);
        reported = true;
    }
    for (std::size_t i = 0; i < n && n > 1; ++i) {
        const outcome one = call(v1, v2, std::vector<double>(1, z[i]), false);
        if (!reported && (one.notes & qelm::qelm_note_series_capped) != 0) {
            report_capped(v1, v2, i, n, z[i]);
            reported = true;
        }
        // NaN alone is a real call (its w_im left at 0); in a complex one its
        // imaginary part is NaN.
        const double im_alone = (!trivial && std::isnan(z[i]) && !a.is_real)
                                    ? std::numeric_limits<double>::quiet_NaN()
                                    : one.im[0];
        const bool ray = even && !trivial && (z[i] <= -t || z[i] >= t);
        const bool ok = ray ? close_ulps(one.re[0], a.re[i], ray_ulps) &&
                                  close_ulps(im_alone, a.im[i], ray_ulps)
                            : same_bits(one.re[0], a.re[i]) && same_bits(im_alone, a.im[i]);
        if (!ok) {
            std::fprintf(stderr, "alone: %.17g %+.17gi, in the vector: %.17g %+.17gi\n", one.re[0],
                         one.im[0], a.re[i], a.im[i]);
            fail("value depends on the other elements", v1, v2, i, z[i]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reader r{data, size};
    const unsigned selectors = static_cast<unsigned>(r.take(1));
    const double v1 = read_order(r, selectors);
    const double v2 = read_order(r, selectors >> 2);

    const bool valid = is_valid_order(v1) && is_valid_order(v2);
    const bool trivial = valid && (v1 == 0.0 || v2 == 0.0);
    call_shape shape{};
    if (valid && !trivial) {
        const double hi = std::fmax(v1, v2), lo = std::fmin(v1, v2);
        shape.even = std::fmod(hi + lo, 2.0) == 0.0;
        shape.m_or_k = shape.even ? (hi - lo) * 0.5 : (hi - lo - 1.0) * 0.5;
        shape.v2 = lo;
        shape.t = shape.even ? qelm::make_even_constants(hi, lo).t_split : 0.0;
    }

    std::vector<double> z;
    while (r.left > 0 && z.size() < max_elements) {
        const unsigned tag = static_cast<unsigned>(r.take(1));
        double x;
        switch (tag % 5u) {
            case 0:
                x = from_bits(r.take(8));
                break;
            case 1:
                x = special_points[r.take(1) % special_count];
                break;
            case 2:
                x = static_cast<double>(static_cast<std::int16_t>(r.take(2))) / 64.0;
                break;
            case 3: {
                const std::uint32_t fb = static_cast<std::uint32_t>(r.take(4));
                float f;
                std::memcpy(&f, &fb, sizeof f);
                x = static_cast<double>(f);
                break;
            }
            default: {
                const auto step = static_cast<std::int8_t>(r.take(1));
                x = (tag & 8u) ? -shape.t : shape.t;
                if (x == 0.0) x = (tag & 8u) ? -20.0 : 20.0;
                for (int s = 0; s < (step < 0 ? -step : step); ++s)
                    x = std::nextafter(x, step < 0 ? -HUGE_VAL : HUGE_VAL);
                break;
            }
        }
        z.push_back(x);
    }
    if (valid && !trivial) bound_cost(shape, z);
    check(v1, v2, z);
    return 0;
}
