# SPDX-License-Identifier: MIT
# Remakes each avra routine (and its ATtiny form) from its GNU-syntax
# source into WORK_DIR and fails on any difference from the files in
# firmware/avr: an .asm edited by hand, or a .S changed without remaking.
#   cmake -DGAS_TO_AVRA=... -DSOURCE_DIR=... -DWORK_DIR=... -DROUTINES=name=prefix,... -P avra_routines_match.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
string(REPLACE "," ";" routines "${ROUTINES}")
set(stale)
foreach(routine IN LISTS routines)
  string(REPLACE "=" ";" parts "${routine}")
  list(GET parts 0 name)
  list(GET parts 1 prefix)
  execute_process(
    COMMAND ${GAS_TO_AVRA} --name firmware/avr-gcc/${name}.S --prefix ${prefix} --tiny ${WORK_DIR}/${name}_tiny.asm
            ${SOURCE_DIR}/firmware/avr-gcc/${name}.S ${WORK_DIR}/${name}.asm
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gas_to_avra refuses firmware/avr-gcc/${name}.S (status ${status}):\n${errors}")
  endif()
  foreach(file ${name}.asm ${name}_tiny.asm)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${file} ${SOURCE_DIR}/firmware/avr/${file}
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      list(APPEND stale firmware/avr/${file})
    endif()
  endforeach()
endforeach()
if(stale)
  list(JOIN stale ", " stale)
  message(FATAL_ERROR "not what gas_to_avra makes of firmware/avr-gcc: ${stale} "
                      "(remake them: cmake --build BUILD --target avra-routines; diff against ${WORK_DIR})")
endif()
message(STATUS "every avra routine is what gas_to_avra makes of its source")
