#include "specfun/isa_dispatch.h"

#include <atomic>
#include <cstdlib>

namespace qelm {

namespace {

// Whether the CPU runs AVX2 and FMA instructions (and the OS saves the wide
// registers, which __builtin_cpu_supports checks).
bool cpu_has_avx2_fma() {
#if QELM_ISA_DISPATCH
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

// -1 until first asked, then 0 or 1.
std::atomic<int> avx2_fma_state{-1};

int initial_state() {
    return (cpu_has_avx2_fma() && std::getenv("QELM_PORTABLE_KERNELS") == nullptr) ? 1 : 0;
}

}  // namespace

bool use_avx2_fma() {
    int state = avx2_fma_state.load(std::memory_order_relaxed);
    if (state < 0) {
        // Racing first calls compute the same answer; whichever store lands is it.
        state = initial_state();
        int unknown = -1;
        avx2_fma_state.compare_exchange_strong(unknown, state, std::memory_order_relaxed);
        state = avx2_fma_state.load(std::memory_order_relaxed);
    }
    return state == 1;
}

void set_avx2_fma_allowed(bool allowed) {
    avx2_fma_state.store((allowed && cpu_has_avx2_fma()) ? 1 : 0, std::memory_order_relaxed);
}

}  // namespace qelm
