#!/usr/bin/env bash
# Builds the Octave package, installs it into a temporary package prefix (its
# own package list, so no installed package changes), loads it, evaluates one
# value, runs its self-check "test qelm" and checks that lookfor finds its help
# once (pkg also keeps a copy in the package folder unless post_install removes
# it).  Fails when any step fails.
set -euo pipefail
cd "$(dirname "$0")/../.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
archive=$(bash tools/make_dist.sh "$tmp/dist")

# --no-history: without it Octave 7.3 tries at exit to write its history file
# into ~/.local/share/octave and, where that folder is missing, prints
# "ignoring const execution_exception& while preparing to exit".
octave-cli --no-gui --norc --silent --no-history --eval "
  pkg prefix '$tmp/prefix' '$tmp/prefix/arch';
  pkg local_list '$tmp/octave_packages';
  pkg install -local '$archive';
  pkg load qelm;
  w = qelm (1, 1, 0.5);
  printf ('qelm %s from %s: qelm(1, 1, 0.5) = %.17g\n', pkg ('describe', 'qelm'){1}.version, ...
          fileparts (which ('qelm')), w);
  [passed, total] = test ('qelm', 'quiet', stdout);
  printf ('test qelm: %d of %d passed\n', passed, total);
  listed = sum (strcmp (lookfor ('hypergeometric'), 'qelm'));
  printf ('lookfor hypergeometric: qelm listed %d time(s)\n', listed);
  exit (double (total == 0 || passed != total || listed != 1));"
