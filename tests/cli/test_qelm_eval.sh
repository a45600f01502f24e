#!/usr/bin/env bash
# End-to-end checks of qelm-eval: arguments and standard input, output format,
# special values, errors and exit statuses.
set -u
exe="$1"
fails=0
passes=0

check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" == "$3" ]; then passes=$((passes + 1)); else
    fails=$((fails + 1)); printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"; fi
}

# Values round-trip with %.17g: compare with what printf makes of the exact value.
check "odd family exact" "$(printf '%.17g\n%.17g\n' 4 1.3333333333333333)" "$("$exe" 2 1 0.5 -0.5)"
check "stdin same as args" "$("$exe" 7 2 -3 0.5 3)" "$(printf ' -3\n0.5\t3 ' | "$exe" 7 2)"
check "special values" "$(printf '1\n1\n1\n1\n')" "$("$exe" 0 3 nan inf -inf -0)"
check "nan gives nan" "nan" "$("$exe" 2 1 nan)"
check "infinities give signed zeros" "$(printf '0\n-0\n')" "$("$exe" 2 1 -inf inf)"
check "pole" "inf" "$("$exe" 2 1 1)"
check "centre -0" "$("$exe" 1 1 0)" "$("$exe" 1 1 -0)"
check "complex lines" "2" "$("$exe" 1 1 2 0.5 | awk 'NF == 2' | wc -l | tr -d ' ')"
check "real lines" "1" "$("$exe" 1 1 0.5 | awk '{print NF}')"
check "no points" "" "$("$exe" 2 1 < /dev/null)"

"$exe" 1 1 abc 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "malformed z status" "2" "$rc"
check "malformed z message" "1" "$(grep -c "'abc'" /tmp/qelm_eval_err.$$)"
echo "0.5 1x" | "$exe" 1 1 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "malformed stdin status" "2" "$rc"
check "malformed stdin message" "1" "$(grep -c "'1x'" /tmp/qelm_eval_err.$$)"
"$exe" 1.5x 1 0.5 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "malformed order status" "2" "$rc"
check "malformed order message" "1" "$(grep -c "'1.5x'" /tmp/qelm_eval_err.$$)"
"$exe" 2.5 1 0.5 2> /tmp/qelm_eval_err.$$ > /dev/null; rc=$?
check "invalid order status" "2" "$rc"
check "invalid order message" "qelm-eval: v1 and v2 must be nonnegative integers." "$(cat /tmp/qelm_eval_err.$$)"
"$exe" 1 2> /dev/null; rc=$?
check "too few arguments" "2" "$rc"
"$exe" --help > /tmp/qelm_eval_err.$$; rc=$?
check "help status" "0" "$rc"
check "help text" "1" "$(grep -c '^usage: qelm-eval V1 V2' /tmp/qelm_eval_err.$$)"
rm -f /tmp/qelm_eval_err.$$
version_file="$(dirname "$0")/../../VERSION"
check "version" "qelm-eval $(head -n 1 "$version_file")" "$("$exe" --version)"

echo "$passes passed, $fails failed"
[ "$fails" -eq 0 ]
