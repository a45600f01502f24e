#!/usr/bin/python3
"""Compares the text two builds of qelm-eval print on every point of
tests/data/accuracy_cases.txt: one call per order pair, the points on standard
input as the data writes them (C99 hex).  Every value (real part, imaginary
part) is compared as text; the differing ones are counted and their distance
measured in ulps.  Exit status 0 when the texts are identical, 1 when any value
differs.

usage: tools/compare_platform_bits.py --base CMD --other CMD [--regions TEST] [--cases FILE]
  --base CMD, --other CMD  the commands that run the two qelm-eval builds, e.g.
                           build/qelm-eval and
                           "sh tools/wine_exec.sh PREFIX build-mingw/qelm-eval.exe"
  --regions TEST           the base build's test_accuracy: its dump names the
                           family, region and order class of every case, and
                           the differences are tallied by them
"""
import argparse
import math
import os
import shlex
import struct
import subprocess
import sys
import tempfile
from collections import OrderedDict, defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CASES = os.path.join(ROOT, "tests", "data", "accuracy_cases.txt")


def load_points(path):
    """The points of the data grouped by order pair, in file order: {(v1, v2): [z text]}."""
    groups = OrderedDict()
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            v1, v2, z = line.split()[:3]
            groups.setdefault((v1, v2), []).append(z)
    return groups


def run(command, v1, v2, points):
    """The lines command prints for the orders v1, v2 and the points on stdin."""
    done = subprocess.run(command + [v1, v2], input=("\n".join(points) + "\n").encode(),
                          capture_output=True)
    if done.returncode != 0:
        sys.exit(f"{shlex.join(command)} {v1} {v2} failed ({done.returncode}): "
                 f"{done.stderr.decode().strip()}")
    # Bytes, not text: a \r before the \n stays in the line and so differs.
    return done.stdout.decode().split("\n")[:-1]


def ordered(x):
    """The double x as an integer that counts ulps: neighbours differ by 1, -0 == +0."""
    bits = struct.unpack("<q", struct.pack("<d", x))[0]
    return bits if bits >= 0 else -(bits & 0x7FFFFFFFFFFFFFFF)


def ulp_distance(a, b):
    """Ulps between the printed values a and b; inf when one is NaN and the other not."""
    x, y = float(a), float(b)
    if math.isnan(x) or math.isnan(y):
        return 0 if math.isnan(x) and math.isnan(y) else math.inf
    return abs(ordered(x) - ordered(y))


def region_labels(test_accuracy):
    """{(v1, v2, z): 'family region class'} from test_accuracy's dump (every
    data set's measured parts, each line led by the set's name)."""
    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "dump.txt")
        env = dict(os.environ, QELM_ACCURACY_DUMP=dump)
        subprocess.run([test_accuracy, "--gtest_filter=*Accuracy.DataCoverBothFamiliesAndEveryRegion/*"],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        labels = {}
        with open(dump) as f:
            for line in f:
                fields = line.split()
                if len(fields) < 10 or fields[1] == "noted":
                    continue
                family, region, cls, _part, _kind, _err, v1, v2, z = fields[1:10]
                labels[(float(v1), float(v2), float.fromhex(z))] = f"{family} {region} {cls}"
        return labels


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--base", required=True)
    parser.add_argument("--other", required=True)
    parser.add_argument("--regions")
    parser.add_argument("--cases", default=CASES)
    args = parser.parse_args()
    base, other = shlex.split(args.base), shlex.split(args.other)
    labels = region_labels(args.regions) if args.regions else {}

    values = differing = points_total = points_differing = 0
    worst = 0
    by_region = defaultdict(lambda: [0, 0, 0])  # values, differing, worst ulps
    for (v1, v2), points in load_points(args.cases).items():
        lines_base, lines_other = run(base, v1, v2, points), run(other, v1, v2, points)
        if len(lines_base) != len(points) or len(lines_other) != len(points):
            sys.exit(f"({v1}, {v2}): {len(points)} points but {len(lines_base)} and "
                     f"{len(lines_other)} lines")
        pair_diff, pair_worst, pair_values = 0, 0, 0
        for z, a_line, b_line in zip(points, lines_base, lines_other):
            a, b = a_line.split(" "), b_line.split(" ")
            if len(a) != len(b):
                sys.exit(f"({v1}, {v2}) z = {z}: '{a_line}' against '{b_line}'")
            tally = by_region[labels.get((float(v1), float(v2), float.fromhex(z)), "unlabelled")]
            points_total += 1
            points_differing += a != b
            for x, y in zip(a, b):
                pair_values += 1
                tally[0] += 1
                if x == y:
                    continue
                d = ulp_distance(x, y)
                pair_diff += 1
                pair_worst = max(pair_worst, d)
                tally[1] += 1
                tally[2] = max(tally[2], d)
        values += pair_values
        differing += pair_diff
        worst = max(worst, pair_worst)
        if pair_diff:
            print(f"({v1}, {v2}): {pair_diff} of {pair_values} values differ, worst {pair_worst:g} ulps")
    if labels:
        print("by family, region and order class (values, differing, worst ulps):")
        for key in sorted(by_region):
            n, d, w = by_region[key]
            if d:
                print(f"  {key:40s} {n:6d} {d:6d} {w:12g}")
    share = 100.0 * differing / values if values else 0.0
    print(f"{differing} of {values} values differ ({share:.1f}%) at {points_differing} of "
          f"{points_total} points, worst {worst:g} ulps")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
