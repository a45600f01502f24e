#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_eval_hyp2f1_vec into fuzz/corpus/.

Each seed is one input in the layout described at the top of
fuzz_eval_hyp2f1_vec.cpp: order selectors, order payloads, tagged elements.
"""
import hashlib
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")
TOP = 2147483647


def order(value):
    """(selector, payload) for an order."""
    if isinstance(value, float) and not (value >= 0 and value <= TOP and value == math.floor(value)):
        return 3, struct.pack("<d", value)
    v = int(value)
    if v < 2000:
        return 0, struct.pack("<H", v)
    if TOP - v < 2048:
        return 1, struct.pack("<H", TOP - v)
    return 2, struct.pack("<I", v)


def raw(x):
    return bytes([0]) + struct.pack("<d", x)


def special(i):
    return bytes([1, i])


def grid(x):
    return bytes([2]) + struct.pack("<h", int(round(x * 64)))


def near_t(sign, ulps):
    return bytes([4 | (8 if sign < 0 else 0)]) + struct.pack("<b", ulps)


def seed(v1, v2, elements):
    s1, p1 = order(v1)
    s2, p2 = order(v2)
    return bytes([s1 | (s2 << 2)]) + p1 + p2 + b"".join(elements)


SPEC_VECTOR = [raw(x) for x in (-25.0, -5.0, -3.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0, 25.0, math.nan)]
SPECIALS = [special(i) for i in range(37)]
NEAR_T = [near_t(1, 0), near_t(-1, 0), near_t(1, 1), near_t(-1, -1), near_t(1, -1), near_t(-1, 1)]
GRID = [grid(x) for x in (-40.0, -7.5, -1.25, -0.75, 0.25, 0.875, 1.5, 4.0, 9.0, 60.0)]

seeds = []
for v1, v2 in [(1, 1), (2, 1), (3, 1), (4, 2), (5, 2), (7, 2), (10, 10), (20, 20), (30, 30),
               (31, 1), (300, 300), (1000, 1000), (1999, 1), (1998, 2), (12, 0)]:
    seeds.append(seed(v1, v2, SPEC_VECTOR))
    seeds.append(seed(v1, v2, SPECIALS[:24]))
    seeds.append(seed(v1, v2, NEAR_T + GRID))
for v1, v2 in [(TOP, 0), (0, TOP), (TOP, TOP - 1), (TOP, TOP - 2), (TOP, 1), (TOP, 2),
               (TOP - 1, 1), (1073741824, 1073741823)]:
    seeds.append(seed(v1, v2, SPEC_VECTOR + SPECIALS[24:]))
for v1 in [2.5, -1.0, math.nan, math.inf, -math.inf, 2147483648.0, -0.0, 1e300, -2147483648.0]:
    seeds.append(seed(v1, 3, SPEC_VECTOR))
    seeds.append(seed(3, v1, SPEC_VECTOR))

os.makedirs(OUT, exist_ok=True)
for data in seeds:
    with open(os.path.join(OUT, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)
print(f"{len(seeds)} seeds in {OUT}")
