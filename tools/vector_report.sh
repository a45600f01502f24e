#!/usr/bin/env bash
# Lists the loops of the numerical core that GCC vectorizes, with the
# library's own flags (-O3 -ffp-contract=off -fno-fast-math, no -march):
#   bash tools/vector_report.sh            # file:line of every vectorized loop
#   bash tools/vector_report.sh --missed   # also the loops it could not vectorize
# Code written with lane pairs (specfun/lane_pair.h: the series batch, the ray
# logarithmic series, the odd left ray's scaled sums) is vector code by
# construction and is listed by its lane-pair use instead.
set -euo pipefail
cd "$(dirname "$0")/.."
what=-fopt-info-vec-optimized
[ "${1:-}" = "--missed" ] && what=-fopt-info-vec-all
for f in specfun/*.cpp core/*.cpp driver/*.cpp regions_even/*.cpp regions_odd/*.cpp; do
  # Loops of shared headers are reported under the header's name.
  g++ -std=c++17 -O3 -ffp-contract=off -fno-fast-math -I. -Iinclude -c "$f" -o /dev/null \
      "$what" 2>&1 |
    grep -E "^(\./)?[A-Za-z0-9_/]+\.(cpp|h):[0-9]+:[0-9]+: (optimized|missed): (loop vectorized|couldn't vectorize loop)" |
    sed -E -e 's/: (optimized|missed): /: /' -e 's%^\./%%' || true
done | sort -u -t: -k1,1 -k2,2n
echo "-- lane-pair code:"
grep -l "lane_pair" specfun/*.cpp core/*.cpp driver/*.cpp regions_even/*.cpp regions_odd/*.cpp | sed 's/^/   /'
