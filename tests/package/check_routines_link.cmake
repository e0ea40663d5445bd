# SPDX-License-Identifier: MIT
# Installs the build tree into a scratch prefix and links every C and
# assembler file of its share/logtable/avr-gcc/ with a program's own main,
# as a build that takes the whole routines' folder does: an example
# program there, with a main of its own, fails the link. Prints SKIP_MARKER
# where avr-gcc is missing.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DSKIP_MARKER=... -P check_routines_link.cmake
cmake_minimum_required(VERSION 3.25)
find_program(AVR_GCC avr-gcc)
if(NOT AVR_GCC)
  message("${SKIP_MARKER} avr-gcc is not installed")
  return()
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
function(step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}")
  endif()
endfunction()
file(MAKE_DIRECTORY "${WORK_DIR}")
step(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/prefix")
set(routines "${WORK_DIR}/prefix/share/logtable/avr-gcc")
file(GLOB sources "${routines}/*.c" "${routines}/*.S")
if(NOT "${routines}/log10precise.S" IN_LIST sources)
  message(FATAL_ERROR "${routines}: no log10precise.S among ${sources}")
endif()
step("${WORK_DIR}/prefix/bin/logtable-c" 32768 65535)
file(WRITE "${WORK_DIR}/main.c" "#include \"log10precise.h\"\nvolatile int16_t level;\nint main(void)\n{\n    level = log10precise(4096);\n}\n")
step(${AVR_GCC} -mmcu=atmega328p -Os -I. -I "${routines}" -o program.elf main.c ${sources})
list(LENGTH sources count)
message("share/logtable/avr-gcc/: ${count} C and assembler files, linked with a main of the program's own")
