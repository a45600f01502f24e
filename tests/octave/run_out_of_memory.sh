#!/bin/sh
# Runs out_of_memory.m in octave-cli under a virtual-memory limit of 1 GB
# (Octave itself takes about 180 MB; the sizes are in out_of_memory.m).
# usage: run_out_of_memory.sh OCTAVE_CLI BUILD_DIR TEST_DIR
# Skipped (exit 77) under a preloaded sanitizer runtime, which reserves far
# more address space than any such limit allows.
case "${LD_PRELOAD:-}" in *asan*) exit 77 ;; esac
ulimit -v 1000000 || exit 77
exec "$1" --no-gui --norc --silent --no-history \
  --eval "addpath('$2'); addpath('$3'); out_of_memory"
