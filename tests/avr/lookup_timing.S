/* SPDX-License-Identifier: MIT */
/* The timed call of log10lookup for the avr-gcc test program: see
 * lookup_timing.h. r22 holds the first timer read across the call (the
 * routine leaves it alone), every other register that the routine must
 * keep holds a value of its own, checked afterwards. */
#include <avr/io.h>

#define LT_TIMER _SFR_MEM_ADDR(TCNT1L)

	.section .bss
	.global	lookup_ticks
lookup_ticks:
	.skip	1
	.global	lookup_changed
lookup_changed:
	.skip	1

	.text
	.global	timed_log10lookup
timed_log10lookup:
	.irp	k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 28, 29
	push	r\k
	.endr
	.irp	k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 23, 26, 27, 28, 29
	ldi	r30, 0x40 + \k
	mov	r\k, r30
	.endr

	lds	r22, LT_TIMER
	rcall	log10lookup
	lds	r18, LT_TIMER
	sub	r18, r22
	sts	lookup_ticks, r18

	mov	r31, r1			/* r1 must be zero again */
	.irp	k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 23, 26, 27, 28, 29
	ldi	r30, 0x40 + \k
	eor	r30, r\k
	or	r31, r30
	.endr
	sts	lookup_changed, r31

	.irp	k, 29, 28, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2
	pop	r\k
	.endr
	ret

	.global	lookup_empty_ticks
lookup_empty_ticks:
	lds	r22, LT_TIMER
	lds	r24, LT_TIMER
	sub	r24, r22
	ret
