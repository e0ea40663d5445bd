# SPDX-License-Identifier: MIT
# Creates the Wine prefix PREFIX once, so that the test cases start Wine in
# a ready prefix; a prefix made by an earlier run is kept (creating one
# takes seconds). Prints SKIP_MARKER (the test is then reported skipped)
# when Wine is not installed.
find_program(wine NAMES wine wine64)
if(NOT wine)
  message("${SKIP_MARKER} Wine is not installed")
  return()
endif()
if(EXISTS "${PREFIX}/system.reg")
  return()
endif()

set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
# No offer to install Mono or Gecko when a display is around.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
# The address space laid out the same every time, as the test cases start
# Wine (windows_test.cpp says why).
find_program(setarch NAMES setarch)
set(launcher "")
if(setarch)
  set(launcher "${setarch}" -R)
endif()
execute_process(COMMAND ${launcher} "${wine}" wineboot --init RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot failed in ${PREFIX}")
endif()
# Wait until the prefix is written out and the server has gone.
find_program(wineserver NAMES wineserver wineserver64 PATHS /usr/lib/wine)
if(wineserver)
  execute_process(COMMAND "${wineserver}" --wait)
endif()
if(NOT EXISTS "${PREFIX}/system.reg")
  message(FATAL_ERROR "Wine did not create its prefix in ${PREFIX}")
endif()
