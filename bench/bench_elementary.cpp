// Cost per call of qelm's elementary functions (specfun/exp.h and the rest)
// against the C library's, over 1000 arguments in the ranges the core uses,
// one loop per function and implementation.
//
//     build/bench/qelm-bench-elementary
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_points.h"
#include "specfun/asin.h"
#include "specfun/exp.h"
#include "specfun/log.h"
#include "specfun/log1p.h"
#include "specfun/pow.h"
#include "specfun/sin.h"
#include "specfun/tan.h"

namespace {

// Each expansion of the pair macro defines and registers two benchmarks, which hand a lambda to
// the shared timing loop. That loop draws its inputs before timing starts, then evaluates the
// whole array once per iteration and reports time per call.
constexpr std::int64_t elements = 1000;

// Arguments in [lo, hi) from the benchmarks' shared generator.
std::vector<double> arguments(double lo, double hi) {
    // The seed restarts on every call, so both halves of a pair get identical arguments for the
    // same range.
    std::uint64_t seed = 11;
    std::vector<double> x(elements);
    for (double& v : x) v = lo + (hi - lo) * qelm::bench::next_unit(seed);
    return x;
}

// F is the lambda's own type, so the compiler can inline the call and may vectorize the loop.
template <typename F>
void per_element(benchmark::State& state, double lo, double hi, F f) {
    const std::vector<double> x = arguments(lo, hi);
    std::vector<double> y(elements);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < elements; ++i) y[i] = f(x[i]);
        // Makes the stores to y observable; otherwise the loop could be dropped as dead code.
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    // The inverted rate is time / (iterations * 1000 * 1e-9): 5 us per iteration shows as 5, in
    // nanoseconds.
    state.counters["ns_call"] = benchmark::Counter(
        static_cast<double>(elements) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Both call arguments are expressions in x, which binds to the lambda's parameter.
#define QELM_ELEMENTARY_PAIR(name, lo, hi, libm_call, qelm_call)        \
    void libm_##name(benchmark::State& state) {                         \
        per_element(state, lo, hi, [](double x) { return libm_call; }); \
    }                                                                   \
    void qelm_##name(benchmark::State& state) {                         \
        per_element(state, lo, hi, [](double x) { return qelm_call; }); \
    }                                                                   \
    BENCHMARK(libm_##name)->Name("libm/" #name);                        \
    BENCHMARK(qelm_##name)->Name("qelm/" #name);

// For pow, x below about 0.47 underflows to zero at exponent 1000, so nearly half its arguments
// take that path.
QELM_ELEMENTARY_PAIR(exp, -50.0, 50.0, std::exp(x), qelm::elem_exp(x))
QELM_ELEMENTARY_PAIR(log, 1e-3, 1e3, std::log(x), qelm::elem_log(x))
QELM_ELEMENTARY_PAIR(log1p, -0.5, 1.0, std::log1p(x), qelm::elem_log1p(x))
QELM_ELEMENTARY_PAIR(pow, 0.0, 1.0, std::pow(x, 1000.0), qelm::elem_pow(x, 1000.0))
QELM_ELEMENTARY_PAIR(asin, -1.0, 1.0, std::asin(x), qelm::elem_asin(x))
QELM_ELEMENTARY_PAIR(sin, 0.0, 3.14159, std::sin(x), qelm::elem_sin(x))
QELM_ELEMENTARY_PAIR(tan, 0.0, 0.785398, std::tan(x), qelm::elem_tan(x))

}  // namespace

BENCHMARK_MAIN();
