function expect_error (f, id, text)
  % Calls f() and fails unless it raises the error `id` with message `text`
  % (Octave prefixes MEX messages with "qelm: "; MATLAB shows the bare text).
  try
    f ();
  catch err
    if (! strcmp (err.identifier, id))
      error ("test:fail", "expected identifier %s, got '%s' (%s)", id, err.identifier, err.message);
    end
    if (! (strcmp (err.message, ["qelm: " text]) || strcmp (err.message, text)))
      error ("test:fail", "expected message '%s', got '%s'", text, err.message);
    end
    return;
  end
  error ("test:fail", "expected error %s ('%s'), none raised", id, text);
end
