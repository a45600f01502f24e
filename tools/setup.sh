#!/usr/bin/env bash
# Installs what qelm needs on a Debian machine (sudo when not root), builds the
# library, qelm-eval and the Octave MEX file into build/, and runs an example.
#   --no-example       skip the example
#   --reference-tools  also install what regenerates the reference data at orders
#                      up to 10^4 (libflint-arb-dev, for tools/arb_reference.c and
#                      tools/reference_large.py): a build-time tool only, never
#                      needed by the library, the MEX, the packages or the tests
set -euo pipefail
cd "$(dirname "$0")/.."

example=1
reference_tools=0
for arg in "$@"; do
  case "$arg" in
    --no-example) example=0 ;;
    --reference-tools) reference_tools=1 ;;
    *) echo "usage: tools/setup.sh [--no-example] [--reference-tools]" >&2; exit 2 ;;
  esac
done

packages=(g++ cmake make libgtest-dev libbenchmark-dev octave liboctave-dev python3 python3-mpmath
          python3-numpy python3-scipy python3-matplotlib valgrind clang libclang-rt-14-dev time
          gnuplot-nox tmux python3-dev python3-venv python3-pip python3-setuptools python3-pybind11
          pybind11-dev python3-pytest python3-dask python3-distributed)
if [ "$reference_tools" -eq 1 ]; then
  packages+=(libflint-arb-dev)
fi
bash tools/install_packages.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

if [ "$example" -eq 1 ]; then
  octave-cli --no-gui --norc --silent --no-history --eval "addpath('build');
    z = [-3; -0.5; 0; 0.5; 1; 2];
    w = qelm(1, 1, z);
    printf('%6s  %22s  %22s\n', 'z', 'qelm(2,1,z)', 'qelm(1,1,z)');
    printf('%6.2f  %22.15g  %10.6f %+10.6fi\n', [z, qelm(2, 1, z), real(w), imag(w)]');"
fi
