# SPDX-License-Identifier: MIT
# Stops the Wine server of the prefix PREFIX that start_wine.cmake left
# running, and the services with it, once the test cases are done. Prints
# SKIP_MARKER when Wine is not installed.
find_program(wineserver NAMES wineserver wineserver64 PATHS /usr/lib/wine)
if(NOT wineserver)
  message("${SKIP_MARKER} Wine is not installed")
  return()
endif()
set(ENV{WINEPREFIX} "${PREFIX}")
# Status 1 when no server runs: nothing to stop.
execute_process(COMMAND "${wineserver}" -k OUTPUT_QUIET ERROR_QUIET)
