// No contraction of a * b + c into a fused multiply-add: it would change the
// rounding and so the results from one compiler to the next.  GCC and Clang
// get -ffp-contract=off on the command line; MSVC before Visual Studio 2022
// 17.0 contracts by default even under /fp:precise, so the build force-includes
// this header (/FI) into every source of the core.
#ifndef QELM_FP_CONTRACT_H
#define QELM_FP_CONTRACT_H

#if defined(_MSC_VER) && !defined(__clang__)
#pragma fp_contract(off)
#endif

#endif
