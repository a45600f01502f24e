#!/usr/bin/env bash
# End-to-end checks of qelm-eval: arguments and standard input, output format,
# special values, errors and exit statuses.
# usage: test_qelm_eval.sh QELM_EVAL [...]: the words are the command that runs
# qelm-eval (with an emulator before it in a cross build).
set -u
qelm_eval_command=("$@")
qelm_eval() { "${qelm_eval_command[@]}" "$@"; }
fails=0
passes=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then passes=$((passes + 1)); else
    fails=$((fails + 1)); printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"; fi
}

# Values round-trip with %.17g: compare with what printf makes of the exact value.
check "odd family exact" "$(printf '%.17g\n%.17g\n' 4 1.3333333333333333)" "$(qelm_eval 2 1 0.5 -0.5)"
check "stdin same as args" "$(qelm_eval 7 2 -3 0.5 3)" "$(printf ' -3\n0.5\t3 ' | qelm_eval 7 2)"
check "special values" "$(printf '1\n1\n1\n1\n')" "$(qelm_eval 0 3 nan inf -inf -0)"
check "nan gives nan" "nan" "$(qelm_eval 2 1 nan)"
check "infinities give signed zeros" "$(printf '0\n-0\n')" "$(qelm_eval 2 1 -inf inf)"
check "pole" "inf" "$(qelm_eval 2 1 1)"
check "centre -0" "$(qelm_eval 1 1 0)" "$(qelm_eval 1 1 -0)"
check "complex lines" "2" "$(qelm_eval 1 1 2 0.5 | awk 'NF == 2' | wc -l | tr -d ' ')"
check "real lines" "1" "$(qelm_eval 1 1 0.5 | awk '{print NF}')"
check "no points" "" "$(qelm_eval 2 1 < /dev/null)"
check "underflow is the nearest double" "$(qelm_eval 1 1 0 -0)" "$(qelm_eval 1 1 1e-400 -1e-400)"
# Every printed token is a number, inf or an unsigned nan (printf writes
# "-nan" for a NaN with its sign bit set); the points reach both families'
# infinities and the even family's complex lines.
bad_tokens=$( { qelm_eval 1 1 inf -inf nan 1e308 -1e308 2; qelm_eval 2 1 inf -inf nan 1; } |
  tr ' ' '\n' | grep -c -v -E '^(-?[0-9][0-9.e+-]*|-?inf|nan)$')
check "tokens numbers, inf or nan" "0" "$bad_tokens"

qelm_eval 1 1 abc 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "malformed z status" "2" "$rc"
check "malformed z message" "1" "$(grep -c "'abc'" /tmp/qelm_eval_err.$$)"
echo "0.5 1x" | qelm_eval 1 1 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "malformed stdin status" "2" "$rc"
check "malformed stdin message" "1" "$(grep -c "'1x'" /tmp/qelm_eval_err.$$)"
# A number beyond the double range is refused by name, not read as inf.
for case in "1 1 1e999|number '1e999'" "1 1 0.5 -1e999|number '-1e999'" \
            "1e999 1 0.5|order '1e999'" "1 0x1p1024 0.5|order '0x1p1024'"; do
  args=${case%|*}; named=${case#*|}
  # shellcheck disable=SC2086  # the words of args are the arguments
  qelm_eval $args 2> /tmp/qelm_eval_err.$$ > /tmp/qelm_eval_out.$$; rc=$?
  check "out of range status ($args)" "2" "$rc"
  check "out of range output ($args)" "" "$(cat /tmp/qelm_eval_out.$$)"
  check "out of range message ($args)" "qelm-eval: $named is outside the double range" "$(cat /tmp/qelm_eval_err.$$)"
done
echo "0.5 1e999" | qelm_eval 1 1 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "out of range stdin status" "2" "$rc"
check "out of range stdin message" "qelm-eval: number '1e999' is outside the double range" "$(cat /tmp/qelm_eval_err.$$)"
qelm_eval 1.5x 1 0.5 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "malformed order status" "2" "$rc"
check "malformed order message" "1" "$(grep -c "'1.5x'" /tmp/qelm_eval_err.$$)"
qelm_eval 2.5 1 0.5 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "invalid order status" "2" "$rc"
check "invalid order message" "qelm-eval: v1 and v2 must be nonnegative integers." "$(cat /tmp/qelm_eval_err.$$)"
qelm_eval 1 2> /dev/null; rc=$?
check "too few arguments" "2" "$rc"
qelm_eval --help > /tmp/qelm_eval_err.$$; rc=$?
check "help status" "0" "$rc"
check "help text" "1" "$(grep -c '^usage: qelm-eval V1 V2' /tmp/qelm_eval_err.$$)"
rm -f /tmp/qelm_eval_err.$$ /tmp/qelm_eval_out.$$
version_file="$(dirname "$0")/../../VERSION"
check "version" "qelm-eval $(head -n 1 "$version_file")" "$(qelm_eval --version)"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
