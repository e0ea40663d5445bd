; SPDX-License-Identifier: 0BSD
; log10power for AVR cores without a hardware multiplier (ATtiny): the
; same entry, registers in and out and level for every p as
; log10power.asm, with a shift-and-add multiply in place of mul.
;
; In:    r25:r24:r23:r22  p, unsigned (r22 the lowest byte)
; Out:   r25:r24          level, signed 8.8 dB (256 units per dB)
; Uses:  r18 to r27, r30, r31 (Z). No other register (r0 and r1 are left
;        alone), no RAM beyond the return address, no flags kept.
;
; The code is the one in log10power.asm, which this file includes: keep
; both files side by side, and include logarithm.txt (in the code segment)
; before this file.

.equ	PW_SHIFT_ADD = 1
.include "log10power.asm"
