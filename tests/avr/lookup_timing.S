/* SPDX-License-Identifier: MIT */
/* The timed call of the lookup routine for the avr-gcc test program: see
 * lookup_timing.h. r26 holds the first timer read across the call (both
 * routines leave it alone), every other register that the routine must
 * keep holds a value of its own, checked afterwards. The routine is
 * log10lookup, or log10precise with -D LT_PRECISE, each with the registers
 * it keeps. */
#include <avr/io.h>

#define LT_TIMER _SFR_MEM_ADDR(TCNT1L)

#ifdef LT_PRECISE
#define LT_ROUTINE log10precise
#else
#define LT_ROUTINE log10lookup
#endif

/* Beyond r2 to r17, r28 and r29, which every function keeps: r22, r23 and
 * r27 for log10lookup, r27 for log10precise (which changes r22 and r23). */
#ifdef LT_PRECISE
#define LT_KEPT 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 27, 28, 29
#else
#define LT_KEPT 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 22, 23, 27, 28, 29
#endif

	.section .bss
	.global	lookup_ticks
lookup_ticks:
	.skip	1
	.global	lookup_changed
lookup_changed:
	.skip	1

	.text
	.global	timed_lookup
timed_lookup:
	.irp	k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 28, 29
	push	r\k
	.endr
	.irp	k, LT_KEPT
	ldi	r30, 0x40 + \k
	mov	r\k, r30
	.endr

	lds	r26, LT_TIMER
	rcall	LT_ROUTINE
	lds	r18, LT_TIMER
	sub	r18, r26
	sts	lookup_ticks, r18

	mov	r31, r1			/* r1 must be zero again */
	.irp	k, LT_KEPT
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
	lds	r26, LT_TIMER
	lds	r24, LT_TIMER
	sub	r24, r26
	ret
