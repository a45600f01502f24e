function test_nargout ()
  % qelm has one output: asking for two or more is refused with qelm:nargout
  % before the arguments are read, so no work is done (zero and one output:
  % test_classes.m).
  text = "returns one output argument";

  expect_error (@() two_outputs (2, 1, 0.5), "qelm:nargout", text);
  % Checked right after the count of inputs, before every argument check
  % (and so before any evaluation).
  expect_error (@() two_outputs (2, 1), "qelm:nargin", "requires 3 input arguments");
  expect_error (@() two_outputs (1, 1, {1}), "qelm:nargout", text);
  expect_error (@() two_outputs (2.5, 1, 0.5), "qelm:nargout", text);
  expect_error (@() two_outputs (1, 1, zeros (2, 2)), "qelm:nargout", text);
  expect_error (@() three_outputs (2, 1, 0.5), "qelm:nargout", text);
  % Extra inputs stay ignored; the output count still counts.
  expect_error (@() two_outputs (2, 1, 0.5, 7), "qelm:nargout", text);

  disp ("test_nargout: all checks passed");
end

function two_outputs (varargin)
  [a, b] = qelm (varargin{:});
end

function three_outputs (varargin)
  [a, b, c] = qelm (varargin{:});
end
