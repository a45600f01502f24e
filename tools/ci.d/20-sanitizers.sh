#!/usr/bin/env bash
# Builds the library, the unit tests, qelm-eval and the MEX file with
# AddressSanitizer and UndefinedBehaviorSanitizer (preset "sanitize", in
# build-sanitize/) and runs the whole test suite there: any invalid access,
# leak or undefined behaviour fails the step.  The Octave tests load the
# instrumented MEX file into an uninstrumented Octave, so the sanitizer
# runtimes are preloaded and leak checking is off for them (Octave itself
# does not free everything at exit; tools/ci.d/50-valgrind-octave.sh checks
# the MEX file for leaks).  Last, the thread-safety test runs under
# ThreadSanitizer (preset "tsan").
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)

cmake --preset sanitize > /dev/null
cmake --build --preset sanitize -j"$jobs"

echo "-- unit and command-line tests under ASan/UBSan"
ctest --preset sanitize -E '^octave_' -j"$jobs"

echo "-- Octave end-to-end tests with the instrumented MEX file"
asan=$(g++ -print-file-name=libasan.so)
ubsan=$(g++ -print-file-name=libubsan.so)
# (Not through the test preset: its ASAN_OPTIONS would turn leak checks on.)
LD_PRELOAD="$asan $ubsan" ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize -R '^octave_' --output-on-failure -j"$jobs"

echo "-- thread-safety test under TSan"
cmake --preset tsan > /dev/null
cmake --build --preset tsan -j"$jobs"
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/test_threads
