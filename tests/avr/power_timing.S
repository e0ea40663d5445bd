/* SPDX-License-Identifier: MIT */
/* The timed call of log10power for the avr-gcc test program: see
 * power_timing.h. r17 holds the first timer read across the call (the
 * routine must keep it), every other register that the routine must keep
 * holds a value of its own, checked afterwards. */
#include <avr/io.h>

#define PT_TIMER _SFR_MEM_ADDR(TCNT1L)

	.section .bss
	.global	power_ticks
power_ticks:
	.skip	1
	.global	power_changed
power_changed:
	.skip	1

	.text
	.global	timed_log10power
timed_log10power:
	.irp	k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 28, 29
	push	r\k
	.endr
	.irp	k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 28, 29
	ldi	r30, 0x40 + \k
	mov	r\k, r30
	.endr

	lds	r17, PT_TIMER
	rcall	log10power
	lds	r18, PT_TIMER
	sub	r18, r17
	sts	power_ticks, r18

	mov	r31, r1			/* r1 must be zero again */
	.irp	k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 28, 29
	ldi	r30, 0x40 + \k
	eor	r30, r\k
	or	r31, r30
	.endr
	sts	power_changed, r31

	.irp	k, 29, 28, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2
	pop	r\k
	.endr
	ret
