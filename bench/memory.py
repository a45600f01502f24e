#!/usr/bin/python3
"""Peak resident memory of one call against its length n.

    /usr/bin/python3 bench/memory.py [--build build] [--quick] [--sizes 1e5,1e6]

For the C++ library (build/bench/qelm-memory) and the Octave MEX file
(build/qelm.mex through bench/octave_memory.m in octave-cli), one process per
call, one call at a time: z = linspace(-0.9, 0.9, n) (a real result) and
z = linspace(-30, 30, n) (a complex result, the even family's z > 1) at orders
(10, 10), all threads.  Each process reports its baseline (the peak resident
set after a warm-up call, before z exists), its resident set once z exists,
and the peak during the call; the table gives the peak beyond baseline +
input + output, in MB (10^6 bytes) and as a share of input + output.  Linux
only (/proc/self/status, /proc/self/clear_refs).  Prints the table; compare.py
puts it into docs/performance.md.
"""
import argparse
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SIZES = [10 ** 5, 10 ** 6, 10 ** 7, 10 ** 8]
QUICK_SIZES = [10 ** 5, 10 ** 6]
ORDERS = (10, 10)
CASES = [  # name, z from, z to, result is complex
    ("real", -0.9, 0.9, False),
    ("complex", -30.0, 30.0, True),
]
KB = 1024
MB = 10 ** 6
# The requirement on a real result's call in Octave: its peak beyond
# baseline + input + output, as a share of input + output, stays below this.
REAL_CALL_LIMIT = 0.05


def library_call(build, n, z_lo, z_hi):
    exe = os.path.join(build, "bench", "qelm-memory")
    out = subprocess.run([exe, str(ORDERS[0]), str(ORDERS[1]), str(n), repr(z_lo), repr(z_hi)],
                         check=True, capture_output=True, text=True).stdout.split()
    baseline, input_rss, peak, is_real, seconds = out
    return {"baseline": int(baseline) * KB, "input_rss": int(input_rss) * KB,
            "peak": int(peak) * KB, "is_real": is_real == "1", "seconds": float(seconds)}


def octave_call(build, n, z_lo, z_hi):
    script = (f"addpath('{build}'); addpath('{os.path.join(ROOT, 'bench')}'); "
              f"octave_memory({ORDERS[0]}, {ORDERS[1]}, {n}, {z_lo!r}, {z_hi!r})")
    out = subprocess.run(["octave-cli", "--no-gui", "--norc", "--silent", "--no-history",
                          "--eval", script], check=True, capture_output=True, text=True).stdout
    baseline, linspace_peak, input_rss, peak, is_real, seconds = out.split()[-6:]
    return {"baseline": int(baseline) * KB, "linspace_peak": int(linspace_peak) * KB,
            "input_rss": int(input_rss) * KB, "peak": int(peak) * KB,
            "is_real": is_real == "1", "seconds": float(seconds)}


def measure(build, sizes, log=print):
    """One row per (host, case, n), each from a process of its own."""
    rows = []
    hosts = [("C++ library", library_call)]
    if os.path.exists(os.path.join(build, "qelm.mex")):
        hosts.append(("Octave MEX", octave_call))
    for host, call in hosts:
        for case, z_lo, z_hi, complex_result in CASES:
            for n in sizes:
                r = call(build, n, z_lo, z_hi)
                if r["is_real"] == complex_result:
                    raise SystemExit(f"{host} {case} n={n}: unexpected realness")
                r.update(host=host, case=case, n=n, z=(z_lo, z_hi))
                r["input"] = 8 * n
                r["output"] = 8 * n * (2 if complex_result else 1)
                r["excess"] = r["peak"] - r["baseline"] - r["input"] - r["output"]
                r["share"] = r["excess"] / (r["input"] + r["output"])
                rows.append(r)
                log(f"{host:12s} {case:8s} n={n:<10d} peak {r['peak'] / MB:9.1f} MB  "
                    f"beyond baseline + input + output {r['excess'] / MB:8.1f} MB "
                    f"({r['share']:.1%})  {r['seconds']:.3g} s")
    return rows


def octave_real_verdict(rows):
    """The requirement on the longest real Octave call, as a sentence."""
    real = [r for r in rows if r["host"] == "Octave MEX" and r["case"] == "real"]
    if not real:
        return None
    r = max(real, key=lambda r: r["n"])
    holds = r["share"] < REAL_CALL_LIMIT
    return (f"Octave, real result, n = {r['n']:.0e}: the call's peak exceeds baseline + input + "
            f"output by {r['excess'] / MB:.1f} MB, {r['share']:.2%} of input + output "
            f"({'within' if holds else 'NOT within'} the {REAL_CALL_LIMIT:.0%} allowed).")


def markdown(rows):
    """The memory section of docs/performance.md."""
    L = ["## Memory", ""]
    L.append(f"Peak resident memory of one call at orders {ORDERS}, all threads, against the "
             "length n of z, measured by `bench/memory.py` (run by `bench/compare.py`): one "
             "process per call and one call at a time.  Each process makes a warm-up call "
             "(the MEX file loaded, the thread team started) and takes its peak resident set "
             "as the baseline; it then forms z = linspace(a, b, n), resets the kernel's "
             "high-water mark (`/proc/self/clear_refs`), makes the call and reads the mark "
             "(`VmHWM`).  input = 8n bytes, output = 8n (real) or 16n (complex) bytes; "
             "beyond = peak - baseline - input - output.  MB = 10^6 bytes.  The library's "
             "working arrays are those of one chunk per thread, whatever n.  C++ library: "
             "`build/bench/qelm-memory` (the caller allocates no imaginary parts where "
             "`is_real_result` says the result is real).  Octave: `w = qelm(10, 10, z)` in "
             "octave-cli (`bench/octave_memory.m`).")
    L.append("")
    L.append("| call | z | n | baseline MB | peak MB | input + output MB | beyond MB | beyond / (input + output) |")
    L.append("|---|---|---|---|---|---|---|---|")
    for r in rows:
        L.append(f"| {r['host']}, {r['case']} | linspace({r['z'][0]:g}, {r['z'][1]:g}, n) | "
                 f"10^{len(str(r['n'])) - 1} | {r['baseline'] / MB:.1f} | {r['peak'] / MB:.1f} | "
                 f"{(r['input'] + r['output']) / MB:.1f} | {r['excess'] / MB:.1f} | "
                 f"{r['share']:.2%} |")
    L.append("")
    verdict = octave_real_verdict(rows)
    if verdict:
        L.append(verdict)
        L.append("")
    formed = [r for r in rows if "linspace_peak" in r]
    if formed:
        above = max(r["linspace_peak"] - r["input_rss"] for r in formed)
        L.append(f"Forming z with linspace raised Octave's peak at most {above / MB:.1f} MB "
                 "above the resident set it left (no temporary copy of z).")
        L.append("")
    L.append("Where the memory goes in Octave.  z is read in place (a real double z is not "
             "copied; other classes are converted to doubles first, 8n bytes more).  Octave "
             "copies the data of an array a MEX file made with `mxCreateDoubleMatrix` when the "
             "call returns (this build of Octave lacks the allocator that lets it take the "
             "data over), so such a result peaks at twice its size; a real result of 16384 "
             "elements or more is therefore an array Octave made itself (its builtin `zeros`, "
             "written in place and handed back as it is).  A complex result is still made by "
             "`mxCreateDoubleMatrix` with separate real and imaginary parts and converted to "
             "Octave's interleaved complex array on return: its peak is input + twice the "
             "output (writing it in place needs the interleaved complex interface).")
    L.append("")
    return L


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--quick", action="store_true", help=f"n in {QUICK_SIZES} only")
    ap.add_argument("--sizes", help="comma-separated n, e.g. 1e5,1e8")
    args = ap.parse_args()
    sizes = QUICK_SIZES if args.quick else SIZES
    if args.sizes:
        sizes = [int(float(s)) for s in args.sizes.split(",")]
    rows = measure(os.path.abspath(args.build), sizes)
    print("\n".join(markdown(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
