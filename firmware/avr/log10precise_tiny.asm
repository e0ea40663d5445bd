; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10precise.S by tools/gas_to_avra: do not edit.
; The form of log10precise.asm for AVR cores without a multiplier
; (ATtiny): it sets LP_SHIFT_ADD and includes log10precise.asm,
; which then multiplies by shifts and adds. Keep both files side by side.

.equ	LP_SHIFT_ADD = 1
.include "log10precise.asm"
