% Gauss hypergeometric function 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2).
%
% -- W = qelm (V1, V2, Z)
%   Evaluates F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2) for nonnegative
%   integer orders V1 and V2 (real scalars, at most 2147483647) at every
%   element of the real vector Z (row, column or scalar), all in one call.
%   W has the shape of Z.  F is symmetric in V1 and V2.
%
%   Families:
%     V1 + V2 odd   F is a rational function of (1+z)/2; W is real
%                   everywhere and +Inf at z = 1 (the limit from below).
%     V1 + V2 even  W is real for z <= 1, with W = (-1)^V2 at z = 1 (the
%                   limit of the real part as z decreases to 1; F itself
%                   is unbounded there).  For z > 1 F is complex: W is
%                   the value on the lower side of the branch cut,
%                   F(x - i0), x = (1+z)/2.
%     V1 or V2 = 0  F = 1 everywhere (NaN elements included); W is real.
%   For nonzero orders a NaN element of Z gives NaN (in both parts of a
%   complex result).  F tends to 0 as |z| grows, and Z = -Inf and Z = +Inf
%   give that limit, a zero with the sign F has far out, in each part: +0
%   at -Inf; at +Inf a real part (-1)^min(V1,V2) * 0 and, in the even
%   family, an imaginary part (-1)^((V1+V2)/2) * 0 (+Inf makes the result
%   complex, as any z > 1 does).
%
%   Complex results: W is complex exactly when V1 + V2 is even, both orders
%   are nonzero and some element of Z exceeds 1 (Inf included); otherwise W
%   is a real array.  A complex W has the imaginary part 0 where Z <= 1, a
%   signed zero at Z = Inf, and nonzero for 1 < Z < Inf unless it underflows
%   to a signed zero (far out, or at large orders).  Octave returns a real
%   array when every imaginary part is zero (qelm (1, 1, Inf), for one), so
%   iscomplex (W) can be false; MATLAB keeps such a result complex.
%
%   Cost: the time per element grows with the orders (in some regions
%   linearly); orders near 2^31 take seconds to tens of seconds per element.
%   A long call runs on several threads where the MEX file was built with
%   them (OMP_NUM_THREADS of the environment the session started in, else
%   one per core), with the same results.
%   Ctrl-C stops a long call, which then raises the error qelm:interrupted.
%
%   Z may be double, single, an integer class or logical (converted to
%   double); V1 and V2 may be of any real numeric or logical class.
%
%   Errors (identifier: message):
%     qelm:nargin     requires 3 input arguments
%     qelm:nargout    returns one output argument
%     qelm:badClass   v1, v2 and z must be full numeric arrays.
%     qelm:notScalar  v1 must be scalar / v2 must be scalar
%     qelm:badOrder   v1 and v2 must be nonnegative integers.
%     qelm:complexZ   z must be real.
%     qelm:notVector  z must be a vector.   (also for empty or N-d Z)
%     qelm:outOfMemory  out of memory: the working arrays for z do not fit.
%     qelm:interrupted  (Ctrl-C during the call)
%
%   Example:
%     qelm (2, 1, [0.5 -0.5 1 1.5 -3])   % returns [4 4/3 Inf -4 1/2]
%     qelm (1, 1, 2)                     % -0.7603459963 - 1.8137993642i
%     demo qelm                          % plots qelm (4, 2, z), -30 <= z <= 30
%
%   The function is implemented as a MEX file; this file holds its help
%   and, for Octave, a self-check run by "test qelm" and the demo.
%
%   See also: legendre, hypergeom.

%!demo
%! ## F for the orders (4, 2): real for z <= 1, unbounded next to z = 1,
%! ## complex for z > 1 (the lower side of the cut).
%! z = linspace (-30, 30, 2001);
%! w = qelm (4, 2, z);
%! plot (z, real (w), z, imag (w));
%! ylim ([-6 10]);
%! grid on;
%! xlabel ("z");
%! legend ("real part", "imaginary part", "location", "northwest");
%! title ("qelm (4, 2, z)");

%!## Self-check after installing: "test qelm".  Reference values from mpmath
%!## (hyp2f1 at 60 digits; for z > 1 at x - 1e-45i, the lower side of the
%!## cut); odd-family values are exact rationals (tools/odd_exact.py).

%!## The closed form of the orders (1, 1): (pi/2 + asin z) / sqrt(1 - z^2).
%!assert (qelm (1, 1, 0.5), 4*pi / (3*sqrt (3)), -4*eps)
%!assert (qelm (1, 1, 0), pi/2, -4*eps)

%!## Odd family: rational, real everywhere, +Inf at z = 1.
%!assert (qelm (2, 1, [0.5 -0.5 1 1.5 -3]), [4 4/3 Inf -4 1/2], -4*eps)
%!test
%! z = [-25 -5 -3 -1 -0.5 0 0.5 2 25];
%! w = [0.0031861629494765588 2/27 3/16 1 56/27 6 40 -2 11/3456];
%! assert (qelm (5, 2, z), w, -1e-14)

%!## Even family, every region: (4, 2) has T = 4.1561.
%!test
%! z = [-25 -5 -3 -1 -0.5 0 0.5 1 2 25];
%! w = [0.0039502674312823881, 0.08672261360339941, 0.21058487651320021, ...
%!      1, 1.9386694922923651, 5, 26.12266101541527, 1, ...
%!      0.39942333949842275 - 3.0229989403903631i, ...
%!      0.0039502674312823881 - 6.056053045774179e-5i];
%! assert (qelm (4, 2, z), w, -1e-13)
%!assert (qelm (1, 1, 2), -0.76034599630094635 - 1.8137993642342179i, -1e-14)
%!test
%! z = [-12 -1.5 0.75 3 12];
%! w = [1.7208479981303696e-8, 0.11935020048905557, 388336064.73171298, ...
%!      0.001350961805110016 + 1.0637987082664895i, ...
%!      1.7208479981303696e-8 + 1.1026101725532937e-7i];
%! assert (qelm (10, 10, z), w, -1e-13)

%!## Realness, shape, symmetry, trivial and NaN values.
%!assert (isreal (qelm (4, 2, [-3 0.5 1])))
%!assert (iscomplex (qelm (4, 2, [0.5 2])))
%!assert (imag (qelm (4, 2, [0.5 2]))(1), 0)
%!assert (size (qelm (1, 1, [0.5; 2; 3])), [3 1])
%!assert (size (qelm (2, 1, [0.1 0.2 0.3])), [1 3])
%!assert (qelm (1, 3, [-7 0.3 4]), qelm (3, 1, [-7 0.3 4]))
%!assert (qelm (3, 1, 1), -1)
%!assert (qelm (0, 7, [NaN -2 3]), [1 1 1])
%!assert (isnan (qelm (3, 1, [NaN 0.5])(1)))
%!assert (qelm (int8 (2), uint16 (1), single ([0.5 -3])), [4 0.5], -4*eps)

%!## Errors: identifiers, then the message texts (Octave prefixes "qelm: ").
%!error id=qelm:nargin qelm (3, 1)
%!error id=qelm:nargout [w, extra] = qelm (2, 1, 0.5)
%!error id=qelm:notScalar qelm ([1 2], 1, 0.5)
%!error id=qelm:badOrder qelm (2.5, 1, 0.5)
%!error id=qelm:badOrder qelm (1, 2147483648, 0.5)
%!error id=qelm:complexZ qelm (1, 1, 0.5i)
%!error id=qelm:notVector qelm (1, 1, zeros (2, 2))
%!error id=qelm:badClass qelm (1, 1, {1})
%!test
%! cases = {@() qelm(3, 1),           "requires 3 input arguments"
%!          @() qelm([1 2], 1, 0.5),  "v1 must be scalar"
%!          @() qelm(1, [], 0.5),     "v2 must be scalar"
%!          @() qelm(-1, 1, 0.5),     "v1 and v2 must be nonnegative integers."
%!          @() qelm(1, 1+2i, 0.5),   "v1 and v2 must be nonnegative integers."
%!          @() qelm(1, 1, 0.5i),     "z must be real."
%!          @() qelm(1, 1, []),       "z must be a vector."
%!          @() qelm("a", 1, 0.5),    "v1, v2 and z must be full numeric arrays."};
%! for i = 1:rows (cases)
%!   msg = "";
%!   try
%!     cases{i, 1} ();
%!   catch err
%!     msg = regexprep (err.message, "^qelm: ", "");
%!   end_try_catch
%!   assert (msg, cases{i, 2});
%! endfor

%!## NaN in, NaN out (both parts of a complex result); the rest of the call
%!## as without it.
%!test
%! w = qelm (1, 1, [0.5 NaN]);
%! assert (w(1), 4*pi / (3*sqrt (3)), -4*eps)
%! assert (isnan (w(2)))
%! w = qelm (1, 1, [2 NaN 0]);
%! assert (w(1), -0.76034599630094635 - 1.8137993642342179i, -1e-14)
%! assert (isnan (real (w(2))) && isnan (imag (w(2))))
%! assert (w(3), pi/2, -4*eps)
%! assert (isnan (qelm (5, 2, NaN)))

%!## z = -Inf and +Inf: F's limit 0, signed in each part as F far out (the
%!## sign of F at -1e300 and 1e300) and as (-1)^min(v1,v2), (-1)^((v1+v2)/2).
%!## The element z = 2 keeps the even calls complex, so that the imaginary
%!## zeros survive the return to Octave (which narrows a complex value whose
%!## imaginary parts are all 0 to a real one, when indexing too: the parts
%!## are taken before the elements).
%!test
%! orders = [1 1; 2 2; 3 1; 4 2; 7 1; 10 10; 200 198; 2 1; 3 2; 5 2; 10 3; 1001 10];
%! for i = 1:rows (orders)
%!   v1 = orders(i, 1);  v2 = orders(i, 2);
%!   even = mod (v1 + v2, 2) == 0;
%!   w = qelm (v1, v2, [-Inf -1e300 1e300 Inf 2]);
%!   re = real (w);  im = imag (w);
%!   assert (iscomplex (w), even)
%!   assert ([re([1 4]) im([1 4])], [0 0 0 0])
%!   assert (signbit ([re(1) im(1)]), [false false])
%!   assert (signbit (re(4)), mod (min (v1, v2), 2) == 1)
%!   assert (signbit (im(4)), even && mod ((v1 + v2) / 2, 2) == 1)
%!   assert (signbit (re([1 4])), signbit (re([2 3])))
%!   assert (signbit (im(4)), signbit (im(3)))
%! endfor
%!assert (qelm (0, 3, [NaN -Inf Inf]), [1 1 1])
