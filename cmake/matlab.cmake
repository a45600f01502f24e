# The MEX file for MATLAB through CMake's FindMatlab, built only with
#   cmake -S . -B build-matlab -DQELM_BUILD_MATLAB=ON [-DMatlab_ROOT_DIR=<matlabroot>]
# It is qelm.mexa64 (Linux), qelm.mexw64 (Windows) or qelm.mexmac* (macOS) in
# the build folder, with the help file qelm.m beside it.  Separate complex
# storage (R2017b API), linked with the static library qelm.
option(QELM_BUILD_MATLAB "Build the MEX file for MATLAB (needs MATLAB)" OFF)
if(NOT QELM_BUILD_MATLAB)
  return()
endif()

find_package(Matlab REQUIRED COMPONENTS MX_LIBRARY)

# The help file is copied beside the MEX file; it is a source of the target
# only for that, and CMake would otherwise compile a .m file as Objective-C.
set_source_files_properties(${PROJECT_SOURCE_DIR}/gateway/qelm.m PROPERTIES HEADER_FILE_ONLY ON)

# libut, for utIsInterruptPending (Ctrl-C during a call): beside libmx on
# Linux and macOS, with the import libraries (libut.lib) on Windows.
get_filename_component(QELM_MATLAB_MX_DIR ${Matlab_MX_LIBRARY} DIRECTORY)
find_library(QELM_MATLAB_UT_LIBRARY NAMES ut libut HINTS ${QELM_MATLAB_MX_DIR} NO_DEFAULT_PATH)
if(NOT QELM_MATLAB_UT_LIBRARY)
  message(FATAL_ERROR "MATLAB's libut was not found beside ${Matlab_MX_LIBRARY}")
endif()

matlab_add_mex(NAME qelm_matlab
  SRC ${PROJECT_SOURCE_DIR}/gateway/qelm_mex.cpp
  OUTPUT_NAME qelm
  DOCUMENTATION ${PROJECT_SOURCE_DIR}/gateway/qelm.m
  LINK_TO qelm ${QELM_MATLAB_UT_LIBRARY}
  R2017b)

# The gateway with the project's floating-point flags (GCC-style for gcc and
# clang; /fp:precise and the force-included contraction pragma for MSVC).
qelm_target_flags(qelm_matlab -O2)
