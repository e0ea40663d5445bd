; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10lookup.S by tools/gas_to_avra: do not edit.
; The form of log10lookup.asm for AVR cores without a multiplier
; (ATtiny): it sets LK_SHIFT_ADD and includes log10lookup.asm,
; which then multiplies by shifts and adds. Keep both files side by side.

.equ	LK_SHIFT_ADD = 1
.include "log10lookup.asm"
