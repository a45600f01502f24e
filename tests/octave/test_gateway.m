function test_gateway ()
  % End-to-end checks of the qelm MEX file: argument checks in their order,
  % with text and identifier, shapes, realness, and argument classes.
  z = [0.5 -0.5];

  % Checks in order: the first failing one is reported.
  expect_error (@() qelm (3, 1), "qelm:nargin", "requires 3 input arguments");
  expect_error (@() qelm (), "qelm:nargin", "requires 3 input arguments");
  expect_error (@() qelm ([1 2], 1, z), "qelm:notScalar", "v1 must be scalar");
  expect_error (@() qelm (zeros (1, 0), 1, z), "qelm:notScalar", "v1 must be scalar");
  expect_error (@() qelm (zeros (0, 1), 1, z), "qelm:notScalar", "v1 must be scalar");
  expect_error (@() qelm (1, [], z), "qelm:notScalar", "v2 must be scalar");
  expect_error (@() qelm ([1 2], [], z), "qelm:notScalar", "v1 must be scalar");
  expect_error (@() qelm (1+2i, 1, z), "qelm:badOrder", "v1 and v2 must be nonnegative integers.");
  expect_error (@() qelm (1, complex (1, 0), z), "qelm:badOrder", "v1 and v2 must be nonnegative integers.");
  expect_error (@() qelm (1+2i, 1, 0.5i), "qelm:badOrder", "v1 and v2 must be nonnegative integers.");
  expect_error (@() qelm (1, 1, 0.5i), "qelm:complexZ", "z must be real.");
  expect_error (@() qelm (1, 1, complex (0.5, 0)), "qelm:complexZ", "z must be real.");
  expect_error (@() qelm (1, 1, [0.5i 1; 1 1]), "qelm:complexZ", "z must be real.");
  expect_error (@() qelm (1, 1, zeros (2, 2)), "qelm:notVector", "z must be a vector.");
  expect_error (@() qelm (1, 1, zeros (1, 0)), "qelm:notVector", "z must be a vector.");
  expect_error (@() qelm (1, 1, []), "qelm:notVector", "z must be a vector.");
  expect_error (@() qelm (1, 1, zeros (1, 1, 3)), "qelm:notVector", "z must be a vector.");
  % Orders found invalid by the driver.
  for v = {2.5, -1, NaN, Inf, -Inf, 2147483648}
    expect_error (@() qelm (v{1}, 1, z), "qelm:badOrder", "v1 and v2 must be nonnegative integers.");
    expect_error (@() qelm (1, v{1}, z), "qelm:badOrder", "v1 and v2 must be nonnegative integers.");
  end
  % Classes that cannot be read by value are refused before any data is read.
  for bad = {"a", {1}, struct("a", 1), @sin, sparse(1)}
    expect_error (@() qelm (bad{1}, 1, z), "qelm:badClass", "v1, v2 and z must be full numeric arrays.");
    expect_error (@() qelm (1, bad{1}, z), "qelm:badClass", "v1, v2 and z must be full numeric arrays.");
    expect_error (@() qelm (1, 1, bad{1}), "qelm:badClass", "v1, v2 and z must be full numeric arrays.");
  end

  % The largest order passes validation (a zero order keeps the call cheap).
  assert (qelm (2147483647, 0, 0.5), 1);
  % Extra inputs are ignored.
  assert (qelm (2, 1, z, 7), qelm (2, 1, z));

  % Shapes: scalar, row and column in, the same shape out.
  assert (size (qelm (2, 1, 0.5)), [1 1]);
  assert (size (qelm (2, 1, [0.1 0.2 0.3])), [1 3]);
  assert (size (qelm (2, 1, [0.1; 0.2; 0.3])), [3 1]);
  assert (size (qelm (1, 1, [0.1; 2; 3])), [3 1]);

  % Other classes read by value.
  expect_close (qelm (int8 (2), uint16 (1), single ([0.5 -3])), [4 0.5], 1e-15, "integer orders, single z");
  assert (class (qelm (2, 1, single (0.5))), "double");
  assert (qelm (true, 1, 0.5), qelm (1, 1, 0.5));
  assert (qelm (2, 1, int32 ([-3 3])), qelm (2, 1, [-3 3]));
  expect_error (@() qelm (single (2.5), 1, z), "qelm:badOrder", "v1 and v2 must be nonnegative integers.");
  expect_error (@() qelm (int64 (-1), 1, z), "qelm:badOrder", "v1 and v2 must be nonnegative integers.");
  expect_error (@() qelm (uint64 (4294967296), 1, z), "qelm:badOrder", "v1 and v2 must be nonnegative integers.");

  % Long real results are arrays Octave made itself: the shape of z, the
  % values of short calls, no array shared between calls, and a zeros
  % function of the user's on the path changes nothing.
  zl = linspace (-0.9, 0.9, 40000);
  want = zeros (size (zl));
  for k = 1:2000:numel (zl)
    want(k:k+1999) = qelm (10, 10, zl(k:k+1999));
  end
  assert (qelm (10, 10, zl), want);
  assert (qelm (10, 10, zl.'), want.');
  w1 = qelm (10, 10, zl);
  w2 = qelm (10, 10, zl);
  w1(:) = 0;
  assert (w2, want);
  shadow = tempname ();
  mkdir (shadow);
  fid = fopen (fullfile (shadow, "zeros.m"), "w");
  fprintf (fid, "function a = zeros (varargin)\n  a = 'x';\nend\n");
  fclose (fid);
  addpath (shadow);
  unwind_protect
    assert (qelm (10, 10, zl), want);
  unwind_protect_cleanup
    rmpath (shadow);
    confirm_recursive_rmdir (false, "local");
    rmdir (shadow, "s");
  end_unwind_protect

  % Octave keeps running after every error above.
  assert (qelm (2, 1, 0.5), 4);
  disp ("test_gateway: all checks passed");
end
