#!/usr/bin/env bash
# Runs loops of qelm calls in Octave under valgrind (real and complex results,
# errors included) and fails on any invalid memory access, or when the memory
# definitely lost grows with the number of calls.  Octave itself loses a fixed
# amount at exit, so a leak shows as the difference between a short loop and a
# long one.
set -uo pipefail
cd "$(dirname "$0")/../.."

run_loop() {  # run_loop COUNT LOG
  valgrind --leak-check=full --num-callers=30 --log-file="$2" \
    octave-cli --no-gui --norc --silent --no-history --eval "addpath('build');
      for i = 1:$1
        a = qelm(2, 1, [0.5 -3 1.5 1]);  b = qelm(1, 1, [0.5 2 30 -30]);
        c = qelm(5, 3, [-0.5; 0; 1]);    d = qelm(0, 4, single([1 2]));
        e = qelm(4, 2, int16([-9 -2 1 3 9]));
        try, qelm(2.5, 1, 0.5); catch, end
        try, qelm(1, 1, 0.5i); catch, end
        try, qelm(1, 1, {1}); catch, end
        f = qelm(uint8(3), true, logical([1 0]));  g = qelm(int64(7), 2, uint64([0 9]));
        h = qelm(4, 2, [NaN Inf -Inf -30 30 0.25]);  k = qelm(30, 30, linspace(-300, 300, 200)');
        try, qelm(1, 1, zeros(1, 0)); catch, end
        try, qelm(1, 1, ones(1, 1, 3)); catch, end
        try, qelm([1 2], 1, 0.5); catch, end
        try, qelm(sparse(1), 1, 0.5); catch, end
        try, qelm(1, 1); catch, end
        try, [p, q] = qelm(2, 1, 0.5); catch, end
      end" > /dev/null 2>&1
}

lost_blocks() { grep -E 'definitely lost:' "$1" | sed -E 's/.* in ([0-9,]+) blocks.*/\1/' | tr -d ','; }

short=$(mktemp); long=$(mktemp)
run_loop 2 "$short"
run_loop 300 "$long"
status=0
invalid=$(grep -c -E 'Invalid (read|write|free)|uninitialised' "$long")
b_short=$(lost_blocks "$short"); b_long=$(lost_blocks "$long")
echo "valgrind: invalid accesses in 300 loops: $invalid; definitely lost blocks: ${b_short:-0} after 2 loops, ${b_long:-0} after 300"
if [ "$invalid" -ne 0 ]; then grep -E -A20 'Invalid|uninitialised' "$long" | head -80; status=1; fi
if [ "${b_long:-0}" -gt "${b_short:-0}" ]; then echo "memory lost grows with the number of calls"; status=1; fi
rm -f "$short" "$long"
exit $status
