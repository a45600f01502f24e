#!/usr/bin/env bash
# Builds (if needed) and runs the whole test suite: unit tests, the Octave
# end-to-end tests of the MEX file and the command-line tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"
