# Shared pieces of the Python tests: the repository's paths, the command-line
# evaluator as the reference for bits, and bit-level comparison.
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def qelm_eval():
    """run(v1, v2, z) -> (re, im or None): build/qelm-eval on the points z, all
    in one call as the module makes it (QELM_EVAL names another binary)."""
    named = os.environ.get("QELM_EVAL")
    binary = Path(named) if named else ROOT / "build" / "qelm-eval"
    if not binary.is_file():
        if named:
            pytest.fail(f"QELM_EVAL={named} does not exist")
        pytest.skip(f"{binary} is not built (cmake --build build, or set QELM_EVAL)")

    def run(v1, v2, z):
        text = "\n".join(repr(float(x)) for x in z)
        out = subprocess.run(
            [str(binary), str(v1), str(v2)], input=text, capture_output=True, text=True, check=True
        ).stdout
        rows = [[float(s) for s in line.split()] for line in out.splitlines()]
        values = np.array(rows, dtype=np.float64).reshape(len(z), -1)
        return values[:, 0], (values[:, 1] if values.shape[1] == 2 else None)

    return run


def same_values(a, b):
    """Equal bit for bit, except that any NaN equals any NaN (the command line
    prints every NaN as nan)."""
    a = np.asarray(a, dtype=np.float64)
    b = np.asarray(b, dtype=np.float64)
    if a.shape != b.shape:
        return False
    both_nan = np.isnan(a) & np.isnan(b)
    return bool(np.all(both_nan | (a.view(np.uint64) == b.view(np.uint64))))


@pytest.fixture(scope="session")
def same():
    return same_values
