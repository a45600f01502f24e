function build_qelm(outdir)
%BUILD_QELM  Build the qelm MEX file with MATLAB's mex command.
%   BUILD_QELM compiles gateway/qelm_mex.cpp and the numerical core (core/, driver/,
%   regions_even/, regions_odd/, specfun/) into the MEX file qelm (qelm.mexw64
%   on Windows, qelm.mexa64 on Linux, qelm.mexmaca64/.mexmaci64 on macOS) in
%   the folder build/ of the source tree, and copies the help file qelm.m next
%   to it.  Then: addpath(<source tree>/build); qelm(1, 1, 0.5)
%
%   BUILD_QELM(OUTDIR) writes both files to OUTDIR instead.
%
%   The build uses the separate complex storage API (-R2017b), C++17, and no
%   contraction of multiplications and additions into fused multiply-adds
%   (gcc/clang: -ffp-contract=off -fno-fast-math; MSVC: /fp:precise), so that
%   the results are the same bits as in the Octave and C++ builds.
%   Needs a C++17 compiler selected with "mex -setup C++".

root = fileparts(fileparts(mfilename('fullpath')));
if nargin < 1
    outdir = fullfile(root, 'build');
end
if ~exist(outdir, 'dir')
    mkdir(outdir);
end

sources = {fullfile(root, 'gateway', 'qelm_mex.cpp')};
for d = {'core', 'driver', 'regions_even', 'regions_odd', 'specfun'}
    files = dir(fullfile(root, d{1}, '*.cpp'));
    sources = [sources, fullfile(root, d{1}, {files.name})]; %#ok<AGROW>
end

cc = mex.getCompilerConfigurations('C++', 'Selected');
if isempty(cc)
    error('build_qelm:noCompiler', 'No C++ compiler selected; run "mex -setup C++" first.');
end
if strcmp(cc.Manufacturer, 'Microsoft')
    flags = {'COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise'};
else
    % gcc (Linux, MinGW) and clang (macOS).
    flags = {'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off -fno-fast-math'};
end

mex('-R2017b', flags{:}, ['-I' root], ['-I' fullfile(root, 'include')], ...
    '-outdir', outdir, '-output', 'qelm', sources{:});
copyfile(fullfile(root, 'gateway', 'qelm.m'), fullfile(outdir, 'qelm.m'));
fprintf('build_qelm: %s\n', fullfile(outdir, ['qelm.' mexext]));
end
