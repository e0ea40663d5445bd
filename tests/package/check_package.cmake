# SPDX-License-Identifier: MIT
# Installs the build tree into a scratch prefix, checks that it holds the
# files of SHIPPED_FILES (paths under the prefix, one a line) and no other
# beside the libraries' (include/, lib/), then configures, builds and runs a
# consumer project against it.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DSHIPPED_FILES=... -DWORK_DIR=... -P check_package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()
step(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
file(STRINGS "${SHIPPED_FILES}" shipped)
if(NOT shipped)
  message(FATAL_ERROR "${SHIPPED_FILES} lists no file")
endif()
foreach(file IN LISTS shipped)
  if(NOT EXISTS "${WORK_DIR}/prefix/${file}" OR IS_DIRECTORY "${WORK_DIR}/prefix/${file}")
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${WORK_DIR}/prefix" "${WORK_DIR}/prefix/*")
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^(include|lib)/" AND NOT file IN_LIST shipped)
    message(FATAL_ERROR "${file} was installed, but ShippedFiles.cmake does not list it")
  endif()
endforeach()
step(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix
     -DCMAKE_BUILD_TYPE=Release)
step(${CMAKE_COMMAND} --build "${WORK_DIR}/build")
step("${WORK_DIR}/build/consumer")
step("${WORK_DIR}/build/model_consumer")
