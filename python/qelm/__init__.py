"""qelm: F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) on numpy arrays.

One function, :func:`qelm`, for nonnegative integer orders and real z of any
shape; the numbers come from the qelm C++ library, bit for bit.
"""

import numbers
import threading
import warnings

import numpy as np

from . import _core

__all__ = ["qelm"]

# numpy kinds read by value as float64: bool, signed and unsigned integers,
# floating point of every width.
_real_kinds = "biuf"


def _order_as_double(v, name):
    """The order v as the double the library validates; TypeError unless v is
    a real number (an integer too large for a double becomes inf, which the
    library refuses as it refuses every order above 2147483647)."""
    if isinstance(v, np.ndarray) and v.ndim == 0:
        v = v[()]
    if isinstance(v, numbers.Integral):
        try:
            return float(v)
        except OverflowError:
            return float("inf") if v > 0 else float("-inf")
    if isinstance(v, numbers.Real):
        return float(v)
    raise TypeError(f"{name} must be a real number, not {type(v).__name__}")


def qelm(v1, v2, z):
    """F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) at every element of z.

    The Gauss hypergeometric function with these parameters, for nonnegative
    integer orders, on the whole real line; F is symmetric in the orders.
    All elements are evaluated in one call of the C++ library, without the
    GIL, so several Python threads run calls in parallel.

    Parameters
    ----------
    v1, v2 : int
        The orders, integers in [0, 2147483647]; an integer-valued float or
        numpy scalar is accepted.
    z : array_like of real numbers
        The points: a scalar, a list or an ndarray of any shape.  Integer,
        boolean and float32 values are converted to float64.

    Returns
    -------
    w : ndarray or float or complex
        F at each element, with the shape of z (a Python float or complex
        when z is a scalar).  The dtype is complex128 when v1 + v2 is even,
        both orders are nonzero and some element of z exceeds 1 (+inf
        included), float64 otherwise: the same rule as the Octave function.

    Raises
    ------
    ValueError
        If an order is not an integer in [0, 2147483647] (negative,
        fractional, NaN, infinite or too large), with the library's message.
    TypeError
        If z is complex (even with zero imaginary parts) or not numeric, or an
        order is not a real number.
    KeyboardInterrupt
        If Ctrl-C is pressed during a call made on the main thread; the call
        stops within about 10 ms.

    Warns
    -----
    RuntimeWarning
        If a series or iteration stopped at its cap before its stopping rule
        held: some values may be less accurate than documented, or wrong.

    Notes
    -----
    With x = (1 + z)/2:

    - v1 + v2 odd: F is rational in x, real everywhere, +inf at z = 1.
    - v1 + v2 even: real for z <= 1 and (-1)**v2 at z = 1; for
      z > 1 on the branch cut, where the value is the lower side of the cut,
      F(x - 0j).  ``scipy.special.hyp2f1(v1, v2, (v1 + v2 + 1)/2,
      complex(x, -0.0))`` is the same side; with a real or ``complex(x, 0)``
      argument scipy gives the upper side, the complex conjugate.
    - An order 0 gives 1 everywhere, NaN elements included.
    - For nonzero orders a NaN element gives NaN (in both parts of a complex
      result); z = -inf and +inf give the limit 0 of F, signed as F far out.

    Accuracy, in units in the last place of the correctly rounded value
    (checked against high-precision references in the C++ tests): at most a
    few tens for orders up to 10, growing roughly as eps v ln v with the
    larger order v (thousands of ulps at orders in the thousands); next to a
    zero of F in the odd family the error is that of a few ulps in z.  The
    cost grows linearly with the orders in some regions: orders near 2**31
    take seconds per element there.

    Examples
    --------
    >>> import numpy as np
    >>> import qelm
    >>> qelm.qelm(2, 1, [0.5, -0.5, 1.5, -3.0])
    array([ 4.        ,  1.33333333, -4.        ,  0.5       ])
    >>> qelm.qelm(1, 1, 0.5)
    2.4183991523122907
    >>> w = qelm.qelm(1, 1, [0.5, 2.0])
    >>> w.dtype
    dtype('complex128')
    >>> w[1]
    (-0.7603459963009463-1.8137993642342178j)
    >>> qelm.qelm(3, 2, np.zeros((2, 3), dtype=np.float32)).shape
    (2, 3)
    >>> qelm.qelm(1, 1, [np.nan, -np.inf])
    array([nan,  0.])
    >>> qelm.qelm(1.5, 1, 0.5)
    Traceback (most recent call last):
        ...
    ValueError: v1 and v2 must be nonnegative integers.
    """
    o1 = _order_as_double(v1, "v1")
    o2 = _order_as_double(v2, "v2")
    a = np.asarray(z)
    if a.dtype.kind == "c":
        raise TypeError("z must be real.")
    if a.dtype.kind not in _real_kinds:
        raise TypeError(f"z must hold real numbers, not {a.dtype}")
    flat = np.ascontiguousarray(a, dtype=np.float64).reshape(-1)
    on_main_thread = threading.current_thread() is threading.main_thread()
    w, notes = _core.evaluate(o1, o2, flat, on_main_thread)
    if notes & _core.note_series_capped:
        warnings.warn(
            "qelm: a series stopped at its cap; some values may be less accurate "
            "than documented, or wrong",
            RuntimeWarning,
            stacklevel=2,
        )
    if a.ndim == 0:
        return w[0].item()
    return w.reshape(a.shape)
