# Builds qelm._core from the C++ library's own sources (the folders next to
# this one) and the pybind11 binding src/qelm_module.cpp.  The floating-point
# flags are the library's: no contraction into fused multiply-adds, no
# fast-math, no -march; so the module's results are those of the C++ library
# bit for bit.
import os
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

here = Path(__file__).resolve().parent
root = here.parent
library_folders = ["specfun", "core", "driver", "regions_even", "regions_odd"]


# Paths relative to this folder, as setuptools wants them.
def relative(path):
    return str(Path("..") / path.relative_to(root))


library_sources = sorted(
    relative(p) for folder in library_folders for p in (root / folder).glob("*.cpp")
)
if not library_sources:
    raise SystemExit(f"qelm: no library sources under {root}; build from a full source tree")

gnu_flags = ["-O3", "-ffp-contract=off", "-fno-fast-math"]
msvc_flags = ["/fp:precise", f"/FI{root / 'core' / 'fp_contract.h'}"]
# Long calls run on all cores through OpenMP, as in the C++ library;
# QELM_OPENMP=0 builds a module whose calls run on the calling thread.
use_openmp = os.environ.get("QELM_OPENMP", "1") != "0"
gnu_openmp = ["-fopenmp"] if use_openmp else []
msvc_openmp = ["/openmp"] if use_openmp else []


# Chooses the floating-point and OpenMP flags by compiler, as the CMake build does.
class build_ext_fp(build_ext):
    def build_extensions(self):
        msvc = self.compiler.compiler_type == "msvc"
        flags = (msvc_flags + msvc_openmp) if msvc else (gnu_flags + gnu_openmp)
        for ext in self.extensions:
            ext.extra_compile_args = flags + ext.extra_compile_args
            if not msvc:
                ext.extra_link_args = gnu_openmp + ext.extra_link_args
        super().build_extensions()


# Compile the library's sources in parallel, on up to 8 cores (NPY_NUM_BUILD_JOBS sets the count).
ParallelCompile("NPY_NUM_BUILD_JOBS", default=0, max=8).install()

setup(
    version=(root / "VERSION").read_text().strip(),
    packages=["qelm"],
    ext_modules=[
        Pybind11Extension(
            "qelm._core",
            ["src/qelm_module.cpp"] + library_sources,
            include_dirs=[str(root / "include"), str(root)],
            cxx_std=17,
        )
    ],
    cmdclass={"build_ext": build_ext_fp},
)
