#!/usr/bin/python3
"""Draws the two pictures of the documentation from qelm-eval's values.

docs/values.png   F(z) over the real line for a few orders: real and
                  imaginary parts, the region boundaries marked.
docs/ulps.png     the error of qelm against a high-precision reference, in
                  units in the last place, against z: mpmath's hyp2f1 at 50
                  digits for the even family (z > 1 on the lower side of the
                  cut), the exact rational values of tools/odd_exact.py for
                  the odd family.

usage: tools/plots.py [--eval build/qelm-eval] [--lib build/libqelm.a] [--out docs]
The split points T are read from the library (a small program built with g++).
Needs Debian's python3-matplotlib, python3-numpy and python3-mpmath.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import mpmath as mp  # noqa: E402
import numpy as np  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from odd_exact import odd_exact, to_double  # noqa: E402

REFERENCE_DIGITS = 50
# Imaginary offset for the reference value below the cut, F(x - i0).
CUT_OFFSET = mp.mpf(10) ** -40


def qelm_eval(exe, v1, v2, z):
    """Values at all points z in one call of qelm-eval, as complex numbers."""
    text = "\n".join(repr(float(t)) for t in z)
    out = subprocess.run([exe, str(v1), str(v2)], input=text, capture_output=True,
                         text=True, check=True).stdout.split("\n")
    w = np.empty(len(z), dtype=complex)
    for i, line in enumerate(out[: len(z)]):
        parts = line.split()
        w[i] = complex(float(parts[0]), float(parts[1]) if len(parts) > 1 else 0.0)
    return w


SPLIT_POINT_PROGRAM = r"""
#include <cstdio>
#include <cstdlib>
#include "core/family_constants.h"
int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const qelm::even_constants ec =
            qelm::make_even_constants(std::atof(argv[i]), std::atof(argv[i + 1]));
        std::printf("%.17g\n", ec.t_split);
    }
}
"""


def split_points(library, orders):
    """T of the even family for each ordered pair, from the library itself."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "t_split")
        subprocess.run(["g++", "-std=c++17", "-ffp-contract=off", "-I" + root, "-x", "c++", "-",
                        "-x", "none", library, "-o", exe],
                       input=SPLIT_POINT_PROGRAM, text=True, check=True)
        args = [str(v) for o in orders for v in (max(o), min(o))]
        out = subprocess.run([exe] + args, capture_output=True, text=True, check=True).stdout
    return dict(zip(orders, (float(t) for t in out.split())))


SPLIT = {}  # T per even-family order pair, filled by main()


def boundaries(v1, v2):
    """The region boundaries of the family of (v1, v2), with their labels."""
    if (v1 + v2) % 2:
        return [(-1.0, "-1"), (1.0, "1")]
    t = SPLIT[(v1, v2)]
    return [(-t, "-T"), (-1.0, "-1"), (0.0, "0"), (1.0, "1"), (t, "T")]


def reference(v1, v2, z):
    """F at the double z, correctly rounded to double (real and imaginary part)."""
    if (v1 + v2) % 2:
        return complex(to_double(odd_exact(v1, v2, z)), 0.0)
    x = (1 + mp.mpf(z)) / 2
    c = mp.mpf(v1 + v2 + 1) / 2
    if x > 1:
        w = mp.hyp2f1(v1, v2, c, mp.mpc(x, -CUT_OFFSET))
    else:
        w = mp.hyp2f1(v1, v2, c, x)
    w = mp.mpc(w)
    return complex(float(w.real), float(w.imag))


def ulps(w, ref):
    """|w - ref| in units of the last place of |ref| (normwise for complex)."""
    scale = np.spacing(np.abs(ref))
    err = np.abs(w - ref)
    return np.where(err == 0, 0.0, err / scale)


def mark_boundaries(ax, v1, v2, label_y):
    for b, text in boundaries(v1, v2):
        ax.axvline(b, color="0.55", lw=0.8, ls="--", zorder=0)
        ax.annotate(text, (b, label_y), xycoords=("data", "axes fraction"),
                    ha="center", va="bottom", fontsize=8, color="0.35")


def family_title(v1, v2):
    if (v1 + v2) % 2:
        return f"(v1, v2) = ({v1}, {v2}), odd family"
    return f"(v1, v2) = ({v1}, {v2}), even family, T = {SPLIT[(v1, v2)]:.4g}"


VALUE_ORDERS = [(1, 1), (3, 1), (4, 2), (5, 2)]
ERROR_ORDERS = [(4, 2), (10, 10), (40, 20), (21, 4)]


def plot_values(exe, path):
    orders = VALUE_ORDERS
    z = np.linspace(-12.0, 12.0, 4801)
    z = z[z != 1.0]  # the point z = 1 has its own value, drawn as a dot
    left, right = z < 1.0, z > 1.0  # drawn apart: F is unbounded at z = 1
    fig, axes = plt.subplots(2, 2, figsize=(11, 7.5), sharex=True)
    for ax, (v1, v2) in zip(axes.flat, orders):
        w = qelm_eval(exe, v1, v2, z)
        at_one = qelm_eval(exe, v1, v2, [1.0])[0].real
        for side, label in ((left, "Re F"), (right, None)):
            ax.plot(z[side], w.real[side], color="tab:blue", lw=1.4, label=label)
        if np.any(w.imag != 0):
            ax.plot(z[right], w.imag[right], color="tab:red", lw=1.4,
                    label="Im F (lower side of the cut)")
        if np.isfinite(at_one):
            ax.plot([1.0], [at_one], "o", color="k", ms=4, zorder=5,
                    label=f"F(1) = (-1)^v2 = {at_one:g}")
        else:
            ax.plot([], [], " ", label="F(1) = +Inf")
        ax.set_yscale("asinh", linear_width=0.5)
        ax.set_ylim(-1e3, 1e3)
        ticks = [-1000, -100, -10, -1, 0, 1, 10, 100, 1000]
        ax.set_yticks(ticks, [f"{t:g}" for t in ticks])
        ax.minorticks_off()
        ax.axhline(0, color="0.75", lw=0.6, zorder=0)
        ax.set_xlim(z[0], z[-1])
        mark_boundaries(ax, v1, v2, 1.005)
        ax.set_title(family_title(v1, v2), fontsize=10, pad=14)
        ax.legend(fontsize=8, loc="lower left")
        ax.grid(True, which="major", axis="y", color="0.92")
    for ax in axes[-1]:
        ax.set_xlabel("z")
    for ax in axes[:, 0]:
        ax.set_ylabel("F(z)")
    fig.suptitle("F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) on the real line "
                 "(asinh scale: linear near 0, logarithmic far out); "
                 "dashed lines: region boundaries", fontsize=10.5)
    fig.tight_layout()
    fig.savefig(path, dpi=110, metadata={"Software": None})
    plt.close(fig)


def error_points():
    """z on both sides of the unit interval out to |z| = 1e4, dense near +-1."""
    inner = np.linspace(-1.0, 1.0, 161)
    far = np.logspace(0.0, 4.0, 240)
    d = np.logspace(-8.0, -1.0, 40)
    z = np.concatenate([inner, -far, far, 1 + d, 1 - d, -1 + d, -1 - d])
    return np.unique(z[z != 1.0])  # z = 1 is exact in both families


def plot_ulps(exe, path):
    orders = ERROR_ORDERS
    z = error_points()
    fig, axes = plt.subplots(2, 2, figsize=(11, 7.5), sharex=True)
    floor = 0.05  # exact values are drawn on this line
    for ax, (v1, v2) in zip(axes.flat, orders):
        w = qelm_eval(exe, v1, v2, z)
        ref = np.array([reference(v1, v2, t) for t in z])
        e = ulps(w, ref)
        ax.scatter(z, np.maximum(e, floor), s=6, color="tab:blue", lw=0)
        ax.set_xscale("symlog", linthresh=1.0, linscale=1.2)
        ax.set_yscale("log")
        ax.set_ylim(floor / 1.5, max(10.0, e.max() * 3))
        ax.axhline(1.0, color="tab:green", lw=0.8, ls=":")
        mark_boundaries(ax, v1, v2, 1.005)
        ax.set_title(family_title(v1, v2) + f"; largest {e.max():.3g} ulp", fontsize=10, pad=14)
        ax.grid(True, which="major", color="0.92")
    for ax in axes[-1]:
        ax.set_xlabel("z   (linear in [-1, 1], logarithmic beyond)")
    for ax in axes[:, 0]:
        ax.set_ylabel("|w - F| / ulp(|F|)")
    fig.suptitle("Error of qelm in units in the last place (exact values drawn at 0.05); "
                 "reference: mpmath, exact rationals for odd v1 + v2", fontsize=11)
    fig.tight_layout()
    fig.savefig(path, dpi=110, metadata={"Software": None})
    plt.close(fig)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--eval", default=os.path.join(root, "build", "qelm-eval"))
    parser.add_argument("--lib", default=os.path.join(root, "build", "libqelm.a"))
    parser.add_argument("--out", default=os.path.join(root, "docs"))
    args = parser.parse_args()
    even = sorted({o for o in VALUE_ORDERS + ERROR_ORDERS if sum(o) % 2 == 0})
    SPLIT.update(split_points(args.lib, even))
    mp.mp.dps = REFERENCE_DIGITS
    os.makedirs(args.out, exist_ok=True)
    plot_values(args.eval, os.path.join(args.out, "values.png"))
    plot_ulps(args.eval, os.path.join(args.out, "ulps.png"))
    print(os.path.join(args.out, "values.png"))
    print(os.path.join(args.out, "ulps.png"))


if __name__ == "__main__":
    main()
