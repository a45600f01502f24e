#!/usr/bin/env bash
# Builds the Octave package, installs it into a temporary package prefix (its
# own package list, so no installed package changes), loads it, evaluates one
# value and runs its self-check "test qelm".  Fails when any step fails.
set -euo pipefail
cd "$(dirname "$0")/../.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
archive=$(bash tools/make_dist.sh "$tmp/dist")

# Octave 7.3 prints a harmless "ignoring const execution_exception&" line when
# octave-cli --eval exits, with or without qelm; it is filtered out.
octave-cli --no-gui --norc --silent --eval "
  pkg prefix '$tmp/prefix' '$tmp/prefix/arch';
  pkg local_list '$tmp/octave_packages';
  pkg install -local '$archive';
  pkg load qelm;
  w = qelm (1, 1, 0.5);
  printf ('qelm %s from %s: qelm(1, 1, 0.5) = %.17g\n', pkg ('describe', 'qelm'){1}.version, ...
          fileparts (which ('qelm')), w);
  [passed, total] = test ('qelm', 'quiet', stdout);
  printf ('test qelm: %d of %d passed\n', passed, total);
  exit (double (total == 0 || passed != total));" 2>&1 | grep -v 'preparing to exit'
