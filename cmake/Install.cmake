# SPDX-License-Identifier: MIT
# Installs the programs into bin/, their manual pages into share/man/man1, the
# README and the change log into share/doc/logtable, the files that firmware builds use into
# share/logtable/, and the table library as a CMake package
# (find_package(logtable) gives logtable::core, the generator, and
# logtable::model, the host models of the routines; both link
# logtable::design, the table design).
include(CMakePackageConfigHelpers)

# The files are those of ShippedFiles.cmake.
install(TARGETS ${LOGTABLE_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM LOGTABLE_MAN_PAGES PREPEND ${PROJECT_SOURCE_DIR}/doc/ OUTPUT_VARIABLE man_pages)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
list(TRANSFORM LOGTABLE_DOCUMENTS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE documents)
install(FILES ${documents} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Each library's headers are its HEADERS file set (logtable/CMakeLists.txt,
# model/CMakeLists.txt).
install(TARGETS logtable_design logtable_core logtable_model EXPORT logtableTargets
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

# The routines and include files that a firmware build names on its include
# path, one folder per toolchain under share/logtable/ (Debian:
# /usr/share/logtable/avr/): data the package's users build with, so not
# under share/doc, which minimal systems leave out. The folder's README.md,
# which documents them, goes with the documentation (share/doc/logtable/).
function(logtable_install_firmware_files folder)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/firmware/${folder}/)
  install(FILES ${ARGN} DESTINATION ${CMAKE_INSTALL_DATADIR}/logtable/${folder})
  install(FILES ${PROJECT_SOURCE_DIR}/firmware/${folder}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/${folder})
endfunction()

# The example programs of a toolchain, in share/logtable/examples/FOLDER/:
# not among its routines, since each has a main of its own and a build may
# take the whole routines' folder; their README beside the routines' one,
# as examples.md.
function(logtable_install_example_files folder)
  if(ARGN)
    list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/examples/${folder}/)
    install(FILES ${ARGN} DESTINATION ${CMAKE_INSTALL_DATADIR}/logtable/examples/${folder})
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/examples/${folder}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/${folder}
          RENAME examples.md)
endfunction()

foreach(folder IN LISTS LOGTABLE_FIRMWARE_FOLDERS)
  if(NOT folder STREQUAL "arduino")
    logtable_install_firmware_files(${folder} ${LOGTABLE_FIRMWARE_${folder}})
    logtable_install_example_files(${folder} ${LOGTABLE_EXAMPLES_${folder}})
  endif()
endforeach()

# The Arduino library as the build assembled it (ArduinoLibrary.cmake),
# under share/arduino/libraries/: with the prefix /usr that is where
# Debian's Arduino IDE and arduino-mk find the libraries that come with
# them. The Makefile for arduino-mk sketches beside the other firmware
# files; the sketches themselves are in the library.
if(DEFINED LOGTABLE_ARDUINO_LIBRARY)
  install(DIRECTORY ${LOGTABLE_ARDUINO_LIBRARY} DESTINATION ${CMAKE_INSTALL_DATADIR}/arduino/libraries)
  logtable_install_firmware_files(arduino ${LOGTABLE_FIRMWARE_arduino})
  logtable_install_example_files(arduino ${LOGTABLE_EXAMPLES_arduino})
endif()
