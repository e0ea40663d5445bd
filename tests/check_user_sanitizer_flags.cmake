# SPDX-License-Identifier: MIT
# A build configured with a sanitizer in the user's own flags (FLAGS, as
# CMAKE_CXX_FLAGS or as CMAKE_EXE_LINKER_FLAGS, as WHERE says) makes
# programs that run: the build, which runs logtable-c for the Arduino
# library, succeeds, and logtable writes its file. Skipped where the
# compiler cannot link a sanitized program at all.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCOMPILER=... -DFLAGS=... -DWHERE=compile|link -P check_user_sanitizer_flags.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/probe" "${WORK_DIR}/run")

file(WRITE "${WORK_DIR}/probe/probe.cpp" "int main() { return 0; }\n")
execute_process(COMMAND "${COMPILER}" ${FLAGS} probe.cpp -o probe WORKING_DIRECTORY "${WORK_DIR}/probe"
                RESULT_VARIABLE linked OUTPUT_QUIET ERROR_QUIET)
if(NOT linked EQUAL 0)
  message("skipped: ${COMPILER} cannot link a program with ${FLAGS}")
  return()
endif()

set(compile_flags "")
set(link_flags "")
if(WHERE STREQUAL "compile")
  set(compile_flags "${FLAGS}")
else()
  set(link_flags "${FLAGS}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G "${GENERATOR}"
                        -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${COMPILER}
                        -DLOGTABLE_BUILD_TESTS=OFF -DLOGTABLE_INSTALL=OFF
                        "-DCMAKE_CXX_FLAGS=${compile_flags}" "-DCMAKE_EXE_LINKER_FLAGS=${link_flags}"
                RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring with ${FLAGS} (${WHERE}) failed:\n${out}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" --parallel 4
                RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building with ${FLAGS} (${WHERE}) failed:\n${out}")
endif()
execute_process(COMMAND "${WORK_DIR}/build/app/logtable" 2048 65535 WORKING_DIRECTORY "${WORK_DIR}/run"
                RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT said STREQUAL "All done ...\n" OR NOT EXISTS "${WORK_DIR}/run/logarithm.txt")
  message(FATAL_ERROR "logtable built with ${FLAGS} (${WHERE}) ended with ${status}, printing \"${said}\" ${err}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message("logtable built with ${FLAGS} (${WHERE}) runs")
