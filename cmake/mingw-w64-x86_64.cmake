# Cross build for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix: the posix thread model, which std::thread needs),
# through the preset "mingw" or
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DQELM_GTEST_SOURCE_DIR=/usr/src/googletest
# The programs link statically (libgcc, libstdc++, winpthread), so each .exe
# runs alone.  Where Wine is found, the tests run under it (test discovery at
# build time and ctest) through tools/wine_exec.sh, in a Wine prefix of the
# build folder's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QELM_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${QELM_MINGW_TRIPLE}-g++-posix ${QELM_MINGW_TRIPLE}-g++ REQUIRED)
# (GoogleTest enables C as well.)
find_program(CMAKE_C_COMPILER NAMES ${QELM_MINGW_TRIPLE}-gcc-posix ${QELM_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QELM_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QELM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(QELM_WINE wine)
if(QELM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      sh ${CMAKE_CURRENT_LIST_DIR}/../tools/wine_exec.sh ${CMAKE_BINARY_DIR}/wine-prefix)
endif()
