# Installation: the static library, its public header, qelm-eval and a CMake
# package config, so that another project writes
#   find_package(qelm REQUIRED)
#   target_link_libraries(app PRIVATE qelm::qelm)
# The exported target carries the include directory and the library's
# INTERFACE compile options (-ffp-contract=off -fno-fast-math for gcc and clang,
# /fp:precise for MSVC).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QELM_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/qelm)

install(TARGETS qelm EXPORT qelmTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/qelm/qelm.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qelm)
install(TARGETS qelm-eval RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT qelmTargets
  NAMESPACE qelm::
  DESTINATION ${QELM_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/qelmConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/qelmConfig.cmake
  INSTALL_DESTINATION ${QELM_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qelmConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qelmConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/qelmConfigVersion.cmake
  DESTINATION ${QELM_INSTALL_CMAKEDIR})
