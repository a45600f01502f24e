#!/usr/bin/python3
"""Side-by-side timing of qelm against the alternatives, in one run.

    /usr/bin/python3 bench/compare.py [--build build] [--out docs/performance.md]

1. Runs the Google Benchmark program (build/bench/qelm-bench): ns per element
   of every region at the table's orders and sizes, the order sweeps, and the
   floors (one IEEE division per element per step; asin, sqrt, pow, exp, log).
2. For every order of the table and every region of its family, times qelm
   (build/bench/qelm-time, the C++ library) and scipy.special.hyp2f1 on the
   same z vector: the real call for x = (1+z)/2 < 1, the complex call at
   complex(x, -0.0) (the lower side of the cut) for x > 1.  scipy's and qelm's
   accuracy on a sample of the points is measured against tools/reference.py.
3. Through Octave, times qelm(1, 1, z) against the vectorized closed form
   (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z)) on 10^6 points in -1 < z < 1.
Prints the tables and writes them to docs/performance.md.
"""
import argparse
import json
import math
import os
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
MAX_POINTS = 10000         # points per (order, region) comparison
SCIPY_BUDGET = 1.5         # seconds one scipy call may take (fewer points otherwise)
QELM_BUDGET = 1.0          # the same for one qelm call
ACCURACY_SAMPLE = 6        # points per case checked against mpmath
MPMATH_SECONDS = 4         # time limit of one mpmath reference value



# A section of docs/performance.md measured by another benchmark (the
# elementary functions against the C library's, bench/bench_elementary.cpp):
# kept as it is, between its two marker lines.
KEPT_BEGIN = "<!-- begin: elementary functions (kept by bench/compare.py) -->"
KEPT_END = "<!-- end: elementary functions -->"


def kept_section(path):
    if not os.path.exists(path):
        return ""
    with open(path) as f:
        text = f.read()
    a = text.find(KEPT_BEGIN)
    b = text.find(KEPT_END)
    if a < 0 or b < a:
        return ""
    return text[a:b + len(KEPT_END)]

def is_even(v1, v2):
    return (v1 + v2) % 2 == 0


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


# ---- Google Benchmark ---------------------------------------------------------

def run_benchmark(build, json_path):
    exe = os.path.join(build, "bench", "qelm-bench")
    print(f"running {exe} (a few minutes) ...", flush=True)
    subprocess.run([exe, "--benchmark_min_time=0.1", "--benchmark_format=console",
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
            out[name] = {k: b[k] for k in ("ns_el", "ns_step", "steps") if k in b}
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


def time_scipy(v1, v2, z, repeats=3):
    best = math.inf
    for _ in range(repeats):
        t0 = time.perf_counter()
        w = scipy_eval(v1, v2, z)
        best = min(best, time.perf_counter() - t0)
        if best > SCIPY_BUDGET:
            break
    return best * 1e9 / len(z), w


def compare_case(build, tmp, v1, v2, region):
    timer = os.path.join(build, "bench", "qelm-time")
    zfile = os.path.join(tmp, "z.bin")
    wfile = os.path.join(tmp, "w.bin")
    # scipy's time per point decides how many points both get.
    run([timer, "--points", region, str(v1), str(v2), "200", zfile])
    z = np.fromfile(zfile)
    trial, _ = time_scipy(v1, v2, z[:20], repeats=1)
    z[:20].tofile(zfile)
    trial_qelm = float(run([timer, str(v1), str(v2), zfile, "-", "0"]).split()[0])
    n = int(max(20, min(MAX_POINTS, SCIPY_BUDGET / (trial * 1e-9),
                        QELM_BUDGET / (trial_qelm * 1e-9))))
    run([timer, "--points", region, str(v1), str(v2), str(n), zfile])
    z = np.fromfile(zfile)
    ns_qelm = float(run([timer, str(v1), str(v2), zfile, wfile, "0.2"]).split()[0])
    raw = np.fromfile(wfile).reshape(-1, 2)
    w_qelm = raw[:, 0].astype(complex)
    w_qelm.imag = raw[:, 1]
    ns_scipy, w_scipy = time_scipy(v1, v2, z)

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
        "n": n, "ns_qelm": ns_qelm, "ns_scipy": ns_scipy,
        "scipy_finite": float(finite.mean()),
        "err_scipy": max(err_s) if err_s else None,
        "err_qelm": max(err_q) if err_q else None,
        "checked": len(err_s),
    }


# ---- Octave ----------------------------------------------------------------------

OCTAVE_SCRIPT = r"""
addpath('%s');
rand('seed', 42);
z = 2 * rand(1e6, 1) - 1;
z(z == -1) = 0.5;
w = qelm(1, 1, z); w2 = (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z));
tq = inf; tc = inf;
for r = 1:7
  t0 = tic; w = qelm(1, 1, z); tq = min(tq, toc(t0));
  t0 = tic; w2 = (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z)); tc = min(tc, toc(t0));
end
d = max(abs(w - w2) ./ abs(w2));
z = rand(1e6, 1); z(z == 0) = 0.5;
tq2 = inf; tc2 = inf;
for r = 1:7
  t0 = tic; w = qelm(1, 1, z); tq2 = min(tq2, toc(t0));
  t0 = tic; w2 = (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z)); tc2 = min(tc2, toc(t0));
end
printf('%%.6g %%.6g %%.6g %%d %%.6g %%.6g\n', tq * 1e9 / numel(z), tc * 1e9 / numel(z), ...
       d, isreal(w), tq2 * 1e9 / numel(z), tc2 * 1e9 / numel(z));
"""


def compare_octave(build):
    mex = os.path.join(build, "qelm.mex")
    if not os.path.exists(mex):
        return None
    out = run(["octave-cli", "--no-gui", "--norc", "--silent", "--no-history", "--eval",
               OCTAVE_SCRIPT % build])
    line = [l for l in out.splitlines() if l.strip()][-1].split()
    return {"ns_qelm": float(line[0]), "ns_closed": float(line[1]),
            "max_rel_diff": float(line[2]), "is_real": line[3] == "1",
            "ns_qelm_pos": float(line[4]), "ns_closed_pos": float(line[5])}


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


def goals_summary(bench, cases, octave, div):
    """The speed goals against this run's numbers, as markdown lines."""
    L = ["## Against the goals", ""]
    valued = [(k, c) for k, c in cases.items() if c["scipy_finite"] >= 0.99]
    ratio = {k: c["ns_scipy"] / c["ns_qelm"] for k, c in valued}
    ten = [k for k in ratio if ratio[k] >= 10]
    slower = sorted((k for k in ratio if ratio[k] < 1), key=lambda k: ratio[k])
    L.append(f"Against scipy, where scipy returns finite values on at least 99% of the points "
             f"({len(valued)} of {len(cases)} cases): qelm is at least 10 times faster in "
             f"{len(ten)}, faster but by less than 10 times in {len(ratio) - len(ten) - len(slower)}, "
             f"and slower in {len(slower)}" +
             (": " + ", ".join(f"({v1},{v2}) {name} {ratio[(v1, v2, name)]:.2g}x"
                               for v1, v2, name in slower) if slower else "") + ".")
    L.append("")
    lines = []
    for name in RECURRENCE_REGIONS:
        best = None
        for v1, v2 in ORDERS:
            b = bench.get(f"region/{name}/v={v1},{v2}/n=1000")
            if b and "skipped" not in b and b.get("ns_step") and b.get("steps", 0) >= 100:
                if best is None or b["steps"] > best[2]:
                    best = (v1, v2, b["steps"], b["ns_step"] / div[1000])
        if best:
            lines.append(f"{name} {best[3]:.2f} at ({best[0]},{best[1]})")
    L.append("Recurrence regions, ns per element-step over the division floor at the largest "
             "measured step count (n = 1000, at least 100 steps): " + "; ".join(lines) + ".")
    L.append("")
    if octave is not None:
        L.append(f"qelm(1, 1, z) against Octave's closed form: {octave['ns_closed'] / octave['ns_qelm']:.2g}x "
                 f"on -1 < z < 1, {octave['ns_closed_pos'] / octave['ns_qelm_pos']:.2g}x on 0 < z < 1.")
        L.append("")
    L.append("What bounds the rest.  The series regions (-1 <= z < 0, -T < z < -1, and the "
             "real part on 1 < z < T) add the Gauss series term by term; each term costs two "
             "(forward) or three (backward) IEEE divisions that wait for the term before, and "
             "however many elements run side by side (eight, in lane pairs) the division "
             "unit's throughput, the floor above, bounds them; their per-element set-up is "
             "shared where it depends on the peak index alone.  On -1 <= z < 0 scipy's time "
             "stays near 100 to 200 ns at every order, so it takes far fewer terms there "
             "(presumably in a transformed argument); the method here keeps the argument and sums about the "
             "largest term, whose width grows with the orders, so from order 10 on scipy is "
             "faster there.  A shorter route would change the results.  At large orders the "
             "recurrences are linear in the orders, at about the division floor per step, "
             "where scipy mostly returns inf or NaN.  The odd right ray at large k near "
             "z = 1 sums the connection formula's series, up to 10^5 terms per element "
             "there.  Every speed change is checked with `build/bench/qelm-bitcheck` "
             "(bit-identical results), and `tools/vector_report.sh` lists the loops the "
             "compiler vectorizes.")
    L.append("")
    return L


def build_report(context, bench, cases, octave, bench_seconds, compare_seconds):
    L = []
    L.append("# Performance")
    L.append("")
    L.append("Measured in one run of `/usr/bin/python3 bench/compare.py` (which runs "
             "`build/bench/qelm-bench` first).  Machine: "
             f"{context.get('num_cpus', '?')} x {context.get('mhz_per_cpu', '?')} MHz "
             f"({platform.processor() or platform.machine()}), "
             f"library built with `-O3 -ffp-contract=off` (no `-march=native`, no fast-math); "
             f"numpy {np.__version__}, scipy {scipy.__version__}.  "
             f"Benchmark {bench_seconds:.0f} s, comparison {compare_seconds:.0f} s.")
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
    L.append("Public call `eval_hyp2f1_vec` on n points all in one region (the caller's "
             "zeroing of the result included).  `-` = not in the family; `skip` = one call "
             "was predicted to take more than 1.5 s (from a short trial) and was not run, "
             "to keep the whole benchmark within a few minutes.  The points are spread "
             "over the region (`bench/bench_points.h`): uniform on the intervals, "
             "log-uniform over two decades beyond the end of the rays.")
    L.append("")
    for n in (1, 1000, 1000000):
        L.append(f"### n = {n}")
        L.append("")
        L.append("| region | " + " | ".join(f"({a},{b})" for a, b in ORDERS) + " |")
        L.append("|---|" + "---|" * len(ORDERS))
        for name, even, desc in REGIONS:
            row = [f"{name} ({desc})"]
            for v1, v2 in ORDERS:
                if is_even(v1, v2) != even:
                    row.append("-")
                    continue
                b = bench.get(f"region/{name}/v={v1},{v2}/n={n}")
                if b is None:
                    row.append("?")
                elif "skipped" in b:
                    row.append("skip")
                else:
                    row.append(fmt_ns(b["ns_el"]))
            L.append("| " + " | ".join(row) + " |")
        L.append("")

    L.append("## Against the floor")
    L.append("")
    L.append("Recurrence regions: ns per element-step (the region's time over its "
             "steps per element: the recurrence steps, and for the rays also the "
             "passes of their logarithmic series) as a multiple of the division floor "
             "at the same n.  Every region: ns per element as a multiple of its "
             "per-element floor, the elementary functions it calls plus one division "
             "floor per step (the series regions' terms are not counted, so their "
             "multiple includes their whole series).")
    L.append("")
    L.append("| region | orders | n | steps | ns/step | x division floor | ns/element | floor | x floor |")
    L.append("|---|---|---|---|---|---|---|---|---|")
    for name, even, desc in REGIONS:
        calls = ELEMENTARY[name]
        e_floor = sum(elem[f] or 0 for f in calls)
        for v1, v2 in ORDERS:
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
                L.append(f"| {name} | ({v1},{v2}) | {n} | {steps:.0f} | {fmt_ns(ns_step)} | "
                         f"{ratio} | {fmt_ns(b['ns_el'])} | {fmt_ns(floor)} | {x_floor} |")
    L.append("")
    L.append("Per-element floors used: " + "; ".join(
        f"{name}: {' + '.join(ELEMENTARY[name])}" for name, _, _ in REGIONS) + ".")
    L.append("")

    L.append("## Cost against the orders")
    L.append("")
    L.append("256 copies of one fixed point per region; even family (10^p, 10), odd "
             "family (10^p + 1, 10).  ns per element (ns per element-step where the "
             "region has steps).")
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
                s = fmt_ns(b["ns_el"])
                if b.get("ns_step"):
                    s += f" ({b['ns_step']:.2f}/step)"
                row.append(s)
        L.append("| " + " | ".join(row) + " |")
    L.append("")

    L.append("## qelm against scipy.special.hyp2f1")
    L.append("")
    L.append("Same z vector for both, n points (fewer where scipy needs more than "
             f"{SCIPY_BUDGET} s or qelm more than {QELM_BUDGET} s for them).  scipy: the real call for x < 1, "
             "`complex(x, -0.0)` for x > 1.  Speed-up = scipy ns / qelm ns.  Errors: "
             f"largest relative error on {ACCURACY_SAMPLE} points of the vector against "
             "the correctly rounded reference of tools/reference.py (exact rationals for "
             "the odd family, mpmath at agreeing precisions for the even family; `n/a` where it "
             f"took longer than {MPMATH_SECONDS} s; subnormal references skipped); "
             "`fails` = inf/NaN where the value is finite.  "
             "finite = fraction of scipy's results that are finite.")
    L.append("")
    L.append("| orders | region | n | qelm ns | scipy ns | speed-up | scipy finite | scipy error | qelm error |")
    L.append("|---|---|---|---|---|---|---|---|---|")
    for (v1, v2, name), c in cases.items():
        L.append(f"| ({v1},{v2}) | {name} | {c['n']} | {fmt_ns(c['ns_qelm'])} | "
                 f"{fmt_ns(c['ns_scipy'])} | {c['ns_scipy'] / c['ns_qelm']:.3g} | "
                 f"{c['scipy_finite']:.0%} | {fmt_err(c['err_scipy'])} | {fmt_err(c['err_qelm'])} |")
    L.append("")

    L.extend(goals_summary(bench, cases, octave, div))

    L.append("## qelm(1, 1, z) against Octave's vectorized closed form")
    L.append("")
    if octave is None:
        L.append("build/qelm.mex not found: not measured.")
    else:
        L.append("10^6 points uniform in -1 < z < 1 (the even family's regions 0 < z < 1 and "
                 "-1 <= z < 0), best of 7, through the MEX gateway:")
        L.append("")
        L.append("| | ns per element |")
        L.append("|---|---|")
        L.append(f"| qelm(1, 1, z) | {octave['ns_qelm']:.3g} |")
        L.append(f"| (asin(z) + pi/2) ./ sqrt((1 - z).*(1 + z)) | {octave['ns_closed']:.3g} |")
        L.append(f"| speed-up | {octave['ns_closed'] / octave['ns_qelm']:.3g} |")
        L.append("")
        L.append("For -1 <= z < 0 qelm sums the hypergeometric series about its largest term "
                 "(its even-family method there), which costs far more per element than the "
                 "closed form; on 10^6 points in 0 < z < 1 alone (the closed form raised by "
                 "the recurrences, zero steps for (1, 1)):")
        L.append("")
        L.append("| 0 < z < 1 | ns per element |")
        L.append("|---|---|")
        L.append(f"| qelm(1, 1, z) | {octave['ns_qelm_pos']:.3g} |")
        L.append(f"| closed form | {octave['ns_closed_pos']:.3g} |")
        L.append(f"| speed-up | {octave['ns_closed_pos'] / octave['ns_qelm_pos']:.3g} |")
        L.append("")
        L.append(f"Largest relative difference between the two: {octave['max_rel_diff']:.2g}.")
    L.append("")
    return "\n".join(L)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "performance.md"))
    ap.add_argument("--bench-json", help="use this qelm-bench JSON output instead of running it")
    args = ap.parse_args()
    build = os.path.abspath(args.build)

    with tempfile.TemporaryDirectory() as tmp:
        t0 = time.time()
        json_path = args.bench_json
        if not json_path:
            json_path = os.path.join(tmp, "bench.json")
            run_benchmark(build, json_path)
        context, bench = parse_benchmark(json_path)
        t1 = time.time()

        cases = {}
        for v1, v2 in ORDERS:
            for name, even, _ in REGIONS:
                if is_even(v1, v2) != even:
                    continue
                c = compare_case(build, tmp, v1, v2, name)
                cases[(v1, v2, name)] = c
                print(f"({v1},{v2}) {name:20s} n={c['n']:6d} qelm {fmt_ns(c['ns_qelm']):>9s}"
                      f"  scipy {fmt_ns(c['ns_scipy']):>9s}  x{c['ns_scipy'] / c['ns_qelm']:8.3g}"
                      f"  scipy err {fmt_err(c['err_scipy']):>8s}  qelm err {fmt_err(c['err_qelm'])}",
                      flush=True)
        octave = compare_octave(build)
        if octave:
            print(f"Octave, 10^6 points in (-1,1): qelm(1,1,z) {octave['ns_qelm']:.3g} ns/el, closed form "
                  f"{octave['ns_closed']:.3g} ns/el, speed-up {octave['ns_closed'] / octave['ns_qelm']:.3g}")
            print(f"Octave, 10^6 points in (0,1): qelm(1,1,z) {octave['ns_qelm_pos']:.3g} ns/el, closed form "
                  f"{octave['ns_closed_pos']:.3g} ns/el, speed-up {octave['ns_closed_pos'] / octave['ns_qelm_pos']:.3g}")
        t2 = time.time()

    report = build_report(context, bench, cases, octave, t1 - t0, t2 - t1)
    kept = kept_section(args.out)
    if kept:
        report = report.rstrip("\n") + "\n\n" + kept + "\n"
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w") as f:
        f.write(report)
    print(f"wrote {args.out}")


if __name__ == "__main__":
    sys.exit(main())
