# Convenience targets; the build itself is CMake (see README.md).
# make dist: the Octave package build/qelm-<version>.tar.gz.

dist:
	bash tools/make_dist.sh build

.PHONY: dist
