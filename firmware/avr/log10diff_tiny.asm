; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10diff.S by tools/gas_to_avra: do not edit.
; The form of log10diff.asm for AVR cores without a multiplier
; (ATtiny): it sets LD_SHIFT_ADD and includes log10diff.asm,
; which then multiplies by shifts and adds. Keep both files side by side.

.equ	LD_SHIFT_ADD = 1
.include "log10diff.asm"
