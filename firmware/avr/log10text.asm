; SPDX-License-Identifier: 0BSD
; log10text: a level in 8.8 dB as decimal text with two decimals, "-12.34",
; "0.00", "128.00", and a NUL after it.
;
; In:    r25:r24  level, signed 8.8 dB (as log10lookup gives it)
;        r23:r22  address of 8 bytes of RAM for the text
; Out:   r24      length of the text, 4 to 7 (the NUL not counted)
; Uses:  r18, r19, r20, r21, r22, r23, r25, r26, r27 (X), r30, SREG.
;        No other register (r0 and r1 are left alone), no RAM but the
;        text and the return address, no multiply: it runs on every AVR
;        with ld/st through X.
;
; The text is the level rounded to the nearest hundredth of a dB, halves
; up, with a minus sign only when that is below zero; README.md ("Levels
; as text") gives the rule and the arithmetic on the magnitude of the
; level, which this routine follows.

log10text:
	mov	r26, r22		; X = the text
	mov	r27, r23
	mov	r30, r22		; where it starts, for the length
	ldi	r18, 128		; rounding of the hundredths
	tst	r25
	brpl	lx_magnitude
	com	r25			; m = -level; -32768 gives 0x8000,
	neg	r24			; 128 whole dB
	sbci	r25, 0xFF
	ldi	r18, 127		; the magnitude rounds half down
lx_magnitude:
	; r23:r22 = 100 g + rounding = 64 g + 32 g + 4 g + rounding
	clr	r19			; zero, for carries
	mov	r20, r24
	clr	r21
	lsl	r20			; r21:r20 = 4 g
	rol	r21
	lsl	r20
	rol	r21
	mov	r22, r20
	mov	r23, r21
	add	r22, r18
	adc	r23, r19
	lsl	r20			; 32 g
	rol	r21
	lsl	r20
	rol	r21
	lsl	r20
	rol	r21
	add	r22, r20
	adc	r23, r21
	lsl	r20			; 64 g
	rol	r21
	add	r22, r20
	adc	r23, r21
	cpi	r23, 100		; r23 = hundredths, 0 to 100
	brlo	lx_sign
	clr	r23
	inc	r25
lx_sign:
	; A minus sign for a negative level that does not round to zero.
	cpi	r18, 127
	brne	lx_whole
	mov	r20, r25
	or	r20, r23
	breq	lx_whole
	ldi	r20, '-'
	st	X+, r20
lx_whole:
	; Whole dB, 0 to 128: a hundreds digit, then a tens digit unless it
	; would lead (r21 holds the tens digit that is left out).
	ldi	r21, '0'
	cpi	r25, 100
	brlo	lx_tens
	ldi	r20, '1'
	st	X+, r20
	subi	r25, 100
	clr	r21			; no tens digit leads now
lx_tens:
	ldi	r20, '0' - 1
lx_count_tens:
	inc	r20
	subi	r25, 10
	brcc	lx_count_tens
	cpse	r20, r21
	st	X+, r20
	subi	r25, -10 - '0'		; the units digit
	st	X+, r25
	ldi	r20, '.'
	st	X+, r20
	ldi	r20, '0' - 1		; hundredths, two digits
lx_count_tenths:
	inc	r20
	subi	r23, 10
	brcc	lx_count_tenths
	st	X+, r20
	subi	r23, -10 - '0'
	st	X+, r23
	st	X, r19			; NUL
	mov	r24, r26
	sub	r24, r30		; length
	ret
