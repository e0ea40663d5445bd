# SPDX-License-Identifier: MIT
# Whether a static PIE made with the flags in effect runs. A link check
# alone is not enough: with a sanitizer in the user's own compile or link
# flags the link succeeds, and the program then dies at its first
# instruction, since the sanitizers' runtimes need the dynamic loader.
# So a sanitizer flag turns it off, and where the build can run what it
# makes, a small static PIE over libm's log10 and stdio must also run and
# print what it should; a cross build trusts the link check.
function(logtable_static_pie_runs result)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}} ${CMAKE_EXE_LINKER_FLAGS}")
  if(flags MATCHES "-fsanitize")
    message(STATUS "Programs linked against shared libraries: the flags ask for a sanitizer")
    set(${result} OFF PARENT_SCOPE)
    return()
  endif()
  # Asked again only when the flags change.
  if(DEFINED LOGTABLE_STATIC_PIE_RUNS AND LOGTABLE_STATIC_PIE_FLAGS STREQUAL flags)
    set(${result} ${LOGTABLE_STATIC_PIE_RUNS} PARENT_SCOPE)
    return()
  endif()
  if(CMAKE_CROSSCOMPILING)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -static-pie static_pie_links)
    set(runs ${static_pie_links})
  else()
    set(probe ${CMAKE_CURRENT_BINARY_DIR}/static_pie_probe.cpp)
    file(WRITE ${probe} [[
#include <cmath>
#include <cstdio>
int main(int argc, char**) { return std::printf("%.0f\n", 20.0 * std::log10(10.0 * argc)) == 3 ? 0 : 1; }
]])
    try_run(run_status compiled ${CMAKE_CURRENT_BINARY_DIR}/static_pie_probe ${probe}
            LINK_OPTIONS -static-pie
            RUN_OUTPUT_VARIABLE output)
    set(runs OFF)
    if(compiled AND run_status EQUAL 0 AND output STREQUAL "20\n")
      set(runs ON)
    endif()
  endif()
  set(LOGTABLE_STATIC_PIE_RUNS ${runs} CACHE INTERNAL "A static PIE made with these flags runs")
  set(LOGTABLE_STATIC_PIE_FLAGS "${flags}" CACHE INTERNAL "The flags that LOGTABLE_STATIC_PIE_RUNS was found with")
  message(STATUS "Programs linked as static PIEs: ${runs}")
  set(${result} ${runs} PARENT_SCOPE)
endfunction()
