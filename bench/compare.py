#!/usr/bin/python3
"""Side-by-side timing of qelm against the alternatives, in one run.

    /usr/bin/python3 bench/compare.py [--build build] [--out docs/performance.md] [--quick]

1. Runs the Google Benchmark program (build/bench/qelm-bench --threads=1): ns
   per element of every region at the table's orders and sizes on one core,
   the order sweeps, and the floors (one IEEE division per element per step;
   asin, sqrt, pow, exp, log).  A combination too long for one call runs on
   fewer of its points (marked in the tables).
2. For every order of the table and every region of its family, times qelm
   (build/bench/qelm-time, the C++ library, on one thread and on all cores)
   and scipy.special.hyp2f1 on the same z vector: the real call for
   x = (1+z)/2 < 1, the complex call at complex(x, -0.0) (the lower side of
   the cut) for x > 1.  scipy's and qelm's accuracy on a sample of the points
   is measured against tools/reference.py, and scipy's on every point against
   qelm's values.
3. The speed-up on 1, 2, 4, 8 and all cores at n = 10^6 per region for the
   orders of SCALING_ORDERS (qelm-time --threads).
4. Through Octave, times qelm(1, 1, z) against the vectorized closed form
   (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z)) on 10^6 points in -1 < z < 1,
   and whole 10^6-element calls (bench/octave_table.m) per region and order
   pair and a few hard cases, with OMP_NUM_THREADS=1 and on all cores.
5. Peak resident memory against n (bench/memory.py).
Prints the tables and writes them to docs/performance.md.  --quick: a smoke
run of a minute or two on fewer orders, points and sizes, written to
BUILD/performance-quick.md unless --out says otherwise.
"""
import argparse
import json
import math
import os
import re
import platform
import signal
import subprocess
import sys
import tempfile
import time

import numpy as np
import scipy
import scipy.special as sp

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ORDERS = [(1, 1), (3, 1), (2, 1), (10, 10), (21, 10), (100, 100), (1000, 1000),
          (1001, 10), (1000000, 1000000)]
REGIONS = [  # name, family is even, description
    ("even_right_unit", True, "0 < z < 1"),
    ("even_left_unit", True, "-1 <= z < 0"),
    ("even_left_interval", True, "-T < z < -1"),
    ("even_left_ray", True, "z <= -T"),
    ("even_right_interval", True, "1 < z < T"),
    ("even_right_ray", True, "z >= T"),
    ("odd_left_ray", False, "z <= -1"),
    ("odd_interval", False, "-1 < z < 1"),
    ("odd_right_ray", False, "z > 1"),
]
# Elementary functions each region calls per element (its per-element floor;
# the series regions call log_gamma and more on top of these).
ELEMENTARY = {
    "even_right_unit": ["asin", "sqrt"],
    "even_left_unit": ["sqrt", "log", "exp"],
    "even_left_interval": ["sqrt", "log", "log", "exp"],
    "even_left_ray": ["log", "exp", "exp"],
    "even_right_interval": ["sqrt", "log", "log", "exp", "pow", "pow"],
    "even_right_ray": ["log", "log", "exp", "exp", "exp"],
    "odd_left_ray": ["pow"],
    "odd_interval": ["pow"],
    "odd_right_ray": ["pow"],
}
ACCURACY_SAMPLE = 6        # points per case checked against mpmath
MPMATH_SECONDS = 4         # time limit of one mpmath reference value
SCIPY_ACCURATE = 1e-10     # scipy is accurate at a point within this relative distance of qelm

# The orders of the speed-up table and of the Octave table, and the hard
# cases the Octave table adds: (name, v1, v2, z of n points or None, fixed z).
SCALING_ORDERS = [(10, 10), (1000, 1000), (21, 10), (1001, 10)]
OCTAVE_ORDERS = [(10, 10), (100, 100), (1000, 1000), (21, 10), (1001, 10)]
OCTAVE_HARD_CASES = [
    ("qelm(18, 1, z), z = 1 + 1e-4", 18, 1, lambda n: np.full(n, 1 + 1e-4), None),
    ("qelm(2^31-1, 2^31-1, 0.5)", 2 ** 31 - 1, 2 ** 31 - 1, None, np.array([0.5])),
    ("qelm(1e7, 1e7, linspace(0.1, 0.9, 300))", 10 ** 7, 10 ** 7, None,
     np.linspace(0.1, 0.9, 300)),
]


def cores():
    return len(os.sched_getaffinity(0))


# How much each part measures: the full run and the --quick smoke run.
FULL = {
    "name": "full",
    "orders": ORDERS,
    "bench_args": ["--benchmark_min_time=0.1"],
    "bench_call_seconds": 1.5,  # the longest call of a benchmark cell (fewer points otherwise)
    "max_points": 10000,     # points per (order, region) comparison with scipy
    "scipy_budget": 1.5,     # seconds one scipy call may take (fewer points otherwise)
    "qelm_budget": 1.0,      # the same for one single-thread qelm call
    "scaling_orders": SCALING_ORDERS,
    "scaling_n": 10 ** 6,    # points per region of the speed-up table
    "call_budget": 15.0,     # seconds a single-thread call of the speed-up and Octave tables may take
    "threads": [1, 2, 4, 8],  # and all cores
    "closed_form_n": 10 ** 6,
    "octave_orders": OCTAVE_ORDERS,
    "octave_n": 10 ** 6,
    "memory_sizes": [10 ** 5, 10 ** 6, 10 ** 7, 10 ** 8],
}
QUICK = {
    "name": "quick",
    "orders": [(1, 1), (10, 10), (21, 10)],
    "bench_args": ["--benchmark_min_time=0.01",
                   "--benchmark_filter=^(floor/.*/n=1000/|region/[a-z_]+/v=(1,1|10,10|21,10)/)"],
    "bench_call_seconds": 0.05,
    "max_points": 2000,
    "scipy_budget": 0.1,
    "qelm_budget": 0.1,
    "scaling_orders": [(10, 10), (21, 10)],
    "scaling_n": 10 ** 5,
    "call_budget": 0.3,
    "threads": [1],
    "closed_form_n": 10 ** 5,
    "octave_orders": [(10, 10), (21, 10)],
    "octave_n": 10 ** 5,
    "memory_sizes": [10 ** 5, 10 ** 6],
}
P = FULL


# Sections of docs/performance.md measured by other benchmarks (the
# elementary functions against the C library's, bench/bench_elementary.cpp;
# chunked evaluation against the whole-call driver): kept as they are,
# each between its two marker lines "<!-- begin: NAME (kept by
# bench/compare.py) -->" and "<!-- end: NAME -->".
KEPT_SECTION = re.compile(
    r"<!-- begin: (?P<name>[^(]*?) \(kept by bench/compare\.py\) -->.*?<!-- end: (?P=name) -->",
    re.S)


def kept_section(path):
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        text = f.read()
    return "\n\n".join(m.group(0) for m in KEPT_SECTION.finditer(text))


def is_even(v1, v2):
    return (v1 + v2) % 2 == 0


def family_regions(orders):
    """(v1, v2, name, desc) for every order pair and each region of its family."""
    for v1, v2 in orders:
        for name, even, desc in REGIONS:
            if is_even(v1, v2) == even:
                yield v1, v2, name, desc


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


# ---- Google Benchmark ---------------------------------------------------------

def run_benchmark(build, json_path):
    exe = os.path.join(build, "bench", "qelm-bench")
    print(f"running {exe} --threads=1 (a few minutes) ...", flush=True)
    subprocess.run([exe, "--threads=1", f"--max_call_seconds={P['bench_call_seconds']}",
                    *P["bench_args"], "--benchmark_format=console",
                    f"--benchmark_out={json_path}", "--benchmark_out_format=json"],
                   check=True, stdout=subprocess.DEVNULL)


def parse_benchmark(json_path):
    with open(json_path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        name = b["name"].split("/iterations")[0]
        if b.get("error_occurred"):
            out[name] = {"skipped": b.get("error_message", "skipped")}
        else:
            out[name] = {k: b[k] for k in ("ns_el", "ns_step", "steps", "points") if k in b}
    return data.get("context", {}), out


# ---- references ----------------------------------------------------------------

DBL_MIN = 2.2250738585072014e-308

class Timeout(Exception):
    pass


def _alarm(signum, frame):
    raise Timeout()


def mp_reference(v1, v2, z):
    """F(z) on the lower side of the cut, correctly rounded (tools/reference.py:
    exact rationals for the odd family, mpmath at two agreeing precisions for
    the even family); None on timeout or when the reference refuses."""
    signal.signal(signal.SIGALRM, _alarm)
    signal.alarm(MPMATH_SECONDS)
    try:
        re, im = _reference_module().reference(v1, v2, z)
        return complex(re, im)
    except Exception:  # timeout, precisions that do not agree
        return None
    finally:
        signal.alarm(0)


_REFERENCE = None


def _reference_module():
    global _REFERENCE
    if _REFERENCE is None:
        import importlib.util
        path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                            "tools", "reference.py")
        module_spec = importlib.util.spec_from_file_location("qelm_reference", path)
        _REFERENCE = importlib.util.module_from_spec(module_spec)
        module_spec.loader.exec_module(_REFERENCE)
    return _REFERENCE


def rel_error(got, ref):
    if ref is None:
        return None
    if not np.isfinite(ref):  # beyond the double range: inf is the right double
        return 0.0 if got == ref else math.inf
    if not np.isfinite(got):
        return math.inf
    if ref == 0:
        return 0.0 if got == 0 else math.inf
    if abs(ref) < DBL_MIN:  # subnormal: few significant bits, relative error meaningless
        return None
    return abs(got - ref) / abs(ref)


# ---- one comparison --------------------------------------------------------------

def scipy_eval(v1, v2, z):
    x = (1.0 + z) * 0.5
    c = (v1 + v2 + 1) / 2
    out = np.empty(z.shape, dtype=complex)
    lo = x < 1
    out[lo] = sp.hyp2f1(v1, v2, c, x[lo])
    if (~lo).any():
        out[~lo] = sp.hyp2f1(v1, v2, c, np.conj(x[~lo].astype(complex)))  # x - 0j
    return out


# scipy's time per element at large orders varied by up to 2x from one run
# to the next on a shared VM (where qelm's stayed within a few percent): the
# best of five calls is taken.
def time_scipy(v1, v2, z, repeats=5):
    best = math.inf
    for _ in range(repeats):
        t0 = time.perf_counter()
        w = scipy_eval(v1, v2, z)
        best = min(best, time.perf_counter() - t0)
        if best > P["scipy_budget"]:
            break
    return best * 1e9 / len(z), w


def time_qelm(build, v1, v2, zfile, threads, min_seconds, wfile="-"):
    """ns per element of the best call of qelm-time on zfile (threads 0 = all cores)."""
    timer = os.path.join(build, "bench", "qelm-time")
    return float(run([timer, "--threads", str(threads), str(v1), str(v2), zfile, wfile,
                      str(min_seconds)]).split()[0])


def write_points(build, region, v1, v2, n, zfile):
    run([os.path.join(build, "bench", "qelm-time"), "--points", region, str(v1), str(v2),
         str(n), zfile])


def scipy_accuracy(w_scipy, w_qelm):
    """The fraction of the points where scipy is within SCIPY_ACCURATE of qelm
    (relative; equal where qelm's value is infinite or zero)."""
    scale = np.abs(w_qelm)
    near = np.abs(w_scipy - w_qelm) <= SCIPY_ACCURATE * scale
    exact = ~np.isfinite(w_qelm) | (scale == 0)
    near[exact] = w_scipy[exact] == w_qelm[exact]
    return float(near.mean())


def compare_case(build, tmp, v1, v2, region):
    zfile = os.path.join(tmp, "z.bin")
    wfile = os.path.join(tmp, "w.bin")
    # scipy's time per point decides how many points both get.
    write_points(build, region, v1, v2, 200, zfile)
    z = np.fromfile(zfile)
    trial, _ = time_scipy(v1, v2, z[:20], repeats=1)
    z[:20].tofile(zfile)
    trial_qelm = time_qelm(build, v1, v2, zfile, 1, 0)
    n = int(max(20, min(P["max_points"], P["scipy_budget"] / (trial * 1e-9),
                        P["qelm_budget"] / (trial_qelm * 1e-9))))
    write_points(build, region, v1, v2, n, zfile)
    z = np.fromfile(zfile)
    ns_qelm = time_qelm(build, v1, v2, zfile, 1, 0.2, wfile)
    ns_qelm_all = time_qelm(build, v1, v2, zfile, 0, 0.2)
    raw = np.fromfile(wfile).reshape(-1, 2)
    w_qelm = raw[:, 0].astype(complex)
    w_qelm.imag = raw[:, 1]
    ns_scipy, w_scipy = time_scipy(v1, v2, z)
    # This VM's speed drifts by up to 1.5x over seconds: qelm on one thread is
    # timed again after scipy and the better of its two times is taken, as
    # scipy's best of five calls is.
    ns_qelm = min(ns_qelm, time_qelm(build, v1, v2, zfile, 1, 0.2))

    finite = np.isfinite(w_scipy)
    sample = np.linspace(0, n - 1, ACCURACY_SAMPLE).astype(int)
    err_s, err_q = [], []
    for i in sample:
        ref = mp_reference(v1, v2, float(z[i]))
        if ref is None:
            continue
        es = rel_error(complex(w_scipy[i]), ref)
        eq = rel_error(complex(w_qelm[i]), ref)
        if es is None or eq is None:
            continue
        err_s.append(es)
        err_q.append(eq)
    return {
        "n": n, "ns_qelm": ns_qelm, "ns_qelm_all": ns_qelm_all, "ns_scipy": ns_scipy,
        "scipy_finite": float(finite.mean()),
        "scipy_accurate": scipy_accuracy(w_scipy, w_qelm),
        "err_scipy": max(err_s) if err_s else None,
        "err_qelm": max(err_q) if err_q else None,
        "checked": len(err_s),
    }


# ---- several cores -----------------------------------------------------------------

def points_within_budget(build, tmp, v1, v2, region, n):
    """n, or fewer points where one single-thread call on n would take more
    than the call budget (from a trial on 200 of them; at least 1000)."""
    zfile = os.path.join(tmp, "trial.bin")
    write_points(build, region, v1, v2, 200, zfile)
    ns = time_qelm(build, v1, v2, zfile, 1, 0)
    fit = int(P["call_budget"] / (ns * 1e-9))
    return max(1000, min(n, fit))


def scaling_case(build, tmp, v1, v2, region):
    """ns per element on 1, 2, 4, 8 and all cores of n points of one region."""
    n = points_within_budget(build, tmp, v1, v2, region, P["scaling_n"])
    zfile = os.path.join(tmp, "z.bin")
    write_points(build, region, v1, v2, n, zfile)
    counts = [t for t in P["threads"] if t < cores()] + [cores()]
    ns = {t: time_qelm(build, v1, v2, zfile, t, 0.5) for t in counts}
    return {"n": n, "ns": ns}


# ---- Octave ----------------------------------------------------------------------

OCTAVE_SCRIPT = r"""
addpath('%s');
n = %d;
rand('seed', 42);
z = 2 * rand(n, 1) - 1;
z(z == -1) = 0.5;
w = qelm(1, 1, z); w2 = (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z));
tq = inf; tc = inf;
for r = 1:7
  t0 = tic; w = qelm(1, 1, z); tq = min(tq, toc(t0));
  t0 = tic; w2 = (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z)); tc = min(tc, toc(t0));
end
d = max(abs(w - w2) ./ abs(w2));
z = rand(n, 1); z(z == 0) = 0.5;
tq2 = inf; tc2 = inf;
for r = 1:7
  t0 = tic; w = qelm(1, 1, z); tq2 = min(tq2, toc(t0));
  t0 = tic; w2 = (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z)); tc2 = min(tc2, toc(t0));
end
printf('%%.6g %%.6g %%.6g %%d %%.6g %%.6g\n', tq * 1e9 / numel(z), tc * 1e9 / numel(z), ...
       d, isreal(w), tq2 * 1e9 / numel(z), tc2 * 1e9 / numel(z));
"""

OCTAVE_CLI = ["octave-cli", "--no-gui", "--norc", "--silent", "--no-history"]


def octave_env(threads):
    """The environment of an octave-cli run on `threads` threads (0: all cores)."""
    env = dict(os.environ)
    env.pop("OMP_NUM_THREADS", None)
    if threads:
        env["OMP_NUM_THREADS"] = str(threads)
    return env


def compare_octave(build, threads):
    """qelm(1, 1, z) against the closed form, qelm on `threads` threads (0: all)."""
    mex = os.path.join(build, "qelm.mex")
    if not os.path.exists(mex):
        return None
    out = run(OCTAVE_CLI + ["--eval", OCTAVE_SCRIPT % (build, P["closed_form_n"])],
              env=octave_env(threads))
    line = [l for l in out.splitlines() if l.strip()][-1].split()
    return {"ns_qelm": float(line[0]), "ns_closed": float(line[1]),
            "max_rel_diff": float(line[2]), "is_real": line[3] == "1",
            "ns_qelm_pos": float(line[4]), "ns_closed_pos": float(line[5])}


def octave_calls(build, tmp):
    """The calls of the Octave table: (label, v1, v2, zfile, n), each z within
    the call budget on one thread."""
    calls = []
    for v1, v2, name, desc in family_regions(P["octave_orders"]):
        n = points_within_budget(build, tmp, v1, v2, name, P["octave_n"])
        zfile = os.path.join(tmp, f"oct_{v1}_{v2}_{name}.bin")
        write_points(build, name, v1, v2, n, zfile)
        calls.append((f"({v1},{v2}) {desc}", v1, v2, zfile, n))
    for label, v1, v2, make_z, fixed_z in OCTAVE_HARD_CASES:
        zfile = os.path.join(tmp, f"oct_hard_{len(calls)}.bin")
        z = fixed_z
        if z is None:
            make_z(200).tofile(zfile)
            ns = time_qelm(build, v1, v2, zfile, 1, 0)
            z = make_z(max(1000, min(P["octave_n"], int(P["call_budget"] / (ns * 1e-9)))))
        z.tofile(zfile)
        calls.append((label, v1, v2, zfile, len(z)))
    return calls


def octave_table(build, tmp):
    """Seconds of each whole call through the MEX file, on one thread and on
    all cores: {label: {"n", "s1", "s_all"}}; None without the MEX file."""
    if not os.path.exists(os.path.join(build, "qelm.mex")):
        return None
    calls = octave_calls(build, tmp)
    list_file = os.path.join(tmp, "octave_calls.txt")
    with open(list_file, "w") as f:
        for _, v1, v2, zfile, _ in calls:
            f.write(f"{v1} {v2} {zfile}\n")
    results = {}
    for key, threads in (("s1", 1), ("s_all", 0)):
        script = (f"addpath('{build}'); addpath('{os.path.join(ROOT, 'bench')}'); "
                  f"octave_table('{list_file}', 1.0)")
        out = run(OCTAVE_CLI + ["--eval", script], env=octave_env(threads))
        lines = [l.split() for l in out.splitlines() if len(l.split()) == 4]
        if len(lines) != len(calls):
            raise SystemExit(f"octave_table printed {len(lines)} results for {len(calls)} calls")
        for (label, _, _, _, n), line in zip(calls, lines):
            results.setdefault(label, {"n": n})[key] = float(line[0])
    return results


def system_state():
    """The machine's load and the commit measured, for the report's header."""
    def git(*args):
        try:
            return subprocess.run(["git", "-C", ROOT, *args], capture_output=True,
                                  text=True).stdout.strip()
        except OSError:
            return ""
    commit = git("rev-parse", "--short", "HEAD") or "?"
    if git("status", "--porcelain", "--untracked-files=no"):
        commit += " (with uncommitted changes)"
    return {"commit": commit, "load": os.getloadavg()}


# ---- report -----------------------------------------------------------------------

def fmt_ns(v):
    if v is None:
        return "-"
    if v >= 1e6:
        return f"{v / 1e6:.3g} ms"
    if v >= 1e3:
        return f"{v / 1e3:.3g} us"
    return f"{v:.3g}"


def fmt_err(e):
    if e is None:
        return "n/a"
    if math.isinf(e) or math.isnan(e):
        return "fails"
    if e == 0:
        return "0"
    return f"{e:.1e}"


def floors(bench):
    def find(prefix, key):
        for name, b in bench.items():
            if name.startswith(prefix):
                return b.get(key)
        return None
    div = {n: find(f"floor/division/n={n}/", "ns_step") for n in (1, 1000, 1000000)}
    elem = {f: find(f"floor/{f}/n=1000/", "ns_el") for f in ("asin", "sqrt", "pow", "exp", "log")}
    return div, elem


# Regions whose cost is a recurrence (steps per element); the others sum the
# Gauss series about its largest term.
RECURRENCE_REGIONS = ("even_right_unit", "even_left_ray", "even_right_ray",
                      "odd_left_ray", "odd_interval", "odd_right_ray")


def fmt_s(v):
    """Seconds, in the unit that suits them."""
    if v is None:
        return "-"
    if v >= 1:
        return f"{v:.3g} s"
    if v >= 1e-3:
        return f"{v * 1e3:.3g} ms"
    return f"{v * 1e6:.3g} us"


def fmt_n(n):
    """n as 10^k where it is a power of ten."""
    k = round(math.log10(n)) if n > 0 else 0
    return f"10^{k}" if n == 10 ** k and k >= 2 else str(n)


def goals_summary(bench, cases, octave, div, scaling):
    """The speed goals against this run's numbers, as markdown lines."""
    L = ["## Against the goals", ""]
    valued = [(k, c) for k, c in cases.items() if c["scipy_accurate"] >= 0.99]
    ratio = {k: c["ns_scipy"] / c["ns_qelm"] for k, c in valued}
    ten = [k for k in ratio if ratio[k] >= 10]
    slower = sorted((k for k in ratio if ratio[k] < 1), key=lambda k: ratio[k])
    L.append(f"Against scipy, where scipy is accurate (within {SCIPY_ACCURATE:g} relative of "
             f"qelm) on at least 99% of the points ({len(valued)} of {len(cases)} cases), qelm "
             f"on one thread is at least 10 times faster in {len(ten)}, faster but by less than "
             f"10 times in {len(ratio) - len(ten) - len(slower)}, and slower in {len(slower)}" +
             (": " + ", ".join(f"({v1},{v2}) {name} {ratio[(v1, v2, name)]:.2g}x"
                               for v1, v2, name in slower) if slower else "") + ".")
    ratio_all = {k: c["ns_scipy"] / c["ns_qelm_all"] for k, c in valued}
    slower_all = sorted((k for k in ratio_all if ratio_all[k] < 1), key=lambda k: ratio_all[k])
    L.append(f"On all {cores()} cores it is slower in {len(slower_all)}" +
             (": " + ", ".join(f"({v1},{v2}) {name} {ratio_all[(v1, v2, name)]:.2g}x"
                               for v1, v2, name in slower_all) if slower_all else "") + ".")
    top = max((t for c in scaling.values() for t in c["ns"]), default=1)
    big = [(k, c) for k, c in scaling.items() if k in ratio and top > 1]
    if big:
        ratio_big = {k: cases[k]["ns_scipy"] / c["ns"][top] for k, c in big}
        short = sorted((k for k in ratio_big if ratio_big[k] < 10), key=lambda k: ratio_big[k])
        L.append(f"On all {top} cores at n = {fmt_n(P['scaling_n'])} (the speed-up table's "
                 f"cells where scipy is accurate, against scipy's time per element above), "
                 f"qelm is at least 10 times faster in {len(big) - len(short)} of {len(big)}" +
                 (": not in " + ", ".join(f"({v1},{v2}) {name} {ratio_big[(v1, v2, name)]:.2g}x"
                                          for v1, v2, name in short) if short else "") + ".")
    if top > 1 and scaling:
        low = min(scaling.items(), key=lambda kc: kc[1]["ns"][1] / kc[1]["ns"][top])
        (v1, v2, name), c = low
        L.append(f"Lowest parallel efficiency on {top} threads: "
                 f"{c['ns'][1] / c['ns'][top] / top:.0%} (({v1},{v2}) {name}).")
    L.append("")
    lines = []
    for name in RECURRENCE_REGIONS:
        best = None
        for v1, v2 in P["orders"]:
            b = bench.get(f"region/{name}/v={v1},{v2}/n=1000")
            if b and "skipped" not in b and b.get("ns_step") and b.get("steps", 0) >= 100:
                if best is None or b["steps"] > best[2]:
                    best = (v1, v2, b["steps"], b["ns_step"] / div[1000])
        if best:
            lines.append(f"{name} {best[3]:.2f} at ({best[0]},{best[1]})")
    if lines:
        L.append("Recurrence regions, ns per element-step over the division floor at the largest "
                 "measured step count (n = 1000, at least 100 steps): " + "; ".join(lines) + ".")
        L.append("")
    if octave is not None:
        L.append(f"qelm(1, 1, z) on one thread against Octave's closed form: "
                 f"{octave['ns_closed'] / octave['ns_qelm']:.2g}x on -1 < z < 1, "
                 f"{octave['ns_closed_pos'] / octave['ns_qelm_pos']:.2g}x on 0 < z < 1.")
        L.append("")
    L.append("What bounds the rest.  The series regions (-1 <= z < 0, -T < z < -1, and the "
             "real part on 1 < z < T) add the Gauss series term by term about its largest "
             "term.  A term ratio is a factor of the index alone times one of the argument "
             "alone, so the elements of a call, sorted by peak index, walk the indices "
             "together in runs of eight: each index's factor is formed once per run, and a "
             "step is two (forward) or three (backward) multiplications and an addition per "
             "element, in lanes of two doubles (four in the AVX2 copy), with no division on "
             "the chain from term to term.  "
             "Where the orders make the sum's rounding matter (the intervals, and "
             "-1 <= z < 0 beyond peak index 32), the sums are compensated and carry their "
             "first moment, which moves them from the rounded argument to the exact one: "
             "about eight operations a step instead of three, the price of results within "
             "a few ulps at orders up to 10^4 (before: up to 3.8e6 ulps); the intervals add "
             "each group of eight terms plainly and into the compensated sum once per group.  Per "
             "element there remain the largest term's set-up (a square root, a power, a few "
             "divisions) and the few steps an element takes alone where it joins or stops "
             "inside a run.  On -1 <= z < 0 scipy's time stays near 100 to 200 ns at every "
             "order, so it takes far fewer terms there (presumably in a transformed "
             "argument); the method here keeps the argument and sums about the largest term, "
             "whose width grows with the orders (about 360 terms per element at (1000,1000)), "
             "so at large orders scipy is faster there.  Measured there at (1000,1000), n = "
             "10^4, one thread, AVX2: 374 terms per element, 94 steps of a four-element block "
             "at about 2.9 cycles each (a compensated step with its moment is five additions "
             "and three multiplications; the core's two adders alone need 2.5), about 110 ns; "
             "the joins and stops of the walk about 65 ns; the set-up (log-Gamma pairs per "
             "peak index, a logarithm and an exponential pair per element) about 50 ns.  Two "
             "blocks interleaved, additions on the multiply-add units (fma(a, 1, b), the same "
             "bits), runs of 4 or 16 indices and the joins in lanes gained at most 2% each.  "
             "A shorter route would change the results.  At large orders the recurrences are linear in the orders, at about the "
             "division floor per step, "
             "where scipy mostly returns inf or NaN.  The odd right ray at large k near "
             "z = 1 sums the connection formula's series, up to 10^5 terms per element "
             "there.  Values beyond the double range cost a bound, not a series: at "
             "(1000,1000) most of the benchmark's points on the intervals, on 0 < z < 1 and on "
             "the rays are such values (on -T < z < -1 998 of 1000), so those cells measure "
             "the bounds; an in-range element of the intervals at (1000,1000) costs about 3 "
             "to 4.5 us.  Every speed change is checked with `build/bench/qelm-bitcheck` "
             "(bit-identical results, or the accuracy guard where a change moves last bits), "
             "and `tools/vector_report.sh` lists the loops the compiler vectorizes.")
    L.append("")
    return L


CUT = "†"  # marks a benchmark cell run on fewer points than its n


def region_tables(bench):
    """The per-region tables at n = 1, 1000 and 10^6, each with the footnote
    of its cells run on fewer points."""
    L = []
    orders = P["orders"]
    for n in (1, 1000, 1000000):
        L.append(f"### n = {n}")
        L.append("")
        L.append("| region | " + " | ".join(f"({a},{b})" for a, b in orders) + " |")
        L.append("|---|" + "---|" * len(orders))
        cut = []
        for name, even, desc in REGIONS:
            row = [f"{name} ({desc})"]
            for v1, v2 in orders:
                if is_even(v1, v2) != even:
                    row.append("-")
                    continue
                b = bench.get(f"region/{name}/v={v1},{v2}/n={n}")
                if b is None:
                    row.append("?")
                elif "skipped" in b:
                    row.append("skip")
                else:
                    cell = fmt_ns(b["ns_el"])
                    if "points" in b:
                        cell += " " + CUT
                        cut.append(f"({v1},{v2}) {name} {b['points']:.0f}")
                    row.append(cell)
            L.append("| " + " | ".join(row) + " |")
        L.append("")
        if cut:
            L.append(f"{CUT} on fewer points, the first of the n that one call on one thread "
                     f"runs within the benchmark's time limit: " + "; ".join(cut) + ".")
            L.append("")
    return L


def scaling_section(scaling):
    L = ["## Speed-up on several cores", ""]
    counts = sorted({t for c in scaling.values() for t in c["ns"]})
    L.append(f"The public call on n = {fmt_n(P['scaling_n'])} points of one region (as in the "
             f"tables above; fewer, as the n column says, where one call on one thread would "
             f"take more than {P['call_budget']:g} s) on t threads (`qelm-time --threads t`, "
             f"best of the calls within 0.5 s, at least one).  Speed-up = time on one thread "
             f"/ time on t threads; efficiency = speed-up / t.  The threads take chunks of at "
             f"most 4096 elements from a shared counter.")
    L.append("")
    L.append("| orders | region | n | 1 thread, ns/element | " +
             " | ".join(f"{t} threads" for t in counts if t > 1) + " |")
    L.append("|---|---|---|---|" + "---|" * (len(counts) - 1))
    for (v1, v2, name), c in scaling.items():
        one = c["ns"][1]
        cells = []
        for t in counts:
            if t == 1:
                continue
            sp = one / c["ns"][t]
            cells.append(f"{sp:.2f}x ({sp / t:.0%})")
        L.append(f"| ({v1},{v2}) | {name} | {fmt_n(c['n'])} | {fmt_ns(one)} | " +
                 " | ".join(cells) + " |")
    L.append("")
    top = max(counts)
    if top > 1:
        per_order = {}
        for (v1, v2, name), c in scaling.items():
            per_order.setdefault((v1, v2), []).append(c["ns"][1] / c["ns"][top] / top)
        L.append(f"Mean efficiency on {top} threads: " + "; ".join(
            f"({v1},{v2}) {sum(e) / len(e):.0%}" for (v1, v2), e in per_order.items()) + ".")
        L.append("")
    return L


def octave_closed_form_section(octave1, octave_all):
    L = ["## qelm(1, 1, z) against Octave's vectorized closed form", ""]
    if octave1 is None:
        L.append("qelm.mex not found: not measured.")
        L.append("")
        return L
    n = fmt_n(P["closed_form_n"])
    L.append(f"{n} points uniform in -1 < z < 1 (the even family's regions 0 < z < 1 and "
             "-1 <= z < 0), best of 7, through the MEX gateway; qelm with OMP_NUM_THREADS=1 "
             f"and on all {cores()} cores (the closed form runs on one):")
    L.append("")
    L.append("| -1 < z < 1 | ns per element, 1 thread | all cores |")
    L.append("|---|---|---|")
    L.append(f"| qelm(1, 1, z) | {octave1['ns_qelm']:.3g} | {octave_all['ns_qelm']:.3g} |")
    L.append(f"| (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z)) | {octave1['ns_closed']:.3g} | "
             f"{octave_all['ns_closed']:.3g} |")
    L.append(f"| speed-up | {octave1['ns_closed'] / octave1['ns_qelm']:.3g} | "
             f"{octave_all['ns_closed'] / octave_all['ns_qelm']:.3g} |")
    L.append("")
    L.append("For -1 <= z < 0 qelm sums the hypergeometric series about its largest term "
             "(its even-family method there), which costs far more per element than the "
             f"closed form; on {n} points in 0 < z < 1 alone (the closed form raised by "
             "the recurrences, zero steps for (1, 1)):")
    L.append("")
    L.append("| 0 < z < 1 | ns per element, 1 thread | all cores |")
    L.append("|---|---|---|")
    L.append(f"| qelm(1, 1, z) | {octave1['ns_qelm_pos']:.3g} | {octave_all['ns_qelm_pos']:.3g} |")
    L.append(f"| closed form | {octave1['ns_closed_pos']:.3g} | {octave_all['ns_closed_pos']:.3g} |")
    L.append(f"| speed-up | {octave1['ns_closed_pos'] / octave1['ns_qelm_pos']:.3g} | "
             f"{octave_all['ns_closed_pos'] / octave_all['ns_qelm_pos']:.3g} |")
    L.append("")
    L.append(f"Largest relative difference between the two: {octave1['max_rel_diff']:.2g}.")
    L.append("")
    return L


def octave_table_section(table):
    L = ["## Whole calls in Octave", ""]
    if table is None:
        L.append("qelm.mex not found: not measured.")
        L.append("")
        return L
    L.append(f"Wall time of one call `w = qelm(v1, v2, z)` through the MEX file "
             f"(`bench/octave_table.m`, tic/toc around the call, best of the calls within 1 s, "
             f"at least one), z a column of n = {fmt_n(P['octave_n'])} points of one region "
             f"(the points of the tables above; fewer, as the n column says, where one call on "
             f"one thread would take more than {P['call_budget']:g} s), and a few hard cases.  "
             f"1 thread: OMP_NUM_THREADS=1; all cores: {cores()} threads.")
    L.append("")
    L.append(f"| call | n | 1 thread | {cores()} threads | speed-up |")
    L.append("|---|---|---|---|---|")
    for label, r in table.items():
        L.append(f"| {label} | {fmt_n(r['n'])} | {fmt_s(r['s1'])} | {fmt_s(r['s_all'])} | "
                 f"{r['s1'] / r['s_all']:.3g} |")
    L.append("")
    return L


def build_report(context, bench, cases, scaling, octave1, octave_all, otable, memory_lines,
                 seconds, state, note):
    L = []
    L.append("# Performance")
    L.append("")
    if note:
        L.append(f"**{note}**")
        L.append("")
    command = "/usr/bin/python3 bench/compare.py" + (" --quick" if P["name"] == "quick" else "")
    L.append(f"Measured in one run of `{command}` at commit {state['commit']}.  Machine: "
             f"{context.get('num_cpus', '?')} x {context.get('mhz_per_cpu', '?')} MHz "
             f"({platform.processor() or platform.machine()}), {cores()} cores available; load "
             f"average (1 min) {state['load'][0]:.1f} at the start, {state['load_end'][0]:.1f} at "
             f"the end; library built with `-O3 -ffp-contract=off` (no `-march=native`, no "
             f"fast-math); OpenMP wait policy {os.environ.get('OMP_WAIT_POLICY', 'default')} "
             f"(OMP_WAIT_POLICY; on a loaded machine the default, spinning, lets a call on every "
             f"core wait milliseconds for a descheduled thread); "
             f"numpy {np.__version__}, scipy {scipy.__version__}.  Seconds: " +
             ", ".join(f"{k} {v:.0f}" for k, v in seconds.items()) + ".")
    L.append("")
    div, elem = floors(bench)
    L.append("## Floors")
    L.append("")
    L.append("One IEEE division per element per step, the step loop outside and a "
             "contiguous element loop inside (`y = (a + y) / q`, vectorized like the "
             "recurrences), and the elementary functions per element (n = 1000):")
    L.append("")
    L.append("| floor | ns |")
    L.append("|---|---|")
    for n in (1, 1000, 1000000):
        L.append(f"| division, per element-step, n = {n} | {fmt_ns(div[n])} |")
    for f, v in elem.items():
        L.append(f"| {f}, per element | {fmt_ns(v)} |")
    L.append("")

    L.append("## ns per element, per region")
    L.append("")
    L.append("Public call `eval_hyp2f1_vec` on n points all in one region, on one thread "
             "(`qelm-bench --threads=1`: the cost on one core; the next section has the "
             f"speed-up on several).  `-` = not in the family; {CUT} = one call on all n "
             f"points was predicted (from a short trial) to take more than "
             f"{P['bench_call_seconds']:g} s, so the cell "
             "ran on the first of them only, as many as fit (the footnote gives how many), "
             "to keep the whole benchmark within a few minutes.  The points are spread "
             "over the region (`bench/bench_points.h`): uniform on the intervals, "
             "log-uniform over two decades beyond the end of the rays.")
    L.append("")
    L.extend(region_tables(bench))
    L.extend(scaling_section(scaling))

    L.append("## Against the floor")
    L.append("")
    L.append("Recurrence regions: ns per element-step (the region's time over its "
             "steps per element: the recurrence steps, and for the rays also the "
             "passes of their logarithmic series) as a multiple of the division floor "
             "at the same n.  Every region: ns per element as a multiple of its "
             "per-element floor, the elementary functions it calls plus one division "
             "floor per step (the series regions' terms are not counted, so their "
             f"multiple includes their whole series).  n {CUT}: run on fewer points.")
    L.append("")
    L.append("| region | orders | n | steps | ns/step | x division floor | ns/element | floor | x floor |")
    L.append("|---|---|---|---|---|---|---|---|---|")
    for name, even, desc in REGIONS:
        calls = ELEMENTARY[name]
        e_floor = sum(elem[f] or 0 for f in calls)
        for v1, v2 in P["orders"]:
            if is_even(v1, v2) != even:
                continue
            for n in (1000, 1000000):
                b = bench.get(f"region/{name}/v={v1},{v2}/n={n}")
                if not b or "skipped" in b:
                    continue
                steps = b.get("steps", 0)
                step_floor = div[n] or 0
                floor = e_floor + steps * step_floor
                ns_step = b.get("ns_step")
                ratio = f"{ns_step / step_floor:.2f}" if ns_step and step_floor else "-"
                x_floor = f"{b['ns_el'] / floor:.2f}" if floor else "-"
                n_cell = f"{n} {CUT}" if "points" in b else str(n)
                L.append(f"| {name} | ({v1},{v2}) | {n_cell} | {steps:.0f} | {fmt_ns(ns_step)} | "
                         f"{ratio} | {fmt_ns(b['ns_el'])} | {fmt_ns(floor)} | {x_floor} |")
    L.append("")
    L.append("Per-element floors used: " + "; ".join(
        f"{name}: {' + '.join(ELEMENTARY[name])}" for name, _, _ in REGIONS) + ".")
    L.append("")

    if any(k.startswith("sweep/") for k in bench):
        L.append("## Cost against the orders")
        L.append("")
        L.append("256 copies of one fixed point per region; even family (10^p, 10), odd "
                 "family (10^p + 1, 10); one thread.  ns per element (ns per element-step "
                 f"where the region has steps); {CUT} = on fewer copies.")
        L.append("")
        L.append("| region (z) | " + " | ".join(f"10^{p}" for p in range(1, 7)) + " |")
        L.append("|---|" + "---|" * 6)
        sweep_z = {"even_right_unit": 0.5, "even_left_unit": -0.5, "even_left_interval": -2,
                   "even_left_ray": -1e4, "even_right_interval": 2, "even_right_ray": 1e4,
                   "odd_left_ray": -3, "odd_interval": 0.5, "odd_right_ray": 3}
        for name, even, desc in REGIONS:
            row = [f"{name} ({sweep_z[name]:g})"]
            for p in range(1, 7):
                v1 = 10 ** p if even else 10 ** p + 1
                b = bench.get(f"sweep/{name}/v={v1},10/n=256")
                if b is None:
                    row.append("?")
                elif "skipped" in b:
                    row.append("skip")
                else:
                    cell = fmt_ns(b["ns_el"])
                    if b.get("ns_step"):
                        cell += f" ({b['ns_step']:.2f}/step)"
                    if "points" in b:
                        cell += " " + CUT
                    row.append(cell)
            L.append("| " + " | ".join(row) + " |")
        L.append("")

    L.append("## qelm against scipy.special.hyp2f1")
    L.append("")
    L.append("Same z vector for both, n points (fewer where scipy needs more than "
             f"{P['scipy_budget']} s or qelm on one thread more than {P['qelm_budget']} s for "
             "them).  scipy: the real call for x < 1, `complex(x, -0.0)` for x > 1.  qelm: "
             f"one thread, and all {cores()} cores (`qelm-time --threads`; calls under "
             "2048 elements, 32 at orders v1 + v2 >= 128, run on one).  Speed-up = scipy ns / "
             "qelm ns on one thread.  Errors: "
             f"largest relative error on {ACCURACY_SAMPLE} points of the vector against "
             "the correctly rounded reference of tools/reference.py (exact rationals for "
             "the odd family, mpmath at agreeing precisions for the even family; `n/a` where it "
             f"took longer than {MPMATH_SECONDS} s; subnormal references skipped); "
             "`fails` = inf/NaN where the value is finite.  "
             "finite = fraction of scipy's results that are finite; accurate = fraction of "
             f"the n points where scipy is within {SCIPY_ACCURATE:g} relative of qelm (whose "
             "own error against the reference is the last column).")
    L.append("")
    L.append("| orders | region | n | qelm ns, 1 thread | qelm ns, all cores | scipy ns | speed-up | "
             "scipy finite | scipy accurate | scipy error | qelm error |")
    L.append("|---|---|---|---|---|---|---|---|---|---|---|")
    for (v1, v2, name), c in cases.items():
        L.append(f"| ({v1},{v2}) | {name} | {c['n']} | {fmt_ns(c['ns_qelm'])} | "
                 f"{fmt_ns(c['ns_qelm_all'])} | "
                 f"{fmt_ns(c['ns_scipy'])} | {c['ns_scipy'] / c['ns_qelm']:.3g} | "
                 f"{c['scipy_finite']:.0%} | {c['scipy_accurate']:.0%} | "
                 f"{fmt_err(c['err_scipy'])} | {fmt_err(c['err_qelm'])} |")
    L.append("")

    L.extend(goals_summary(bench, cases, octave1, div, scaling))
    L.extend(octave_closed_form_section(octave1, octave_all))
    L.extend(octave_table_section(otable))
    L.extend(memory_lines)
    return "\n".join(L)


def main():
    global P
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--out", help="the report (default docs/performance.md; "
                                  "BUILD/performance-quick.md with --quick)")
    ap.add_argument("--quick", action="store_true",
                    help="a smoke run of a minute or two: fewer orders, points and sizes")
    ap.add_argument("--note", help="a line put in bold at the top of the report")
    ap.add_argument("--bench-json", help="use this qelm-bench JSON output instead of running it")
    args = ap.parse_args()
    if args.quick:
        P = QUICK
    build = os.path.abspath(args.build)
    out_path = args.out or (os.path.join(build, "performance-quick.md") if args.quick
                            else os.path.join(ROOT, "docs", "performance.md"))
    state = system_state()
    print(f"commit {state['commit']}, load average {state['load'][0]:.1f}, {cores()} cores, "
          f"{P['name']} run", flush=True)

    sys.path.insert(0, os.path.join(ROOT, "bench"))
    import memory

    seconds = {}
    with tempfile.TemporaryDirectory() as tmp:
        t0 = time.time()
        json_path = args.bench_json
        if not json_path:
            json_path = os.path.join(tmp, "bench.json")
            run_benchmark(build, json_path)
        context, bench = parse_benchmark(json_path)
        seconds["benchmark"] = time.time() - t0

        t0 = time.time()
        cases = {}
        for v1, v2, name, _ in family_regions(P["orders"]):
            c = compare_case(build, tmp, v1, v2, name)
            cases[(v1, v2, name)] = c
            print(f"({v1},{v2}) {name:20s} n={c['n']:6d} qelm {fmt_ns(c['ns_qelm']):>9s}"
                  f" (all cores {fmt_ns(c['ns_qelm_all']):>9s})"
                  f"  scipy {fmt_ns(c['ns_scipy']):>9s}  x{c['ns_scipy'] / c['ns_qelm']:8.3g}"
                  f"  scipy accurate {c['scipy_accurate']:4.0%}"
                  f"  scipy err {fmt_err(c['err_scipy']):>8s}  qelm err {fmt_err(c['err_qelm'])}",
                  flush=True)
        seconds["scipy"] = time.time() - t0

        t0 = time.time()
        scaling = {}
        for v1, v2, name, _ in family_regions(P["scaling_orders"]):
            c = scaling_case(build, tmp, v1, v2, name)
            scaling[(v1, v2, name)] = c
            print(f"({v1},{v2}) {name:20s} n={c['n']:8d} 1 thread {fmt_ns(c['ns'][1]):>9s}  " +
                  "  ".join(f"{t}: {c['ns'][1] / c['ns'][t]:.2f}x" for t in c["ns"] if t > 1),
                  flush=True)
        seconds["threads"] = time.time() - t0

        t0 = time.time()
        octave1 = compare_octave(build, 1)
        octave_all = compare_octave(build, 0)
        if octave1:
            for label, o in (("1 thread", octave1), ("all cores", octave_all)):
                print(f"Octave, {label}: qelm(1,1,z) {o['ns_qelm']:.3g} ns/el on (-1,1), closed "
                      f"form {o['ns_closed']:.3g}; on (0,1) {o['ns_qelm_pos']:.3g} against "
                      f"{o['ns_closed_pos']:.3g}", flush=True)
        otable = octave_table(build, tmp)
        if otable:
            for label, r in otable.items():
                print(f"Octave {label:45s} n={r['n']:8d} 1 thread {fmt_s(r['s1']):>9s}  "
                      f"all cores {fmt_s(r['s_all']):>9s}", flush=True)
        seconds["Octave"] = time.time() - t0

        t0 = time.time()
        memory_rows = memory.measure(build, P["memory_sizes"])
        seconds["memory"] = time.time() - t0

    state["load_end"] = os.getloadavg()
    report = build_report(context, bench, cases, scaling, octave1, octave_all, otable,
                          memory.markdown(memory_rows), seconds, state, args.note)
    kept = kept_section(out_path)
    if kept:
        report = report.rstrip("\n") + "\n\n" + kept + "\n"
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    with open(out_path, "w") as f:
        f.write(report)
    print(f"wrote {out_path} ({sum(seconds.values()):.0f} s)")


if __name__ == "__main__":
    sys.exit(main())
