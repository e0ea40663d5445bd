# SPDX-License-Identifier: MIT
# Compile options for the project's own targets; nothing here is global.

# The warnings the project's code is built with. The tests build the
# shipped C with avr-gcc under the same set (tests/avr, AVR_GCC_WARNINGS).
set(LOGTABLE_WARNINGS -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)

function(logtable_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  # The options are GCC's command line, which GCC and Clang take. CMake
  # names a front end only for compilers that have more than one: clang-cl
  # is Clang with MSVC's, which no build here uses.
  set(front_end ${CMAKE_CXX_COMPILER_FRONTEND_VARIANT})
  if(NOT front_end)
    set(front_end ${CMAKE_CXX_COMPILER_ID})
  endif()
  if(NOT front_end MATCHES "^(GNU|Clang|AppleClang)$")
    message(FATAL_ERROR "logtable builds with GCC or Clang (GCC's command line), not ${front_end}")
  endif()
  target_compile_options(${target} PRIVATE
    ${LOGTABLE_WARNINGS}
    # Each entry must be the same on every compiler: no fused multiply-add.
    -ffp-contract=off
    $<$<BOOL:${LOGTABLE_WARNINGS_AS_ERRORS}>:-Werror>)
  logtable_instrument_target(${target})
endfunction()

# The library's and the programs' own code throws nothing and catches
# nothing: compiled without exceptions, it needs no C++ runtime for
# unwinding either (clang++ otherwise names the personality routine of
# libstdc++ even in code with nothing to unwind). An exception from the
# C++ library, such as bad_alloc in include_file_text, still passes through to
# a caller that catches it. The tests keep exceptions.
function(logtable_no_exceptions target)
  target_compile_options(${target} PRIVATE -fno-exceptions)
endfunction()

# AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first
# report, when LOGTABLE_SANITIZE is on; with LOGTABLE_BUILD_FUZZERS also the
# coverage hooks that steer the fuzzer through the code under test.
# LOGTABLE_SANITIZED tells code that wants to do lighter work under them.
function(logtable_instrument_target target)
  if(LOGTABLE_SANITIZE)
    # GCC's undefined group leaves out float-cast-overflow (a double out of
    # the range of the integer it is converted to); Clang's has it already.
    set(sanitizers address,undefined,float-cast-overflow)
    target_compile_options(${target} PRIVATE
      -fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_definitions(${target} PRIVATE LOGTABLE_SANITIZED=1)
    # Public: whatever links an instrumented library, the installed package
    # included, needs the sanitizer runtimes too.
    target_link_options(${target} PUBLIC -fsanitize=${sanitizers})
  endif()
  if(LOGTABLE_BUILD_FUZZERS)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# One of the installed libraries, logtable::<name>: its sources, and its
# public headers, which are what gets installed (a header that only the
# library and its tests see stays in its src/); it links the libraries
# after LINKS publicly.
#   logtable_add_library(name SOURCES src/a.cpp HEADERS include/logtable/a.hpp LINKS logtable::design)
function(logtable_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;LINKS" ${ARGN})
  add_library(logtable_${name} ${ARG_SOURCES})
  add_library(logtable::${name} ALIAS logtable_${name})
  target_sources(logtable_${name} PUBLIC
    FILE_SET HEADERS
    BASE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/include
    FILES ${ARG_HEADERS})
  target_link_libraries(logtable_${name} PUBLIC ${ARG_LINKS})
  set_target_properties(logtable_${name} PROPERTIES EXPORT_NAME ${name})
  logtable_configure_target(logtable_${name})
  logtable_no_exceptions(logtable_${name})
endfunction()
