#!/usr/bin/python3
"""High-precision reference values of F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2).

The double z is taken exactly and x = (1 + z)/2 is formed exactly.  Each part
of the result is correctly rounded to double (overflow gives a signed Inf,
underflow a signed 0), accurate relative to its own size:

  odd family (v1 + v2 odd): F is rational in x, evaluated in exact integer
    arithmetic (the representation of tools/odd_exact.py, F = (1 - x)^-(c-1) Q(x),
    Q = 2F1(-k, k+1; c; x));
  even family, z <= 1: mpmath's hyp2f1 at real x (F > 0 there);
  even family, z > 1 (lower side of the cut, F(x - i0)):
    Re F(z) = (-1)^v2 F(-z), a real evaluation (the connection formula about
      x = 1 with c - a - b = 1 - c: the first term's coefficient is (-1)^v2);
    Im F(z) = (-1)^(m+v2) G(c) G(c-1)/(G(v1) G(v2)) x^-v1 y^(1-c) P(y),
      y = (z-1)/(z+1), P(y) = sum_{k<v2} (1-v2)_k (m+1/2)_k / ((2-c)_k k!) y^k,
      a sum of positive terms (the second term, Pfaff-transformed to a
      polynomial).
  Both were checked against mpmath's complex hyp2f1 at x - 1e-90 i with 120
  digits (relative differences below 1e-60).

Every mpmath value is computed at two working precisions (40 and 60 digits,
then 100 and 200 if they disagree) and emitted only when two consecutive ones
agree to the lower one's precision and round to the same double.

usage:
  reference.py V1 V2 Z [Z ...]      prints 'RE IM' (hex and %.17g) per z
  reference.py --generate [--out FILE] [--jobs N]
                                    regenerates tests/data/accuracy_cases.txt
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from odd_exact import odd_exact  # noqa: E402  (cross-check of the exact odd values)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRECISIONS = (40, 60, 100, 200)
DBL_MAX = sys.float_info.max


class ReferenceError_(Exception):
    pass


# ---------------------------------------------------------------- rounding

def ratio_to_double(num, den):
    """num/den (ints) correctly rounded to double; signed Inf/0 beyond range."""
    if den < 0:
        num, den = -num, -den
    if num == 0:
        return 0.0
    try:
        v = num / den  # CPython rounds int/int correctly, subnormals included
    except OverflowError:
        return math.inf if num > 0 else -math.inf
    if v == 0.0:
        return -0.0 if num < 0 else 0.0
    return v


def mpf_to_double(v):
    """An mpf correctly rounded to double (exact conversion of its binary value)."""
    sign, man, exp, _ = v._mpf_
    if man == 0:
        if v == 0:
            return 0.0
        raise ReferenceError_("non-finite mpmath value %r" % v)
    if sign:
        man = -man
    if exp >= 0:
        return ratio_to_double(man << exp, 1)
    return ratio_to_double(man, 1 << (-exp))


def exact_mpf(z):
    """The double z as an mpf (exact at any precision)."""
    return mp.mpf(z)


def agreed(compute, what):
    """compute(dps) -> mpf; the double of the first two consecutive precisions
    that agree to the lower one's digits and round alike."""
    prev = None
    for dps in PRECISIONS:
        with mp.workdps(dps):
            val = compute(dps)
        if prev is not None:
            pdps, pval = prev
            d_prev, d_val = mpf_to_double(pval), mpf_to_double(val)
            with mp.workdps(dps):
                close = abs(val - pval) <= mp.mpf(10) ** (5 - pdps) * abs(val)
            if close and (d_prev == d_val or (math.isnan(d_prev) and math.isnan(d_val))):
                return d_val
        prev = (dps, val)
    raise ReferenceError_("no agreement between working precisions for " + what)


# ---------------------------------------------------------------- even family

def even_real(v1, v2, z):
    """F(z) for z <= 1 (real), even family."""
    if z == 1.0:
        return float((-1) ** v2)  # the limit of Re F as z decreases to 1

    def compute(dps):
        x = mp.fadd(1, exact_mpf(z), exact=True) / 2  # exact: a power of 2 halves it
        c = mp.mpf(v1 + v2 + 1) / 2
        return mp.hyp2f1(v1, v2, c, x, maxterms=10**6)

    return agreed(compute, "F(%d,%d,%r)" % (v1, v2, z))


def even_imag(v1, v2, z):
    """Im F(x - i0) for z > 1, even family, from the finite sum of positive terms."""
    m = (v1 - v2) // 2

    def compute(dps):
        zz = exact_mpf(z)
        x = mp.fadd(1, zz, exact=True) / 2
        y = mp.fsub(zz, 1, exact=True) / mp.fadd(zz, 1, exact=True)
        c = mp.mpf(v1 + v2 + 1) / 2
        half_m = mp.mpf(m) + mp.mpf(1) / 2
        total = mp.mpf(0)
        term = mp.mpf(1)
        for k in range(v2):
            total += term
            term = term * (1 - v2 + k) * (half_m + k) / ((2 - c + k) * (k + 1)) * y
        log_pref = (mp.loggamma(c) + mp.loggamma(c - 1) - mp.loggamma(v1) - mp.loggamma(v2)
                    - v1 * mp.log(x) + (1 - c) * mp.log(y))
        sign = -1 if (m + v2) % 2 else 1
        return sign * mp.exp(log_pref) * total

    return agreed(compute, "Im F(%d,%d,%r)" % (v1, v2, z))


def even_value(v1, v2, z):
    if z > 1.0:
        re = even_real(v1, v2, -z)
        if v2 % 2:
            re = -re
        return re, even_imag(v1, v2, z)
    return even_real(v1, v2, z), 0.0


# ---------------------------------------------------------------- odd family

_odd_coeffs = {}


def odd_coefficients(v1, v2):
    """Integer coefficients C_j and denominator D of Q(x) = sum C_j x^j / D."""
    key = (v1, v2)
    if key not in _odd_coeffs:
        k = (v1 - v2 - 1) // 2
        c = v2 + k + 1
        terms = [Fraction(1)]
        for j in range(1, k + 1):
            terms.append(terms[-1] * (j - 1 - k) * (k + j) / ((c + j - 1) * j))
        den = 1
        for t in terms:
            den = den * t.denominator // math.gcd(den, t.denominator)
        _odd_coeffs[key] = ([int(t * den) for t in terms], den, k, c)
    return _odd_coeffs[key]


def _dyadic(z):
    """x = (1 + z)/2 = X / 2^E exactly."""
    q = (Fraction(z) + 1) / 2
    e = q.denominator.bit_length() - 1
    assert q.denominator == 1 << e
    return q.numerator, e


def _horner(coeffs, big_x, e):
    """sum C_j X^j 2^(E (n - j)) for the n + 1 coefficients C_0..C_n."""
    n = len(coeffs) - 1
    acc = coeffs[n]
    for j in range(n - 1, -1, -1):
        acc = acc * big_x + (coeffs[j] << (e * (n - j)))
    return acc


def odd_ratio(v1, v2, z):
    """F(z) as an exact ratio (num, den) of integers, or None at z = 1 (+Inf)."""
    if v1 < v2:
        v1, v2 = v2, v1
    coeffs, d, k, c = odd_coefficients(v1, v2)
    big_x, e = _dyadic(z)
    one_minus = (1 << e) - big_x
    if one_minus == 0:
        return None
    s = _horner(coeffs, big_x, e)
    num = s << (e * (c - 1))
    den = d * (1 << (e * k)) * one_minus ** (c - 1)
    return num, den


def odd_q_condition(v1, v2, z):
    """|x Q'(x) / Q(x)| of the polynomial factor (large only next to a zero of F)."""
    coeffs, d, k, c = odd_coefficients(v1, v2)
    if k == 0:
        return 0.0
    big_x, e = _dyadic(z)
    q = _horner(coeffs, big_x, e)                      # Q * D * 2^(E k)
    dq = _horner([j * coeffs[j] for j in range(1, k + 1)], big_x, e)  # Q' D 2^(E(k-1))
    if q == 0:
        return math.inf
    return abs(ratio_to_double(dq * big_x, q))


def odd_value(v1, v2, z):
    r = odd_ratio(v1, v2, z)
    if r is None:
        return math.inf, 0.0
    return ratio_to_double(*r), 0.0


def odd_derivative(v1, v2, z):
    """dF/dz = v1 v2 / (2c) F_{v1+1, v2+1}(z), exact."""
    r = odd_ratio(v1 + 1, v2 + 1, z)
    num, den = r
    return ratio_to_double(num * v1 * v2, den * (v1 + v2 + 1))


def reference(v1, v2, z):
    """(re, im) of F(z) as correctly rounded doubles."""
    if v1 < v2:
        v1, v2 = v2, v1
    if v2 == 0:
        return 1.0, 0.0
    if (v1 + v2) % 2:
        return odd_value(v1, v2, z)
    return even_value(v1, v2, z)


# ---------------------------------------------------------------- point sets

EVEN_PAIRS = [
    # orders <= 10: m = 0, m large, v2 = 1
    (1, 1), (2, 2), (3, 1), (3, 3), (4, 2), (5, 1), (6, 4), (7, 7), (8, 2), (9, 1),
    (10, 10), (10, 4),
    # 11..100
    (20, 20), (21, 1), (30, 30), (50, 10), (60, 40), (99, 1), (100, 100),
    # 101..1000
    (200, 200), (250, 250), (300, 300), (600, 400), (1000, 2), (1001, 1), (1000, 1000),
    # above 1000
    (2001, 1), (3000, 1000), (2500, 2500), (4000, 2),
]
ODD_PAIRS = [
    (2, 1), (3, 2), (4, 1), (5, 2), (6, 1), (7, 4), (9, 2), (10, 1), (10, 9),
    (21, 20), (40, 1), (51, 10), (100, 3),
    (200, 199), (301, 100), (500, 1), (1000, 999),
    (2000, 1), (2001, 2000), (3001, 1000),
]
SEED = 20240604
NEAR_ZERO_CONDITION = 1e4   # |x Q'/Q| above this: within ~1e-4 (relative) of a zero of F
FAR = [1e20, 1e100, 1e200, 1e300, 1e308, DBL_MAX]


def next_up(x, n=1):
    for _ in range(n):
        x = math.nextafter(x, math.inf)
    return x


def next_down(x, n=1):
    for _ in range(n):
        x = math.nextafter(x, -math.inf)
    return x


def around(b):
    """b, its neighbours 1, 2 and 4 ulps away and b (1 +- 1e-8) (+-1e-8 at 0)."""
    pts = [b]
    for n in (1, 2, 4):
        pts += [next_up(b, n), next_down(b, n)]
    d = 1e-8 * abs(b) if b != 0 else 1e-8
    pts += [b + d, b - d]
    return pts


def in_range(re, im):
    def ok(v):
        return v != 0.0 and math.isfinite(v)
    return ok(re) or ok(im)


def region_candidates(rng, lo, hi, n):
    """n points in the open interval (lo, hi): uniform, and log-spaced distances
    from each finite end (down to 1e-15 relative)."""
    pts = []
    for i in range(n):
        kind = i % 3
        if kind == 0:
            p = rng.uniform(lo, hi)
        else:
            end = lo if kind == 1 else hi
            width = hi - lo
            d = width * 10.0 ** (-rng.uniform(0.3, 15.0))
            p = end + d if kind == 1 else end - d
        if lo < p < hi:
            pts.append(p)
    return pts


def ray_candidates(rng, start, sign, n):
    """n points sign*t with t log-uniform in (|start|, 1e300)."""
    a = math.log10(abs(start))
    return [sign * 10.0 ** rng.uniform(a, 300.0) for _ in range(n)]


def pair_points(v1, v2, t, rng):
    """(z, tag) candidates for one order pair; tags: r random, b boundary, f far."""
    even = (v1 + v2) % 2 == 0
    cands = []
    if even:
        bounds = [-t, -1.0, 0.0, 1.0, t]
        intervals = [(0.0, 1.0), (-1.0, 0.0), (-t, -1.0), (1.0, t)]
        rays = [(-t, -1.0), (t, 1.0)]
    else:
        bounds = [-1.0, 0.0, 1.0]
        intervals = [(-1.0, 1.0)]
        rays = [(-1.0, -1.0), (1.0, 1.0)]
    for b in bounds:
        cands += [(p, "b") for p in around(b)]
    for f in FAR:
        cands += [(f, "f"), (-f, "f")]
    for lo, hi in intervals:
        cands += [(p, "r") for p in region_candidates(rng, lo, hi, 45)]
    for start, sign in rays:
        cands += [(p, "r") for p in ray_candidates(rng, abs(start) if sign > 0 else abs(start),
                                                    sign, 30)]
        if not even and sign > 0:
            # the odd ray near its pole at z = 1
            cands += [(p, "r") for p in region_candidates(rng, 1.0, 10.0, 15)]
    return cands


def odd_zero_points(v1, v2):
    """Points at and next to sign changes of F on z > 1 (odd family): up to three
    zeros (the first, a middle and the last one found on a log grid)."""
    k = (v1 - v2 - 1) // 2
    if k == 0:
        return []
    grid = [1.0 + 10.0 ** (u / 40.0) for u in range(-15 * 40, 8 * 40 + 1)]

    coeffs, _, _, c = odd_coefficients(v1, v2)

    def sgn(z):  # sign of F = Q / (1 - x)^(c-1), D > 0
        big_x, e = _dyadic(z)
        q = _horner(coeffs, big_x, e)
        if q == 0:
            return 0
        return (1 if q > 0 else -1) * (-1 if (c - 1) % 2 else 1)

    brackets = []
    prev_z, prev_s = grid[0], sgn(grid[0])
    for z in grid[1:]:
        s = sgn(z)
        if s != prev_s:
            brackets.append((prev_z, z))
        prev_z, prev_s = z, s
    if not brackets:
        return []
    chosen = sorted({0, len(brackets) // 2, len(brackets) - 1})
    pts = []
    for i in chosen:
        a, b = brackets[i]
        sa = sgn(a)
        ia, ib = struct.unpack("<q", struct.pack("<d", a))[0], struct.unpack("<q", struct.pack("<d", b))[0]
        while ib - ia > 1:
            mid = (ia + ib) // 2
            zm = struct.unpack("<d", struct.pack("<q", mid))[0]
            if sgn(zm) == sa:
                ia = mid
            else:
                ib = mid
        lo = struct.unpack("<d", struct.pack("<q", ia))[0]
        pts += around(lo) + [next_up(lo, 3)]
    return pts


def t_split_values(pairs):
    """T of the library for each even pair, from tools/t_split_print.cpp."""
    core_dir = os.path.join(ROOT, "core")
    src = [os.path.join(ROOT, "tools", "t_split_print.cpp")]
    src += sorted(os.path.join(core_dir, f) for f in os.listdir(core_dir) if f.endswith(".cpp"))
    spec_dir = os.path.join(ROOT, "specfun")
    src += sorted(os.path.join(spec_dir, f) for f in os.listdir(spec_dir) if f.endswith(".cpp"))
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "t_split_print")
        subprocess.check_call(["g++", "-std=c++17", "-O2", "-ffp-contract=off", "-I" + ROOT,
                               "-I" + os.path.join(ROOT, "include")] + src + ["-o", exe])
        out = subprocess.run([exe], input="".join("%d %d\n" % p for p in pairs),
                             capture_output=True, text=True, check=True).stdout
    result = {}
    for line in out.split("\n"):
        if line.strip():
            a, b, t = line.split()
            result[(int(a), int(b))] = float.fromhex(t)
    return result


def evaluate_case(args):
    """One data line for (v1, v2, z, tag)."""
    v1, v2, z, tag = args
    try:
        re, im = reference(v1, v2, z)
    except Exception as exc:
        raise ReferenceError_("reference failed at %d %d %r: %s" % (v1, v2, z, exc))
    dfdz = 0.0
    if (v1 + v2) % 2 and z > 1.0 and odd_q_condition(v1, v2, z) > NEAR_ZERO_CONDITION:
        dfdz = odd_derivative(v1, v2, z)
    return (v1, v2, z, re, im, dfdz, tag)


def quick_range(args):
    """Whether F(z) is a nonzero finite double (cheap low-precision test)."""
    v1, v2, z, tag = args
    try:
        return _quick_range(v1, v2, z)
    except Exception as exc:
        raise ReferenceError_("range test failed at %d %d %r: %s" % (v1, v2, z, exc))


def _quick_range(v1, v2, z):
    if (v1 + v2) % 2:
        re, im = odd_value(v1, v2, z)
        return in_range(re, im)
    with mp.workdps(20):
        c = mp.mpf(v1 + v2 + 1) / 2
        if z > 1.0:
            re = mp.hyp2f1(v1, v2, c, (1 - mp.mpf(z)) / 2, maxterms=10**6)
            # |Im F| <= |prefactor| * P(y) with P(y) <= v2 terms of at most 1: log bound
            x = (1 + mp.mpf(z)) / 2
            y = (mp.mpf(z) - 1) / (mp.mpf(z) + 1)
            li = (mp.loggamma(c) + mp.loggamma(c - 1) - mp.loggamma(v1) - mp.loggamma(v2)
                  - v1 * mp.log(x) + (1 - c) * mp.log(y))
            ok_im = -744 < li < 709
        else:
            re = mp.hyp2f1(v1, v2, c, (1 + mp.mpf(z)) / 2, maxterms=10**6)
            ok_im = False
        lr = mp.log(abs(re)) if re != 0 else -mp.inf
        return bool(ok_im or -744 < lr < 709)


def generate(out_path, jobs):
    import multiprocessing as mpr
    rng = random.Random(SEED)
    tvals = t_split_values(EVEN_PAIRS)
    with mpr.Pool(jobs) as pool:
        zeros = dict(zip(ODD_PAIRS, pool.starmap(odd_zero_points, ODD_PAIRS)))
        todo = []
        for pair in EVEN_PAIRS + ODD_PAIRS:
            v1, v2 = pair
            t = tvals.get(pair, 0.0)
            cands = pair_points(v1, v2, t, rng)
            cands += [(p, "z") for p in zeros.get(pair, [])]
            todo.append((pair, t, cands))
        flat = [(p[0], p[1], z, tag) for p, _, cands in todo for z, tag in cands]
        ranges = pool.map(quick_range, flat, chunksize=8)
        # Random points: keep those whose value is a finite nonzero double, and a
        # few outside the range (their value must come out as Inf or 0).
        selected, k = [], 0
        for pair, t, cands in todo:
            out_kept = 0
            rand_kept = 0
            for z, tag in cands:
                ok = ranges[k]
                k += 1
                if tag == "r":
                    if ok and rand_kept < 60:
                        rand_kept += 1
                    elif not ok and out_kept < 4:
                        out_kept += 1
                    else:
                        continue
                selected.append((pair[0], pair[1], z, tag))
        # Drop duplicates (points can coincide, e.g. 1e-8 neighbours of 0 and 1).
        seen, unique = set(), []
        for case in selected:
            key = (case[0], case[1], case[2])
            if key not in seen:
                seen.add(key)
                unique.append(case)
        rows = pool.map(evaluate_case, unique, chunksize=4)
    with open(out_path, "w") as f:
        f.write("# Reference values of F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2), one case a line:\n")
        f.write("#   v1 v2 z re im dfdz tag   (doubles in C99 hex; re, im correctly rounded)\n")
        f.write("# im is Im F(x - i0) for the even family with z > 1, else 0.  dfdz = F'(z) for the\n")
        f.write("# cases within about 1e-4 of a zero of F (odd family, z > 1: |x Q'(x)/Q(x)| > 1e4),\n")
        f.write("# else 0.  tag: r random, b at or next to a region boundary, f far out,\n")
        f.write("# z at or next to a sign change of F.\n")
        f.write("# Generated by: /usr/bin/python3 tools/reference.py --generate  (seed %d)\n" % SEED)
        for v1, v2, z, re, im, dfdz, tag in rows:
            f.write("%d %d %s %s %s %s %s\n" % (v1, v2, z.hex(), re.hex(), im.hex(), dfdz.hex(), tag))
    print("wrote %d cases for %d order pairs to %s" % (len(rows), len(todo), out_path))


def self_check():
    """The exact odd values against tools/odd_exact.py on a few points."""
    for v1, v2 in [(2, 1), (7, 4), (10, 1), (21, 20)]:
        for z in [-7.5, -1.0, -0.3, 0.25, 0.999, 1.001, 3.0, 1e5]:
            a = odd_value(v1, v2, z)[0]
            q = odd_exact(v1, v2, z)
            b = ratio_to_double(q.numerator, q.denominator) if isinstance(q, Fraction) else q
            if a != b:
                raise ReferenceError_("odd values disagree at %d %d %r: %r %r" % (v1, v2, z, a, b))


if __name__ == "__main__":
    args = sys.argv[1:]
    if args and args[0] == "--generate":
        out = os.path.join(ROOT, "tests", "data", "accuracy_cases.txt")
        jobs = os.cpu_count() or 2
        i = 1
        while i < len(args):
            if args[i] == "--out":
                out = args[i + 1]
                i += 2
            elif args[i] == "--jobs":
                jobs = int(args[i + 1])
                i += 2
            else:
                sys.exit("unknown option " + args[i])
        self_check()
        generate(out, jobs)
    elif len(args) >= 3:
        v1, v2 = int(args[0]), int(args[1])
        for a in args[2:]:
            re, im = reference(v1, v2, float(a))
            print("%s %s   %.17g %.17g" % (re.hex(), im.hex(), re, im))
    else:
        sys.exit(__doc__)
