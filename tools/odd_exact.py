#!/usr/bin/python3
"""Exact values of F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) for v1 + v2 odd.

In the odd family c = (v1+v2+1)/2 is an integer and Euler's transformation
makes F rational in x = (1+z)/2:
    F = (1 - x)^-(c-1) * sum_{j=0..k} (-k)_j (k+1)_j / ((c)_j j!) x^j,
k = (|v1 - v2| - 1)/2.  The double z is converted exactly, so the result is
the exact value at that double, rounded once to double on output.

usage: odd_exact.py V1 V2 Z [Z ...]   (prints %.17g, one line per z)
"""
import sys
from fractions import Fraction


def odd_exact(v1, v2, z):
    if v1 < v2:
        v1, v2 = v2, v1
    assert (v1 + v2) % 2 == 1 and v2 >= 1
    k = (v1 - v2 - 1) // 2
    c = v2 + k + 1
    x = (Fraction(z) + 1) / 2
    term = Fraction(1)
    total = Fraction(1)
    for j in range(1, k + 1):
        term = term * (j - 1 - k) * (k + j) / ((c + j - 1) * j) * x
        total += term
    if x == 1:
        return float("inf")
    return total / (1 - x) ** (c - 1)


def to_double(q):
    if isinstance(q, float):
        return q
    try:
        return q.numerator / q.denominator  # correctly rounded by Python
    except OverflowError:
        return float("inf") if q > 0 else float("-inf")


if __name__ == "__main__":
    v1, v2 = int(sys.argv[1]), int(sys.argv[2])
    for arg in sys.argv[3:]:
        print("%.17g" % to_double(odd_exact(v1, v2, float(arg))))
