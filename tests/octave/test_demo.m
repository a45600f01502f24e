% "demo qelm" runs and draws: headless, with gnuplot, printed to a PNG.
function test_demo()
  warning ("off", "Octave:gnuplot-graphics");
  graphics_toolkit ("gnuplot");
  set (0, "defaultfigurevisible", "off");
  png = [tempname() ".png"];
  unwind_protect
    demo ("qelm", 1);
    lines = findobj (gca, "type", "line");
    assert (numel (lines), 2);                 % real and imaginary part
    y = get (lines, "ydata");
    assert (any (cellfun (@(v) any (v != 0), y)));
    print (gcf, png, "-dpngcairo");   % gnuplot's own PNG terminal, no Ghostscript
    info = dir (png);
    assert (! isempty (info) && info.bytes > 1000);
  unwind_protect_cleanup
    close all;
    if (exist (png, "file"))
      delete (png);
    end
  end_unwind_protect
end
