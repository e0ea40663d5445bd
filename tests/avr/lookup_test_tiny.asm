; SPDX-License-Identifier: MIT
; The test program of the routines on an ATtiny4313 at 16 MHz, with the
; forms that multiply by shifts and adds: log10lookup_tiny.asm,
; log10precise_tiny.asm and log10power_tiny.asm, and log10text.asm. The
; program itself, which routine it calls and what it sends, is in
; lookup_test.inc. The part has no multiplier, and avra refuses mul and
; mulsu for it.
;
; Assemble in a directory holding the generated logarithm.txt:
;   avra -I <firmware/avr> -I <this directory> lookup_test_tiny.asm

.device ATtiny4313
.include "attiny4313_io.inc"

.cseg
.org 0
	rjmp	reset			; interrupts stay off: no vector table

.include "logarithm.txt"
.include "log10lookup_tiny.asm"
.include "log10power_tiny.asm"
.ifdef LT_PRECISE
.include "log10precise_tiny.asm"
.endif
.include "log10text.asm"
.include "lookup_test.inc"
