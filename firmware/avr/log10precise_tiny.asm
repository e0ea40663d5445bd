; SPDX-License-Identifier: 0BSD
; log10precise for AVR cores without a hardware multiplier (ATtiny): the
; same entry, registers in and out and level for every x as
; log10precise.asm, with a shift-and-add multiply in place of mul.
;
; In:    r25:r24  x, unsigned
; Out:   r25:r24  level, signed 8.8 dB (256 units per dB)
; Uses:  r18 to r23, r30, r31 (Z) and SREG. No other register (r0 and r1
;        are left alone), no RAM beyond the return address.
;
; The code is the one in log10precise.asm, which this file includes: keep
; both files side by side, and include logarithm.txt (in the code segment)
; before this file.

.equ	LP_SHIFT_ADD = 1
.include "log10precise.asm"
