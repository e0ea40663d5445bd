; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10lookup.S by tools/gas_to_avra: do not edit.
; log10lookup: the level of a 16-bit x in 8.8 dB, read from the three
; tables that logtable writes and interpolated linearly between
; neighbouring entries.
;
; In:    r25:r24  x, unsigned, 0..log10rr2 (a larger x is read as log10rr2)
; Out:   r25:r24  level, signed 8.8 dB (256 units per dB); x = 0, which
;                 has no level, gives the floor -32768, below every level
; Uses:  r0, r18, r19, r20, r21, r30, r31 (Z); r1 is zero again on return.
;        No other register, no RAM beyond the return address, no flags kept.
;        Without the multiplier (LK_SHIFT_ADD): r18, r19, r20, r21, r30,
;        r31 (Z) only; r0 and r1 are left alone.
;
; The routine uses the tables' labels TLog10p1..3 and their symbols
; log10rs0, log10rr0, log10rs1, log10rr1 and log10rr2, and nothing else,
; so it fits any db0 and dbmax. The level is the straight line between the
; two entries around x, rounded to the nearest unit with halves going up.
; Both forms, with mul and mulsu or with shifts and adds, give the same
; level for every x of a table; only the time and the registers differ.
; The README of the avr folder gives the algorithm, both ways of
; multiplying and the cycles.
; This file serves parts with mul and mulsu (ATmega). For a core without a
; multiplier (ATtiny), include log10lookup_tiny.asm instead: it sets
; LK_SHIFT_ADD and includes this file, which then multiplies by shifts and
; adds.
;
; Include logarithm.txt (in the code segment) before this file.

.ifndef LK_SHIFT_ADD
.equ	LK_SHIFT_ADD = 0		; mul and mulsu
.endif

; Fraction bits the code below is written for.
.equ	LK_F0 = 1			; table 0, step log10rs0
.equ	LK_F1 = 4			; table 1, step log10rs1
.equ	LK_F2 = 8			; table 2, step 256

.if log10rs0 != (1 << LK_F0)
.error "log10lookup: table 0 step is not 2"
.endif
.if log10rs1 != (1 << LK_F1)
.error "log10lookup: table 1 step is not 16"
.endif
; Table 0 is indexed with the low byte of x alone, and each table's first x
; must be a whole number of its own steps, so that x and x - first x share
; their fraction bits.
.if log10rr0 > 255 || (log10rr0 % log10rs1) != 0 || (log10rr1 % (1 << LK_F2)) != 0
.error "log10lookup: segment limits do not fit the routine"
.endif

log10lookup:
	clr	r21			; zero, for carries
	; Above log10rr2 there is no entry to interpolate towards.
	ldi	r18, low(log10rr2)
	ldi	r19, high(log10rr2)
	cp	r18, r24
	cpc	r19, r25
	brsh	lk_pick
	movw	r24, r18
lk_pick:
	cpi	r24, low(log10rr0)
	ldi	r18, high(log10rr0)
	cpc	r25, r18
	brsh	lk_above0
	tst	r24
	breq	lk_zero

	; Table 0, x < log10rr0: entry x >> 1 lies at byte offset x & 0xFE,
	; the fraction is bit 0, scaled to bit 7.
	ldi	r30, low(TLog10p1 * 2)
	ldi	r31, high(TLog10p1 * 2)
	mov	r18, r24
	andi	r18, 0xFE
	add	r30, r18
	adc	r31, r21
.if LK_SHIFT_ADD
	mov	r20, r24		; the loop reads bit 0 only
	ldi	r21, LK_F0		; bits of t
.else
	clr	r20
	lsr	r24
	ror	r20
.endif
	rjmp	lk_interpolate

lk_zero:
	; The entry at x = 0 stands for x = 0.5, so that x = 1 interpolates
	; to its level; x = 0 itself gets the floor that the other routines
	; give to silence. r24 is already 0.
	ldi	r25, 0x80
	ret

lk_above0:
	cpi	r24, low(log10rr1)
	ldi	r18, high(log10rr1)
	cpc	r25, r18
	brsh	lk_table2

	; Table 1, log10rr0 <= x < log10rr1: with v = x - log10rr0, entry
	; v >> 4 lies at byte offset (v >> 3) & ~1, the fraction is v's low
	; nibble, scaled to the high nibble (with the multiplier).
	subi	r24, low(log10rr0)
	sbci	r25, high(log10rr0)
	mov	r20, r24
.if LK_SHIFT_ADD
	ldi	r21, LK_F1		; the loop reads bits 0 to 3 only
.else
	swap	r20
	andi	r20, 0xF0
.endif
	lsr	r25
	ror	r24
	lsr	r25
	ror	r24
	lsr	r25
	ror	r24
	andi	r24, 0xFE
	ldi	r30, low(TLog10p2 * 2)
	ldi	r31, high(TLog10p2 * 2)
	add	r30, r24
	adc	r31, r25
	rjmp	lk_interpolate

lk_table2:
	; Table 2, x >= log10rr1: entry (x - log10rr1) >> 8 is the high byte
	; of x less log10rr1 / 256, two bytes per entry; the fraction is the
	; low byte of x as it stands.
	mov	r20, r24
	subi	r25, high(log10rr1)
	ldi	r30, low(TLog10p3 * 2)
	ldi	r31, high(TLog10p3 * 2)
	add	r30, r25
	adc	r31, r21
	add	r30, r25
	adc	r31, r21
.if LK_SHIFT_ADD
	ldi	r21, LK_F2
.endif

	; Z points at e0, r20 holds the fraction t << (8 - f) (with the
	; multiplier) or t in its low bits and r21 their number f (without).
lk_interpolate:
	lpm	r24, Z+			; e0
	lpm	r25, Z+
	lpm	r18, Z+			; e1
	lpm	r19, Z
	sub	r18, r24		; d = e1 - e0
	sbc	r19, r25
.if LK_SHIFT_ADD
	; Z = d * t / 2^f, one bit of t at a time from the lowest: add d for
	; a one, then halve the 17-bit sum. The last bit halved away, bit
	; f - 1 of d * t, is left in the carry and rounds up. One cycle more
	; for each one bit of t.
	clr	r30
	clr	r31
lk_bit:
	lsr	r20			; next bit of t
	brcc	lk_halve
	add	r30, r18
	adc	r31, r19		; carry: bit 16 of the sum
lk_halve:
	ror	r31
	ror	r30			; carry: the bit halved away
	dec	r21
	brne	lk_bit			; dec and brne leave the carry
	adc	r24, r30		; y = e0 + step + rounding bit
	adc	r25, r31
.else
	; d * t = dh * t * 256 + dl * t; keep bits 8..23 of it plus 128.
	mul	r18, r20		; dl * t, unsigned
	mov	r18, r1
	lsl	r0			; bit 7 of the dropped byte rounds up
	adc	r18, r21
	mulsu	r19, r20		; dh * t, signed
	add	r0, r18
	adc	r1, r21
	add	r24, r0			; y = e0 + rounded step
	adc	r25, r1
	clr	r1
.endif
	ret
