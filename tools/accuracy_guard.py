#!/usr/bin/python3
"""Accuracy guard: compares two qelm-eval binaries against correctly rounded
reference values, for changes that may alter the last bits of results.

Data: tests/data/accuracy_cases.txt and a random sample (default
/work/guard/sample.txt, drawn once with --regen or when missing; same line
format).  The sample covers both families, orders 1..10^4 in every order class
(equal, close and far-apart orders), every region, and points next to the
region boundaries (+-1, 0, +-T, +-20, z = 1 + 1e-6..1e-2).  Its references come
from tools/reference.py (exact rationals for the odd family, mpmath at two
agreeing precisions for the even family), with two fallbacks where those are
too slow or fail (see odd_value_mp and even_real_pfaff).  Points whose
reference takes longer than --time-limit seconds are skipped (counted).
Random points are kept mainly where the value is within the double range;
the --base binary's values choose them (the references are independent).

Each order pair is one qelm-eval call with all its points on stdin.  Error of
each part: |got - ref| / ulp(ref) (tests/test_accuracy.cpp's measure: next to
a zero of F, |got - ref| / (|F'(z)| ulp(z)); an Inf or 0 reference must be met
exactly).  Hard faults: NaN, Inf or 0 for a finite nonzero reference, wrong
sign, not the signed Inf/0 beyond the range, an imaginary part where F is real.

The guard holds (exit 0) when, on both data sets, no family x region x order
class x part peak grew, no case got worse than base by more than
max(4 ulps, 25% of base's error), and new has no hard fault that base lacks.

usage:
  accuracy_guard.py --base BIN --new BIN [--sample FILE] [--regen] [--seed N]
                    [--jobs N] [--time-limit S] [--show N] [--draw-only]
"""
import argparse
import math
import multiprocessing
import os
import random
import signal
import statistics
import struct
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import mpmath as mp

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as ref  # noqa: E402

ROOT = ref.ROOT
CASES = os.path.join(ROOT, "tests", "data", "accuracy_cases.txt")
DEFAULT_SAMPLE = "/work/guard/sample.txt"
DEFAULT_SEED = 20250101
MAX_JOBS = 8
DBL_MAX = sys.float_info.max
DBL_MIN = sys.float_info.min
INF = math.inf

CLASSES = [("1..10", 1, 10), ("11..100", 11, 100), ("101..1000", 101, 1000),
           ("1001..10^4", 1001, 10000)]
REGION_ORDER = {
    "even": ["right_unit", "left_unit", "left_interval", "left_ray", "right_interval",
             "right_ray", "branch_point", "centre", "minus_infinity", "plus_infinity"],
    "odd": ["left_ray", "interval", "right_ray", "right_ray_zero", "branch_point", "centre",
            "minus_infinity", "plus_infinity"],
}


def order_class(v1):
    for name, lo, hi in CLASSES:
        if v1 <= hi:
            return name
    return CLASSES[-1][0]


def region_of(even, z, t):
    """The region row that evaluates z (the driver's tables; the centre last)."""
    if z == 0.0:
        return "centre"
    if math.isnan(z):
        return "none"
    if z < -DBL_MAX:
        return "minus_infinity"
    if z > DBL_MAX:
        return "plus_infinity"
    if z == 1.0:
        return "branch_point"
    if even:
        if 0.0 < z < 1.0:
            return "right_unit"
        if -1.0 <= z < 0.0:
            return "left_unit"
        if -t < z < -1.0:
            return "left_interval"
        if z <= -t:
            return "left_ray"
        if 1.0 < z < t:
            return "right_interval"
        return "right_ray"
    if z <= -1.0:
        return "left_ray"
    if z < 1.0:
        return "interval"
    return "right_ray"


# ---------------------------------------------------------------- references

class Timeout(BaseException):
    """The time limit of one reference value (not an Exception: no fallback
    may catch it)."""


def _on_alarm(signum, frame):
    raise Timeout()


_mp_coeffs = {}


def odd_mp_coefficients(v1, v2, dps):
    key = (v1, v2, dps)
    if key not in _mp_coeffs:
        coeffs, d, k, c = ref.odd_coefficients(v1, v2)
        with mp.workdps(dps):
            dd = mp.mpf(d)
            _mp_coeffs[key] = [mp.mpf(cj) / dd for cj in coeffs]
    return _mp_coeffs[key]


def odd_horner_mp(v1, v2, z, dps):
    """(F(z), log10 of the cancellation in Q, |x Q'(x)/Q(x)|) at dps digits, odd
    family (z != 1), Q by Horner's rule."""
    coeffs, d, k, c = ref.odd_coefficients(v1, v2)
    cs = odd_mp_coefficients(v1, v2, dps)
    with mp.workdps(dps):
        zz = mp.mpf(z)
        x = mp.fadd(1, zz, exact=True) / 2
        one_minus = mp.fsub(1, zz, exact=True) / 2
        ax = abs(x)
        q = cs[-1]
        s = abs(cs[-1])
        dq = mp.mpf(0)
        for cj in reversed(cs[:-1]):
            dq = dq * x + q
            q = q * x + cj
            s = s * ax + abs(cj)
        loss = dps if q == 0 else max(0.0, float(mp.log10(s / abs(q))))
        cond = mp.inf if q == 0 else abs(x * dq / q)
        f = q * mp.power(one_minus, -(c - 1))
        return f, loss, cond


def odd_value_mp(v1, v2, z):
    """(F(z), |x Q'/Q|) for the odd family by Horner's rule in mpmath, at a
    precision 30 digits above the measured cancellation, checked at a second
    precision 20 digits higher (both must agree to 20 digits and round to the
    same double).  Used where the exact rational evaluation would handle huge
    integers (|z| far out, or z tiny: long dyadic expansions of x)."""
    dps = 40
    while True:
        f, loss, cond = odd_horner_mp(v1, v2, z, dps)
        if loss + 30 <= dps:
            break
        dps = int(loss) + 45
        if dps > 5000:
            raise ref.ReferenceError_("odd cancellation too large at %d %d %r" % (v1, v2, z))
    f2, _, _ = odd_horner_mp(v1, v2, z, dps + 20)
    a = ref.mpf_to_double(f) if f != 0 else 0.0
    b = ref.mpf_to_double(f2) if f2 != 0 else 0.0
    with mp.workdps(dps + 20):
        close = abs(f2 - f) <= mp.mpf(10) ** -20 * abs(f2)
    if not close or a != b:
        raise ref.ReferenceError_("odd precisions disagree at %d %d %r" % (v1, v2, z))
    return b, float(cond)


def odd_exact_cost(v1, v2, z):
    """Bits handled by the exact evaluation (about the size of X^k)."""
    k = (max(v1, v2) - min(v1, v2) - 1) // 2
    big_x, e = ref._dyadic(z)
    return (big_x.bit_length() + e) * max(k, 1)


ODD_EXACT_MAX_BITS = 1.0e6


def odd_case(v1, v2, z):
    """(re, im, dfdz) of the odd family, exact where cheap, else odd_value_mp."""
    if z == 1.0:
        return INF, 0.0, 0.0
    if odd_exact_cost(v1, v2, z) <= ODD_EXACT_MAX_BITS:
        re_, _ = ref.odd_value(v1, v2, z)
        dfdz = 0.0
        if z > 1.0 and ref.odd_q_condition(v1, v2, z) > ref.NEAR_ZERO_CONDITION:
            dfdz = ref.odd_derivative(v1, v2, z)
        return re_, 0.0, dfdz
    re_, cond = odd_value_mp(v1, v2, z)
    dfdz = 0.0
    if z > 1.0 and cond > ref.NEAR_ZERO_CONDITION:
        d, _ = odd_value_mp(v1 + 1, v2 + 1, z)
        dfdz = d * v1 * v2 / (v1 + v2 + 1)
    return re_, 0.0, dfdz


def even_real_pfaff(v1, v2, z):
    """F(z) for z < -1, even family, by the Pfaff transformation
    F = (1 - x)^-v1 2F1(v1, c - v2; c; x/(x - 1)): a series of positive terms
    (c - v2 = (v1 - v2 + 1)/2 > 0) in w = x/(x - 1) in (0, 1).  Used where
    mpmath's hyp2f1 gives up (about x = -1)."""
    def compute(dps):
        zz = ref.exact_mpf(z)
        x = mp.fadd(1, zz, exact=True) / 2
        one_minus = mp.fsub(1, zz, exact=True) / 2
        w = -x / one_minus
        c = mp.mpf(v1 + v2 + 1) / 2
        b = c - v2
        eps = mp.mpf(10) ** -(dps + 5)
        total = mp.mpf(0)
        term = mp.mpf(1)
        k = 0
        while True:
            total += term
            r = (v1 + k) * (b + k) / ((c + k) * (k + 1)) * w
            term = term * r
            k += 1
            if r < 1 and term * r / (1 - r) < eps * total:
                break
            if k > 10 ** 7:
                raise ref.ReferenceError_("Pfaff series too long")
        return total * mp.power(one_minus, -v1)

    return ref.agreed(compute, "Pfaff F(%d,%d,%r)" % (v1, v2, z))


def even_real(v1, v2, z):
    try:
        return ref.even_real(v1, v2, z)
    except Exception:  # mpmath's NoConvergence, or no agreement
        if z < -1.0:
            return even_real_pfaff(v1, v2, z)
        raise


LOG_FAR_OUT = 800.0  # |ln|F|| beyond this: far outside the double range


def even_imag(v1, v2, z):
    """Im F(x - i0), z > 1, by tools/reference.py; where its precisions do not
    agree (|z| so large that y = (z-1)/(z+1) rounds to 1) but the value is far
    outside the double range, the signed 0 or Inf: the sum P(y) of positive
    terms is at least 1, at most its v2 terms at y = 1."""
    try:
        return ref.even_imag(v1, v2, z)
    except ref.ReferenceError_:
        m = (v1 - v2) // 2
        with mp.workdps(30):
            zz = mp.mpf(z)
            x = (1 + zz) / 2
            y = (zz - 1) / (zz + 1)
            c = mp.mpf(v1 + v2 + 1) / 2
            log_pref = (mp.loggamma(c) + mp.loggamma(c - 1) - mp.loggamma(v1) - mp.loggamma(v2)
                        - v1 * mp.log(x) + (1 - c) * mp.log(y))
            total, term = mp.mpf(0), mp.mpf(1)
            for k in range(v2):
                total += term
                term = term * (1 - v2 + k) * (m + mp.mpf(1) / 2 + k) / ((2 - c + k) * (k + 1))
            lo, hi = float(log_pref), float(log_pref + mp.log(total))
        sign = -1.0 if (m + v2) % 2 else 1.0
        if hi < -LOG_FAR_OUT:
            return sign * 0.0
        if lo > LOG_FAR_OUT:
            return sign * INF
        raise


def even_case(v1, v2, z):
    if z > 1.0:
        re_ = even_real(v1, v2, -z)
        if v2 % 2:
            re_ = -re_
        return re_, even_imag(v1, v2, z), 0.0
    return even_real(v1, v2, z), 0.0, 0.0


TINY_Z = 1e-100


def near_centre(v1, v2, z):
    """F(z) for |z| <= 1e-100 from F(0) + z F'(0) (the next term is below 1e-180
    relative): F(0) = sqrt(pi) G(c) / (G((v1+1)/2) G((v2+1)/2)) (Gauss's second
    summation theorem) and F'(0) = v1 v2 / (2c) times the same at (v1+1, v2+1).
    Spares the exact and series evaluations their long expansions of x."""
    def compute(dps):
        c = mp.mpf(v1 + v2 + 1) / 2

        def centre(a, b, cc):
            return mp.exp(mp.log(mp.pi) / 2 + mp.loggamma(cc) - mp.loggamma(mp.mpf(a + 1) / 2)
                          - mp.loggamma(mp.mpf(b + 1) / 2))
        f0 = centre(v1, v2, c)
        d0 = mp.mpf(v1 * v2) / (2 * c) * centre(v1 + 1, v2 + 1, c + 1)
        return f0 + ref.exact_mpf(z) * d0

    return ref.agreed(compute, "F(%d,%d,%r) about 0" % (v1, v2, z))


def reference_case(v1, v2, z):
    """(re, im, dfdz) as in tests/data/accuracy_cases.txt (v1 >= v2)."""
    if math.isinf(z):
        raise ref.ReferenceError_("infinite z")
    if v2 == 0:
        return 1.0, 0.0, 0.0
    if abs(z) <= TINY_Z:
        return near_centre(v1, v2, z), 0.0, 0.0
    if (v1 + v2) % 2:
        return odd_case(v1, v2, z)
    return even_case(v1, v2, z)


def reference_worker(args):
    """One sample line, or (None, reason) when the reference failed or ran out
    of time."""
    v1, v2, z, tag, limit = args
    signal.signal(signal.SIGALRM, _on_alarm)
    signal.setitimer(signal.ITIMER_REAL, limit)
    start = time.time()
    try:
        re_, im_, dfdz = reference_case(v1, v2, z)
        return (v1, v2, z, re_, im_, dfdz, tag), None, time.time() - start
    except Timeout:
        return (v1, v2, z, None, None, None, tag), "timeout", time.time() - start
    except Exception as exc:  # non-convergence in mpmath
        return (v1, v2, z, None, None, None, tag), "failed: %s" % str(exc)[:80], \
            time.time() - start
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)


# ---------------------------------------------------------------- the sample's design

def draw_pairs(rng):
    """(v1, v2) pairs per family and order class: every pair with v1 <= 10, and
    for the larger classes v1 log-uniform in the class with v2 equal to v1 (or
    next to it), close to it, small, or log-uniform below it."""
    pairs = []
    for fam_parity, fam in ((0, "even"), (1, "odd")):
        small = [(a, b) for a in range(1, 11) for b in range(1, a + 1) if (a + b) % 2 == fam_parity]
        pairs += small
        per_class = 24 if fam == "even" else 30
        for name, lo, hi in CLASSES[1:]:
            got = set()
            i = 0
            while len(got) < per_class:
                v1 = int(round(10 ** rng.uniform(math.log10(lo), math.log10(hi))))
                v1 = min(max(v1, lo), hi)
                kind = i % 4
                i += 1
                if kind == 0:
                    v2 = v1 if fam == "even" else v1 - 1
                elif kind == 1:
                    v2 = v1 - rng.randint(1, max(2, v1 // 20))
                elif kind == 2:
                    v2 = rng.randint(1, 5)
                else:
                    v2 = int(round(10 ** rng.uniform(0, math.log10(v1))))
                v2 = min(max(v2, 1), v1)
                if (v1 + v2) % 2 != fam_parity:
                    v2 = v2 - 1 if v2 > 1 else v2 + 1
                if v2 > v1 or v2 < 1:
                    continue
                got.add((v1, v2))
            pairs += sorted(got)
    return pairs


def ray_points(rng, start, sign, v2, n):
    """n points sign * t, t > start: a third log-uniform up to 1e300, the rest
    log-uniform up to where F ~ |z|^-v2 leaves the double range."""
    a = math.log10(start)
    near = min(300.0, max(a + 1.0, 330.0 / max(v2, 1)))
    pts = []
    for i in range(n):
        top = 300.0 if i % 3 == 0 else near
        t = 10.0 ** rng.uniform(a, top)
        if t > start:
            pts.append(sign * t)
    return pts


def near_one_points(rng, n):
    """z = 1 + d with d log-uniform in (1e-6, 1e-2), and a few of 1 - d, -1 +- d."""
    pts = [1.0 + 10.0 ** rng.uniform(-6, -2) for _ in range(n)]
    pts += [1.0 - 10.0 ** rng.uniform(-6, -2) for _ in range(2)]
    pts += [-1.0 - 10.0 ** rng.uniform(-6, -2) for _ in range(2)]
    pts += [-1.0 + 10.0 ** rng.uniform(-6, -2) for _ in range(2)]
    return pts


def pair_candidates(v1, v2, t, rng, per_region):
    """{region key: [z]} random candidates, and [(z, tag)] boundary points."""
    even = (v1 + v2) % 2 == 0
    groups = {}
    m = 8 * per_region
    if even:
        groups["right_unit"] = ref.region_candidates(rng, 0.0, 1.0, m)
        groups["left_unit"] = ref.region_candidates(rng, -1.0, 0.0, m)
        groups["left_interval"] = ref.region_candidates(rng, -t, -1.0, m)
        groups["right_interval"] = ref.region_candidates(rng, 1.0, t, m)
        groups["left_ray"] = ray_points(rng, t, -1.0, v2, m)
        groups["right_ray"] = ray_points(rng, t, 1.0, v2, m)
        bounds = [-t, -1.0, 0.0, 1.0, t, -20.0, 20.0]
    else:
        groups["left_ray"] = ray_points(rng, 1.0, -1.0, v2, m)
        groups["interval"] = ref.region_candidates(rng, -1.0, 1.0, 2 * m)
        groups["right_ray"] = ray_points(rng, 1.0, 1.0, v2, m) + ref.region_candidates(rng, 1.0, 10.0, m)
        bounds = [-1.0, 0.0, 1.0, -20.0, 20.0]
    fixed = []
    for b in sorted(set(bounds)):
        fixed += [(p, "b") for p in ref.around(b)]
    fixed += [(p, "b") for p in near_one_points(rng, 6)]
    for f in (1e20, 1e300, DBL_MAX):
        fixed += [(f, "f"), (-f, "f")]
    return groups, fixed


def in_range_value(re_, im_):
    def ok(v):
        return math.isfinite(v) and DBL_MIN <= abs(v) <= DBL_MAX / 2
    return ok(re_) or ok(im_)


def draw_sample(path, seed, filter_eval, jobs, limit):
    start = time.time()
    rng = random.Random(seed)
    pairs = draw_pairs(rng)
    even_pairs = [p for p in pairs if sum(p) % 2 == 0]
    print("guard: %d order pairs; T from the library ..." % len(pairs), flush=True)
    tvals = ref.t_split_values(sorted(set(even_pairs)))
    todo = []
    for v1, v2 in pairs:
        t = tvals.get((v1, v2), 0.0)
        cls = order_class(v1)
        per_region = {"1..10": 6, "11..100": 14, "101..1000": 16, "1001..10^4": 16}[cls]
        if (v1 + v2) % 2:
            per_region += 4
        groups, fixed = pair_candidates(v1, v2, t, rng, per_region)
        todo.append((v1, v2, groups, fixed, per_region))
    # Choose the random points by the filter binary's values: per region up to
    # per_region within the double range and 2 outside it (checked as Inf/0).
    chosen = []
    calls = [(v1, v2, [z for zs in groups.values() for z in zs])
             for v1, v2, groups, fixed, per_region in todo]
    values = run_calls(filter_eval, calls, jobs)
    seen = set()
    for (v1, v2, groups, fixed, per_region), vals in zip(todo, values):
        k = 0
        for name, zs in groups.items():
            kept = out = 0
            for z in zs:
                re_, im_ = vals[k]
                k += 1
                if in_range_value(re_, im_):
                    if kept >= per_region:
                        continue
                    kept += 1
                elif out < 2:
                    out += 1
                else:
                    continue
                if (v1, v2, z) not in seen:
                    seen.add((v1, v2, z))
                    chosen.append((v1, v2, z, "r"))
        for z, tag in fixed:
            if (v1, v2, z) not in seen:
                seen.add((v1, v2, z))
                chosen.append((v1, v2, z, tag))
    print("guard: %d points chosen (%.0f s); references with %d processes, %g s limit a point ..."
          % (len(chosen), time.time() - start, jobs, limit), flush=True)
    order = list(range(len(chosen)))
    random.Random(seed + 1).shuffle(order)  # spread the slow pairs over the processes
    work = [chosen[i] + (limit,) for i in order]
    rows, skipped, skipped_points = {}, {}, []
    done = 0
    with multiprocessing.Pool(jobs) as pool:
        for (row, why, secs), i in zip(pool.imap(reference_worker, work, chunksize=4), order):
            done += 1
            if why is None:
                rows[i] = row
            else:
                v1, v2, z, _, _, _, tag = row
                key = (("even" if (v1 + v2) % 2 == 0 else "odd"), order_class(v1),
                       "timeout" if why == "timeout" else "failed")
                skipped[key] = skipped.get(key, 0) + 1
                skipped_points.append("#   %d %d %s %s: %s" % (v1, v2, z.hex(), tag, why))
            if done % 2000 == 0:
                print("guard:   %d / %d (%.0f s)" % (done, len(work), time.time() - start),
                      flush=True)
    lines = [rows[i] for i in sorted(rows)]
    elapsed = time.time() - start
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("# Random sample of the accuracy guard (tools/accuracy_guard.py), same line format\n")
        f.write("# as tests/data/accuracy_cases.txt:  v1 v2 z re im dfdz tag  (C99 hex)\n")
        f.write("# seed %d, %d cases, %d order pairs, drawn in %.0f s; skipped (no reference "
                "within %g s or no agreement):\n" % (seed, len(lines), len(pairs), elapsed, limit))
        for key in sorted(skipped):
            f.write("#   skipped %s %s %s: %d\n" % (key + (skipped[key],)))
        for line in sorted(skipped_points):
            f.write(line + "\n")
        for v1, v2, z, re_, im_, dfdz, tag in lines:
            f.write("%d %d %s %s %s %s %s\n" % (v1, v2, z.hex(), re_.hex(), im_.hex(),
                                                 dfdz.hex(), tag))
    os.replace(tmp, path)
    print("guard: wrote %d cases to %s in %.0f s; skipped %d %s" %
          (len(lines), path, elapsed, sum(skipped.values()),
           ", ".join("%s/%s %s: %d" % (k + (n,)) for k, n in sorted(skipped.items()))),
          flush=True)


# ---------------------------------------------------------------- evaluation

def load_cases(path):
    cases = []
    with open(path) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            a = line.split()
            v1, v2 = int(a[0]), int(a[1])
            cases.append((max(v1, v2), min(v1, v2), float.fromhex(a[2]), float.fromhex(a[3]),
                          float.fromhex(a[4]), float.fromhex(a[5]), a[6]))
    return cases


def qelm_eval(exe, v1, v2, zs):
    """[(re, im)] at every z, one qelm-eval call."""
    out = subprocess.run([exe, str(v1), str(v2)], input="\n".join(z.hex() for z in zs) + "\n",
                         capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError("%s %d %d failed: %s" % (exe, v1, v2, out.stderr.strip()))
    lines = out.stdout.split("\n")
    vals = []
    for i in range(len(zs)):
        p = lines[i].split()
        vals.append((float(p[0]), float(p[1]) if len(p) > 1 else 0.0))
    return vals


def run_calls(exe, calls, jobs):
    with ThreadPoolExecutor(jobs) as ex:
        return list(ex.map(lambda c: qelm_eval(exe, c[0], c[1], c[2]), calls))


def group_pairs(cases):
    """[(v1, v2, [case index])] in the data's order."""
    groups = {}
    for i, c in enumerate(cases):
        groups.setdefault((c[0], c[1]), []).append(i)
    return [(k[0], k[1], v) for k, v in groups.items()]


def ulp_of(x):
    a = abs(x)
    return math.nextafter(a, INF) - a


def measure(got, want, z, dfdz):
    """(error, fault) of one part, as tests/test_accuracy.cpp's measure():
    error in ulps (None for a range check), fault a short text or None."""
    if math.isnan(got):
        return INF, "NaN"
    near_zero = dfdz != 0.0 and math.isfinite(dfdz)
    if not near_zero and (math.isinf(want) or want == 0.0):
        if got == want and math.copysign(1, got) == math.copysign(1, want):
            return None, None
        return None, "not the signed Inf/0"
    if not math.isfinite(got):
        return INF, "Inf for a finite value"
    if near_zero:
        return abs(got - want) / (abs(dfdz) * ulp_of(z)), None
    err = abs(got - want) / ulp_of(want)
    fault = None
    if abs(want) >= DBL_MIN:
        if got == 0.0:
            fault = "0 for a normal value"
        elif math.copysign(1, got) != math.copysign(1, want):
            fault = "wrong sign"
        elif abs(got - want) > 1e-8 * abs(want):
            fault = "relative error above 1e-8"
    return err, fault


def same_bits(a, b):
    return struct.pack("<d", a) == struct.pack("<d", b) or (math.isnan(a) and math.isnan(b))


def measure_all(cases, tvals, base_vals, new_vals):
    """Per part: dict(key, case, part, base_err, new_err, base_fault, new_fault)."""
    out = []
    differ = 0
    for i, c in enumerate(cases):
        v1, v2, z, re_, im_, dfdz, tag = c
        even = (v1 + v2) % 2 == 0
        region = region_of(even, z, tvals.get((v1, v2), 0.0))
        if dfdz != 0.0:
            region += "_zero"
        fam = "even" if even else "odd"
        cls = order_class(v1)
        b, n = base_vals[i], new_vals[i]
        if not (same_bits(b[0], n[0]) and same_bits(b[1], n[1])):
            differ += 1
        parts = [("re", 0, re_)]
        complex_part = even and z > 1.0
        if complex_part:
            parts.append(("im", 1, im_))
        for part, j, want in parts:
            be, bf = measure(b[j], want, z, dfdz)
            ne, nf = measure(n[j], want, z, dfdz)
            out.append({"key": (fam, region, cls, part), "case": c, "base": b[j], "new": n[j],
                        "base_err": be, "new_err": ne, "base_fault": bf, "new_fault": nf})
        if not complex_part:
            for vals, who in ((b, "base_fault"), (n, "new_fault")):
                if vals[1] != 0.0:
                    out[-1][who] = out[-1][who] or "imaginary part where F is real"
    return out, differ


def fmt(x):
    if x is None:
        return "-"
    if math.isinf(x):
        return "inf"
    if x < 10:
        return "%.2g" % x
    if x < 1e6:
        return "%.0f" % x
    return "%.2e" % x


def describe(m):
    v1, v2, z, re_, im_, dfdz, tag = m["case"]
    return "(%d, %d) z = %.17g (%s) %s: base %s (%s ulps), new %s (%s ulps), ref %.17g" % (
        v1, v2, z, z.hex(), " ".join(m["key"]), repr(m["base"]), fmt(m["base_err"]),
        repr(m["new"]), fmt(m["new_err"]), m["case"][3] if m["key"][3] == "re" else m["case"][4])


def report(name, ms, differ, ncases, show):
    """Prints the table and the violations of one data set; True when it holds."""
    print("\n=== %s: %d cases, %d parts; %d of %d results differ bitwise between base and new"
          % (name, ncases, len(ms), differ, ncases))
    groups = {}
    for m in ms:
        groups.setdefault(m["key"], []).append(m)

    def sort_key(k):
        fam, region, cls, part = k
        names = [c[0] for c in CLASSES]
        r = region.replace("_zero", "")
        return (fam != "even", REGION_ORDER[fam].index(r) if r in REGION_ORDER[fam] else 99,
                region, names.index(cls), part)

    print("%-5s %-15s %-10s %-4s %6s %6s %10s %10s %8s %8s %s" % (
        "fam", "region", "class", "part", "n", "Inf/0", "peak base", "peak new", "med base",
        "med new", ""))
    grew = []
    for key in sorted(groups, key=sort_key):
        g = groups[key]
        be = [m["base_err"] for m in g if m["base_err"] is not None]
        ne = [m["new_err"] for m in g if m["new_err"] is not None]
        rng_checks = sum(1 for m in g if m["base_err"] is None)
        pb = max(be) if be else 0.0
        pn = max(ne) if ne else 0.0
        flag = ""
        if pn > pb:
            flag = "PEAK GREW"
            grew.append((key, pb, pn))
        elif pn < pb:
            flag = "peak fell"
        print("%-5s %-15s %-10s %-4s %6d %6d %10s %10s %8s %8s %s" % (
            key[0], key[1], key[2], key[3], len(be), rng_checks, fmt(pb), fmt(pn),
            fmt(statistics.median(be)) if be else "-", fmt(statistics.median(ne)) if ne else "-",
            flag))
    worse, new_faults, base_faults = [], [], []
    for m in ms:
        if m["new_fault"] and not m["base_fault"]:
            new_faults.append(m)
        if m["base_fault"]:
            base_faults.append(m)
        be, ne = m["base_err"], m["new_err"]
        if be is None or ne is None:
            continue
        if ne > be + max(4.0, 0.25 * be):
            worse.append(m)
    if base_faults:
        print("\n%d hard faults of base (also in new: %d); first ones:" % (
            len(base_faults), sum(1 for m in base_faults if m["new_fault"])))
        for m in base_faults[:show]:
            print("  %s: %s" % (m["base_fault"], describe(m)))
    if new_faults:
        print("\nNEW HARD FAULTS (%d):" % len(new_faults))
        for m in new_faults[:show]:
            print("  %s: %s" % (m["new_fault"], describe(m)))
    if grew:
        print("\nPEAKS THAT GREW (%d):" % len(grew))
        for key, pb, pn in grew:
            worst = max((m for m in groups[key] if m["new_err"] is not None),
                        key=lambda m: m["new_err"])
            print("  %s: %s -> %s ulps; worst %s" % (" ".join(key), fmt(pb), fmt(pn),
                                                       describe(worst)))
    if worse:
        worse.sort(key=lambda m: m["new_err"] - m["base_err"], reverse=True)
        print("\nCASES WORSE BY MORE THAN max(4 ulps, 25%%) (%d; the first %d):" %
              (len(worse), min(show, len(worse))))
        for m in worse[:show]:
            print("  " + describe(m))
    better = sum(1 for m in ms if m["base_err"] is not None and m["new_err"] is not None
                 and m["new_err"] < m["base_err"])
    poorer = sum(1 for m in ms if m["base_err"] is not None and m["new_err"] is not None
                 and m["new_err"] > m["base_err"])
    holds = not grew and not worse and not new_faults
    print("\n%s: %s (parts better %d, worse %d; peaks grew %d; beyond allowance %d; "
          "new hard faults %d)" % (name, "HOLDS" if holds else "FAILS", better, poorer,
                                  len(grew), len(worse), len(new_faults)))
    return holds


def check(path, name, base, new, jobs, show):
    cases = load_cases(path)
    pairs = group_pairs(cases)
    tvals = ref.t_split_values(sorted({(v1, v2) for v1, v2, _ in pairs if (v1 + v2) % 2 == 0}))
    calls = [(v1, v2, [cases[i][2] for i in idx]) for v1, v2, idx in pairs]
    base_vals, new_vals = [None] * len(cases), [None] * len(cases)
    for exe, dest in ((base, base_vals), (new, new_vals)):
        for (v1, v2, idx), vals in zip(pairs, run_calls(exe, calls, jobs)):
            for i, v in zip(idx, vals):
                dest[i] = v
    ms, differ = measure_all(cases, tvals, base_vals, new_vals)
    return report(name, ms, differ, len(cases), show)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--base", required=True, help="qelm-eval before the change")
    ap.add_argument("--new", help="qelm-eval after the change")
    ap.add_argument("--sample", default=DEFAULT_SAMPLE)
    ap.add_argument("--regen", action="store_true", help="draw the sample again")
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    ap.add_argument("--jobs", type=int, default=MAX_JOBS)
    ap.add_argument("--time-limit", type=float, default=20.0,
                    help="seconds for one reference value when drawing")
    ap.add_argument("--show", type=int, default=25, help="cases listed per kind")
    ap.add_argument("--draw-only", action="store_true")
    a = ap.parse_args()
    jobs = max(1, min(a.jobs, MAX_JOBS))
    base = os.path.abspath(a.base)
    if a.regen or not os.path.exists(a.sample):
        draw_sample(a.sample, a.seed, base, jobs, a.time_limit)
    if a.draw_only:
        return 0
    if not a.new:
        ap.error("--new is required")
    new = os.path.abspath(a.new)
    print("base %s\nnew  %s" % (base, new))
    ok_cases = check(CASES, "tests/data/accuracy_cases.txt", base, new, jobs, a.show)
    ok_sample = check(a.sample, "sample " + a.sample, base, new, jobs, a.show)
    holds = ok_cases and ok_sample
    print("\nGUARD %s" % ("HOLDS" if holds else "FAILS"))
    return 0 if holds else 1


if __name__ == "__main__":
    sys.exit(main())
