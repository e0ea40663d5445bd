# Compile options for the project's own targets; nothing here is global.
function(logtable_configure_target target)
  target_compile_features(${target} PUBLIC cxx_std_17)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  # The options follow the command line the compiler takes, not its name:
  # clang-cl is Clang with MSVC's options. CMake names a front end only
  # for compilers that have more than one.
  set(front_end ${CMAKE_CXX_COMPILER_FRONTEND_VARIANT})
  if(NOT front_end)
    set(front_end ${CMAKE_CXX_COMPILER_ID})
  endif()
  if(front_end MATCHES "^(GNU|Clang|AppleClang)$")
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
      # Each entry must be the same on every compiler: no fused multiply-add.
      -ffp-contract=off
      $<$<BOOL:${LOGTABLE_WARNINGS_AS_ERRORS}>:-Werror>)
  elseif(front_end STREQUAL "MSVC")
    target_compile_options(${target} PRIVATE /W4 /fp:precise
      $<$<BOOL:${LOGTABLE_WARNINGS_AS_ERRORS}>:/WX>
      # clang-cl's /fp:precise allows fused multiply-add; cl's does not.
      $<$<CXX_COMPILER_ID:Clang>:/clang:-ffp-contract=off>)
    # Microsoft's C library deprecates fopen for fopen_s, which most other
    # C libraries lack; fopen stays, and /WX must not stop on it.
    target_compile_definitions(${target} PRIVATE _CRT_SECURE_NO_WARNINGS)
  endif()
  logtable_instrument_target(${target})
endfunction()

# AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first
# report, when LOGTABLE_SANITIZE is on; with LOGTABLE_BUILD_FUZZERS also the
# coverage hooks that steer the fuzzer through the code under test.
# LOGTABLE_SANITIZED tells code that wants to do lighter work under them.
function(logtable_instrument_target target)
  if(LOGTABLE_SANITIZE)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
      message(FATAL_ERROR "LOGTABLE_SANITIZE needs GCC or Clang")
    endif()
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
