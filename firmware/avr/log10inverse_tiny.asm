; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10inverse.S by tools/gas_to_avra: do not edit.
; The form of log10inverse.asm for AVR cores without a multiplier
; (ATtiny): it sets LI_SHIFT_ADD and includes log10inverse.asm,
; which then multiplies by shifts and adds. Keep both files side by side.

.equ	LI_SHIFT_ADD = 1
.include "log10inverse.asm"
