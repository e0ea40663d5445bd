/* SPDX-License-Identifier: MIT */
/* The timed call of the routine under test for the avr-gcc test programs,
 * held to the routine's promise as the avra test program holds it
 * (lookup_test.inc): see guarded_call.h. The routine is log10lookup,
 * log10precise with -D LT_PRECISE, log10power with -D LT_POWER,
 * log10inverse with -D LT_INVERSE, log10sum with -D LT_SUM, log10diff
 * with -D LT_DIFF,
 * meter_rms_step with -D LT_RMS_STEP, meter_rms_tc_step with
 * -D LT_RMS_TC_STEP. */
#include <avr/io.h>

#include "guarded_call.h"

#define LT_TIMER _SFR_MEM_ADDR(TCNT1L)
#define LT_SPL _SFR_IO_ADDR(SPL)
#define LT_SPH _SFR_IO_ADDR(SPH)

#if defined(LT_RMS_STEP)
#define LT_ROUTINE meter_rms_step
#elif defined(LT_RMS_TC_STEP)
#define LT_ROUTINE meter_rms_tc_step
#elif defined(LT_SUM)
#define LT_ROUTINE log10sum
#elif defined(LT_DIFF)
#define LT_ROUTINE log10diff
#elif defined(LT_POWER)
#define LT_ROUTINE log10power
#elif defined(LT_PRECISE)
#define LT_ROUTINE log10precise
#elif defined(LT_INVERSE)
#define LT_ROUTINE log10inverse
#else
#define LT_ROUTINE log10lookup
#endif

#if LT_KEEP & ((1 << 18) | (1 << 20) | (1 << 21) | (1 << 24) | (1 << 25))
#error "guarded_call: r18 holds the time after the call, r20 and r21 its check, r25:r24 the routine's inputs"
#endif
#if LT_R1_ZERO && (LT_KEEP & (1 << 1))
#error "guarded_call: r1 cannot both be kept and come back zero"
#endif

	.section .bss
	.global	call_registers
call_registers:
	.skip	32
	.global	call_ticks
call_ticks:
	.skip	1
	.global	call_failed
call_failed:
	.skip	1
start:
	.skip	1

	.text
/* The inputs are the routine's own: x in r25:r24, p (or a and b) in r25
 * to r22, or the state's address in r25:r24 and a sample in r23:r22. */
	.global	guarded_call
guarded_call:
	push	r0
	.irp	k, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 28, 29
	push	r\k
	.endr
	in	r30, LT_SPL		/* the 8 bytes below the routine's return address */
	in	r31, LT_SPH
	sbiw	r30, 1
	ldi	r16, 8
	ldi	r17, LT_UNTOUCHED
1:	st	-Z, r17
	dec	r16
	brne	1b

	.irp	k, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
	.if	(LT_KEEP >> \k) & 1
	ldi	r16, 0x40 + \k
	mov	r\k, r16
	.endif
	.endr
#if LT_R1_ZERO
	clr	r1
#endif
	.irp	k, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
	.if	(LT_KEEP >> \k) & 1
	ldi	r\k, 0x40 + \k
	.endif
	.endr

	lds	r16, LT_TIMER
	sts	start, r16
	ldi	r16, 0x50		/* r16's own value */
	rcall	LT_ROUTINE
	lds	r18, LT_TIMER

	.irp	k, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
	sts	call_registers + \k, r\k
	.endr
#if LT_R1_ZERO
	mov	r21, r1			/* r21 = 0 when every kept register is back */
#else
	clr	r21
#endif
	.irp	k, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
	.if	(LT_KEEP >> \k) & 1
	ldi	r20, 0x40 + \k
	eor	r20, r\k
	or	r21, r20
	.endif
	.endr
	lds	r19, start
	sub	r18, r19
	sts	call_ticks, r18
	in	r30, LT_SPL
	in	r31, LT_SPH
	sbiw	r30, 1
	ldi	r16, 8
	clr	r17
2:	ld	r19, -Z
	cpi	r19, LT_UNTOUCHED
	breq	3f
	ser	r17
3:	dec	r16
	brne	2b
	or	r17, r21
	sts	call_failed, r17

	.irp	k, 29, 28, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2
	pop	r\k
	.endr
	pop	r0
	clr	r1
	ret

/* The same steps without the call. */
	.global	guarded_empty_ticks
guarded_empty_ticks:
	push	r16
	lds	r16, LT_TIMER
	sts	start, r16
	ldi	r16, 0x50
	lds	r24, LT_TIMER
	lds	r16, start
	sub	r24, r16
	pop	r16
	ret
