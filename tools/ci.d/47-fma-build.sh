#!/usr/bin/env bash
# The library built for x86-64-v3 (AVX2 and FMA everywhere, so that the
# compiler vectorizes every loop four doubles wide and the portable copies
# form exact product errors with the FMA instruction, see
# specfun/isa_dispatch.h) must give the same bits as the default build on the
# bit-identity points, with and without the run-time AVX2 copies.  Skipped
# where the CPU cannot run such a build.
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! grep -qw avx2 /proc/cpuinfo || ! grep -qw fma /proc/cpuinfo; then
  echo "no AVX2 and FMA on this CPU: the x86-64-v3 build is not run"; exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
jobs=$(nproc)

cmake -S . -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-march=x86-64-v3 \
      -DQELM_BUILD_TESTS=OFF -DQELM_BUILD_MEX=OFF > "$tmp/configure.log"
cmake --build "$tmp/build" -j"$jobs" --target qelm-bitcheck > "$tmp/build.log"
build/bench/qelm-bitcheck save "$tmp/default.bin" > /dev/null
"$tmp/build/bench/qelm-bitcheck" compare "$tmp/default.bin" | tail -n 1
QELM_PORTABLE_KERNELS=1 "$tmp/build/bench/qelm-bitcheck" compare "$tmp/default.bin" | tail -n 1
