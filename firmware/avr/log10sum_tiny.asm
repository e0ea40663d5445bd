; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10sum.S by tools/gas_to_avra: do not edit.
; The form of log10sum.asm for AVR cores without a multiplier
; (ATtiny): it sets LS_SHIFT_ADD and includes log10sum.asm,
; which then multiplies by shifts and adds. Keep both files side by side.

.equ	LS_SHIFT_ADD = 1
.include "log10sum.asm"
