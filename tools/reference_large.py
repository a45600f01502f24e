#!/usr/bin/python3
"""Reference data at orders up to 10^4 from Arb's ball arithmetic (tools/arb_reference.c),
and a cross-check of any data file against it.

  reference_large.py --generate [--out FILE] [--jobs N]
      writes tests/data/accuracy_cases_large.txt: both families, orders from 49 to
      10^4 (v1 = v2, v1 >> v2 and between), every region, points at and next to every
      boundary (z = 0, +-1, +-20, +-T), far out, at sign changes of F, z - 1 from 1e-6
      to 1e-2 in the odd family, and the cases users reported (tag u).  Values from
      tools/arb_reference (last field "arb"; "exact" where the tool fell back to
      exact rationals, at a zero or an exact tie of the odd family).  ~4 min, N <= 6.
  reference_large.py --cross-check [FILE ...] [--jobs N]
      evaluates every case of the data files (default tests/data/accuracy_cases.txt)
      with tools/arb_reference and counts the cases that agree bit for bit with the
      file's re, im and dfdz; lists every other one.
  reference_large.py --verify [FILE] [--jobs N]
      the other way round: recomputes the cases of FILE (default the large data)
      that tools/reference.py evaluates in reasonable time, every odd-family case
      (exact rationals) and the even family up to v1 = VERIFY_EVEN_MAX (mpmath), and
      counts those that agree bit for bit (~5 min).

Needs Debian's libflint-arb-dev (tools/setup.sh --reference-tools), a build-time
tool for the reference data only.
"""
import math
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference  # noqa: E402  (the point helpers, the exact zeros and T of tools/reference.py)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL_SOURCE = os.path.join(ROOT, "tools", "arb_reference.c")
LARGE_OUT = os.path.join(ROOT, "tests", "data", "accuracy_cases_large.txt")
MAX_JOBS = 6
SEED = 20250614

EVEN_PAIRS = [
    # v1 = v2
    (1001, 1001), (2000, 2000), (3000, 3000), (4598, 4598), (6500, 6500), (10000, 10000),
    # v1 >> v2
    (1200, 2), (2001, 1), (4000, 2), (7892, 2), (9999, 1), (10000, 2), (10000, 10),
    # between
    (3001, 2999), (5000, 1000), (8000, 4000), (10000, 9998), (10000, 500),
    # reported at lower orders
    (150, 150), (1000, 1000),
]
ODD_PAIRS = [
    # v1 = v2 + 1
    (1001, 1000), (5000, 4999), (10000, 9999),
    # v1 >> v2
    (2000, 1), (5000, 1), (9999, 2), (10000, 1), (10000, 3),
    # between
    (6001, 2000), (10000, 5001),
    # reported at lower orders
    (49, 2), (53, 2), (90, 1), (287, 2),
]
# Points users reported as inaccurate, (v1, v2) -> z.
REPORTED = {
    (7892, 2): [-19.299463700036846, 19.999998032838377],
    (53, 2): [1.0002288468185447],
    (90, 1): [1.0006184735767165],
    (4598, 4598): [3.1291420612018017],
    (150, 150): [2.0],
    (1000, 1000): [3.0],
    (3000, 3000): [3.0],
}
# (49, 2) and (287, 2) were reported with z - 1 from 2e-4 to 4e-3.
REPORTED_SPANS = {(49, 2): (2e-4, 4e-3, 16), (287, 2): (2e-4, 4e-3, 16)}
T_HIGH = 20.0            # the even split point's usual value, a boundary of its own
RANDOM_PER_REGION = 60   # candidates drawn per region
KEEP_PER_PART = 18       # random cases kept per region and part with a normal value
KEEP_OUT_OF_RANGE = 3    # and with no part in the double range
NEAR_POLE = (1e-6, 1e-2, 20)  # odd family: z - 1 log-spaced, count
# The bands of |z| > 1 where a part is a normal double are found on a grid of
# u = log10(|z| - 1), refined next to their edges, and sampled inside.
BAND_GRID = [-7.0 + 0.1 * i for i in range(111)] + [12.0 + 8.0 * i for i in range(37)]
BAND_REFINE = 24          # points between two grid points next to an edge
BAND_PER_BAND = 16        # candidates drawn inside each band
LOG2_NORMAL = (-1022.0, 1024.0)
MAGNITUDE_CAP_BITS = 1 << 17


# ---------------------------------------------------------------- the tool

def build_tool(tmp):
    exe = os.path.join(tmp, "arb_reference")
    subprocess.check_call(["cc", "-O2", "-o", exe, TOOL_SOURCE, "-lflint-arb", "-lflint",
                           "-lmpfr", "-lgmp", "-lm"])
    return exe


def run_lines(exe, options, lines, jobs):
    """The tool's output lines for the input lines, on up to jobs processes."""
    import threading
    jobs = max(1, min(jobs, MAX_JOBS))
    # Interleaved chunks share the slow (large-order) cases out evenly.
    chunks = ["".join(lines[i::jobs]) for i in range(jobs)]
    procs = [subprocess.Popen([exe] + options, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              text=True) for _ in chunks]
    outs = [None] * len(procs)

    # Each process is fed and read in a thread of its own: communicate() on one
    # after the other would leave the rest blocked on full pipes.
    def talk(i):
        outs[i] = procs[i].communicate(chunks[i])[0]

    threads = [threading.Thread(target=talk, args=(i,)) for i in range(len(procs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for p in procs:
        if p.returncode != 0:
            raise RuntimeError("arb_reference failed with status %d" % p.returncode)
    return [l.split() for out in outs for l in out.split("\n") if l.strip()]


def run_tool(exe, cases, jobs):
    """cases: (v1, v2, z, tag) -> {(v1, v2, z): (re, im, dfdz, source)} or 'unresolved PART'."""
    lines = ["%d %d %s %s\n" % (v1, v2, z.hex(), tag) for v1, v2, z, tag in cases]
    result = {}
    for a in run_lines(exe, [], lines, jobs):
        key = (int(a[0]), int(a[1]), float.fromhex(a[2]))
        if a[3] == "unresolved":
            result[key] = "unresolved " + a[4]
        else:
            result[key] = (float.fromhex(a[3]), float.fromhex(a[4]), float.fromhex(a[5]), a[7])
    return result


def run_magnitudes(exe, points, jobs):
    """points: (v1, v2, z) -> {(v1, v2, z): (log2 |Re F|, log2 |Im F|)}."""
    lines = ["%d %d %s\n" % (v1, v2, z.hex()) for v1, v2, z in points]
    return {(int(a[0]), int(a[1]), float.fromhex(a[2])): (float(a[3]), float(a[4]))
            for a in run_lines(exe, ["-m", "-p", str(MAGNITUDE_CAP_BITS)], lines, jobs)}


# ---------------------------------------------------------------- cross-check

def load_data(path):
    cases = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            a = line.split()
            cases.append((int(a[0]), int(a[1]), float.fromhex(a[2]),
                          tuple(float.fromhex(t) for t in a[3:6]), a[6]))
    return cases


def same_double(a, b):
    return a == b and math.copysign(1.0, a) == math.copysign(1.0, b)


def cross_check(paths, jobs):
    with tempfile.TemporaryDirectory() as tmp:
        exe = build_tool(tmp)
        bad = 0
        for path in paths:
            data = load_data(path)
            got = run_tool(exe, [(v1, v2, z, tag) for v1, v2, z, _, tag in data], jobs)
            agree = exact = 0
            for v1, v2, z, want, tag in data:
                g = got[(v1, v2, z)]
                if isinstance(g, str) or not all(same_double(x, y) for x, y in zip(g, want)):
                    bad += 1
                    print("DIFFERS %d %d %s: arb %s, file %s" % (
                        v1, v2, z.hex(), g if isinstance(g, str) else " ".join(x.hex() for x in g[:3]),
                        " ".join(x.hex() for x in want)))
                    continue
                agree += 1
                exact += g[3] == "exact"
            print("%s: %d of %d cases agree bit for bit with arb_reference (%d of them by its "
                  "exact-rational fallback)" % (os.path.relpath(path, ROOT), agree, len(data), exact))
    return bad == 0


VERIFY_EVEN_MAX = 1000


def verify(path, jobs):
    import multiprocessing
    data = load_data(path)
    todo = [(v1, v2, z, tag) for v1, v2, z, _, tag in data
            if (v1 + v2) % 2 or max(v1, v2) <= VERIFY_EVEN_MAX]
    with multiprocessing.Pool(max(1, min(jobs, MAX_JOBS))) as pool:
        rows = pool.map(reference.evaluate_case, todo, chunksize=1)
    want = {(v1, v2, z): vals for v1, v2, z, vals, _ in data}
    bad = 0
    for v1, v2, z, re, im, dfdz, _ in rows:
        if not all(same_double(a, b) for a, b in zip((re, im, dfdz), want[(v1, v2, z)])):
            bad += 1
            print("DIFFERS %d %d %s: reference.py %s %s %s, file %s" % (
                v1, v2, z.hex(), re.hex(), im.hex(), dfdz.hex(),
                " ".join(x.hex() for x in want[(v1, v2, z)])))
    print("%s: %d of %d cases recomputed by tools/reference.py agree bit for bit (%d odd-family, "
          "%d even-family with v1 <= %d; %d cases not recomputed)" % (
              os.path.relpath(path, ROOT), len(rows) - bad, len(rows),
              sum(1 for r in rows if (r[0] + r[1]) % 2), sum(1 for r in rows if (r[0] + r[1]) % 2 == 0),
              VERIFY_EVEN_MAX, len(data) - len(rows)))
    return bad == 0


# ---------------------------------------------------------------- the point set

def log_span(lo, hi, n):
    return [lo * (hi / lo) ** (i / (n - 1)) for i in range(n)]


def boundaries(even, t):
    bounds = [-T_HIGH, -1.0, 0.0, 1.0, T_HIGH]
    if even and t != T_HIGH:
        bounds += [-t, t]
    return bounds


def regions(even, t):
    """(name, lo, hi) of the open intervals and (name, start, sign) of the rays."""
    if even:
        return ([("right_unit", 0.0, 1.0), ("left_unit", -1.0, 0.0), ("left_interval", -t, -1.0),
                 ("right_interval", 1.0, t)],
                [("left_ray", t, -1.0), ("right_ray", t, 1.0)])
    return [("interval", -1.0, 1.0)], [("left_ray", 1.0, -1.0), ("right_ray", 1.0, 1.0)]


def pair_candidates(v1, v2, t, rng):
    """(z, tag, group) for one pair; group names the region the random point
    competes in for a place (None: always kept)."""
    even = (v1 + v2) % 2 == 0
    cands = []
    for b in boundaries(even, t):
        cands += [(p, "b", None) for p in reference.around(b)]
    for f in reference.FAR:
        cands += [(f, "f", None), (-f, "f", None)]
    intervals, rays = regions(even, t)
    for name, lo, hi in intervals:
        cands += [(p, "r", name) for p in reference.region_candidates(rng, lo, hi,
                                                                      RANDOM_PER_REGION)]
    for name, start, sign in rays:
        cands += [(p, "r", name) for p in reference.ray_candidates(rng, start, sign,
                                                                   RANDOM_PER_REGION // 2)]
        # the stretch of the ray next to its start, where the values are in range
        cands += [(p, "r", name) for p in
                  (sign * x for x in reference.region_candidates(rng, start, 4.0 * start + 10.0,
                                                                 RANDOM_PER_REGION // 2))]
    if not even:
        lo, hi, n = NEAR_POLE
        cands += [(1.0 + d, "b", None) for d in log_span(lo, hi, n)]
    for z in REPORTED.get((v1, v2), []):
        cands += [(z, "u", None), (reference.next_up(z), "u", None),
                  (reference.next_down(z), "u", None)]
    if (v1, v2) in REPORTED_SPANS:
        lo, hi, n = REPORTED_SPANS[(v1, v2)]
        cands += [(1.0 + d, "u", None) for d in log_span(lo, hi, n)]
    return cands


def normal(v):
    return math.isfinite(v) and abs(v) >= sys.float_info.min


def select(pair, cands, values):
    """The kept cases of one pair: every fixed point; per random region, up to
    KEEP_PER_PART with a normal real part, as many with a normal imaginary part
    (even family, z > 1) and KEEP_OUT_OF_RANGE with neither."""
    kept, count = [], {}
    for z, tag, group in cands:
        v = values[(pair[0], pair[1], z)]
        if isinstance(v, str):
            raise RuntimeError("unresolved at %d %d %s: %s" % (pair[0], pair[1], z.hex(), v))
        if group is not None:
            kinds = [k for k, ok in (("re", normal(v[0])), ("im", normal(v[1]))) if ok] or ["out"]
            limit = {"re": KEEP_PER_PART, "im": KEEP_PER_PART, "out": KEEP_OUT_OF_RANGE}
            if all(count.get((group, k), 0) >= limit[k] for k in kinds):
                continue
            for k in kinds:
                count[(group, k)] = count.get((group, k), 0) + 1
        kept.append((z, tag, v))
    return kept


def sides(even):
    """(sign, parts) of the two sides |z| > 1: the parts that can be normal there."""
    return [(-1.0, ("re",)), (1.0, ("re", "im") if even else ("re",))]


def band_z(sign, u):
    return sign * (1.0 + 10.0 ** u)


def band_pieces(samples):
    """The u-intervals where the linear interpolant of the sorted (u, L) samples
    lies in LOG2_NORMAL, merged."""
    lo_l, hi_l = LOG2_NORMAL
    pieces = []
    finite = [(u, l) for u, l in samples if not math.isnan(l)]
    for (ua, la), (ub, lb) in zip(finite, finite[1:]):
        la = max(min(la, 1e9), -1e9)  # -Inf (a zero part) as far below the range
        lb = max(min(lb, 1e9), -1e9)
        if la == lb:
            if lo_l <= la < hi_l:
                pieces.append([ua, ub])
            continue
        # u where the interpolant crosses each end of the range, clipped to [ua, ub]
        ends = sorted(ua + (ub - ua) * (t - la) / (lb - la) for t in (lo_l, hi_l))
        p, q = max(ua, ends[0]), min(ub, ends[1])
        if p < q:
            pieces.append([p, q])
    merged = []
    for p, q in pieces:
        if merged and p <= merged[-1][1]:
            merged[-1][1] = max(merged[-1][1], q)
        else:
            merged.append([p, q])
    return merged


def edge_intervals(samples):
    """The grid intervals next to which a part enters or leaves the double range."""
    lo_l, hi_l = LOG2_NORMAL

    def where(l):
        return 0 if math.isnan(l) else (-1 if l < lo_l else (1 if l >= hi_l else 2))

    return [(ua, ub) for (ua, la), (ub, lb) in zip(samples, samples[1:]) if where(la) != where(lb)]


def band_candidates(exe, pairs, rng, jobs):
    """{pair: [z, ...]}: points drawn inside the bands of |z| > 1 where some part
    is a normal double."""
    def grid_points(grid):
        return [(v1, v2, band_z(sign, u)) for (v1, v2) in pairs
                for sign, _ in sides((v1 + v2) % 2 == 0) for u in grid]

    coarse = run_magnitudes(exe, grid_points(BAND_GRID), jobs)
    fine_u = {}
    for v1, v2 in pairs:
        for sign, parts in sides((v1 + v2) % 2 == 0):
            for k, part in enumerate(("re", "im")):
                if part not in parts:
                    continue
                samples = [(u, coarse[(v1, v2, band_z(sign, u))][k]) for u in BAND_GRID]
                for ua, ub in edge_intervals(samples):
                    fine_u.setdefault((v1, v2, sign), set()).update(
                        ua + (ub - ua) * (i + 1) / (BAND_REFINE + 1) for i in range(BAND_REFINE))
    fine = run_magnitudes(exe, [(v1, v2, band_z(sign, u)) for (v1, v2, sign), us in
                                fine_u.items() for u in sorted(us)], jobs)
    mags = {**coarse, **fine}
    result = {}
    for v1, v2 in pairs:
        for sign, parts in sides((v1 + v2) % 2 == 0):
            us = sorted(set(BAND_GRID) | fine_u.get((v1, v2, sign), set()))
            for k, part in enumerate(("re", "im")):
                if part not in parts:
                    continue
                samples = [(u, mags[(v1, v2, band_z(sign, u))][k]) for u in us]
                for p, q in band_pieces(samples):
                    draws = [rng.uniform(p, q) for _ in range(BAND_PER_BAND - 4)]
                    draws += [p + (q - p) * 10.0 ** -rng.uniform(0.3, 6.0) for _ in range(2)]
                    draws += [q - (q - p) * 10.0 ** -rng.uniform(0.3, 6.0) for _ in range(2)]
                    result.setdefault((v1, v2), []).extend(band_z(sign, u) for u in draws)
    return result


def region_name(even, z, t):
    if even:
        if z < -1.0:
            return "left_interval" if z > -t else "left_ray"
        if z > 1.0:
            return "right_interval" if z < t else "right_ray"
        return "right_unit" if z > 0.0 else "left_unit"
    return "left_ray" if z <= -1.0 else ("right_ray" if z > 1.0 else "interval")


def generate(out_path, jobs):
    import multiprocessing
    rng = random.Random(SEED)
    tvals = reference.t_split_values(EVEN_PAIRS)
    zero_pairs = [p for p in ODD_PAIRS if p[0] - p[1] > 1]
    with multiprocessing.Pool(max(1, min(jobs, MAX_JOBS))) as pool:
        zeros = dict(zip(zero_pairs, pool.starmap(reference.odd_zero_points, zero_pairs)))
    with tempfile.TemporaryDirectory() as tmp:
        exe = build_tool(tmp)
        bands = band_candidates(exe, EVEN_PAIRS + ODD_PAIRS, rng, jobs)
        todo = []
        for pair in EVEN_PAIRS + ODD_PAIRS:
            even, t = (pair[0] + pair[1]) % 2 == 0, tvals.get(pair, 0.0)
            cands = pair_candidates(pair[0], pair[1], t, rng)
            cands += [(z, "r", region_name(even, z, t)) for z in bands.get(pair, [])]
            cands += [(z, "z", None) for z in zeros.get(pair, [])]
            seen, unique = set(), []
            for c in cands:
                if c[0] not in seen:
                    seen.add(c[0])
                    unique.append(c)
            todo.append((pair, unique))
        flat = [(p[0], p[1], z, tag) for p, cands in todo for z, tag, _ in cands]
        values = run_tool(exe, flat, jobs)
    rows = []
    for pair, cands in todo:
        rows += [(pair, z, tag, v) for z, tag, v in select(pair, cands, values)]
    with open(out_path, "w") as f:
        f.write("# Reference values of F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) at orders up to\n")
        f.write("# 10^4, one case a line:\n")
        f.write("#   v1 v2 z re im dfdz tag source   (doubles in C99 hex; re, im correctly rounded)\n")
        f.write("# The fields up to tag are those of accuracy_cases.txt (tag u: a case users\n")
        f.write("# reported).  source: arb = Arb's ball arithmetic (tools/arb_reference.c, balls\n")
        f.write("# narrowed until each part rounds to one double); exact = exact rationals (the\n")
        f.write("# same tool's fallback at a zero or an exact tie of the odd family).\n")
        f.write("# Generated by: /usr/bin/python3 tools/reference_large.py --generate  (seed %d)\n"
                % SEED)
        for (v1, v2), z, tag, (re, im, dfdz, source) in rows:
            f.write("%d %d %s %s %s %s %s %s\n" % (v1, v2, z.hex(), re.hex(), im.hex(), dfdz.hex(),
                                                 tag, source))
    print("wrote %d cases for %d order pairs to %s" % (len(rows), len(todo), out_path))


def main():
    args = sys.argv[1:]
    jobs = MAX_JOBS
    if "--jobs" in args:
        i = args.index("--jobs")
        jobs = int(args[i + 1])
        del args[i:i + 2]
    if args[:1] == ["--generate"]:
        out = LARGE_OUT
        if args[1:2] == ["--out"]:
            out = args[2]
        generate(out, jobs)
    elif args[:1] == ["--verify"]:
        sys.exit(0 if verify(args[1] if len(args) > 1 else LARGE_OUT, jobs) else 1)
    elif args[:1] == ["--cross-check"]:
        paths = args[1:] or [os.path.join(ROOT, "tests", "data", "accuracy_cases.txt")]
        sys.exit(0 if cross_check(paths, jobs) else 1)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
