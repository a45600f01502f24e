#!/bin/sh
# Fails if the static library references a transcendental function of the C
# library: the core uses its own (specfun/exp.h and the rest), so that its
# results do not depend on the platform's libm.  The exact ones (sqrt, floor,
# ceil, trunc, fabs, ldexp, frexp, fmod, copysign, fmin, fmax) may stay.
# Usage: check_no_libm.sh NM LIBRARY
nm_tool=$1
library=$2
pattern='^(__)?(exp|exp2|expm1|log|log2|log10|log1p|pow|sin|cos|tan|sincos|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|cbrt|erf|erfc|lgamma|lgamma_r|tgamma|hypot)(f|l)?(_finite)?(@.*)?$'
undefined=$("$nm_tool" -u "$library" | awk 'NF >= 2 {print $2} NF == 1 && $1 !~ /:$/ {print $1}' | sort -u)
[ -n "$undefined" ] || { echo "no undefined symbols read from $library" >&2; exit 1; }
found=$(printf '%s\n' "$undefined" | grep -E "$pattern")
if [ -n "$found" ]; then
    echo "$library references C library maths functions:" >&2
    printf '%s\n' "$found" >&2
    exit 1
fi
echo "no C library transcendental functions referenced by $library"
