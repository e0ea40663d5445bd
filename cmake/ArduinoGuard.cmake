# SPDX-License-Identifier: MIT
# A routine of the Arduino library, copied from its source with a guard
# around it, so that every board's build compiles every file of src/ (as the
# Arduino tools do) and sees only what its compiler can build: the AVR
# assembler routines on AVR boards alone, the portable C on every other.
#   cmake -DIN=SOURCE -DOUT=FILE -DFOR=avr|other -P ArduinoGuard.cmake
file(READ "${IN}" text)
if(FOR STREQUAL "avr")
  set(head "/* The Arduino library builds this assembler routine for AVR boards\n * only; other boards get the portable C of the same level. */\n#if defined(__AVR__)\n")
  set(tail "#endif /* __AVR__ */\n")
else()
  set(head "/* The Arduino library builds this portable C for boards other than\n * AVR ones, which get the assembler routine of the same level. */\n#if !defined(__AVR__)\n")
  # An empty translation unit is not C: AVR builds get a declaration.
  set(tail "#else\ntypedef int logtable_portable_c_is_for_other_boards;\n#endif /* __AVR__ */\n")
endif()
# The licence line stays the first.
string(FIND "${text}" "\n" end)
math(EXPR end "${end} + 1")
string(SUBSTRING "${text}" 0 ${end} licence)
string(SUBSTRING "${text}" ${end} -1 rest)
file(WRITE "${OUT}" "${licence}${head}${rest}${tail}")
