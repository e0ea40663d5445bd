# SPDX-License-Identifier: MIT
# The avra routines of firmware/avr are made from the GNU-syntax ones of
# firmware/avr-gcc by gas_to_avra (tools/) and checked in, so that the
# installed files are plain sources. Each routine: its name and the prefix
# of its local labels; it has an ATtiny form, NAME_tiny.asm.
#   cmake --build BUILD --target avra-routines   rewrites them from the .S
# The test avra_routines_match_their_source fails while one differs.
set(LOGTABLE_AVRA_ROUTINES log10lookup lk_ log10precise lp_ log10power pw_ log10inverse li_ log10sum ls_ log10diff ld_)

set(commands)
set(sources)
set(routines ${LOGTABLE_AVRA_ROUTINES})
while(routines)
  list(POP_FRONT routines name prefix)
  list(APPEND sources ${PROJECT_SOURCE_DIR}/firmware/avr-gcc/${name}.S)
  list(APPEND commands COMMAND $<TARGET_FILE:gas_to_avra> --name firmware/avr-gcc/${name}.S --prefix ${prefix}
       --tiny ${PROJECT_SOURCE_DIR}/firmware/avr/${name}_tiny.asm
       ${PROJECT_SOURCE_DIR}/firmware/avr-gcc/${name}.S ${PROJECT_SOURCE_DIR}/firmware/avr/${name}.asm)
endwhile()
add_custom_target(avra-routines ${commands} DEPENDS ${sources}
  COMMENT "The avra routines of firmware/avr from firmware/avr-gcc" VERBATIM)
add_dependencies(avra-routines gas_to_avra)
