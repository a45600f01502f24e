#!/usr/bin/env bash
# Windows: installs Debian's MinGW-w64 (posix threads) and Wine, cross-builds
# the library, qelm-eval and the unit tests for x86-64 Windows (preset
# "mingw", in build-mingw/, statically linked), runs the unit and command-line
# tests under Wine, then checks that qelm-eval.exe prints the same text as the
# Linux build/qelm-eval on every point of tests/data/accuracy_cases.txt and
# tests/data/accuracy_cases_large.txt (tools/compare_platform_bits.py).  Fails on any failing test or differing
# value.
#
# QELM_ALLOW_PLATFORM_DIFF=1 lets the step pass while MinGW-w64's libm still
# makes the values differ: the comparison and the accuracy bounds (whose
# failures follow from the same differences) are then run and reported only.
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
allow=${QELM_ALLOW_PLATFORM_DIFF:-0}
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8

bash tools/install_packages.sh g++-mingw-w64-x86-64-posix wine wine64 googletest
installed=$(date +%s)

cmake --preset mingw > /dev/null
cmake --build --preset mingw -j"$jobs" > /dev/null
built=$(date +%s)
wine_run=(sh tools/wine_exec.sh "$PWD/build-mingw/wine-prefix")
trap 'WINEPREFIX="$PWD/build-mingw/wine-prefix" wineserver -k 2> /dev/null || true' EXIT

status=0
# The test that follows the libm's accuracy: the bounds of tests/data/accuracy_bounds.txt.
libm_bound_test='Accuracy\.ErrorsWithinTheBoundsOfTheirRegion'
if [ "$allow" = 1 ]; then
  echo "-- unit and command-line tests under Wine (the accuracy bounds apart)"
  ctest --preset mingw -j"$jobs" -E "$libm_bound_test" || status=1
  echo "-- accuracy bounds under Wine (reported only: QELM_ALLOW_PLATFORM_DIFF=1)"
  "${wine_run[@]}" build-mingw/tests/test_accuracy.exe \
    --gtest_filter='*Accuracy.ErrorsWithinTheBoundsOfTheirRegion*' > build-mingw/accuracy_bounds.log 2>&1 &&
    echo "within the bounds" ||
    { grep -E '^[0-9]+ ulps:' build-mingw/accuracy_bounds.log | head -10;
      echo "$(grep -c -E '^[0-9]+ ulps:' build-mingw/accuracy_bounds.log) case(s) beyond their region's bound"; }
else
  echo "-- unit and command-line tests under Wine"
  ctest --preset mingw -j"$jobs" || status=1
fi
tested=$(date +%s)

other="$(printf '%q ' "${wine_run[@]}" build-mingw/qelm-eval.exe)"
echo "-- qelm-eval.exe against build/qelm-eval on tests/data/accuracy_cases.txt"
compared=0
/usr/bin/python3 tools/compare_platform_bits.py --base build/qelm-eval --other "$other" \
  --regions build/tests/test_accuracy || compared=1
echo "-- qelm-eval.exe against build/qelm-eval on tests/data/accuracy_cases_large.txt"
/usr/bin/python3 tools/compare_platform_bits.py --base build/qelm-eval --other "$other" \
  --cases tests/data/accuracy_cases_large.txt --regions build/tests/test_accuracy || compared=1
if [ "$compared" = 1 ]; then
  if [ "$allow" = 1 ]; then
    echo "(differences allowed by QELM_ALLOW_PLATFORM_DIFF=1)"
  else
    status=1
  fi
fi
end=$(date +%s)
echo "windows step: install $((installed - start)) s, build $((built - installed)) s," \
     "tests $((tested - built)) s, comparison $((end - tested)) s"
exit $status
