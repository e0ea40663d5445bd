; SPDX-License-Identifier: MIT
; Test program for log10lookup_tiny.asm on an ATtiny4313 at 16 MHz. The
; program itself, and what it sends, is in lookup_test.inc. The part has
; no multiplier, and avra refuses mul and mulsu for it.
;
; Assemble in a directory holding the generated logarithm.txt:
;   avra -I <this directory> lookup_test_tiny.asm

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
