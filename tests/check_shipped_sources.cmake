# SPDX-License-Identifier: MIT
# Fails unless every file of firmware/FOLDER/ and examples/FOLDER/ is one
# that cmake/ShippedFiles.cmake ships (or the folder's README, which goes
# with the documentation), and every file it lists is there: a routine
# added to the tree but to no list, or listed but missing, fails.
#   cmake -DSOURCE_DIR=... -P check_shipped_sources.cmake
cmake_minimum_required(VERSION 3.25)
include("${SOURCE_DIR}/cmake/ShippedFiles.cmake")

function(expect_files dir)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}/${dir}" "${SOURCE_DIR}/${dir}/*")
  set(listed README.md ${ARGN})
  list(SORT found)
  list(SORT listed)
  if(NOT found STREQUAL listed)
    set(unlisted ${found})
    list(REMOVE_ITEM unlisted ${listed})
    set(missing ${listed})
    list(REMOVE_ITEM missing ${found})
    message(FATAL_ERROR "${dir}/: not shipped: ${unlisted}; listed but missing: ${missing}")
  endif()
  list(LENGTH found count)
  message("${dir}/: ${count} files, each shipped")
endfunction()

foreach(folder IN LISTS LOGTABLE_FIRMWARE_FOLDERS)
  set(firmware ${LOGTABLE_FIRMWARE_${folder}})
  set(examples ${LOGTABLE_EXAMPLES_${folder}})
  if(folder STREQUAL "arduino")
    # The library's own files, and the templates of the files it writes.
    list(TRANSFORM LOGTABLE_ARDUINO_OWN_FILES PREPEND logtable/ OUTPUT_VARIABLE own)
    list(TRANSFORM LOGTABLE_ARDUINO_TEMPLATES PREPEND logtable/ OUTPUT_VARIABLE templates)
    list(APPEND firmware ${own} ${templates})
    list(APPEND examples ${LOGTABLE_ARDUINO_SKETCHES})
  endif()
  expect_files(firmware/${folder} ${firmware})
  expect_files(examples/${folder} ${examples})
endforeach()
