; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10power.S by tools/gas_to_avra: do not edit.
; The form of log10power.asm for AVR cores without a multiplier
; (ATtiny): it sets PW_SHIFT_ADD and includes log10power.asm,
; which then multiplies by shifts and adds. Keep both files side by side.

.equ	PW_SHIFT_ADD = 1
.include "log10power.asm"
