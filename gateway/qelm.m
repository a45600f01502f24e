%QELM  Gauss hypergeometric function 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2).
%   W = QELM(V1, V2, Z) evaluates F(z) = 2F1(v1, v2; (v1+v2+1)/2; (1+z)/2)
%   for nonnegative integer orders V1 and V2 (real scalars, at most
%   2147483647) at every element of the real vector Z (row, column or
%   scalar).  W has the shape of Z.  F is symmetric in V1 and V2.
%
%   Families:
%     V1 + V2 odd   F is a rational function of (1+z)/2; W is real
%                   everywhere and +Inf at z = 1.
%     V1 + V2 even  W is real for z <= 1, with W = (-1)^V2 at z = 1 (the
%                   limit of the real part).  For z > 1 F is complex: W is
%                   the value on the lower side of the branch cut,
%                   F(x - i0), x = (1+z)/2.  The result is a complex array
%                   exactly when some element of Z exceeds 1.
%     V1 or V2 = 0  F = 1 everywhere (NaN elements included); W is real.
%   For nonzero orders a NaN element of Z gives 0.
%
%   Z may be double, single, an integer class or logical (converted to
%   double); V1 and V2 may be of any real numeric or logical class.
%
%   Errors (identifier: message):
%     qelm:nargin     requires 3 input arguments
%     qelm:badClass   v1, v2 and z must be full numeric arrays.
%     qelm:notScalar  v1 must be scalar / v2 must be scalar
%     qelm:badOrder   v1 and v2 must be nonnegative integers.
%     qelm:complexZ   z must be real.
%     qelm:notVector  z must be a vector.   (also for empty or N-d Z)
%
%   Example:
%     qelm(2, 1, [0.5 -0.5 1 1.5 -3])   % returns [4 4/3 Inf -4 1/2]
%     qelm(1, 1, 2)                     % -0.7603459963 - 1.8137993642i
%
%   The function is implemented as a MEX file; this file holds its help.
