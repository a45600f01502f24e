% Run under a virtual-memory limit of 1 GB (tests/octave/run_out_of_memory.sh).
% A long double z works in chunks: z and the real result fit, and the call
% succeeds, where working arrays for the whole call (80 bytes an element)
% would not.  A single z is first copied as doubles: when that copy does not
% fit, the call raises qelm:outOfMemory rather than crash, and the next calls
% work as before.
function out_of_memory()
  n = 3e7;
  z = zeros (n, 1) + 0.5;
  w = qelm (1, 1, z);
  assert (isreal (w) && numel (w) == n);
  assert (w(1) == w(end) && abs (w(1) - 4*pi/(3*sqrt(3))) < 4*eps);
  clear z w;
  n = 8e7;
  z = ones (n, 1, 'single') * 0.5;
  try
    qelm (2, 1, z);
    error ('out_of_memory:noError', 'qelm succeeded under the memory limit');
  catch err
    assert (err.identifier, 'qelm:outOfMemory');
  end
  clear z;
  assert (qelm (1, 1, [0.5 0.25]), [4*pi/(3*sqrt(3)), (pi/2 + asin(0.25))/sqrt(1 - 0.25^2)], -4*eps);
  assert (qelm (2, 1, 0.5), 4, -4*eps);
end
