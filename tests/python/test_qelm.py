# qelm.qelm in Python: the C++ library's bits through the module, numpy's
# conventions for shapes and dtypes, the errors, threads and Ctrl-C.
import doctest
import subprocess
import sys
import textwrap
import threading
import time
import warnings
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import qelm
from conftest import ROOT

BAD_ORDER = "v1 and v2 must be nonnegative integers."
INF = float("inf")
NAN = float("nan")
DBL_MAX = sys.float_info.max
DBL_TRUE_MIN = 5e-324
# Points every group also gets: NaN, the infinities, the signed zeros, the
# branch points, the extremes of the double range.
SPECIAL_POINTS = [NAN, INF, -INF, 0.0, -0.0, 1.0, -1.0, DBL_TRUE_MIN, -DBL_TRUE_MIN, DBL_MAX, -DBL_MAX]


def accuracy_points():
    """The points of tests/data/accuracy_cases.txt by orders: both families,
    every region, boundaries, far-out points and zeros of F."""
    groups = defaultdict(list)
    for line in (ROOT / "tests" / "data" / "accuracy_cases.txt").read_text().splitlines():
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split()
        groups[(int(fields[0]), int(fields[1]))].append(float.fromhex(fields[2]))
    return groups


GROUPS = accuracy_points()


@pytest.mark.parametrize("orders", sorted(GROUPS), ids=lambda o: f"{o[0]}-{o[1]}")
def test_values_are_the_command_lines_bits(orders, qelm_eval, same):
    v1, v2 = orders
    z = np.array(GROUPS[orders] + SPECIAL_POINTS)
    w = qelm.qelm(v1, v2, z)
    re, im = qelm_eval(v1, v2, z)
    if im is None:
        assert w.dtype == np.float64
        assert same(w, re)
    else:
        assert w.dtype == np.complex128
        assert same(w.real, re) and same(w.imag, im)


@pytest.mark.parametrize(
    "v1, v2, z, dtype",
    [
        (1, 1, [0.5, -3.0, 1.0], np.float64),  # even family, z <= 1: real
        (1, 1, [0.5, 2.0], np.complex128),  # even family, some z > 1
        (1, 1, [INF], np.complex128),  # +inf counts as z > 1
        (1, 1, [NAN, -INF], np.float64),
        (2, 1, [0.5, 2.0, INF], np.float64),  # odd family: real everywhere
        (0, 2, [2.0, 5.0], np.float64),  # an order 0: 1 everywhere
        (1, 1, [], np.float64),
    ],
)
def test_result_dtype(v1, v2, z, dtype):
    assert qelm.qelm(v1, v2, z).dtype == dtype


def test_scalar_z_gives_a_python_number():
    flat_real = qelm.qelm(3, 1, [0.25])
    flat_complex = qelm.qelm(3, 1, [2.5])
    for z in (0.25, np.float64(0.25), np.array(0.25), np.float32(0.25)):
        w = qelm.qelm(3, 1, z)
        assert type(w) is float and w == flat_real[0]
    w = qelm.qelm(3, 1, 2.5)
    assert type(w) is complex and w == flat_complex[0]
    assert type(qelm.qelm(3, 1, 2)) is complex  # an integer scalar z
    assert np.isnan(qelm.qelm(3, 1, NAN))
    assert np.signbit(qelm.qelm(3, 1, -INF)) == np.signbit(qelm.qelm(3, 1, -1e300))


@pytest.mark.parametrize(
    "shape, order", [((12,), "C"), ((3, 4), "C"), ((3, 4), "F"), ((2, 3, 2), "C"), ((0,), "C"), ((3, 0), "C")]
)
def test_result_has_the_shape_of_z(shape, order, same):
    values = np.linspace(-6.0, 6.0, int(np.prod(shape)))
    z = np.asarray(values.reshape(shape), order=order)
    w = qelm.qelm(4, 2, z)
    assert w.shape == shape
    expected = qelm.qelm(4, 2, z.ravel())  # element by element, in z's C order
    assert same(w.ravel().real, expected.real) and same(w.ravel().imag, expected.imag)


def test_strided_view_reads_its_own_elements(same):
    z = np.linspace(-5.0, 5.0, 40).reshape(8, 5)
    view = z[::2, 1::2]
    assert same(qelm.qelm(7, 2, view), qelm.qelm(7, 2, view.copy()))


@pytest.mark.parametrize(
    "z",
    [
        np.array([-7, -1, 0, 1, 3], dtype=np.int64),
        np.array([0, 1, 2, 200], dtype=np.uint8),
        np.array([True, False]),
        np.array([0.1, -2.3, 1.7, 1e30], dtype=np.float32),
        np.array([0.1, -2.5], dtype=np.float16),
        [1, 2.5, -3],
    ],
    ids=["int64", "uint8", "bool", "float32", "float16", "list"],
)
def test_other_real_types_are_read_as_float64(z, same):
    w = qelm.qelm(2, 2, z)
    expected = qelm.qelm(2, 2, np.asarray(z).astype(np.float64))
    assert w.dtype == expected.dtype
    assert same(w.real, expected.real) and same(w.imag, expected.imag)


@pytest.mark.parametrize(
    "v1, v2",
    [(-1, 1), (1, -1), (1.5, 1), (NAN, 1), (INF, 2), (1, -INF), (2**31, 1), (1, 2147483648.0),
     (10**400, 1), (1, -(10**400)), (np.int64(-3), 2), (np.float32(0.5), 1)],
)
def test_bad_orders_raise_value_error(v1, v2):
    with pytest.raises(ValueError) as error:
        qelm.qelm(v1, v2, [0.5])
    assert str(error.value) == BAD_ORDER


def test_orders_of_every_integer_and_float_type():
    expected = qelm.qelm(3, 2, 0.5)
    for v1, v2 in [(3.0, 2.0), (np.int32(3), np.uint8(2)), (np.float64(3), np.array(2))]:
        assert qelm.qelm(v1, v2, 0.5) == expected
    assert qelm.qelm(0, 2147483647, 0.5) == 1.0  # the largest order


@pytest.mark.parametrize(
    "v1, v2, z",
    [
        (1, 1, 0.5j),
        (1, 1, complex(0.5, 0.0)),  # complex even with zero imaginary part
        (1, 1, np.array([0.5, 2.0], dtype=np.complex128)),
        (1, 1, "0.5"),
        (1, 1, [0.5, "a"]),
        (1, 1, None),
        (1j, 1, 0.5),
        ("1", 1, 0.5),
        (1, [1, 2], 0.5),
        (1, None, 0.5),
    ],
)
def test_wrong_types_raise_type_error(v1, v2, z):
    with pytest.raises(TypeError):
        qelm.qelm(v1, v2, z)


def test_complex_z_message():
    with pytest.raises(TypeError, match="z must be real"):
        qelm.qelm(1, 1, [1 + 0j])


def test_a_capped_series_warns():
    # (2^31 - 1, 1) on 1 < z < T: the Gauss series' largest term lies beyond
    # the index it can hold, and the series stops at its cap (the library's
    # notes); the same orders where no series is summed give no warning.
    with pytest.warns(RuntimeWarning, match="cap"):
        qelm.qelm(2147483647, 1, [1.5])
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        qelm.qelm(2147483647, 1, [-0.5, 0.0, 1.0])


def thread_jobs():
    jobs = [(v1, v2, np.array(z)) for (v1, v2), z in sorted(GROUPS.items()) if max(v1, v2) <= 1000]
    jobs += [(10, 10, np.linspace(-30.0, 30.0, 20001)), (21, 10, np.linspace(-30.0, 30.0, 20001))]
    return jobs


def test_threads_give_the_serial_bits(same):
    jobs = thread_jobs()
    serial = [qelm.qelm(*job) for job in jobs]
    with ThreadPoolExecutor(max_workers=8) as pool:
        parallel = list(pool.map(lambda job: qelm.qelm(*job), jobs * 4))
    for i, w in enumerate(parallel):
        expected = serial[i % len(jobs)]
        assert w.dtype == expected.dtype
        assert same(w.real, expected.real) and same(w.imag, expected.imag), jobs[i % len(jobs)][:2]


def test_a_running_call_leaves_the_gil_to_other_threads():
    # A short call made while a long one (about 1 s: 32 elements of the odd
    # family with 10^8 steps each; 160 elements with 10^7 steps came to 0.1 s
    # and raced the pause) runs on another thread finishes first: the long
    # call does not hold the GIL.  The pause lets the worker enter the
    # library.
    long_z = np.full(32, -0.9)
    started = threading.Event()

    def long_call():
        started.set()
        qelm.qelm(2 * 10**8, 1, long_z)

    worker = threading.Thread(target=long_call)
    worker.start()
    started.wait()
    time.sleep(0.1)
    qelm.qelm(2, 1, [0.5])
    still_running = worker.is_alive()
    worker.join()
    assert still_running


def test_ctrl_c_interrupts_a_long_call():
    # A call of about 2 minutes (2 10^4 elements of -1 < z < 1 with 10^7 steps
    # each, odd family) on the main thread; SIGINT from a timer thread must end
    # it with KeyboardInterrupt long before, and the module stays usable.
    script = textwrap.dedent(
        """
        import os, signal, threading
        import numpy as np
        import qelm
        threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
        try:
            qelm.qelm(2 * 10**7, 1, np.full(20_000, -0.9))
            print("returned")
        except KeyboardInterrupt:
            print("interrupted")
        print(qelm.qelm(2, 1, 0.5))
        """
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=30)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["interrupted", repr(qelm.qelm(2, 1, 0.5))]


def test_docstring_examples():
    result = doctest.testmod(qelm, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted > 0 and result.failed == 0
