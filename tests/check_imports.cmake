# SPDX-License-Identifier: MIT
# Fails unless every shared library that PROGRAM names is on the ALLOWED
# list (comma-separated): the NEEDED entries of an ELF program, read with
# readelf, or the DLLs that a Windows program imports, read with objdump.
# Prints SKIP_MARKER (the test is then reported skipped) when TOOL or
# PROGRAM is missing.
#   cmake -DTOOL=... -DFORMAT=ELF|PE -DPROGRAM=... -DALLOWED=a,b -DSKIP_MARKER=... -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT TOOL OR NOT EXISTS "${TOOL}")
  message("${SKIP_MARKER} no ${FORMAT} reader (readelf or objdump) found")
  return()
endif()
if(NOT EXISTS "${PROGRAM}")
  message("${SKIP_MARKER} ${PROGRAM} was not built")
  return()
endif()
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
if(FORMAT STREQUAL "ELF")
  execute_process(COMMAND "${TOOL}" --dynamic --wide "${PROGRAM}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  set(entry_pattern "\\(NEEDED\\)[^[]*\\[([^]]+)\\]")
else()
  execute_process(COMMAND "${TOOL}" -p "${PROGRAM}" OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  set(entry_pattern "DLL Name: ([^\n]+)")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "${entry_pattern}" entries "${listing}")
if(NOT entries)
  message(FATAL_ERROR "${PROGRAM} names no shared library at all: not what ${TOOL} was expected to show\n${listing}")
endif()
set(names "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "${entry_pattern}" "\\1" name "${entry}")
  string(STRIP "${name}" name)
  list(APPEND names "${name}")
  if(NOT name IN_LIST ALLOWED)
    message(FATAL_ERROR "${PROGRAM} needs ${name}; only ${ALLOWED} are allowed")
  endif()
endforeach()
message("${PROGRAM} needs: ${names}")
