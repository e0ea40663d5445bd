# SPDX-License-Identifier: MIT
# What logtable ships, listed once. The install rules (Install.cmake), the
# Arduino library and its zip (ArduinoLibrary.cmake), the install test
# (tests/package) and the package check (.ci/package.sh) all take it from
# here. Only variables and a function, so that a script can read it too:
#   cmake -DLIST_TO=FILE -P cmake/ShippedFiles.cmake
# writes every path that an install holds under its prefix, one a line.

set(LOGTABLE_PROGRAMS logtable logtable-c)
set(LOGTABLE_MAN_PAGES logtable.1 logtable-c.1)  # of doc/
set(LOGTABLE_DOCUMENTS README.md CHANGES.md)     # of the top folder

# The routines and include files that firmware builds use, by folder of
# firmware/, installed in share/logtable/FOLDER/ with the folder's README
# in share/doc/logtable/FOLDER/. The arduino folder's only when the build
# makes the Arduino library.
set(LOGTABLE_FIRMWARE_FOLDERS avr avr-gcc c arduino)
set(LOGTABLE_FIRMWARE_avr
  log10lookup.asm log10lookup_tiny.asm log10precise.asm log10precise_tiny.asm log10power.asm log10power_tiny.asm
  log10text.asm
  log10inverse.asm log10inverse_tiny.asm log10sum.asm log10sum_tiny.asm log10diff.asm log10diff_tiny.asm)
set(LOGTABLE_FIRMWARE_avr-gcc
  log10lookup.S log10lookup.h log10precise.S log10precise.h log10power.S log10power.h log10text.c log10text.h
  meter_bar.c meter_bar.h meter_offset.h meter_peak.c meter_peak.h meter_rms.c meter_rms.h meter_rms_step.S meter_rms_step.h meter_rms_tc.c meter_rms_tc.h meter_rms_tc_step.S meter_smooth.c meter_smooth.h meter_snapshot.S meter_snapshot.h meter_vu.c meter_vu.h
  meter_weighting.c meter_weighting.h meter_weighting_rates.h meter_weighting_step.S meter_weighting_step.h
  meter_leq.c meter_leq.h meter_range.h meter_sound_level.c meter_sound_level.h meter_time_weighting_step.S meter_calibration.h
  stop_after_sending.h
  log10inverse.S log10inverse.h log10sum.S log10sum.h log10diff.S log10diff.h log10gain.c log10gain.h
  meter_agc.c meter_agc.h)
set(LOGTABLE_FIRMWARE_c
  log10levels.h log10lookup.c log10lookup.h log10precise.c log10precise.h log10power.c log10power.h log10tables.c
  log10sum.c log10sum.h log10sum_of.h log10diff.c log10diff.h log10diff_of.h log10inverse.c log10inverse.h log10inverse_of.h
  meter_rms_step.c meter_rms_tc_step.c meter_weighting_step.c meter_time_weighting_step.c meter_snapshot.c)
set(LOGTABLE_FIRMWARE_arduino Makefile)

# The example programs, by folder of examples/, installed in
# share/logtable/examples/FOLDER/, apart from the routines (an example has
# its own main, and a build may take all of a routines' folder), with the
# folder's README as share/doc/logtable/FOLDER/examples.md. The Arduino
# sketches are in the library.
set(LOGTABLE_EXAMPLES_avr meter.asm)
set(LOGTABLE_EXAMPLES_avr-gcc app.c)
set(LOGTABLE_EXAMPLES_c)
set(LOGTABLE_EXAMPLES_arduino)

# The Arduino library, share/arduino/libraries/logtable/: the avr-gcc
# routines and helpers in src/ (all but stop_after_sending.h, which ends a
# simulated program), the sketches of examples/arduino in examples/, and
# the files the build writes there from templates of
# firmware/arduino/logtable (logtable.h includes every header of the
# routines). Its own files, copied as they are, are none today.
set(LOGTABLE_ARDUINO_OWN_FILES)
set(LOGTABLE_ARDUINO_ROUTINES ${LOGTABLE_FIRMWARE_avr-gcc})
list(REMOVE_ITEM LOGTABLE_ARDUINO_ROUTINES stop_after_sending.h)
set(LOGTABLE_ARDUINO_SKETCHES Levels/Levels.ino Meter/Meter.ino Volume/Volume.ino SoundLevel/SoundLevel.ino AutoGain/AutoGain.ino)
# The portable C of firmware/c, which boards other than AVR ones build in
# place of the assembler routines (their headers are the avr-gcc ones).
set(LOGTABLE_ARDUINO_PORTABLE log10levels.h log10lookup.c log10precise.c log10power.c log10tables.c
  log10inverse.c log10inverse_of.h log10sum.c log10sum_of.h log10diff.c log10diff_of.h
  meter_rms_step.c meter_rms_tc_step.c meter_weighting_step.c meter_time_weighting_step.c meter_snapshot.c)
set(LOGTABLE_ARDUINO_TEMPLATES library.properties.in library.json.in src/logtable.h.in)
set(LOGTABLE_ARDUINO_WRITTEN library.properties library.json src/logarithm.h src/logtable.h)

# The headers of the library's routines, which src/logtable.h includes.
function(logtable_arduino_headers out)
  set(headers ${LOGTABLE_ARDUINO_ROUTINES})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  list(SORT headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The Arduino library's files, relative to its folder.
function(logtable_arduino_library_files out)
  set(files ${LOGTABLE_ARDUINO_WRITTEN} ${LOGTABLE_ARDUINO_OWN_FILES})
  foreach(file IN LISTS LOGTABLE_ARDUINO_ROUTINES LOGTABLE_ARDUINO_PORTABLE)
    list(APPEND files src/${file})
  endforeach()
  foreach(file IN LISTS LOGTABLE_ARDUINO_SKETCHES)
    list(APPEND files examples/${file})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Every file that an install holds under its prefix, less the C++
# libraries, their headers and their CMake package (the library package's,
# which their targets own); WITH_ARDUINO says whether the build makes the
# Arduino library. The folders are GNUInstallDirs' where it is loaded,
# their defaults otherwise.
function(logtable_shipped_paths out with_arduino)
  if(NOT DEFINED CMAKE_INSTALL_DATADIR)
    set(CMAKE_INSTALL_BINDIR bin)
    set(CMAKE_INSTALL_MANDIR share/man)
    set(CMAKE_INSTALL_DATADIR share)
    set(CMAKE_INSTALL_DOCDIR share/doc/logtable)
  endif()
  set(paths)
  foreach(program IN LISTS LOGTABLE_PROGRAMS)
    list(APPEND paths ${CMAKE_INSTALL_BINDIR}/${program})
  endforeach()
  foreach(page IN LISTS LOGTABLE_MAN_PAGES)
    list(APPEND paths ${CMAKE_INSTALL_MANDIR}/man1/${page})
  endforeach()
  foreach(document IN LISTS LOGTABLE_DOCUMENTS)
    list(APPEND paths ${CMAKE_INSTALL_DOCDIR}/${document})
  endforeach()
  foreach(folder IN LISTS LOGTABLE_FIRMWARE_FOLDERS)
    if(folder STREQUAL "arduino" AND NOT with_arduino)
      continue()
    endif()
    foreach(file IN LISTS LOGTABLE_FIRMWARE_${folder})
      list(APPEND paths ${CMAKE_INSTALL_DATADIR}/logtable/${folder}/${file})
    endforeach()
    foreach(file IN LISTS LOGTABLE_EXAMPLES_${folder})
      list(APPEND paths ${CMAKE_INSTALL_DATADIR}/logtable/examples/${folder}/${file})
    endforeach()
    list(APPEND paths ${CMAKE_INSTALL_DOCDIR}/${folder}/README.md ${CMAKE_INSTALL_DOCDIR}/${folder}/examples.md)
  endforeach()
  if(with_arduino)
    logtable_arduino_library_files(library_files)
    foreach(file IN LISTS library_files)
      list(APPEND paths ${CMAKE_INSTALL_DATADIR}/arduino/libraries/logtable/${file})
    endforeach()
  endif()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT LIST_TO)
    message(FATAL_ERROR "usage: cmake -DLIST_TO=FILE -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  logtable_shipped_paths(paths ON)
  list(JOIN paths "\n" text)
  file(WRITE "${LIST_TO}" "${text}\n")
endif()
