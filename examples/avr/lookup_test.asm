; Test program for log10lookup on an ATmega328P at 16 MHz.
;
; Calls the routine for a list of x values and sends one line per call on
; USART0 (8N1, 2 Mbit/s):
;   "XXXX YYYY CC"   x, level (8.8 dB, two's complement) and the cycles
;                    of the call, rcall and ret included, all in hex
; then "END NNNN" with the number of lines sent, waits for the last byte
; to leave and sleeps with interrupts off, which ends a simulation.
;
; Assemble in a directory holding the generated logarithm.txt:
;   avra -I <this directory> lookup_test.asm

.device ATmega328P
.include "atmega328p_io.inc"

; Program state, kept clear of the registers that log10lookup uses.
.def	x_lo	= r2			; x of the next call
.def	x_hi	= r3
.def	last_lo	= r4			; last x of a sweep
.def	last_hi	= r5
.def	step_lo	= r6			; step of a sweep
.def	step_hi	= r7
.def	n_lo	= r8			; lines sent
.def	n_hi	= r9
.def	calib	= r10			; timer ticks of an empty measurement

.cseg
.org 0
	rjmp	reset			; interrupts stay off: no vector table

.include "logarithm.txt"
.include "log10lookup.asm"

; Single points: the ends of every table, db0 and its neighbours, the last
; entry below dbmax, dbmax, and 0xFFFF, which lies above dbmax unless
; dbmax is 65535.
lt_points:
	.dw	0, 1, 2, 3
	.dw	log10rr0 - 1, log10rr0, log10rr0 + 1
	.dw	log10rr1 - 1, log10rr1, log10rr1 + 1
	.dw	log10rm - 1, log10rm, (log10rm + 1) & 0xFFFF
	.dw	(log10rr2 & 0xFF00) - 1, log10rr2 & 0xFF00, log10rr2 - 1, log10rr2
	.dw	0xFFFF
lt_points_end:

; Sweeps: first x, step, last x. Every x of table 0 and the start of
; table 1; table 1 and the start of table 2 in steps of 7; table 2 in
; steps of 251, which walk through its fractions.
lt_sweeps:
	.dw	0, 1, log10rr0 + 2 * log10rs1
	.dw	log10rr0, 7, log10rr1 + 2 * 256
	.dw	log10rr1, 251, log10rr2
lt_sweeps_end:

reset:
	ldi	r16, low(RAMEND)
	out	SPL, r16
	ldi	r16, high(RAMEND)
	out	SPH, r16

	clr	r16
	sts	UBRR0H, r16
	sts	UBRR0L, r16
	ldi	r16, (1 << U2X0)
	sts	UCSR0A, r16
	ldi	r16, (1 << TXEN0)
	sts	UCSR0B, r16
	ldi	r16, (1 << UCSZ01) | (1 << UCSZ00)
	sts	UCSR0C, r16

	; Timer 1 counts CPU cycles. An empty measurement gives the ticks
	; that the reads themselves add.
	clr	r16
	sts	TCCR1A, r16
	ldi	r16, (1 << CS10)
	sts	TCCR1B, r16
	lds	r22, TCNT1L
	lds	r23, TCNT1H
	lds	r16, TCNT1L
	lds	r17, TCNT1H
	sub	r16, r22
	mov	calib, r16

	clr	n_lo
	clr	n_hi

	ldi	YL, low(lt_points * 2)
	ldi	YH, high(lt_points * 2)
lt_next_point:
	movw	ZL, YL
	lpm	x_lo, Z+
	lpm	x_hi, Z+
	movw	YL, ZL
	rcall	lt_measure
	cpi	YL, low(lt_points_end * 2)
	ldi	r16, high(lt_points_end * 2)
	cpc	YH, r16
	brne	lt_next_point

	ldi	YL, low(lt_sweeps * 2)
	ldi	YH, high(lt_sweeps * 2)
lt_next_sweep:
	movw	ZL, YL
	lpm	x_lo, Z+
	lpm	x_hi, Z+
	lpm	step_lo, Z+
	lpm	step_hi, Z+
	lpm	last_lo, Z+
	lpm	last_hi, Z+
	movw	YL, ZL
lt_sweep:
	rcall	lt_measure
	add	x_lo, step_lo
	adc	x_hi, step_hi
	brcs	lt_sweep_done		; past 0xFFFF
	cp	last_lo, x_lo
	cpc	last_hi, x_hi
	brsh	lt_sweep
lt_sweep_done:
	cpi	YL, low(lt_sweeps_end * 2)
	ldi	r16, high(lt_sweeps_end * 2)
	cpc	YH, r16
	brne	lt_next_sweep

	ldi	r16, 'E'
	rcall	lt_put
	ldi	r16, 'N'
	rcall	lt_put
	ldi	r16, 'D'
	rcall	lt_put
	ldi	r16, ' '
	rcall	lt_put
	mov	r17, n_hi
	rcall	lt_hex8
	mov	r17, n_lo
	rcall	lt_hex8
	ldi	r16, 10
	rcall	lt_put

	ldi	r16, (1 << TXC0)	; clear a stale flag, then wait for the
	sts	UCSR0A, r16		; last byte to be sent
lt_drain:
	lds	r16, UCSR0A
	sbrs	r16, TXC0
	rjmp	lt_drain
	cli
	ldi	r16, (1 << SM1) | (1 << SE)
	out	SMCR, r16
	sleep
	rjmp	lt_drain

; Calls log10lookup for x and sends its line.
lt_measure:
	movw	r24, x_lo
	lds	r22, TCNT1L
	lds	r23, TCNT1H
	rcall	log10lookup
	lds	r16, TCNT1L
	lds	r17, TCNT1H
	sub	r16, r22
	sub	r16, calib
	movw	r12, r24		; level
	mov	r11, r16		; cycles

	mov	r17, x_hi
	rcall	lt_hex8
	mov	r17, x_lo
	rcall	lt_hex8
	ldi	r16, ' '
	rcall	lt_put
	mov	r17, r13
	rcall	lt_hex8
	mov	r17, r12
	rcall	lt_hex8
	ldi	r16, ' '
	rcall	lt_put
	mov	r17, r11
	rcall	lt_hex8
	ldi	r16, 10
	rcall	lt_put

	ldi	r16, 1
	add	n_lo, r16
	clr	r16
	adc	n_hi, r16
	ret

; Sends r17 as two hex digits. Uses r16, r18.
lt_hex8:
	push	r17
	swap	r17
	rcall	lt_nibble
	pop	r17
lt_nibble:
	mov	r16, r17
	andi	r16, 0x0F
	cpi	r16, 10
	brlo	lt_digit
	subi	r16, 0 - ('A' - '0' - 10)
lt_digit:
	subi	r16, 0 - '0'
	; falls through

; Sends r16. Uses r18.
lt_put:
	lds	r18, UCSR0A
	sbrs	r18, UDRE0
	rjmp	lt_put
	sts	UDR0, r16
	ret
