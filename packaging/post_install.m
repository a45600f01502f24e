function post_install (desc)
  % Called by pkg install: moves the help file qelm.m next to qelm.mex in the
  % package's architecture-dependent folder.  Octave reads a MEX file's help
  % from an .m file of the same name in the same folder, so help, lookfor and
  % test find the text there.  The copy pkg made in the package folder is
  % removed: both folders are on the path, and lookfor would list qelm twice.
  mex_files = dir (fullfile (desc.archprefix, "*", "qelm.mex"));
  for i = 1:numel (mex_files)
    copyfile (fullfile ("inst", "qelm.m"), fullfile (mex_files(i).folder, "qelm.m"));
  endfor
  installed_help = fullfile (desc.dir, "qelm.m");
  if (numel (mex_files) > 0 && exist (installed_help, "file"))
    delete (installed_help);
  endif
endfunction
