# SPDX-License-Identifier: MIT
# The Arduino library, assembled in the build tree from its own files
# (firmware/arduino/logtable: the templates of library.properties and of
# the sketches' header, whose includes are the routines' headers),
# the avr-gcc routines (firmware/avr-gcc, which own them) and the sketches
# that the IDE lists as the library's examples (examples/arduino),
# with the table of the default pair written there by logtable-c:
#   arduino/logtable/                the library, as the Arduino tools want it
#   arduino/logtable-VERSION.zip     the same folder, for "Add .ZIP Library..."
# Both are built with the programs (target arduino-library).
set(LOGTABLE_ARDUINO_DB0 32768)
set(LOGTABLE_ARDUINO_DBMAX 65535)

set(arduino_dir ${PROJECT_BINARY_DIR}/arduino)
set(library_dir ${arduino_dir}/logtable)
set(library_source ${PROJECT_SOURCE_DIR}/firmware/arduino/logtable)
set(sketch_source ${PROJECT_SOURCE_DIR}/examples/arduino)
set(LOGTABLE_ARDUINO_ZIP ${arduino_dir}/logtable-${PROJECT_VERSION}.zip)
# The zip of an earlier version in the same build folder would be a second
# logtable-*.zip beside this one.
file(GLOB earlier_zips ${arduino_dir}/logtable-*.zip)
list(REMOVE_ITEM earlier_zips ${LOGTABLE_ARDUINO_ZIP})
if(earlier_zips)
  file(REMOVE ${earlier_zips})
endif()

# The files are those of ShippedFiles.cmake.
set(routines ${LOGTABLE_ARDUINO_ROUTINES})
set(own_files ${LOGTABLE_ARDUINO_OWN_FILES})
set(sketches ${LOGTABLE_ARDUINO_SKETCHES})

list(TRANSFORM LOGTABLE_ARDUINO_WRITTEN PREPEND ${library_dir}/ OUTPUT_VARIABLE outputs)
set(commands)
set(guard ${PROJECT_SOURCE_DIR}/cmake/ArduinoGuard.cmake)
foreach(file IN LISTS routines)
  list(APPEND outputs ${library_dir}/src/${file})
  if(file MATCHES "\\.S$")
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/firmware/avr-gcc/${file}
         -DOUT=${library_dir}/src/${file} -DFOR=avr -P ${guard})
  else()
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/firmware/avr-gcc/${file}
         ${library_dir}/src/${file})
  endif()
endforeach()
set(portable ${LOGTABLE_ARDUINO_PORTABLE})
foreach(file IN LISTS portable)
  list(APPEND outputs ${library_dir}/src/${file})
  if(file MATCHES "\\.c$")
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/firmware/c/${file}
         -DOUT=${library_dir}/src/${file} -DFOR=other -P ${guard})
  else()
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/firmware/c/${file}
         ${library_dir}/src/${file})
  endif()
endforeach()
list(TRANSFORM portable PREPEND ${PROJECT_SOURCE_DIR}/firmware/c/ OUTPUT_VARIABLE portable_sources)
foreach(file IN LISTS own_files)
  list(APPEND outputs ${library_dir}/${file})
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${library_source}/${file} ${library_dir}/${file})
endforeach()
foreach(file IN LISTS sketches)
  list(APPEND outputs ${library_dir}/examples/${file})
  list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy ${sketch_source}/${file} ${library_dir}/examples/${file})
endforeach()
list(TRANSFORM routines PREPEND ${PROJECT_SOURCE_DIR}/firmware/avr-gcc/ OUTPUT_VARIABLE routine_sources)
list(TRANSFORM own_files PREPEND ${library_source}/ OUTPUT_VARIABLE own_sources)
list(TRANSFORM sketches PREPEND ${sketch_source}/ OUTPUT_VARIABLE sketch_sources)

configure_file(${library_source}/library.properties.in ${arduino_dir}/library.properties @ONLY)
# The manifest of the other library manager, from the same version.
configure_file(${library_source}/library.json.in ${arduino_dir}/library.json @ONLY)
logtable_arduino_headers(headers)
set(LOGTABLE_ARDUINO_INCLUDES "")
foreach(header IN LISTS headers)
  string(APPEND LOGTABLE_ARDUINO_INCLUDES "#include \"${header}\"\n")
endforeach()
configure_file(${library_source}/src/logtable.h.in ${arduino_dir}/logtable.h @ONLY)

# A stale file from an earlier list would go into the zip and the package:
# the folder is made anew each time.
add_custom_command(
  OUTPUT ${outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${library_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${library_dir}/src
  COMMAND ${CMAKE_COMMAND} -E copy ${arduino_dir}/library.properties ${library_dir}/library.properties
  COMMAND ${CMAKE_COMMAND} -E copy ${arduino_dir}/library.json ${library_dir}/library.json
  COMMAND ${CMAKE_COMMAND} -E copy ${arduino_dir}/logtable.h ${library_dir}/src/logtable.h
  ${commands}
  COMMAND ${CMAKE_COMMAND} -E chdir ${library_dir}/src
          $<TARGET_FILE:logtable-c> ${LOGTABLE_ARDUINO_DB0} ${LOGTABLE_ARDUINO_DBMAX}
  DEPENDS logtable-c ${arduino_dir}/library.properties ${arduino_dir}/library.json ${arduino_dir}/logtable.h ${routine_sources} ${portable_sources} ${guard} ${own_sources} ${sketch_sources}
  COMMENT "Arduino library in ${library_dir}"
  VERBATIM)

add_custom_command(
  OUTPUT ${LOGTABLE_ARDUINO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${LOGTABLE_ARDUINO_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${LOGTABLE_ARDUINO_ZIP} --format=zip logtable
  WORKING_DIRECTORY ${arduino_dir}
  DEPENDS ${outputs}
  COMMENT "Arduino library as ${LOGTABLE_ARDUINO_ZIP}"
  VERBATIM)

add_custom_target(arduino-library ALL DEPENDS ${outputs} ${LOGTABLE_ARDUINO_ZIP})
set(LOGTABLE_ARDUINO_LIBRARY ${library_dir})
