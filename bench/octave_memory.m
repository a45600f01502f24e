function octave_memory(v1, v2, n, z_lo, z_hi)
%OCTAVE_MEMORY  Peak resident memory of one call w = qelm(v1, v2, z) in Octave.
%   OCTAVE_MEMORY(V1, V2, N, Z_LO, Z_HI), with qelm.mex on the path, forms
%   z = linspace(Z_LO, Z_HI, N), calls qelm once and prints one line
%       BASELINE_KB LINSPACE_PEAK_KB INPUT_KB PEAK_KB ISREAL SECONDS
%   BASELINE_KB: Octave's peak resident set after a short warm-up call (the
%   MEX file loaded, its thread team started), before z exists;
%   LINSPACE_PEAK_KB: the peak while linspace formed z; INPUT_KB: the resident
%   set once z exists; PEAK_KB: the peak during the call (the kernel's
%   high-water mark, reset once z exists).  Run by bench/memory.py, one
%   process per call.  Linux only (/proc/self/status, /proc/self/clear_refs).

w = qelm(v1, v2, 0.5 * ones(8192, 1));  %#ok<NASGU> warm-up
clear w
baseline = status_kb('VmHWM');
z = linspace(z_lo, z_hi, n);
linspace_peak = status_kb('VmHWM');
input = status_kb('VmRSS');
reset_peak();
t0 = tic;
w = qelm(v1, v2, z);
seconds = toc(t0);
peak = status_kb('VmHWM');
printf('%d %d %d %d %d %.6g\n', baseline, linspace_peak, input, peak, isreal(w), seconds);
end

% A "Vm...:  <kB> kB" line of /proc/self/status, in kB.
function kb = status_kb(key)
text = fileread('/proc/self/status');
token = regexp(text, [key ':\s*(\d+) kB'], 'tokens', 'once');
kb = str2double(token{1});
end

% Sets the peak resident set (VmHWM) back to the current one.
function reset_peak()
fid = fopen('/proc/self/clear_refs', 'w');
if fid < 0
    error('octave_memory:clearRefs', 'cannot open /proc/self/clear_refs');
end
fprintf(fid, '5');
fclose(fid);
end
