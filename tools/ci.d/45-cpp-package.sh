#!/usr/bin/env bash
# Builds and installs the qelm library with its CMake package config into a
# temporary prefix, builds examples/consumer against it with find_package(qelm)
# and checks that the consumer prints the same values as the installed
# qelm-eval (same library, so the same bits).
set -euo pipefail
cd "$(dirname "$0")/../.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
jobs=$(nproc)
version=$(head -n 1 VERSION | tr -d '[:space:]')

cmake -S . -B "$tmp/build" -DCMAKE_BUILD_TYPE=Release -DQELM_BUILD_TESTS=OFF \
      -DQELM_BUILD_MEX=OFF -DQELM_BUILD_BENCH=OFF > "$tmp/configure.log"
cmake --build "$tmp/build" -j"$jobs" > "$tmp/build.log"
cmake --install "$tmp/build" --prefix "$tmp/prefix" > "$tmp/install.log"

cmake -S examples/consumer -B "$tmp/consumer" -DCMAKE_PREFIX_PATH="$tmp/prefix" | grep 'Found qelm'
cmake --build "$tmp/consumer" > "$tmp/consumer-build.log"
"$tmp/consumer/consumer" | tee "$tmp/consumer.out"

# The version reached the consumer through the package config.
head -n 1 "$tmp/consumer.out" | grep -q "^qelm $version," ||
  { echo "consumer did not see qelm $version"; exit 1; }
expected=$("$tmp/prefix/bin/qelm-eval" 5 3 -3 0.5 2.5)
got=$(tail -n +2 "$tmp/consumer.out" | cut -d' ' -f2-)
if [ "$got" != "$expected" ]; then
  printf 'consumer values differ from qelm-eval:\n%s\nexpected:\n%s\n' "$got" "$expected"; exit 1
fi
echo "consumer built against the installed qelm $version and printed the expected values"
