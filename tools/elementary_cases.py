#!/usr/bin/python3
"""Reference data for tests/test_elementary.cpp: random and hard arguments of
each elementary function of specfun/ (exp, log, log1p, pow, asin, sin, tan)
by range, with the correctly rounded double result from mpmath.

    /usr/bin/python3 tools/elementary_cases.py > tests/data/elementary_cases.txt
    /usr/bin/python3 tools/elementary_cases.py --check tests/data/elementary_cases.txt

Besides the ranges, "near_midpoint" keeps per function the arguments of
50000 random ones whose results lie nearest to a midpoint between two doubles
(the nearest within about 2^-16 ulp, all within 2^-7): the hardest to
round correctly.

Each line: function, range name, x, y ('-' for one argument), the correctly
rounded result (hex), and where the exact value lies from it in ulps of the
result (ulp = the spacing of the doubles just above |result|), so that the
test can measure the error itself and not only its rounding.  Fixed seed:
the output is the same on every run.
"""

import math
import random
import sys
from fractions import Fraction

import mpmath as mp

mp.mp.prec = 320
PER_RANGE = 1000
HARD_POOL = 50000  # random arguments searched for results near a midpoint
HARD_KEEP = 200  # of which the nearest are kept
MAX_DOUBLE = sys.float_info.max


def to_double(v):
    """The double nearest to the mpf v, +-Inf beyond the range (round to nearest even)."""
    sign, man, exp, _ = mp.mpf(v)._mpf_
    if man == 0:
        return 0.0
    q = Fraction(int(man)) * (Fraction(2) ** int(exp))
    try:
        d = float(q)
    except OverflowError:
        d = math.inf
    return -d if sign else d


def ulp_above(d):
    a = abs(d)
    return math.nextafter(a, math.inf) - a


def line(fn, rng, x, y, exact):
    cr = to_double(exact)
    if math.isinf(cr):
        frac = 0.0
    else:
        frac = float((exact - mp.mpf(cr)) / mp.mpf(ulp_above(cr)))
    ys = "-" if y is None else float(y).hex()
    return "%s %s %s %s %s %.6f" % (fn, rng, float(x).hex(), ys, cr.hex(), frac)


def log_uniform(r, lo_exp, hi_exp):
    return math.ldexp(1.0 + r.random(), r.randint(lo_exp, hi_exp))


def signed(r, v):
    return v if r.random() < 0.5 else -v


def uniform(r, a, b):
    return r.uniform(a, b)


def nearest_multiple_of_half_pi(r):
    """The double nearest to k pi/2, k < 2^20: x - k pi/2 far below ulp(x)
    (the hardest cases of the reduction)."""
    return to_double(r.randint(1, 2 ** 20 - 1) * mp.pi / 2)


def reduction_worst_cases(count):
    """The `count` doubles x = nearest to k pi/2, 1 <= k < 2^20, with the
    smallest |x - k pi/2| relative to ulp(x), by exact integer arithmetic:
    where x - k pi/2 cancels the most (about 2^-20 ulp(x))."""
    bits = 300
    half_pi = int(mp.floor(mp.pi / 2 * mp.mpf(2) ** bits))
    scored = []
    for k in range(1, 2 ** 20):
        v = k * half_pi  # k pi/2 in units of 2^-bits
        shift = v.bit_length() - 53  # one ulp of the nearest double, in those units
        q, rem = divmod(v, 1 << shift)
        if 2 * rem > (1 << shift):
            q, rem = q + 1, rem - (1 << shift)
        scored.append((abs(rem) / (1 << shift), q, shift))
    scored.sort()
    return [math.ldexp(q, shift - bits) for _, q, shift in scored[:count]]


def ranges():
    """(function, range name, argument sampler) triples; samplers take the rng."""
    ln2 = math.log(2.0)
    out = [
        ("exp", "tiny", lambda r: signed(r, log_uniform(r, -60, -30)), None),
        ("exp", "unit", lambda r: uniform(r, -1.0, 1.0), None),
        ("exp", "mid", lambda r: uniform(r, -40.0, 40.0), None),
        ("exp", "wide", lambda r: uniform(r, -708.0, 709.7), None),
        ("exp", "table_points", lambda r: r.randint(-130000, 130000) * ln2 / 128 *
         (1.0 + r.uniform(-1e-15, 1e-15)), None),
        ("exp", "subnormal", lambda r: uniform(r, -745.13, -708.4), None),
        ("exp", "overflow_edge", lambda r: uniform(r, 709.0, 709.8), None),
        ("log", "near_one", lambda r: 1.0 + uniform(r, -2.0 ** -7, 2.0 ** -7), None),
        ("log", "very_near_one", lambda r: 1.0 + signed(r, log_uniform(r, -52, -20)), None),
        ("log", "unit", lambda r: uniform(r, 0.5, 2.0), None),
        ("log", "wide", lambda r: log_uniform(r, -1022, 1023), None),
        ("log", "subnormal", lambda r: math.ldexp(r.random(), -1022), None),
        ("log1p", "tiny", lambda r: signed(r, log_uniform(r, -60, -30)), None),
        ("log1p", "small", lambda r: uniform(r, -2.0 ** -7, 2.0 ** -7), None),
        ("log1p", "mid", lambda r: uniform(r, -0.999, 2.0), None),
        ("log1p", "wide", lambda r: log_uniform(r, 1, 1000), None),
        ("log1p", "near_minus_one", lambda r: -1.0 + log_uniform(r, -53, -8), None),
        ("asin", "tiny", lambda r: signed(r, log_uniform(r, -40, -20)), None),
        ("asin", "inner", lambda r: uniform(r, -0.5, 0.5), None),
        ("asin", "outer", lambda r: signed(r, uniform(r, 0.5, 1.0)), None),
        ("asin", "near_one", lambda r: signed(r, 1.0 - log_uniform(r, -53, -10)), None),
        ("sin", "zero_to_pi", lambda r: uniform(r, 0.0, math.pi), None),
        ("sin", "ten", lambda r: uniform(r, -10.0, 10.0), None),
        ("sin", "wide", lambda r: uniform(r, -1e5, 1e5), None),
        ("sin", "near_zeros", lambda r: r.randint(1, 20000) * math.pi *
         (1.0 + r.uniform(-1e-12, 1e-12)), None),
        ("sin", "near_multiples", nearest_multiple_of_half_pi, None),
        ("tan", "near_multiples", nearest_multiple_of_half_pi, None),
        ("tan", "quarter", lambda r: uniform(r, 0.0, math.pi / 4), None),
        ("tan", "ten", lambda r: uniform(r, -10.0, 10.0), None),
        ("tan", "wide", lambda r: uniform(r, -1e5, 1e5), None),
    ]
    return out


def pow_ranges():
    """(range name, (x, y) sampler) pairs."""
    def integer_power(r):
        return r.uniform(0.0, 1.0), float(r.randint(1, 10000))

    def near_one(r):
        x = 1.0 - log_uniform(r, -45, -10)
        y = float(r.randint(1, 2 ** 20)) + r.choice([0.0, 0.5])
        return x, y

    def general(r):
        return log_uniform(r, -20, 20), r.uniform(-30.0, 30.0)

    def range_edges(r):
        # y ln x spread over the normal, subnormal and overflow edges.
        x = log_uniform(r, -10, 10)
        if x == 1.0:
            x = 2.0
        t = r.uniform(-745.0, 709.7)
        return x, t / math.log(x)

    def negative_base(r):
        return -log_uniform(r, -5, 5), float(r.randint(-60, 60))

    return [("integer_power", integer_power), ("near_one", near_one), ("general", general),
            ("range_edges", range_edges), ("negative_base", negative_base)]


def neighbours(d, count=3):
    """d and the `count` doubles on each side of it."""
    out = [d]
    lo = hi = d
    for _ in range(count):
        lo = math.nextafter(lo, -math.inf)
        hi = math.nextafter(hi, math.inf)
        out += [lo, hi]
    return sorted(out)


def boundaries():
    """(function, x, y) at the edges: overflow, underflow and the subnormal
    threshold of exp, the ends of the ranges of ln, the ends of asin, exact
    powers."""
    out = []
    for edge in (mp.log(mp.mpf(2) ** 1024 - mp.mpf(2) ** 970), mp.log(mp.mpf(2) ** -1075),
                 mp.log(mp.mpf(2) ** -1022), mp.log(mp.mpf(3) * mp.mpf(2) ** -1075), mp.mpf(708),
                 mp.mpf(-708)):
        out += [("exp", x, None) for x in neighbours(to_double(edge))]
    for x in [5e-324, 1e-323, 2.0 ** -1022, MAX_DOUBLE, 0.5, 2.0, 0.6875, 1.375] + neighbours(1.0):
        out += [("log", x, None) for x in neighbours(x, 1) if x > 0 and not math.isinf(x)]
    for x in [-1.0 + 2.0 ** -53, MAX_DOUBLE] + neighbours(2.0 ** -54, 1) + neighbours(-2.0 ** -54, 1) + \
            neighbours(2.0 ** -7, 1) + neighbours(-2.0 ** -7, 1) + [5e-324, -5e-324]:
        out.append(("log1p", x, None))
    for x in neighbours(0.5, 2) + [1.0 - 2.0 ** -53, 1.0, 2.0 ** -27, 2.0 ** -26]:
        out += [("asin", x, None), ("asin", -x, None)]
    for x, y in [(2.0, 10.0), (2.0, 1023.0), (2.0, -1022.0), (2.0, -1074.0), (0.5, 1074.0),
                 (10.0, 22.0), (3.0, 33.0), (-2.0, 3.0), (-3.0, -5.0), (9.0, 0.5), (2.0, 1024.0),
                 (0.5, -1024.0), (1.0 + 2.0 ** -52, 2.0 ** 52), (1.0 - 2.0 ** -53, -2.0 ** 60),
                 (5e-324, 0.5), (5e-324, -1.0), (MAX_DOUBLE, 0.5), (MAX_DOUBLE, -1.0)]:
        out.append(("pow", x, y))
    for x in [math.pi, math.pi / 2, 1.0, 2.0 ** -27, 2.0 ** -26, 1.5e6]:
        out += [("sin", x, None), ("tan", x, None)]
    return out


def near_midpoints(r, fn, sample, pool, keep):
    """The `keep` arguments of `pool` random ones (from sample) whose exact
    result lies nearest to a midpoint between two doubles: the hardest to
    round correctly."""
    scored = []
    with mp.workprec(100):
        for _ in range(pool):
            args = sample(r)
            v = evaluate(fn, *args)
            cr = to_double(v)
            if math.isinf(cr) or cr == 0.0:
                continue
            frac = abs(float((v - mp.mpf(cr)) / mp.mpf(ulp_above(cr))))
            scored.append((0.5 - frac, args))
    scored.sort(key=lambda t: t[0])
    return [args for _, args in scored[:keep]]


def evaluate(fn, x, y=None):
    if fn != "pow":
        return FUNCS[fn](mp.mpf(x))
    v = mp.power(mp.mpf(abs(x)), mp.mpf(y))
    return -v if x < 0 and int(y) % 2 else v


def hard_ranges():
    """(function, argument-tuple sampler) for the near-midpoint search."""
    return [
        ("exp", lambda r: (r.uniform(-708.0, 709.7),)),
        ("log", lambda r: (log_uniform(r, -1022, 1023),)),
        ("log1p", lambda r: (r.uniform(-0.5, 2.0),)),
        ("pow", lambda r: (r.uniform(0.0, 1.0), float(r.randint(3, 10000)))),
        ("pow", lambda r: (log_uniform(r, -20, 20), r.uniform(-30.0, 30.0))),
        ("asin", lambda r: (r.uniform(-1.0, 1.0),)),
        ("sin", lambda r: (r.uniform(0.0, math.pi),)),
        ("tan", lambda r: (r.uniform(0.0, math.pi / 4),)),
    ]


FUNCS = {"exp": mp.exp, "log": mp.log, "log1p": mp.log1p, "asin": mp.asin, "sin": mp.sin,
         "tan": mp.tan}


def main():
    r = random.Random(20240611)
    out = []
    for fn, rng, sample, _ in ranges():
        for _ in range(PER_RANGE):
            x = sample(r)
            out.append(line(fn, rng, x, None, FUNCS[fn](mp.mpf(x))))
    for fn, x, y in boundaries():
        if fn == "pow":
            v = mp.power(mp.mpf(abs(x)), mp.mpf(y))
            out.append(line(fn, "boundaries", x, y, -v if x < 0 and int(y) % 2 else v))
        else:
            out.append(line(fn, "boundaries", x, None, FUNCS[fn](mp.mpf(x))))
    for x in reduction_worst_cases(50):
        for fn in ("sin", "tan"):
            out.append(line(fn, "reduction_worst", x, None, FUNCS[fn](mp.mpf(x))))
    for fn, sample in hard_ranges():
        for args in near_midpoints(r, fn, sample, HARD_POOL, HARD_KEEP):
            y = args[1] if len(args) > 1 else None
            out.append(line(fn, "near_midpoint", args[0], y, evaluate(fn, *args)))
    for rng, sample in pow_ranges():
        for _ in range(PER_RANGE):
            x, y = sample(r)
            if x < 0:
                v = mp.power(mp.mpf(-x), mp.mpf(y))
                if int(y) % 2:
                    v = -v
            else:
                v = mp.power(mp.mpf(x), mp.mpf(y))
            out.append(line("pow", rng, x, y, v))
    text = ("# function range x y correctly-rounded (exact - cr)/ulp; "
            "written by tools/elementary_cases.py\n" + "\n".join(out) + "\n")
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            if f.read() != text:
                sys.stderr.write("%s differs from the output of %s\n" % (sys.argv[2], sys.argv[0]))
                return 1
        return 0
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
