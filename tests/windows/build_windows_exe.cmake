# SPDX-License-Identifier: MIT
# Configures and builds logtable.exe and logtable-c.exe from SOURCE_DIR
# into BUILD_DIR with the MinGW-w64 toolchain file; the programs land at
# EXE and C_EXE. Prints
# SKIP_MARKER (the test is then reported skipped) when no cross compiler is
# installed, and fails when one is but the build does not succeed.
find_program(mingw_cxx NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++-posix)
if(NOT mingw_cxx)
  # A program left from an earlier build must not be taken for this one.
  file(REMOVE "${EXE}" "${C_EXE}")
  message("${SKIP_MARKER} no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++)")
  return()
endif()

get_filename_component(exe_dir "${EXE}" DIRECTORY)
set(make_program "")
if(MAKE_PROGRAM)
  set(make_program "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${BUILD_DIR}" -G "${GENERATOR}"
          --toolchain "${TOOLCHAIN}"
          -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_RUNTIME_OUTPUT_DIRECTORY_RELEASE=${exe_dir}
          -DLOGTABLE_BUILD_TESTS=OFF
          -DLOGTABLE_WARNINGS_AS_ERRORS=${WARNINGS_AS_ERRORS}
          ${make_program}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the Windows build failed")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --config Release --target logtable logtable-c --parallel
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "building logtable.exe and logtable-c.exe failed")
endif()
foreach(program IN ITEMS "${EXE}" "${C_EXE}")
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "the Windows build did not produce ${program}")
  endif()
endforeach()
