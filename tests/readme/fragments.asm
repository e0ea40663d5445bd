; SPDX-License-Identifier: MIT
; A whole program for the ATmega328P around the avr folder's README lines
; (each fragment marked there stands here, line for line, in its order).
	.include "m328Pdef.inc"
	.dseg
text:	.byte	8
	.cseg
	rjmp	main			; reset
	.include "logarithm.txt"
	.include "log10lookup.asm"
	.include "log10precise.asm"
	.include "log10power.asm"
	.include "log10text.asm"
	.include "log10inverse.asm"
	.include "log10sum.asm"
main:	ldi	r16, low(4096)		; the stack pointer starts at RAMEND
	ldi	r17, high(4096)
	movw	r24, r16		; x
	rcall	log10lookup		; r25:r24 = level, 8.8 dB
	movw	r24, r16		; x
	rcall	log10precise		; r25:r24 = level, 8.8 dB
	clr	r18
	clr	r19
	movw	r22, r16		; p: r25:r24:r23:r22, r22 the lowest byte
	movw	r24, r18
	rcall	log10power		; r25:r24 = level, 8.8 dB
	movw	r24, r16
	rcall	log10lookup		; r25:r24 = level
	ldi	r22, low(text)		; 8 bytes of RAM
	ldi	r23, high(text)
	rcall	log10text		; r24 = length of the text
	ldi	r24, low(-1536)		; y = -6 dB
	ldi	r25, high(-1536)
	rcall	log10inverse		; r25:r24 = x, about db0 / 2
	movw	r18, r16
	movw	r24, r16		; a
	movw	r22, r18		; b
	rcall	log10sum		; r25:r24 = the sum, 8.8 dB
	sleep
