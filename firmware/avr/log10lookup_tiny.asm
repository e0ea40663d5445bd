; SPDX-License-Identifier: 0BSD
; log10lookup for AVR cores without a hardware multiplier (ATtiny): the
; same entry, registers in and out, clamp and level for every x as
; log10lookup.asm, with a shift-and-add multiply in place of mul and mulsu.
;
; In:    r25:r24  x, unsigned, 0..log10rr2 (a larger x is read as log10rr2)
; Out:   r25:r24  level, signed 8.8 dB (256 units per dB)
; Uses:  r18, r19, r20, r21, r30, r31 (Z). No other register (r0 and r1
;        are left alone), no RAM beyond the return address, no flags kept.
;
; The code is the one in log10lookup.asm, which this file includes: keep
; both files side by side, and include logarithm.txt (in the code segment)
; before this file.

.equ	LK_SHIFT_ADD = 1
.include "log10lookup.asm"
