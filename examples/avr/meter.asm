; SPDX-License-Identifier: 0BSD
; A level meter for an ATmega328P at 16 MHz, as a firmware skeleton: the
; vector table, reset, the USART at 115200 baud (8N1) and a main loop that
; takes an x, looks up its level and sends a line "X: LEVEL dB", such as
; "2048: 0.00 dB". A meter reads x from its ADC, through a peak or RMS
; detector, and loops forever; this one takes its x from a list and, at
; the end of the list, sleeps with interrupts off, which ends a simulation.
;
; In a directory holding the logarithm.txt of "logtable DB0 DBMAX":
;   avra -I <this directory> meter.asm
; avra reads m328Pdef.inc, the part's registers, from its own folder.

.include "m328Pdef.inc"

.equ	F_CPU	= 16000000
.equ	BAUD	= 115200
.equ	UBRR	= (F_CPU / (8 * BAUD)) - 1	; with U2X0: 16, 2.1% fast

.def	index	= r16			; next x of the list
.def	temp	= r17

.dseg
text:	.byte	8			; log10text writes here

.cseg
.org 0
	jmp	reset
	; Every other vector: no interrupt is enabled, so one that fires
	; anyway is a fault, and restarts the program.
.org INT0addr
	jmp	bad_interrupt
.org INT1addr
	jmp	bad_interrupt
.org PCI0addr
	jmp	bad_interrupt
.org PCI1addr
	jmp	bad_interrupt
.org PCI2addr
	jmp	bad_interrupt
.org WDTaddr
	jmp	bad_interrupt
.org OC2Aaddr
	jmp	bad_interrupt
.org OC2Baddr
	jmp	bad_interrupt
.org OVF2addr
	jmp	bad_interrupt
.org ICP1addr
	jmp	bad_interrupt
.org OC1Aaddr
	jmp	bad_interrupt
.org OC1Baddr
	jmp	bad_interrupt
.org OVF1addr
	jmp	bad_interrupt
.org OC0Aaddr
	jmp	bad_interrupt
.org OC0Baddr
	jmp	bad_interrupt
.org OVF0addr
	jmp	bad_interrupt
.org SPIaddr
	jmp	bad_interrupt
.org URXCaddr
	jmp	bad_interrupt
.org UDREaddr
	jmp	bad_interrupt
.org UTXCaddr
	jmp	bad_interrupt
.org ADCCaddr
	jmp	bad_interrupt
.org ERDYaddr
	jmp	bad_interrupt
.org ACIaddr
	jmp	bad_interrupt
.org TWIaddr
	jmp	bad_interrupt
.org SPMRaddr
	jmp	bad_interrupt
.org INT_VECTORS_SIZE

.include "logarithm.txt"
.include "log10precise.asm"
.include "log10text.asm"

; The x values the loop measures, from table 0 to the top of table 2;
; db0 (log10rm) gives 0.00 dB.
xs:
	.dw	1, 3, 10, 64, 100, 1000, 1280, log10rm, 4096, 20480, 65535
xs_end:

bad_interrupt:
	jmp	0

reset:
	ldi	temp, high(RAMEND)
	out	SPH, temp
	ldi	temp, low(RAMEND)
	out	SPL, temp
	clr	r1			; zero, as the routines leave it

	ldi	temp, high(UBRR)
	sts	UBRR0H, temp
	ldi	temp, low(UBRR)
	sts	UBRR0L, temp
	ldi	temp, 1 << U2X0
	sts	UCSR0A, temp
	ldi	temp, 1 << TXEN0
	sts	UCSR0B, temp
	ldi	temp, (1 << UCSZ01) | (1 << UCSZ00)
	sts	UCSR0C, temp

	clr	index
main_loop:
	ldi	ZL, low(xs * 2)		; x = xs[index]
	ldi	ZH, high(xs * 2)
	add	ZL, index
	adc	ZH, r1
	add	ZL, index
	adc	ZH, r1
	lpm	r24, Z+
	lpm	r25, Z
	movw	r28, r24		; Y keeps x
	rcall	log10precise		; r25:r24 = level
	ldi	r22, low(text)
	ldi	r23, high(text)
	rcall	log10text

	movw	r24, r28
	rcall	put_decimal
	ldi	temp, ':'
	rcall	put
	ldi	temp, ' '
	rcall	put
	ldi	XL, low(text)
	ldi	XH, high(text)
	rcall	put_string
	ldi	ZL, low(db_suffix * 2)
	ldi	ZH, high(db_suffix * 2)
	rcall	put_flash_string

	inc	index
	cpi	index, xs_end - xs
	brlo	main_loop

	; The last byte must leave before the part sleeps.
	ldi	temp, (1 << TXC0) | (1 << U2X0)	; clears a stale TXC0
	sts	UCSR0A, temp
wait_sent:
	lds	temp, UCSR0A
	sbrs	temp, TXC0
	rjmp	wait_sent
	cli
	ldi	temp, (1 << SM1) | (1 << SE)	; power-down
	out	SMCR, temp
	sleep
	rjmp	wait_sent

db_suffix:
	.db	" dB", 10, 0, 0

; Sends temp. Changes r18.
put:
	lds	r18, UCSR0A
	sbrs	r18, UDRE0
	rjmp	put
	sts	UDR0, temp
	ret

; Sends the NUL-ended text at X, or in flash at Z.
put_string:
	ld	temp, X+
	tst	temp
	breq	put_done
	rcall	put
	rjmp	put_string
put_flash_string:
	lpm	temp, Z+
	tst	temp
	breq	put_done
	rcall	put
	rjmp	put_flash_string
put_done:
	ret

; Sends r25:r24 in decimal, without leading zeros. Changes r18 to r21,
; r24, r25, Z.
put_decimal:
	ldi	ZL, low(powers * 2)
	ldi	ZH, high(powers * 2)
	clr	r21			; 1 once a digit has been sent
put_next_power:
	lpm	r19, Z+			; r20:r19 = 10000, 1000, 100, 10, 1
	lpm	r20, Z+
	ldi	temp, '0'
put_count:
	cp	r24, r19
	cpc	r25, r20
	brlo	put_digit
	sub	r24, r19
	sbc	r25, r20
	inc	temp
	rjmp	put_count
put_digit:
	cpi	r19, 1			; the units digit, even 0
	breq	put_always
	cpi	temp, '0'
	brne	put_always
	tst	r21
	breq	put_skip
put_always:
	ldi	r21, 1
	rcall	put
put_skip:
	cpi	r19, 1
	brne	put_next_power
	ret

powers:
	.dw	10000, 1000, 100, 10, 1
