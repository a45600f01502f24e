// Run-time choice of instruction set for the loops that have a wider form.
//
// The default build targets baseline x86-64 (SSE2, two doubles a vector) and
// must give the same bits on every machine.  A few hot loops also exist as a
// second copy compiled for AVX2 and FMA (QELM_TARGET_AVX2_FMA), taken where
// the running CPU has both: four doubles a vector, and an exact product error
// a*b - round(a*b) in one fused operation instead of Dekker's splitting.
// Both copies perform the same IEEE operations on each element in the same
// order, and an exact product error is one and the same double however it
// is formed, so the results do not depend on the copy taken.  Contraction
// stays off in both (-ffp-contract=off): an FMA appears only where the code
// asks for an exact error.
#ifndef QELM_ISA_DISPATCH_H
#define QELM_ISA_DISPATCH_H

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(QELM_NO_ISA_DISPATCH)
// The wider copies are compiled (GCC and Clang on x86).
#define QELM_ISA_DISPATCH 1
#define QELM_TARGET_AVX2_FMA __attribute__((target("avx2,fma")))
// A wide copy's entry: compiled for AVX2 and FMA with all it calls inlined
// into it (flatten), so that the helpers it shares with the portable copy
// are compiled for the wide instructions there too.
#define QELM_AVX2_FMA_COPY QELM_TARGET_AVX2_FMA __attribute__((flatten))
#else
#define QELM_AVX2_FMA_COPY
#define QELM_ISA_DISPATCH 0
#define QELM_TARGET_AVX2_FMA
#endif

// Where the compile target itself has a fused multiply-add instruction
// (__FP_FAST_FMA: aarch64, or x86-64 built with -mfma), the portable copies
// may form exact product errors with it as well: the same doubles as
// Dekker's splitting, at a fraction of its cost.
#if defined(__FP_FAST_FMA)
#define QELM_NATIVE_FMA 1
#else
#define QELM_NATIVE_FMA 0
#endif

namespace qelm {

// True where the AVX2-and-FMA copies may run: they are compiled, the CPU has
// both, they are allowed (set_avx2_fma_allowed) and the environment variable
// QELM_PORTABLE_KERNELS was not set when the first call asked.  Cheap (one
// relaxed atomic load) and safe from any thread.
bool use_avx2_fma();

// Allows or forbids the AVX2-and-FMA copies from now on (tests and
// benchmarks compare both; the results are the same bits).
void set_avx2_fma_allowed(bool allowed);

}  // namespace qelm

#endif
