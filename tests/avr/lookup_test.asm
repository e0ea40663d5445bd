; SPDX-License-Identifier: MIT
; The test program of the routines on an ATmega328P at 16 MHz, with the
; forms that multiply with mul: log10lookup.asm, log10precise.asm and
; log10power.asm, and log10text.asm. The program itself, which routine it
; calls and what it sends, is in lookup_test.inc.
;
; Assemble in a directory holding the generated logarithm.txt:
;   avra -I <firmware/avr> -I <this directory> lookup_test.asm

.device ATmega328P
.include "atmega328p_io.inc"

.cseg
.org 0
	rjmp	reset			; interrupts stay off: no vector table

.include "logarithm.txt"
.include "log10lookup.asm"
.include "log10power.asm"
.ifdef LT_PRECISE
.include "log10precise.asm"
.endif
.include "log10text.asm"
.include "lookup_test.inc"
