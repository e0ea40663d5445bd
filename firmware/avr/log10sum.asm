; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10sum.S by tools/gas_to_avra: do not edit.
; log10sum: the power sum of two 8.8 dB levels,
;
;     10 * log10(10^(a / 10 dB) + 10^(b / 10 dB)),
;
; the level of two uncorrelated signals together: two channels, the
; bands of a spectrum, a signal and its noise.
;
; In:    r25:r24  a, r23:r22  b, signed 8.8 dB (256 units per dB)
; Out:   r25:r24  the sum, signed 8.8 dB, at most 32767; -32768 (silence,
;                 the floor of every routine) adds nothing: a and
;                 -32768 give a, two of them -32768
; Uses:  r0, r18 to r25, r30, r31 (Z) and SREG; r1 is zero again on
;        return. No other register, no RAM beyond the return address.
;        Without the multiplier (LS_SHIFT_ADD): the same less r0 and r1,
;        which are left alone.
;
; The sum is m + F(d), m the larger level, d the difference, F(d) =
; 10 * log10(1 + 10^(-d / 2560)) * 256 units, which falls from 770.6 at
; d = 0 below a quarter of a unit at d = 0x2500. A table holds a straight
; line for each 128 d from 128 i, three bytes: the low byte of a whole
; number A; c, whose low two bits are A's high ones and which, whole,
; rounds; and D, the fall over the 128 d in half units. With t = d mod 128,
;
;     sum = m + A - floor((D * t + c) / 256):
;
; one multiply, whose low byte takes c and whose high byte is then the
; step. The generator picks each line's three bytes by trying them all.
;
; The host model, logtable/level_sum.hpp, gives the same sum for every a
; and b and works out the table (tools/routine_tables writes it below);
; both forms, with mul or with shifts and adds, give the same sum, only
; the time differs. The README of the avr folder gives the error and the
; cycles.
; This file serves parts with mul (ATmega). For a core without a
; multiplier (ATtiny), include log10sum_tiny.asm instead: it sets
; LS_SHIFT_ADD and includes this file, which then multiplies by shifts and
; adds.

.ifndef LS_SHIFT_ADD
.equ	LS_SHIFT_ADD = 0		; mul
.endif

; From d = LS_END up, F(d) is below a quarter of a unit: the sum is m.
.equ	LS_END = 0x2500
; The least m that leaves room for d below LS_END above silence.
.equ	LS_QUIET = (-32768 + LS_END)

log10sum:
	movw	r18, r24
	sub	r18, r22
	sbc	r19, r23		; d = a - b
	brge	ls_ordered
	movw	r24, r22		; b is the larger: m = b, d = b - a
	neg	r19
	neg	r18
	sbci	r19, 0
ls_ordered:
	; m = r25:r24, d = r19:r18, 0 to 65535
	cpi	r19, high(LS_END)
	brsh	ls_m
	; Silence, -32768, as the smaller level leaves d below LS_END only
	; where m is below LS_QUIET: only there is it looked for.
	cpi	r25, high(LS_QUIET)
	brlt	ls_faint
ls_line:
	lsl	r18
	rol	r19			; i = d / 128
	lsr	r18			; t = d mod 128
.if LS_SHIFT_ADD
	clr	r23
	mov	r30, r19		; Z = the line: 3 i
	ldi	r31, 0
	lsl	r30
	rol	r31
	add	r30, r19
	adc	r31, r23
.else
	ldi	r21, 3
	mul	r19, r21
	movw	r30, r0			; Z = the line: 3 i
.endif
	subi	r30, low(-(ls_lines * 2))
	sbci	r31, high(-(ls_lines * 2))
	lpm	r20, Z+			; A, low byte
	lpm	r21, Z+			; c
	lpm	r22, Z			; D
.if LS_SHIFT_ADD
	; D t in r23:r18, one bit of t at a time from the lowest: add D for
	; a one, then halve, the bit halved away taking the place of t's;
	; t's eighth bit is 0, and only halves.
	ldi	r30, 7
	lsr	r18
ls_bit:
	brcc	ls_halve
	add	r23, r22
ls_halve:
	ror	r23
	ror	r18
	dec	r30
	brne	ls_bit			; dec and brne leave the carry
	lsr	r23
	ror	r18
	add	r18, r21		; + c, the carry to the high byte
	andi	r21, 3			; A, high byte
	sbc	r20, r23		; A - floor((D t + c) / 256)
	sbci	r21, 0
.else
	mul	r22, r18
	add	r0, r21			; + c, the carry to the high byte
	andi	r21, 3			; A, high byte
	sbc	r20, r1			; A - floor((D t + c) / 256)
	sbci	r21, 0
	clr	r1
.endif
	add	r24, r20
	adc	r25, r21
	brvs	ls_max
ls_m:
	ret
ls_max:
	ldi	r24, 0xFF		; above 32767
	ldi	r25, 0x7F
	ret
ls_faint:
	; the smaller level, m - d: silence gives m
	movw	r20, r24
	sub	r20, r18
	sbc	r21, r19
	subi	r21, 0x80
	or	r20, r21
	breq	ls_m
	rjmp	ls_line

	; The lines, from tools/routine_tables.
ls_lines:
; The tables: begin
	.db	3, 227, 125, 196, 78, 117, 138, 178, 110, 83, 198, 102
	.db	32, 254, 95, 240, 181, 89, 195, 49, 82, 154, 53, 76
	.db	116, 41, 70, 81, 1, 64, 49, 65, 59, 20, 157, 54
	.db	249, 152, 49, 224, 0, 45, 202, 84, 41, 182, 164, 37
	.db	163, 36, 33, 147, 192, 30, 132, 200, 27, 118, 68, 25
	.db	106, 172, 22, 95, 156, 20, 85, 140, 18, 76, 128, 16
	.db	68, 156, 14, 61, 176, 13, 54, 92, 11, 48, 20, 10
	.db	43, 56, 9, 39, 208, 8, 34, 8, 7, 31, 144, 7
	.db	28, 236, 6, 25, 248, 5, 22, 128, 5, 20, 240, 4
	.db	17, 124, 2, 15, 92, 2, 14, 156, 3, 12, 84, 2
	.db	11, 80, 3, 10, 128, 3, 9, 180, 2, 8, 156, 2
	.db	7, 92, 2, 6, 0, 0, 6, 244, 1, 5, 148, 1
	.db	4, 0, 0, 4, 0, 0, 4, 252, 1, 3, 0, 0
	.db	3, 12, 2, 2, 0, 0, 2, 0, 0, 2, 0, 0
	.db	2, 0, 0, 2, 104, 3, 1, 0, 0, 1, 0, 0
	.db	1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0
	.db	1, 0, 0, 1, 0, 0, 1, 136, 1, 0, 0, 0
	.db	0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
	.db	0, 0, 0, 0, 0, 0
; The tables: end
