function test_values ()
  % Values through the MEX file: the trivial case, the centre, the odd family
  % (exact rationals), and realness.
  w = qelm (2, 1, [0.5 -0.5 1 1.5 -3]);
  assert (isreal (w));
  expect_close (w, [4 4/3 Inf -4 1/2], 4 * eps, "(2,1)");
  expect_close (qelm (3, 2, 0), 4, 4 * eps, "(3,2) at 0");
  expect_close (qelm (7, 2, [-3 0.5 3]), [13/80 416/5 1/5], 8 * eps, "(7,2)");
  expect_close (qelm (4, 1, [-3 -1.5 0.5 3]), [5/12 56/75 8 -1/3], 8 * eps, "(4,1)");
  assert (qelm (1, 3, [-2 0.3 2]), qelm (3, 1, [-2 0.3 2]));

  % A zero order: 1 everywhere, NaN included; real.
  w = qelm (0, 5, [NaN 2]);
  assert (w, [1 1]);
  assert (isreal (w));
  assert (qelm (7, 0, [-Inf 0 1 Inf]), [1 1 1 1]);

  % Centre values (Gauss's second summation theorem), -0 included.
  expect_close (qelm (1, 1, [0 -0]), [pi/2 pi/2], 2 * eps, "(1,1) at 0");
  expect_close (qelm (2, 2, 0), 3, 4 * eps, "(2,2) at 0");
  expect_close (qelm (3, 1, 0), 3 * pi / 4, 4 * eps, "(3,1) at 0");
  expect_close (qelm (10, 10, 0), 733.15873015873, 1e-13, "(10,10) at 0");

  % NaN elements give NaN for nonzero orders; the odd family is real at z = 1.
  w = qelm (2, 1, [NaN 1 0.5]);
  assert (w, [NaN Inf 4]);
  assert (isreal (w));

  % Even family: real up to z = 1, complex as soon as one element exceeds 1,
  % with imaginary part 0 at the other elements (NaN at a NaN element).
  w = qelm (1, 1, [-0.5 0.5 1]);
  assert (isreal (w));
  assert (w(3), -1);
  w = qelm (1, 1, [2 0.5 NaN]);
  assert (! isreal (w));
  assert (imag (w(2)), 0);
  assert (isnan (real (w(3))) && isnan (imag (w(3))));
  expect_close (qelm (1, 1, 2), -0.7603459963 - 1.8137993642i, 1e-10, "(1,1) at 2");
  expect_close (qelm (5, 3, 2.5), -0.1574154901 + 1.616720612i, 1e-9, "(5,3) at 2.5");
  disp ("test_values: all checks passed");
end
