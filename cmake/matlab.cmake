# The MEX file for MATLAB through CMake's FindMatlab, built only with
#   cmake -S . -B build-matlab -DQELM_BUILD_MATLAB=ON [-DMatlab_ROOT_DIR=<matlabroot>]
# It is qelm.mexa64 (Linux), qelm.mexw64 (Windows) or qelm.mexmac* (macOS) in
# the build folder, with the help file qelm.m beside it.  Separate complex
# storage (R2017b API), compiled from the sources as build_qelm.m does, so
# that the OpenMP runtime is MATLAB's own and not the one the library target
# qelm links (OpenMP::OpenMP_CXX: libgomp, libomp or vcomp).
option(QELM_BUILD_MATLAB "Build the MEX file for MATLAB (needs MATLAB)" OFF)
# Long calls of the MEX file on several threads, through MATLAB's OpenMP
# runtime; off, every call runs on MATLAB's thread.  The same bits either way.
option(QELM_MATLAB_OPENMP "Run long calls of the MATLAB MEX file on threads (MATLAB's OpenMP runtime)" ON)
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

# MATLAB's OpenMP runtime for the compiler in use: the compile flags, the
# runtime's folder and name, and extra link options.  The compiler's OpenMP
# flag is given at compile time only: at the link gcc would add libgomp,
# clang libomp and MSVC vcomp, a second OpenMP runtime in MATLAB's process
# (the known failure).  MATLAB's runtime implements the interface each
# compiler's OpenMP code calls: libgomp's (GOMP_*) for gcc on Linux, its own
# (__kmpc_*) for clang, and MSVC's (_vcomp*) on Windows.
set(QELM_MATLAB_OPENMP_COMPILE "")
set(QELM_MATLAB_OPENMP_DIR "")
set(QELM_MATLAB_OPENMP_NAME "")
set(QELM_MATLAB_OPENMP_LINK "")
set(QELM_MATLAB_OPENMP_INCLUDE "")
if(QELM_MATLAB_OPENMP)
  if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
    # /openmp, with MATLAB's libiomp5md.lib in place of vcomp.
    set(QELM_MATLAB_OPENMP_COMPILE /openmp)
    set(QELM_MATLAB_OPENMP_DIR ${Matlab_ROOT_DIR}/bin/win64)
    set(QELM_MATLAB_OPENMP_NAME libiomp5md)
    set(QELM_MATLAB_OPENMP_LINK /nodefaultlib:vcomp)
  elseif(APPLE AND CMAKE_CXX_COMPILER_ID STREQUAL "AppleClang")
    # Apple's clang has no OpenMP driver flag of its own: the preprocessor
    # flag, MATLAB's bundled omp.h, and MATLAB's runtime, Intel's libiomp5 on
    # Intel Macs (mexmaci64), LLVM's libomp on Apple silicon (mexmaca64).
    string(REGEX REPLACE "^mex" "" QELM_MATLAB_ARCH ${Matlab_MEX_EXTENSION})
    set(QELM_MATLAB_OPENMP_COMPILE "SHELL:-Xpreprocessor -fopenmp")
    set(QELM_MATLAB_OPENMP_INCLUDE
        ${Matlab_ROOT_DIR}/toolbox/eml/externalDependency/omp/${QELM_MATLAB_ARCH}/include)
    if(QELM_MATLAB_ARCH STREQUAL "maca64")
      set(QELM_MATLAB_OPENMP_DIR ${Matlab_ROOT_DIR}/bin/maca64)
      set(QELM_MATLAB_OPENMP_NAME omp)
    else()
      set(QELM_MATLAB_OPENMP_DIR ${Matlab_ROOT_DIR}/sys/os/${QELM_MATLAB_ARCH})
      set(QELM_MATLAB_OPENMP_NAME iomp5)
    endif()
    if(NOT EXISTS ${QELM_MATLAB_OPENMP_INCLUDE}/omp.h)
      message(FATAL_ERROR "MATLAB's omp.h was not found in ${QELM_MATLAB_OPENMP_INCLUDE}; "
                          "-DQELM_MATLAB_OPENMP=OFF builds the MEX file without threads")
    endif()
  elseif(UNIX AND NOT APPLE AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    # gcc's or clang's -fopenmp, and MATLAB's libiomp5.
    set(QELM_MATLAB_OPENMP_COMPILE -fopenmp)
    set(QELM_MATLAB_OPENMP_DIR ${Matlab_ROOT_DIR}/sys/os/glnxa64)
    set(QELM_MATLAB_OPENMP_NAME iomp5)
  else()
    # MinGW-w64 among them: its -fopenmp code calls libgomp's interface,
    # which MATLAB's runtime does not provide on Windows, and MinGW's own
    # libgomp would be a second runtime in MATLAB's process.
    message(STATUS "qelm: the MATLAB MEX file runs on one thread with ${CMAKE_CXX_COMPILER_ID} "
                   "(threads through MATLAB's OpenMP runtime with MSVC, gcc and clang on Linux, "
                   "Apple's clang)")
    set(QELM_MATLAB_OPENMP OFF)
  endif()
endif()
set(QELM_MATLAB_OPENMP_LIBRARY "")
if(QELM_MATLAB_OPENMP)
  find_library(QELM_MATLAB_OPENMP_LIBRARY_PATH NAMES ${QELM_MATLAB_OPENMP_NAME}
               PATHS ${QELM_MATLAB_OPENMP_DIR} NO_DEFAULT_PATH)
  if(NOT QELM_MATLAB_OPENMP_LIBRARY_PATH)
    message(FATAL_ERROR "MATLAB's OpenMP runtime ${QELM_MATLAB_OPENMP_NAME} was not found in "
                        "${QELM_MATLAB_OPENMP_DIR}; -DQELM_MATLAB_OPENMP=OFF builds the MEX file "
                        "without threads")
  endif()
  set(QELM_MATLAB_OPENMP_LIBRARY ${QELM_MATLAB_OPENMP_LIBRARY_PATH})
endif()

matlab_add_mex(NAME qelm_matlab
  SRC ${PROJECT_SOURCE_DIR}/gateway/qelm_mex.cpp ${QELM_CORE_SOURCES}
  OUTPUT_NAME qelm
  DOCUMENTATION ${PROJECT_SOURCE_DIR}/gateway/qelm.m
  LINK_TO ${QELM_MATLAB_UT_LIBRARY} ${QELM_MATLAB_OPENMP_LIBRARY}
  R2017b)
target_include_directories(qelm_matlab PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
# The project's floating-point flags (GCC-style for gcc and clang; /fp:precise
# and the force-included contraction pragma for MSVC), at the library's level.
qelm_target_flags(qelm_matlab -O3)
if(QELM_MATLAB_OPENMP)
  target_compile_options(qelm_matlab PRIVATE ${QELM_MATLAB_OPENMP_COMPILE})
  target_include_directories(qelm_matlab PRIVATE ${QELM_MATLAB_OPENMP_INCLUDE})
  # At load time the runtime is found through the build tree's run path,
  # which CMake sets to the folders of the linked libraries (Linux, macOS),
  # or in MATLAB's bin/win64, the folder of MATLAB's executable (Windows).
  target_link_options(qelm_matlab PRIVATE ${QELM_MATLAB_OPENMP_LINK})
endif()
if(QELM_MATLAB_OPENMP)
  message(STATUS "qelm: MATLAB MEX file on threads, OpenMP runtime ${QELM_MATLAB_OPENMP_LIBRARY}")
else()
  message(STATUS "qelm: MATLAB MEX file on one thread")
endif()
