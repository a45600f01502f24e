% Run under a virtual-memory limit (tests/octave/run_out_of_memory.sh) that
% holds z and the result but not the driver's working arrays (about 80 bytes
% an element): the call must raise qelm:outOfMemory rather than crash, and
% the next calls must work as before.
function out_of_memory()
  n = 2e7;
  z = zeros (n, 1) + 0.5;
  try
    qelm (1, 1, z);
    error ('out_of_memory:noError', 'qelm succeeded under the memory limit');
  catch err
    assert (err.identifier, 'qelm:outOfMemory');
  end
  clear z;
  % A converted (single) z takes a copy as doubles first: a smaller n whose
  % copy fits but whose working arrays do not.
  try
    qelm (2, 1, single (zeros (n, 1) + 0.5));
    error ('out_of_memory:noError', 'qelm succeeded under the memory limit');
  catch err
    assert (err.identifier, 'qelm:outOfMemory');
  end
  assert (qelm (1, 1, [0.5 0.25]), [4*pi/(3*sqrt(3)), (pi/2 + asin(0.25))/sqrt(1 - 0.25^2)], -4*eps);
  assert (qelm (2, 1, 0.5), 4, -4*eps);
end
