# Installs the program into bin/, its manual page into share/man/man1,
# and the table library as a CMake package
# (find_package(logtable) gives logtable::core).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS logtable RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/logtable.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The library's headers are its HEADERS file set (logtable/CMakeLists.txt).
install(TARGETS logtable_core EXPORT logtableTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT logtableTargets NAMESPACE logtable:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/logtable)

configure_package_config_file(cmake/logtableConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/logtableConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/logtable)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/logtableConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/logtableConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/logtableConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/logtable)
