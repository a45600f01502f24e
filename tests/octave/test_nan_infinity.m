function test_nan_infinity ()
  % NaN and the infinities through the MEX file: NaN in, NaN out (both parts
  % of a complex result); z = -Inf and +Inf give the limit of F, a zero
  % signed in each part as F is far out, i.e. as at z = -1e300 and 1e300.

  % The reported calls.
  w = qelm (1, 1, [0.5 NaN]);
  expect_close (w(1), 4*pi / (3*sqrt (3)), 4 * eps, "(1,1) at 0.5");
  assert (isnan (w(2)));
  w = qelm (1, 1, [-Inf Inf]);     % +0, and -0 - 0i, narrowed by Octave to -0
  assert (w, [0 0]);
  assert (signbit (w), [false true]);
  assert (signbit (qelm (5, 2, Inf)), false);
  assert (qelm (5, 2, Inf), 0);
  assert (qelm (1000, 1000, Inf), 0);
  assert (signbit (qelm (2, 1, Inf)), true);

  % A complex call: the NaN's imaginary part is NaN too, the others' are not.
  w = qelm (4, 2, [NaN 2 0.5]);
  assert (isnan (real (w(1))) && isnan (imag (w(1))));
  assert (! any (isnan (w(2:3))));

  % Signs at -+Inf against the values at -+1e300, both families, the call
  % kept complex by z = 2 in the even family (the parts taken before the
  % elements, as Octave narrows a complex scalar with imaginary part 0).
  for o = [1 1; 2 2; 3 1; 4 2; 9 3; 100 100; 2 1; 3 2; 4 1; 7 2; 40 1]'
    w = qelm (o(1), o(2), [-Inf -1e300 1e300 Inf 2]);
    re = real (w);  im = imag (w);
    what = sprintf ("(%d,%d)", o(1), o(2));
    assert (isequal ([re([1 4]) im([1 4])], [0 0 0 0]), what);
    assert (isequal (signbit (re([1 4])), signbit (re([2 3]))), what);
    assert (isequal (signbit (im([1 4])), signbit (im([2 3]))), what);
    assert (signbit (re(4)) == (mod (min (o), 2) == 1), what);
  end

  % A zero order: 1 at NaN and the infinities as everywhere.
  assert (qelm (0, 3, [NaN -Inf Inf]), [1 1 1]);
  disp ("test_nan_infinity: all checks passed");
end
