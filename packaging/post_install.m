function post_install (desc)
  % Called by pkg install: copies the help file qelm.m next to qelm.mex in the
  % package's architecture-dependent folder.  Octave reads a MEX file's help
  % from an .m file of the same name in the same folder, so help and lookfor
  % find the text there too.
  mex_files = dir (fullfile (desc.archprefix, "*", "qelm.mex"));
  for i = 1:numel (mex_files)
    copyfile (fullfile ("inst", "qelm.m"), fullfile (mex_files(i).folder, "qelm.m"));
  endfor
endfunction
