// Benchmarks of qelm: nanoseconds per element for each region of the real
// line at fixed orders and element counts, the cost against the orders at a
// fixed point, and the floors they are measured against (one IEEE division per
// element per step in a loop of the recurrences' shape, and the elementary
// functions the regions call per element).
//
// Each benchmark times the public call eval_hyp2f1_vec on n points that all
// lie in one region (the call writes every element of w_re and w_im, so the
// buffers are not cleared between calls).
// Counters: ns_el = ns per element; for the regions with a fixed number of
// steps per element, steps = steps per element and ns_step = ns_el / steps.
// A combination whose single call is predicted (from a short trial) to take
// longer than --max_call_seconds (default 1.5) runs on the first points of
// its z only, as many as fit in that time (at least the trial's), and says so
// in the counter points (the points it ran; the name keeps the full n).
// The calls run on --threads=N threads (default 1, the cost on one core;
// 0 = OpenMP's default).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/bench_points.h"
#include "core/numeric_constants.h"
#include "qelm/qelm.h"
#include "specfun/asin.h"
#include "specfun/exp.h"
#include "specfun/log.h"
#include "specfun/pow.h"
#include "specfun/ray_sums.h"

namespace {

using qelm::bench::region_id;
using qelm::bench::region_info;
using qelm::bench::regions;

double max_call_seconds = 1.5;
int call_threads = 1;

// The fewest points a combination is cut to: the trial's.
constexpr std::int64_t trial_points = 8;

struct order_pair {
    double v1, v2;
};

// The orders of the per-region table; (1000000, 1000000) is the order near 1e6.
const order_pair table_orders[] = {{1, 1},       {3, 1},     {2, 1},
                                   {10, 10},     {21, 10},   {100, 100},
                                   {1000, 1000}, {1001, 10}, {1000000, 1000000}};
const std::int64_t table_sizes[] = {1, 1000, 1000000};

// Elements per call of the order sweeps, all at the region's sweep point.
constexpr std::int64_t sweep_size = 256;

bool is_even(double v1, double v2) {
    return std::fmod(v1 + v2, 2.0) == 0.0;
}

// Passes the logarithmic series of a ray runs for these points (the common
// last pass, which fixes every element's sum; an element whose sum can no
// longer change stops earlier), summed as the ray evaluators sum it (the
// rays' signs do not change the passes).
double ray_passes(const std::vector<double>& z, double v1, double v2) {
    const qelm::even_constants ec = qelm::make_even_constants(v1, v2);
    const qelm::ray_constants rc = qelm::make_ray_constants(ec);
    const qelm::ray_sum_constants& sc = rc.sums;
    const std::size_t n = z.size();
    std::vector<double> u(n), u_lo(n), s1(n), s2(n), work(5 * n);
    for (std::size_t i = 0; i < n; ++i) {
        const qelm::double_double ui = qelm::ray_argument(std::fabs(z[i]));
        u[i] = ui.hi;
        u_lo[i] = ui.lo;
    }
    return qelm::ray_sums(static_cast<std::int64_t>(n), u.data(), u_lo.data(), sc, 1.0,
                          1.0 / qelm::pi, work.data(), s1.data(), s2.data(), nullptr, nullptr)
        .passes;
}

// Recurrence steps per element of a region (0 for the series regions, whose
// work per element is a number of series terms that varies with z).
double steps_per_element(const region_info& r, double v1, double v2, const std::vector<double>& z) {
    const std::string name = r.name;
    if (is_even(v1, v2)) {
        const double m = (v1 - v2) / 2.0;
        if (name == "even_right_unit") return m + (v2 - 1.0);
        if (name == "even_left_ray") return (m > 0 ? 2.0 * m - 1.0 : 0.0) + ray_passes(z, v1, v2);
        if (name == "even_right_ray")
            return (m > 0 ? 2.0 * m - 1.0 : 0.0) + ray_passes(z, v1, v2) + (v2 - 1.0);
        return 0.0;
    }
    const double k = (v1 - v2 - 1.0) / 2.0;
    if (name == "odd_left_ray" || name == "odd_interval") return k;
    if (name == "odd_right_ray") return k > 1.0 ? k - 1.0 : 0.0;
    return 0.0;
}

// One public call on z.
void call_once(double v1, double v2, const std::vector<double>& z, std::vector<double>& re,
               std::vector<double>& im) {
    bool is_real = true;
    std::uint32_t notes = 0;
    qelm::eval_options options;
    options.threads = call_threads;
    qelm::eval_hyp2f1_vec(v1, v2, z.data(), re.data(), im.data(),
                          static_cast<std::int64_t>(z.size()), is_real, notes, options);
    benchmark::DoNotOptimize(re.data());
    benchmark::DoNotOptimize(im.data());
}

// Seconds per point of one call on the first `count` points of the region.
double seconds_per_point(region_id r, double v1, double v2, std::int64_t count) {
    const std::vector<double> z = qelm::bench::region_points(r, v1, v2, count);
    std::vector<double> re(z.size()), im(z.size());
    const auto t0 = std::chrono::steady_clock::now();
    call_once(v1, v2, z, re, im);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count() / static_cast<double>(count);
}

// The trial that refines a prediction above the limit: about this long.
constexpr double refine_seconds = 0.02;

// Predicted seconds of one call on n points of the region, from a trial on a
// few of them; where that exceeds the limit, from a second trial on as many
// as take about refine_seconds (a few points overstate the cost per point by
// the call's set-up).
double predicted_seconds(region_id r, double v1, double v2, std::int64_t n) {
    const std::int64_t trial = n < trial_points ? n : trial_points;
    double per_point = seconds_per_point(r, v1, v2, trial);
    if (per_point * static_cast<double>(n) > max_call_seconds) {
        const double fit = refine_seconds / per_point;
        const std::int64_t more = fit < static_cast<double>(n) ? static_cast<std::int64_t>(fit) : n;
        if (more > trial) per_point = seconds_per_point(r, v1, v2, more);
    }
    return per_point * static_cast<double>(n);
}

void run_points(benchmark::State& state, double v1, double v2, std::vector<double> z, double steps,
                bool cut) {
    std::vector<double> re(z.size()), im(z.size());
    for (auto _ : state) call_once(v1, v2, z, re, im);
    const double n = static_cast<double>(z.size());
    if (cut) state.counters["points"] = n;
    state.counters["ns_el"] = benchmark::Counter(
        n * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (steps > 0) {
        state.counters["steps"] = steps;
        state.counters["ns_step"] =
            benchmark::Counter(n * steps * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
    }
}

std::string order_name(double v1, double v2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f,%.0f", v1, v2);
    return buf;
}

void register_region(const char* prefix, const region_info& r, double v1, double v2,
                     std::vector<double> z) {
    const std::string name = std::string(prefix) + "/" + r.name + "/v=" + order_name(v1, v2) +
                             "/n=" + std::to_string(z.size());
    double predicted = predicted_seconds(r.id, v1, v2, static_cast<std::int64_t>(z.size()));
    const bool cut = predicted > max_call_seconds;
    if (cut) {
        const double fit = static_cast<double>(z.size()) * max_call_seconds / predicted;
        const std::int64_t keep =
            fit > trial_points ? static_cast<std::int64_t>(fit) : trial_points;
        if (keep < static_cast<std::int64_t>(z.size())) z.resize(static_cast<std::size_t>(keep));
        predicted = max_call_seconds;
    }
    const double steps = steps_per_element(r, v1, v2, z);
    auto* b = benchmark::RegisterBenchmark(
        name.c_str(),
        [v1, v2, z, steps, cut](benchmark::State& s) { run_points(s, v1, v2, z, steps, cut); });
    b->Unit(benchmark::kMicrosecond);
    if (predicted > 0.05) b->Iterations(1);
}

// ---- floors ------------------------------------------------------------------

// One IEEE division per element per step, in the recurrences' layout: the step
// loop outside, a contiguous element loop inside, y_i = (a_i + y_i) / q_i
// (q in [2, 3), so y stays near 1 and never denormal).  Blocked and written
// for the vectorizer exactly as eval_even_right_unit is, so this is the
// fastest such loop the compiler makes at these flags.
constexpr std::int64_t floor_block = 256;

template <typename Len>
void divide_steps(Len len, std::int64_t steps, const double* __restrict a,
                  const double* __restrict q, double* __restrict y) {
    for (std::int64_t s = 0; s < steps; ++s) {
        for (std::int64_t i = 0; i < len; ++i) y[i] = (a[i] + y[i]) / q[i];
    }
}

void floor_division(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::int64_t steps = state.range(1);
    std::uint64_t seed = 99;
    std::vector<double> a(n), q(n), y(n);
    for (std::int64_t i = 0; i < n; ++i) {
        a[i] = qelm::bench::next_unit(seed);
        q[i] = 2.0 + qelm::bench::next_unit(seed);
    }
    for (auto _ : state) {
        for (std::int64_t i = 0; i < n; ++i) y[i] = 1.0;
        for (std::int64_t b = 0; b < n; b += floor_block) {
            const std::int64_t len = n - b < floor_block ? n - b : floor_block;
            if (len == floor_block)
                divide_steps(std::integral_constant<std::int64_t, floor_block>{}, steps,
                             a.data() + b, q.data() + b, y.data() + b);
            else
                divide_steps(len, steps, a.data() + b, q.data() + b, y.data() + b);
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    const double work = static_cast<double>(n) * static_cast<double>(steps);
    state.counters["ns_step"] = benchmark::Counter(
        work * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The elementary functions per element over n elements, at arguments like
// the regions' own: qelm's own (specfun/exp.h and the rest), which the
// regions call.
template <int which>
void floor_elementary(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    std::uint64_t seed = 7;
    std::vector<double> x(n), y(n);
    for (std::int64_t i = 0; i < n; ++i) x[i] = qelm::bench::next_unit(seed);
    for (auto _ : state) {
        switch (which) {
            case 0:
                for (std::int64_t i = 0; i < n; ++i) y[i] = qelm::elem_asin(x[i]);
                break;
            case 1:
                for (std::int64_t i = 0; i < n; ++i) y[i] = std::sqrt(x[i]);
                break;
            case 2:
                for (std::int64_t i = 0; i < n; ++i) y[i] = qelm::elem_pow(x[i] + 1.0, 10.5);
                break;
            case 3:
                for (std::int64_t i = 0; i < n; ++i) y[i] = qelm::elem_exp(x[i] * -50.0);
                break;
            case 4:
                for (std::int64_t i = 0; i < n; ++i) y[i] = qelm::elem_log(x[i] + 0.5);
                break;
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_el"] = benchmark::Counter(
        static_cast<double>(n) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void register_floors() {
    for (std::int64_t n : table_sizes) {
        const std::int64_t steps = n == 1000000 ? 20 : 1000;
        benchmark::RegisterBenchmark(("floor/division/n=" + std::to_string(n)).c_str(),
                                     floor_division)
            ->Args({n, steps})
            ->Unit(benchmark::kMicrosecond);
    }
    const char* names[] = {"asin", "sqrt", "pow", "exp", "log"};
    void (*fns[])(benchmark::State&) = {floor_elementary<0>, floor_elementary<1>,
                                        floor_elementary<2>, floor_elementary<3>,
                                        floor_elementary<4>};
    for (int f = 0; f < 5; ++f) {
        for (std::int64_t n : {std::int64_t{1000}, std::int64_t{1000000}}) {
            benchmark::RegisterBenchmark(
                ("floor/" + std::string(names[f]) + "/n=" + std::to_string(n)).c_str(), fns[f])
                ->Arg(n)
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Our own flags first; Google Benchmark rejects flags it does not know.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const char* flag = "--max_call_seconds=";
        const char* threads_flag = "--threads=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) {
            max_call_seconds = std::atof(argv[i] + std::strlen(flag));
        } else if (std::strncmp(argv[i], threads_flag, std::strlen(threads_flag)) == 0) {
            call_threads = std::atoi(argv[i] + std::strlen(threads_flag));
        } else {
            args.push_back(argv[i]);
        }
    }
    int n_args = static_cast<int>(args.size());
    benchmark::Initialize(&n_args, args.data());
    if (benchmark::ReportUnrecognizedArguments(n_args, args.data())) return 1;

    register_floors();
    for (const order_pair& o : table_orders) {
        const double v1 = o.v1 >= o.v2 ? o.v1 : o.v2;
        const double v2 = o.v1 >= o.v2 ? o.v2 : o.v1;
        for (const region_info& r : regions) {
            if (r.even != is_even(v1, v2)) continue;
            for (std::int64_t n : table_sizes)
                register_region("region", r, v1, v2, qelm::bench::region_points(r.id, v1, v2, n));
        }
    }
    for (const region_info& r : regions) {
        // Even family: (10^p, 10); odd family: (10^p + 1, 10).
        for (double v = 10; v <= 1e6; v *= 10) {
            const double v1 = r.even ? v : v + 1.0;
            const std::vector<double> z(sweep_size, r.sweep_point);
            register_region("sweep", r, v1, 10.0, z);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
