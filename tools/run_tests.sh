#!/usr/bin/env bash
# Builds (if needed) and runs the whole test suite: unit tests, the Octave
# end-to-end tests of the MEX file and the command-line tests, then the
# Python module's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)"

# The Python module, installed with pip into a venv under build/ that sees
# Debian's numpy, pybind11, pytest and dask (the README's Python route), and
# its tests against build/qelm-eval.
venv=build/python-venv
[ -x "$venv/bin/python" ] || /usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/python" -m pip install --quiet --no-build-isolation --no-index ./python
QELM_EVAL="$PWD/build/qelm-eval" "$venv/bin/python" -m pytest -q tests/python
