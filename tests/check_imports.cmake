# SPDX-License-Identifier: MIT
# What a program takes from elsewhere. FORMAT ELF or PE: fails unless every
# shared library that PROGRAM names is on the ALLOWED list (comma-separated):
# the NEEDED entries of an ELF program, read with readelf, or the DLLs that
# a Windows program imports, read with objdump. FORMAT STATIC: an ELF program
# linked whole, which must name no shared library and no program
# interpreter (readelf), and whose link MAP lists no member of an archive
# on the DENIED list (names without their .a). Prints SKIP_MARKER (the test
# is then reported skipped) when TOOL or PROGRAM is missing.
#   cmake -DTOOL=... -DFORMAT=ELF|PE -DPROGRAM=... -DALLOWED=a,b -DSKIP_MARKER=... -P check_imports.cmake
#   cmake -DTOOL=... -DFORMAT=STATIC -DPROGRAM=... -DMAP=... -DDENIED=a,b -DSKIP_MARKER=... -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT TOOL OR NOT EXISTS "${TOOL}")
  message("${SKIP_MARKER} no ${FORMAT} reader (readelf or objdump) found")
  return()
endif()
if(NOT EXISTS "${PROGRAM}")
  message("${SKIP_MARKER} ${PROGRAM} was not built")
  return()
endif()

if(FORMAT STREQUAL "STATIC")
  execute_process(COMMAND "${TOOL}" --dynamic --program-headers --wide "${PROGRAM}"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT listing MATCHES "LOAD")
    message(FATAL_ERROR "${TOOL} could not read the program headers of ${PROGRAM}\n${listing}")
  endif()
  if(listing MATCHES "\\(NEEDED\\)[^\n]*" OR listing MATCHES "INTERP[^\n]*")
    message(FATAL_ERROR "${PROGRAM} is not linked whole: ${CMAKE_MATCH_0}")
  endif()
  # The map's first section names each archive member the link took, at
  # the start of a line: /path/libc.a(printf.o).
  file(STRINGS "${MAP}" members REGEX "^[^ ]+\\.a\\([^)]*\\)")
  set(archives "")
  foreach(member IN LISTS members)
    string(REGEX REPLACE "^([^ ]+\\.a)\\(.*" "\\1" archive "${member}")
    get_filename_component(archive "${archive}" NAME)
    string(REGEX REPLACE "\\.a$" "" archive "${archive}")
    list(APPEND archives "${archive}")
  endforeach()
  list(REMOVE_DUPLICATES archives)
  if(NOT "libc" IN_LIST archives)
    message(FATAL_ERROR "${MAP} lists no member of libc.a: not what a link map was expected to show")
  endif()
  string(REPLACE "," ";" DENIED "${DENIED}")
  foreach(archive IN LISTS archives)
    if(archive IN_LIST DENIED)
      message(FATAL_ERROR "${PROGRAM} holds code of ${archive}.a, which it must not (${MAP})")
    endif()
  endforeach()
  message("${PROGRAM} is linked whole, from members of: ${archives}")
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
