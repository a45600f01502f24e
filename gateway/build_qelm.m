function build_qelm(varargin)
%BUILD_QELM  Build the qelm MEX file with MATLAB's mex command.
%   BUILD_QELM compiles gateway/qelm_mex.cpp and the numerical core (core/, driver/,
%   regions_even/, regions_odd/, specfun/) into the MEX file qelm (qelm.mexw64
%   on Windows, qelm.mexa64 on Linux, qelm.mexmaca64/.mexmaci64 on macOS) in
%   the folder build/ of the source tree, and copies the help file qelm.m next
%   to it.  Then: addpath(<source tree>/build); qelm(1, 1, 0.5)
%
%   BUILD_QELM(OUTDIR) writes both files to OUTDIR instead.
%
%   BUILD_QELM(..., 'threads', false) builds a MEX file that runs every call
%   on MATLAB's thread.  By default long calls run on several threads through
%   OpenMP, linked against MATLAB's own OpenMP runtime (Intel's libiomp5, or
%   LLVM's libomp on Apple silicon), never the compiler's: a second OpenMP
%   runtime in MATLAB's process is the known failure.  How many threads: the
%   OpenMP default, OMP_NUM_THREADS from the environment MATLAB started in,
%   else one per core.  MinGW-w64 builds without threads (MSVC with them).
%
%   The build uses the separate complex storage API (-R2017b), C++17, and no
%   contraction of multiplications and additions into fused multiply-adds
%   (gcc/clang: -ffp-contract=off -fno-fast-math; MSVC: /fp:precise with
%   #pragma fp_contract(off); Intel on Windows: also /Qfma-), so that the
%   results are the same bits as in the Octave and C++ builds on the same
%   operating system and mathematical library, for every number of threads.
%   Other compilers are refused.  Needs a C++17 compiler selected with
%   "mex -setup C++".

root = fileparts(fileparts(mfilename('fullpath')));
[outdir, threads] = parse_arguments(root, varargin);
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
% mex passes COMPFLAGS and LINKFLAGS to the Windows compilers whose option
% file is not GNU's (Microsoft, Intel), CXXFLAGS and LDFLAGS to gcc, clang
% and MinGW-w64.  Older MSVC contracts into fused multiply-adds even under
% /fp:precise, so core/fp_contract.h (#pragma fp_contract(off)) is
% force-included.
contract = fullfile(root, 'core', 'fp_contract.h');
windows_compiler = ispc && ~strcmp(cc.Manufacturer, 'GNU');
if windows_compiler
    switch cc.Manufacturer
        case 'Microsoft'
            compflags = ['/std:c++17 /fp:precise /FI"' contract '"'];
        case 'Intel'
            compflags = ['/Qstd=c++17 /fp:precise /Qfma- /FI"' contract '"'];
        otherwise
            error('build_qelm:unknownCompiler', ...
                  'build_qelm does not know the compiler "%s" (%s); select MSVC, Intel or MinGW-w64 with "mex -setup C++".', ...
                  cc.Name, cc.Manufacturer);
    end
elseif any(strcmp(cc.Manufacturer, {'GNU', 'Apple', 'Intel'}))
    % gcc (Linux, MinGW-w64), Apple's clang (macOS), Intel's compilers on Linux.
    cxxflags = '-std=c++17 -ffp-contract=off -fno-fast-math';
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

% OpenMP: compiled with the compiler's OpenMP flag, linked against MATLAB's
% runtime only.  The compiler's flag is therefore never given at the link,
% where gcc would add libgomp, clang libomp, MSVC vcomp.  MATLAB's runtime
% implements the interface each compiler's OpenMP code calls: libgomp's
% (GOMP_*) for gcc on Linux, its own (__kmpc_*) for clang and Intel, and
% MSVC's (_vcomp*) on Windows.
linkflags = '';
ldflags = '';
if threads && windows_compiler
    % MSVC: /openmp, with MATLAB's libiomp5md.lib in place of vcomp.  Intel:
    % /Qopenmp, whose runtime is libiomp5md itself; MATLAB's import library,
    % given first, binds it to MATLAB's copy of the DLL.
    omplib = require_file(fullfile(matlabroot, 'bin', 'win64', 'libiomp5md.lib'));
    if strcmp(cc.Manufacturer, 'Microsoft')
        compflags = [compflags ' /openmp'];
        linkflags = ['/nodefaultlib:vcomp "' omplib '"'];
    else
        compflags = [compflags ' /Qopenmp'];
        linkflags = ['"' omplib '"'];
    end
elseif threads && ispc
    % MinGW-w64: no threads.  Its -fopenmp code calls libgomp's interface,
    % which MATLAB's runtime provides on Linux and macOS but not on Windows
    % (there it takes MSVC's), and MinGW's own libgomp would be a second
    % OpenMP runtime in MATLAB's process, its DLLs to be found on the PATH
    % besides.  MSVC builds with threads.
    threads = false;
    fprintf('build_qelm: MinGW-w64 builds without threads; MSVC builds with them.\n');
elseif threads && ismac && strcmp(cc.Manufacturer, 'Apple')
    % Apple's clang has no OpenMP driver flag of its own: the preprocessor
    % flag, MATLAB's bundled omp.h, and MATLAB's runtime (Intel's libiomp5 on
    % Intel Macs, LLVM's libomp on Apple silicon), found at load time through
    % the run path.
    arch = computer('arch');
    header = require_file(fullfile(matlabroot, 'toolbox', 'eml', 'externalDependency', ...
                                   'omp', arch, 'include', 'omp.h'));
    if strcmp(arch, 'maca64')
        ompdir = fullfile(matlabroot, 'bin', arch);
        require_file(fullfile(ompdir, 'libomp.dylib'));
        omplib = '-lomp';
    else
        ompdir = fullfile(matlabroot, 'sys', 'os', arch);
        require_file(fullfile(ompdir, 'libiomp5.dylib'));
        omplib = '-liomp5';
    end
    cxxflags = [cxxflags ' -Xpreprocessor -fopenmp -I"' fileparts(header) '"'];
    ldflags = ['-Wl,-rpath,"' ompdir '"'];
    libs = [libs, {['-L' ompdir], omplib}];
elseif threads && ismac
    threads = false;
    fprintf('build_qelm: on macOS only Apple''s clang builds with threads.\n');
elseif threads
    % Linux: gcc's -fopenmp or Intel's -qopenmp, and MATLAB's libiomp5, which
    % MATLAB's process loads from its own library path.
    ompdir = fullfile(matlabroot, 'sys', 'os', computer('arch'));
    require_file(fullfile(ompdir, 'libiomp5.so'));
    if strcmp(cc.Manufacturer, 'Intel')
        cxxflags = [cxxflags ' -qopenmp'];
    else
        cxxflags = [cxxflags ' -fopenmp'];
    end
    libs = [libs, {['-L' ompdir], '-liomp5'}];
end

if windows_compiler
    flags = {['COMPFLAGS=$COMPFLAGS ' compflags]};
    if ~isempty(linkflags)
        flags{end + 1} = ['LINKFLAGS=$LINKFLAGS ' linkflags];
    end
else
    flags = {['CXXFLAGS=$CXXFLAGS ' cxxflags]};
    if ~isempty(ldflags)
        flags{end + 1} = ['LDFLAGS=$LDFLAGS ' ldflags];
    end
end
mex('-R2017b', flags{:}, ['-I' root], ['-I' fullfile(root, 'include')], ...
    '-outdir', outdir, '-output', 'qelm', sources{:}, libs{:});
copyfile(fullfile(root, 'gateway', 'qelm.m'), fullfile(outdir, 'qelm.m'));
if threads
    mode = 'threads through MATLAB''s OpenMP runtime';
else
    mode = 'one thread';
end
fprintf('build_qelm: %s (%s)\n', fullfile(outdir, ['qelm.' mexext]), mode);
end

% The output folder (default <root>/build) and the threads switch (default
% true) from build_qelm's arguments: [OUTDIR] followed by name-value pairs.
function [outdir, threads] = parse_arguments(root, args)
outdir = fullfile(root, 'build');
threads = true;
if mod(numel(args), 2) == 1
    outdir = args{1};
    args = args(2:end);
end
for k = 1:2:numel(args)
    if ~strcmpi(args{k}, 'threads')
        error('build_qelm:badOption', 'build_qelm takes an output folder and the option ''threads'' only.');
    end
    value = args{k + 1};
    if ~isscalar(value) || ~(islogical(value) || isnumeric(value))
        error('build_qelm:badOption', 'The option ''threads'' takes true or false.');
    end
    threads = logical(value);
end
end

% The path of a file of MATLAB's OpenMP runtime, or an error that names it
% and the way to build without threads.
function path = require_file(path)
if ~exist(path, 'file')
    error('build_qelm:noOpenMP', ...
          'MATLAB''s OpenMP runtime file %s is missing; build_qelm(''threads'', false) builds without threads.', path);
end
end
