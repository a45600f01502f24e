function octave_table(list_file, min_seconds)
%OCTAVE_TABLE  Wall time of whole calls w = qelm(v1, v2, z) through the MEX file.
%   OCTAVE_TABLE(LIST_FILE, MIN_SECONDS), with qelm.mex on the path, reads
%   LIST_FILE, one call a line: "V1 V2 ZFILE", ZFILE holding z as raw
%   little-endian doubles (a column).  Each call is timed with tic/toc,
%   repeated until MIN_SECONDS have passed (at least once), and one line is
%   printed per call:
%       SECONDS CALLS ISREAL N
%   SECONDS the best (smallest) time of one call.  Run by bench/compare.py,
%   once with OMP_NUM_THREADS=1 and once on every core.

fid = fopen(list_file, 'r');
calls = textscan(fid, '%f %f %s');
fclose(fid);
for k = 1:numel(calls{1})
    v1 = calls{1}(k);
    v2 = calls{2}(k);
    zid = fopen(calls{3}{k}, 'r', 'ieee-le');
    z = fread(zid, Inf, 'double');
    fclose(zid);
    best = Inf;
    spent = 0;
    count = 0;
    while count == 0 || spent < min_seconds
        t0 = tic;
        w = qelm(v1, v2, z);
        t = toc(t0);
        best = min(best, t);
        spent = spent + t;
        count = count + 1;
    end
    printf('%.6g %d %d %d\n', best, count, isreal(w), numel(z));
    fflush(stdout);
    clear w z
end
end
