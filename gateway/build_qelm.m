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
%   (gcc/clang: -ffp-contract=off -fno-fast-math; MSVC: /fp:precise with
%   #pragma fp_contract(off); Intel on Windows: also /Qfma-), so that the
%   results are the same bits as in the Octave and C++ builds on the same
%   operating system and mathematical library.  Other compilers are refused.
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
% mex passes COMPFLAGS to the Windows compilers whose option file is not
% GNU's (Microsoft, Intel) and CXXFLAGS to gcc, clang and MinGW-w64.
% Older MSVC contracts into fused multiply-adds even under /fp:precise, so
% core/fp_contract.h (#pragma fp_contract(off)) is force-included.
contract = fullfile(root, 'core', 'fp_contract.h');
if ispc && ~strcmp(cc.Manufacturer, 'GNU')
    switch cc.Manufacturer
        case 'Microsoft'
            flags = {['COMPFLAGS=$COMPFLAGS /std:c++17 /fp:precise /FI"' contract '"']};
        case 'Intel'
            flags = {['COMPFLAGS=$COMPFLAGS /Qstd=c++17 /fp:precise /Qfma- /FI"' contract '"']};
        otherwise
            error('build_qelm:unknownCompiler', ...
                  'build_qelm does not know the compiler "%s" (%s); select MSVC, Intel or MinGW-w64 with "mex -setup C++".', ...
                  cc.Name, cc.Manufacturer);
    end
elseif any(strcmp(cc.Manufacturer, {'GNU', 'Apple', 'Intel'}))
    % gcc (Linux, MinGW-w64), Apple's clang (macOS), Intel's compilers on Linux.
    flags = {'CXXFLAGS=$CXXFLAGS -std=c++17 -ffp-contract=off -fno-fast-math'};
else
    error('build_qelm:unknownCompiler', ...
          'build_qelm does not know the compiler "%s" (%s); select gcc or clang with "mex -setup C++".', ...
          cc.Name, cc.Manufacturer);
end

% libut: utIsInterruptPending, so that Ctrl-C stops a long call.  mex expands
% -lut to libut.so/.dylib, or to ut.lib/libut.lib for MSVC and Intel; MinGW-w64
% links MATLAB's libut from its own import-library folder.
if ispc && strcmp(cc.Manufacturer, 'GNU')
    libs = {['-L' fullfile(matlabroot, 'extern', 'lib', 'win64', 'mingw64')], '-llibut'};
else
    libs = {'-lut'};
end
mex('-R2017b', flags{:}, ['-I' root], ['-I' fullfile(root, 'include')], ...
    '-outdir', outdir, '-output', 'qelm', sources{:}, libs{:});
copyfile(fullfile(root, 'gateway', 'qelm.m'), fullfile(outdir, 'qelm.m'));
fprintf('build_qelm: %s\n', fullfile(outdir, ['qelm.' mexext]));
end
