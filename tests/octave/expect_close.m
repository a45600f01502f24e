function expect_close (got, want, tol, what)
  % Fails unless got and want agree elementwise to relative tolerance tol
  % (infinities and zeros must match exactly).
  if (! isequal (size (got), size (want)))
    error ("test:fail", "%s: size [%s], expected [%s]", what, num2str (size (got)), num2str (size (want)));
  end
  exact = isinf (want) | want == 0;
  if (any (got(exact) != want(exact)))
    error ("test:fail", "%s: exact entries differ", what);
  end
  d = abs (got(!exact) - want(!exact)) ./ abs (want(!exact));
  if (any (! (d <= tol)))
    error ("test:fail", "%s: relative error %g above %g", what, max (d), tol);
  end
end
