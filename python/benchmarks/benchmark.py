"""The Python module's figures for the README, measured in one run:

    build/python-venv/bin/python python/benchmarks/benchmark.py [--build build]

1. qelm.qelm(10, 10, z) on numpy.linspace(-30, 30, 10**7) against the C++ call
   eval_hyp2f1_vec on the same points (time_cpp_call.cpp, linked with
   BUILD/libqelm.a); best of three each.
2. The same points as a dask array of 8 chunks, z.map_blocks(qelm) on a
   local distributed cluster of 4 worker processes (summed on the workers,
   and fetched whole), against one call.
3. Against scipy.special.hyp2f1 on the points of tests/data/accuracy_cases.txt
   (every region of both families, orders 1 to 4000): errors in ulps of the
   correctly rounded reference and the time of all the calls.  scipy is
   called at complex(x, -0.0) for x = (1 + z)/2 > 1, the lower side of the
   cut, and its real part kept in the odd family.
"""
import argparse
import subprocess
import sys
import tempfile
import time
from collections import defaultdict
from pathlib import Path

import numpy as np

import qelm

ROOT = Path(__file__).resolve().parents[2]
REPEATS = 3


def best_time(f):
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        f()
        best = min(best, time.perf_counter() - start)
    return best


def python_against_cpp(build):
    z = np.linspace(-30.0, 30.0, 10**7)
    with tempfile.TemporaryDirectory() as tmp:
        points = Path(tmp) / "z.bin"
        z.tofile(points)
        timer = Path(tmp) / "time_cpp_call"
        subprocess.run(
            ["g++", "-O2", "-std=c++17", "-ffp-contract=off", "-fno-fast-math",
             f"-I{ROOT / 'include'}", str(Path(__file__).with_name("time_cpp_call.cpp")),
             str(build / "libqelm.a"), "-o", str(timer)],
            check=True,
        )
        cpp = float(subprocess.run([str(timer), "10", "10", str(points), str(REPEATS)],
                                   check=True, capture_output=True, text=True).stdout)
    py = best_time(lambda: qelm.qelm(10, 10, z))
    print(f"qelm.qelm(10, 10, linspace(-30, 30, 10**7)): Python {py:.3f} s, C++ {cpp:.3f} s "
          f"({(py / cpp - 1) * 100:+.1f}%)")
    return py


def dask_cluster(one_call):
    import dask.array as da
    from distributed import Client, LocalCluster

    n, workers = 10**7, 4
    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                      dashboard_address=None) as cluster, Client(cluster):
        z = da.linspace(-30.0, 30.0, n, chunks=n // (2 * workers))

        # A graph of its own each time (a unique name), so that no result of
        # an earlier run is reused.
        def mapped(run):
            return z.map_blocks(lambda b: qelm.qelm(10, 10, b).astype(np.complex128, copy=False),
                                dtype=np.complex128, name=f"qelm-{run}")

        mapped("warm-up").sum().compute()  # starts the workers, which import qelm
        runs = iter(range(2 * REPEATS))
        reduced = best_time(lambda: mapped(next(runs)).sum().compute())
        fetched = best_time(lambda: mapped(next(runs)).compute())
    print(f"dask, {2 * workers} chunks on {workers} worker processes: {n / reduced / 1e6:.1f} M "
          f"elements/s summed on the workers, {n / fetched / 1e6:.1f} M elements/s with the whole "
          f"result fetched; one call: {n / one_call / 1e6:.1f} M elements/s")


def ulps(value, reference):
    """|value - reference| in ulps of the reference; inf where value is not finite."""
    err = np.abs(value - reference) / np.spacing(np.abs(reference))
    return np.where(np.isfinite(value), err, np.inf)


def against_scipy():
    import scipy
    import scipy.special as sp

    groups = defaultdict(list)
    for line in (ROOT / "tests" / "data" / "accuracy_cases.txt").read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        f = line.split()
        groups[(int(f[0]), int(f[1]))].append([float.fromhex(s) for s in f[2:6]])
    errors = {"qelm": [], "scipy": []}
    seconds = {"qelm": 0.0, "scipy": 0.0}
    for (v1, v2), cases in groups.items():
        z, re, im, dfdz = np.array(cases).T
        even = (v1 + v2) % 2 == 0
        x = (1 + z) / 2
        c = (v1 + v2 + 1) / 2
        above = x > 1
        start = time.perf_counter()
        w = qelm.qelm(v1, v2, z)
        seconds["qelm"] += time.perf_counter() - start
        start = time.perf_counter()
        s = np.empty(len(z), dtype=np.complex128)
        s[~above] = sp.hyp2f1(v1, v2, c, x[~above])
        lower_side = np.empty(int(above.sum()), dtype=np.complex128)
        lower_side.real, lower_side.imag = x[above], -0.0
        s[above] = sp.hyp2f1(v1, v2, c, lower_side)
        seconds["scipy"] += time.perf_counter() - start
        if not even:
            s = s.real
        # Next to zeros of F (dfdz set) an ulp of F says little, and values
        # beyond the double range have no ulp: both are left out.
        usable = (dfdz == 0) & np.isfinite(re) & (np.abs(re) >= np.finfo(float).tiny)
        usable_im = np.isfinite(im) & (np.abs(im) >= np.finfo(float).tiny)
        for name, value in (("qelm", w), ("scipy", s)):
            errors[name].append(ulps(np.real(value)[usable], re[usable]))
            if even:
                errors[name].append(ulps(np.imag(value)[usable_im], im[usable_im]))
    n = sum(len(g) for g in groups.values())
    summary = {}
    for name, parts in errors.items():
        e = np.concatenate(parts)
        summary[name] = (np.median(e), np.mean(e <= 100) * 100, np.mean(e > 1e6) * 100, len(e))
    q, s = summary["qelm"], summary["scipy"]
    print(f"scipy {scipy.__version__} on the {n} points of tests/data/accuracy_cases.txt "
          f"({q[3]} real and imaginary parts compared):")
    for name, (median, within, off, _) in summary.items():
        print(f"  {name:5s}: median error {median:.1f} ulp, {within:.1f}% within 100 ulp, "
              f"{off:.1f}% off by more than 1e6 ulp or not finite")
    print(f"  time of all the calls (one per orders): qelm {seconds['qelm'] * 1e3:.1f} ms, "
          f"scipy {seconds['scipy'] * 1e3:.1f} ms")
    z = np.linspace(-30.0, 30.0, 10**6)
    x = (1 + z) / 2
    above = x > 1
    lower_side = np.empty(int(above.sum()), dtype=np.complex128)
    lower_side.real, lower_side.imag = x[above], -0.0

    def scipy_call():
        sp.hyp2f1(10, 10, 10.5, x[~above])
        sp.hyp2f1(10, 10, 10.5, lower_side)

    t_qelm = best_time(lambda: qelm.qelm(10, 10, z))
    t_scipy = best_time(scipy_call)
    print(f"  (10, 10) on linspace(-30, 30, 10**6): qelm {t_qelm * 1e9 / len(z):.0f} ns, "
          f"scipy {t_scipy * 1e9 / len(z):.0f} ns per element")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"), help="the CMake build folder")
    args = parser.parse_args()
    one_call = python_against_cpp(Path(args.build))
    dask_cluster(one_call)
    against_scipy()


if __name__ == "__main__":
    sys.exit(main())
