# SPDX-License-Identifier: MIT
# Fails unless every routine and helper file of firmware/avr-gcc/ is in
# each list that is made from cmake/ShippedFiles.cmake: the Arduino
# library's files (src/NAME), the install and package paths (the routines'
# folder and the library's src/), the includes of the library's logtable.h
# as the build wrote it (each header), and the file table of the Arduino
# README. A new helper file that one of them leaves out fails here.
#   cmake -DSOURCE_DIR=... -DUMBRELLA=.../arduino/logtable/src/logtable.h -P check_every_helper_listed.cmake
cmake_minimum_required(VERSION 3.25)
include("${SOURCE_DIR}/cmake/ShippedFiles.cmake")

# stop_after_sending.h ends a simulated program by sleeping with interrupts
# off; a sketch never ends, so the library leaves it out.
set(not_for_sketches stop_after_sending.h)

file(GLOB helpers LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}/firmware/avr-gcc"
     "${SOURCE_DIR}/firmware/avr-gcc/*.h" "${SOURCE_DIR}/firmware/avr-gcc/*.c" "${SOURCE_DIR}/firmware/avr-gcc/*.S")
list(LENGTH helpers count)
if(count LESS 2)
  message(FATAL_ERROR "firmware/avr-gcc/: ${count} files found, the folder read is wrong")
endif()

logtable_arduino_library_files(library_files)
logtable_shipped_paths(shipped_paths ON)

file(READ "${UMBRELLA}" umbrella)
string(REGEX MATCHALL "#include \"[^\"]+\"" umbrella_includes "${umbrella}")

# The README's table: each row's first cell names files as `src/NAME` or,
# after one, `.EXT` for the same name with another ending.
file(STRINGS "${SOURCE_DIR}/firmware/arduino/README.md" rows REGEX "^\\| `src/")
set(readme_files)
foreach(row IN LISTS rows)
  string(REGEX MATCH "^\\|([^|]*)\\|" cell "${row}")
  string(REGEX MATCHALL "`[^`]+`" names "${CMAKE_MATCH_1}")
  foreach(name IN LISTS names)
    string(REPLACE "`" "" name "${name}")
    if(name MATCHES "^src/(.+)\\.[A-Za-z]+$")
      set(stem ${CMAKE_MATCH_1})
      list(APPEND readme_files ${name})
    elseif(name MATCHES "^\\.[A-Za-z]+$" AND DEFINED stem)
      list(APPEND readme_files src/${stem}${name})
    endif()
  endforeach()
endforeach()

set(faults)
foreach(file IN LISTS helpers)
  if(NOT "share/logtable/avr-gcc/${file}" IN_LIST shipped_paths)
    list(APPEND faults "${file}: not installed among the routines")
  endif()
  if(file IN_LIST not_for_sketches)
    continue()
  endif()
  if(NOT "src/${file}" IN_LIST library_files)
    list(APPEND faults "${file}: not in the Arduino library's files")
  endif()
  if(NOT "share/arduino/libraries/logtable/src/${file}" IN_LIST shipped_paths)
    list(APPEND faults "${file}: not installed in the Arduino library")
  endif()
  if(file MATCHES "\\.h$" AND NOT "#include \"${file}\"" IN_LIST umbrella_includes)
    list(APPEND faults "${file}: not included by the library's logtable.h")
  endif()
  if(NOT "src/${file}" IN_LIST readme_files)
    list(APPEND faults "${file}: not in the file table of firmware/arduino/README.md")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "firmware/avr-gcc/ files left out:\n  ${text}")
endif()
message("firmware/avr-gcc/: ${count} files, each in every list")
