function test_classes ()
  % Every argument class and shape a caller can pass, in every position: each
  % gives its documented value or its documented error, and Octave keeps
  % running after it.
  bad_class = {"qelm:badClass", "v1, v2 and z must be full numeric arrays."};
  bad_order = {"qelm:badOrder", "v1 and v2 must be nonnegative integers."};
  not_vector = {"qelm:notVector", "z must be a vector."};
  complex_z = {"qelm:complexZ", "z must be real."};
  v1_scalar = {"qelm:notScalar", "v1 must be scalar"};
  v2_scalar = {"qelm:notScalar", "v2 must be scalar"};
  nargin_err = {"qelm:nargin", "requires 3 input arguments"};
  z = [0.5 -3];

  % Classes that are not full numeric arrays, in each position.  The class
  % check comes before the shape checks, so shape does not matter here.
  refused = {"a", "", "abc", {}, {1}, struct("a", 1), struct([]), @sin, ...
             sparse(1), sparse([]), sparse(true), sparse([1 2])};
  for k = 1:numel (refused)
    b = refused{k};
    expect_error (@() qelm (b, 1, z), bad_class{:});
    expect_error (@() qelm (1, b, z), bad_class{:});
    expect_error (@() qelm (1, 1, b), bad_class{:});
    expect_error (@() qelm (b, [1 2], zeros (2, 2)), bad_class{:});
  end

  % Real numeric classes and logical are read by value, in every position:
  % the result is the double call's, bit for bit, and always double.
  classes = {"double", "single", "int8", "uint8", "int16", "uint16", "int32", ...
             "uint32", "int64", "uint64", "logical"};
  for k = 1:numel (classes)
    c = classes{k};
    if (strcmp (c, "logical"))
      zc = logical ([1 0 1]);  o1 = true;  o2 = true;
    elseif (c(1) == "u")
      zc = cast ([0 1 2 3 7 100], c);  o1 = cast (4, c);  o2 = cast (2, c);
    else
      zc = cast ([-100 -7 -3 -1 0 1 2 3 7 100], c);  o1 = cast (4, c);  o2 = cast (2, c);
    end
    zd = double (zc);
    for o = {{o1, o2}, {o1, 2}, {4, o2}, {5, cast(2, c)}}
      a = o{1}{1};  b = o{1}{2};
      w = qelm (a, b, zc);
      want = qelm (double (a), double (b), zd);
      assert (class (w), "double");
      assert (isequal (w, want) && isreal (w) == isreal (want), ...
              sprintf ("class %s: result differs from the double call", c));
      assert (isequal (qelm (a, b, zc'), want.'), sprintf ("class %s, column", c));
    end
  end
  % single z is converted exactly: its values are those of double(single(x)).
  zs = single ([0.1 -0.7 2.3 -40.1 1e-30 3e38]);
  assert (isequal (qelm (4, 2, zs), qelm (4, 2, double (zs))));
  assert (isequal (qelm (7, 2, zs), qelm (7, 2, double (zs))));

  % Orders of other classes at and beyond the edges of the valid range.
  top = 2147483647;
  assert (qelm (int32 (top), 0, z), [1 1]);
  assert (qelm (0, uint32 (top), z), [1 1]);
  assert (qelm (uint64 (top), int64 (0), z), [1 1]);
  assert (qelm (single (0), 5, z), [1 1]);
  assert (qelm (false, 5, z), [1 1]);
  for v = {single(2.5), single(-1), single(NaN), single(Inf), single(-Inf), int8(-1), ...
           int64(-1), int64(top) + 1, uint32(top) + 1, uint64(4294967296), ...
           intmax("int64"), intmin("int64"), intmax("uint64"), single(2^31), ...
           NaN, Inf, -Inf, -0.5, 1e300, realmin, -realmin, eps}
    expect_error (@() qelm (v{1}, 1, z), bad_order{:});
    expect_error (@() qelm (1, v{1}, z), bad_order{:});
    % Validation comes before the trivial case: a zero partner does not help.
    expect_error (@() qelm (v{1}, 0, z), bad_order{:});
    expect_error (@() qelm (0, v{1}, z), bad_order{:});
  end
  % -0 is the valid order 0.
  assert (qelm (-0, 3, z), [1 1]);

  % Complex arguments, zero imaginary part included, of double and single.
  for c = {complex(1, 0), complex(single(1), single(0)), 1 + 2i, single(1i)}
    expect_error (@() qelm (c{1}, 1, z), bad_order{:});
    expect_error (@() qelm (1, c{1}, z), bad_order{:});
    expect_error (@() qelm (1, 1, c{1}), complex_z{:});
  end
  expect_error (@() qelm (1, 1, complex ([0.5 2], [0 0])), complex_z{:});
  expect_error (@() qelm (1, 1, complex (single ([0.5; 2]), single ([0; 0]))), complex_z{:});

  % Empty arrays of each shape and class: never a scalar, never a vector.
  empties = {[], zeros(1, 0), zeros(0, 1), zeros(0, 3), zeros(3, 0), zeros(0, 0, 2), ...
             zeros(1, 1, 0), zeros(1, 0, 3), single([]), int8(zeros(1, 0)), ...
             uint64(zeros(0, 1)), logical([])};
  for k = 1:numel (empties)
    e = empties{k};
    expect_error (@() qelm (e, 1, z), v1_scalar{:});
    expect_error (@() qelm (1, e, z), v2_scalar{:});
    expect_error (@() qelm (e, e, z), v1_scalar{:});
    expect_error (@() qelm (1, 1, e), not_vector{:});
    expect_error (@() qelm (0, 1, e), not_vector{:});
  end

  % N-d arrays: refused as orders and as z, unless only trailing singleton
  % dimensions make them N-d (Octave drops those).
  nd = {ones(1, 1, 2), ones(1, 3, 2), ones(3, 1, 2), ones(1, 1, 1, 3), ones(2, 2, 2)};
  for k = 1:numel (nd)
    expect_error (@() qelm (nd{k}, 1, z), v1_scalar{:});
    expect_error (@() qelm (1, nd{k}, z), v2_scalar{:});
    expect_error (@() qelm (2, 1, nd{k}), not_vector{:});
    expect_error (@() qelm (2, 1, single (nd{k})), not_vector{:});
  end
  assert (size (qelm (2, 1, zeros (1, 3, 1, 1))), [1 3]);
  assert (size (qelm (ones (1, 1, 1), 1, 0.5)), [1 1]);
  expect_error (@() qelm (2, 1, zeros (2, 3)), not_vector{:});

  % 0 to 5 inputs.  Inputs after the third are ignored, whatever their class.
  expect_error (@() qelm (), nargin_err{:});
  expect_error (@() qelm (2), nargin_err{:});
  expect_error (@() qelm (2, 1), nargin_err{:});
  expect_error (@() qelm ({}, "x"), nargin_err{:});
  assert (qelm (2, 1, z), [4 0.5]);
  assert (qelm (2, 1, z, 7), [4 0.5]);
  assert (qelm (2, 1, z, {}, sparse (1)), [4 0.5]);
  assert (qelm (2, 1, z, "x", @sin), [4 0.5]);

  % 0 and 1 outputs; with none the value goes to ans.  Two outputs are
  % refused: test_nargout.m.
  qelm (2, 1, 0.5);
  assert (ans, 4);
  w = qelm (2, 1, 0.5);
  assert (w, 4);

  % NaN elements of z give NaN for nonzero orders (in both parts of a complex
  % result) and 1 for a zero order; z = +-Inf gives the limit, a signed zero.
  % ((4, 2) at +Inf is -0 - 0i in the C++ result; Octave narrows a complex
  % array whose imaginary parts are all zero to a real one when the MEX call
  % returns, so only the NaN keeps this one complex.)
  w = qelm (4, 2, [NaN Inf -Inf NaN]);
  assert (all (isnan (real (w([1 4])))) && all (isnan (imag (w([1 4])))));
  assert (real (w([2 3])), [0 0]);
  assert (imag (w([2 3])), [0 0]);
  assert (qelm (0, 4, [NaN Inf -Inf]), [1 1 1]);
  w = qelm (5, 2, [NaN -Inf Inf]);
  assert (isreal (w));
  assert (isnan (w(1)));
  assert (w(2:3), [0 0]);

  % 1e6-element vectors, row and column, both families.  The odd family's
  % elements are independent of each other bit for bit; so are the even
  % family's off the rays |z| >= T (T = 4.1561 for the orders (4, 2)).
  n = 1e6;
  zr = linspace (-30, 30, n);
  idx = [1 2 3 (n/2 - 2):(n/2 + 3) 123457 654321 (n - 1) n];
  w = qelm (7, 2, zr);
  assert (size (w), [1 n]);
  assert (isreal (w));
  assert (isequal (w(idx), qelm (7, 2, zr(idx))));
  wc = qelm (7, 2, zr');
  assert (size (wc), [n 1]);
  assert (isequal (wc, w.'));
  w = qelm (4, 2, zr');
  assert (size (w), [n 1]);
  assert (iscomplex (w));
  off_rays = idx(abs (zr(idx)) < 4.15);
  assert (isequal (w(off_rays), qelm (4, 2, zr(off_rays)')));
  on_rays = idx(abs (zr(idx)) > 4.16);
  expect_close (real (w(on_rays)), real (qelm (4, 2, zr(on_rays)')), 8 * eps, "1e6 even, rays");
  assert (all (imag (w(zr <= 1)) == 0));
  assert (isequal (qelm (7, 2, single (zr)), qelm (7, 2, double (single (zr)))));
  assert (isequal (qelm (3, 0, zr), ones (1, n)));

  % Octave keeps running after every error above.
  assert (qelm (2, 1, 0.5), 4);
  disp ("test_classes: all checks passed");
end
