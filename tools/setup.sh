#!/usr/bin/env bash
# Installs what qelm needs on a Debian machine (sudo when not root), builds the
# library, qelm-eval and the Octave MEX file into build/, and runs an example.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make libgtest-dev libbenchmark-dev octave liboctave-dev python3 python3-mpmath
          python3-numpy python3-scipy python3-matplotlib valgrind clang libclang-rt-14-dev time
          gnuplot-nox tmux python3-dev python3-venv python3-pip python3-setuptools python3-pybind11
          pybind11-dev python3-pytest python3-dask python3-distributed)
bash tools/install_packages.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

if [ "${1:-}" != "--no-example" ]; then
  octave-cli --no-gui --norc --silent --no-history --eval "addpath('build');
    z = [-3; -0.5; 0; 0.5; 1; 2];
    w = qelm(1, 1, z);
    printf('%6s  %22s  %22s\n', 'z', 'qelm(2,1,z)', 'qelm(1,1,z)');
    printf('%6.2f  %22.15g  %10.6f %+10.6fi\n', [z, qelm(2, 1, z), real(w), imag(w)]');"
fi
