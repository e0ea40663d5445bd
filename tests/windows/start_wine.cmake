# SPDX-License-Identifier: MIT
# Creates the Wine prefix PREFIX once, so that the test cases start Wine in
# a ready prefix; a prefix made by an earlier run is kept (creating one
# takes seconds). Then starts the prefix's Wine server and its services to
# stay up until stop_wine.cmake stops them (below says why). Prints
# SKIP_MARKER (the test is then reported skipped) when Wine is not
# installed.
find_program(wine NAMES wine wine64)
find_program(wineserver NAMES wineserver wineserver64 PATHS /usr/lib/wine)
if(NOT wine OR NOT wineserver)
  message("${SKIP_MARKER} Wine is not installed")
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

if(NOT EXISTS "${PREFIX}/system.reg")
  execute_process(COMMAND ${launcher} "${wine}" wineboot --init RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "wineboot failed in ${PREFIX}")
  endif()
  # Wait until the prefix is written out and the server has gone.
  execute_process(COMMAND "${wineserver}" --wait)
  if(NOT EXISTS "${PREFIX}/system.reg")
    message(FATAL_ERROR "Wine did not create its prefix in ${PREFIX}")
  endif()
endif()

# Left to itself the server starts with the first Wine program of the
# prefix and shuts down as soon as the last has ended (Debian's wineserver
# starts it with -p0): the test cases, in several processes and in rounds of
# runs, would start programs while it shuts down, and a program that
# connects just then has its connection reset ("recvmsg: Connection reset
# by peer"). So one server stays up for all of them: -p (no timeout) after
# Debian's -p0 wins. A server that an interrupted run left is stopped first.
execute_process(COMMAND "${wineserver}" -k OUTPUT_QUIET ERROR_QUIET)
# Nothing of ctest's for the server and the services to hold: ctest would
# wait for the streams to close.
execute_process(COMMAND "${wineserver}" -p
  INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the Wine server for ${PREFIX} did not start (status ${result})")
endif()
# The first program starts the services, which stay with the server.
execute_process(COMMAND ${launcher} "${wine}" wineboot
  INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "wineboot failed in ${PREFIX} (status ${result})")
endif()
