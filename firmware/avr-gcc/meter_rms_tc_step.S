/* SPDX-License-Identifier: 0BSD */
/* meter_rms_tc_step: meter_rms_tc_update in assembler, for avr-gcc on the
 * parts with the multiplier, from C and C++ through meter_rms_tc.h:
 *
 *     void meter_rms_tc_step(struct meter_rms_tc *rms, int16_t sample);
 *
 * The same state as meter_rms_tc_update after every sample, for every
 * coefficient and every shift s from 0 to 15: with d = sample^2 - m and
 * c the coefficient, n = fraction + c d, the mean square m takes the
 * whole units of n over 2^(16 + s) (rounded toward minus infinity) and
 * the fraction what is left (meter_rms_tc.h).
 *
 * In:    r25:r24  rms (mean_square at offset 0, fraction at 4,
 *                 coefficient at 8, shift at 10)
 *        r23:r22  sample, signed
 * Uses:  r0, r18 to r27, r30, r31 and SREG, which a called function may
 *        change; r1 is zero again on return. No RAM beyond the return
 *        address and the state.
 *
 * d is signed and |d| <= 2^30, so n is a signed 48-bit number. It is
 * built a byte of d at a time, low first: once d's byte i is multiplied
 * by both bytes of c, n's byte i is final, so bytes 0 and 1, the
 * fraction's low half, are stored on the way and only three bytes of n
 * are open at once. h = n >> 16 (arithmetic) is then shifted right by s
 * as a product by 2^u, u = 8 ceil(s / 8) - s, whose bytes from 1 up
 * (s from 1 to 8) or from 2 up (s from 9 to 15) are the step, and h's
 * bits below s, the fraction's upper half, are h & (2^s - 1).
 */
#if !defined(__AVR_HAVE_MOVW__) || defined(__AVR_TINY__)
#error "meter_rms_tc_step: the part lacks movw, or has the reduced core"
#endif

#ifndef __AVR_HAVE_MUL__
/* Without the multiplier the routine is a jump to the C, with its cost
 * and its stack, so that a program builds for every part. */
	.section .text.meter_rms_tc_step,"ax",@progbits
	.global	meter_rms_tc_step
	.type	meter_rms_tc_step, @function
meter_rms_tc_step:
#ifdef __AVR_HAVE_JMP_CALL__
	jmp	meter_rms_tc_update
#else
	rjmp	meter_rms_tc_update
#endif
	.size	meter_rms_tc_step, . - meter_rms_tc_step
#else

/* D: d, in place of the square; C: the coefficient; N2 to N5: n's bytes
 * 2 to 5 (N0 and N1 pass through r24 and r25 on their way to the state;
 * N5 takes d's byte 1 once it is used, where mulsu reaches it); Q: zero
 * once d's byte 0 is used; K: a byte between. */
#define D0 r18
#define D1 r19
#define D2 r20
#define D3 r21
#define C0 r22
#define C1 r23
#define N2 r26
#define N3 r27
#define N4 r24
#define N5 r19
#define Q r18
#define K r20
#define S r22
#define P r23

/* With t = \bits & 7, 2^t (power) and 2^(8 - t) (inverse, 1 for t = 0)
 * into \to, from bits 0 to 2 of \bits: a skip costs what the instruction
 * it skips would, so each takes 7 cycles for any t. */
.macro	power to, bits
	ldi	\to, 1
	sbrc	\bits, 1
	ldi	\to, 4
	sbrc	\bits, 0
	lsl	\to
	sbrc	\bits, 2
	swap	\to
.endm

.macro	inverse to, bits
	ldi	\to, 0x10
	sbrc	\bits, 1
	ldi	\to, 0x04
	sbrc	\bits, 0
	lsr	\to
	sbrs	\bits, 2
	swap	\to
.endm

/* The mean square plus the step \u3..\u0, back in the state. */
.macro	add_step u0, u1, u2, u3
	ldd	r0, Z + 0
	add	r0, \u0
	std	Z + 0, r0
	ldd	r0, Z + 1
	adc	r0, \u1
	std	Z + 1, r0
	ldd	r0, Z + 2
	adc	r0, \u2
	std	Z + 2, r0
	ldd	r0, Z + 3
	adc	r0, \u3
	std	Z + 3, r0
	clr	r1
	ret
.endm

	.section .text.meter_rms_tc_step,"ax",@progbits
	.global	meter_rms_tc_step
	.type	meter_rms_tc_step, @function
meter_rms_tc_step:
	movw	r30, r24
/* sample^2 into D3..D0: with sample = h * 256 + l (h signed, l
 * unsigned), h^2 * 65536 + 2 h l * 256 + l^2; fmulsu gives 2 h l in
 * r1:r0 and its sign, bit 16, in the carry, kept in r23. */
	mul	r22, r22
	movw	D0, r0
	muls	r23, r23
	movw	D2, r0
	fmulsu	r23, r22
	sbc	r23, r23
	add	D1, r0
	adc	D2, r1
	adc	D3, r23
/* d = sample^2 - m */
	ldd	r0, Z + 0
	sub	D0, r0
	ldd	r0, Z + 1
	sbc	D1, r0
	ldd	r0, Z + 2
	sbc	D2, r0
	ldd	r0, Z + 3
	sbc	D3, r0
	ldd	C0, Z + 8
	ldd	C1, Z + 9
/* d's byte 0: c D0 into r24, r25 and N2; the fraction's bytes 0 to 3
 * added, and n's byte 0 stored. */
	mul	D0, C0
	movw	r24, r0
	mul	D0, C1
	clr	Q
	add	r25, r0
	adc	r1, Q			/* r1 <= 0xFE after a mul: no carry out */
	mov	N2, r1
	ldd	r0, Z + 4
	add	r24, r0
	std	Z + 4, r24
	ldd	r0, Z + 5
	adc	r25, r0
	ldd	r0, Z + 6
	adc	N2, r0
	ldd	N3, Z + 7
	adc	N3, Q
/* d's byte 1: n's byte 1 stored; N4 opened. The fraction is below 2^31,
 * so N3 is at most 0x80 and its first carry cannot go on. */
	mul	D1, C0
	add	r25, r0
	adc	N2, r1
	adc	N3, Q
	mul	D1, C1
	clr	N4
	add	N2, r0
	adc	N3, r1
	adc	N4, Q
	std	Z + 5, r25
/* d's byte 2: N5 opened. */
	clr	N5
	mul	D2, C0
	add	N2, r0
	adc	N3, r1
	adc	N4, Q
	mul	D2, C1
	add	N3, r0
	adc	N4, r1
	adc	N5, Q
/* d's byte 3, signed: c D3's sign goes on into N5. */
	mulsu	D3, C0
	sbc	K, K			/* D2 is used: K takes the sign */
	add	N3, r0
	adc	N4, r1
	adc	N5, K
	mulsu	D3, C1
	add	N4, r0
	adc	N5, r1
/* h = N5..N2; s decides how many of its bytes the fraction keeps. */
	ldd	S, Z + 10
	cpi	S, 9
	brlo	.Lnarrow
/* s from 9 to 15: the fraction keeps N2 and N3 & (2^(s - 8) - 1); the
 * step is the bytes from 1 up of (N5:N4:N3) 2^u, u = 16 - s, N5 signed. */
	std	Z + 6, N2
	power	K, S			/* 2^(s - 8) */
	dec	K
	and	K, N3
	std	Z + 7, K
	inverse	P, S			/* 2^u */
	mul	N3, P
	mov	r21, r1
	mul	N4, P
	or	r21, r0
	mov	r20, r1
	mulsu	N5, P
	sbc	r18, r18		/* the product's sign, above it */
	or	r20, r0
	add_step r21, r20, r1, r18

/* s from 1 to 8: the fraction keeps N2 & (2^s - 1); the step is the
 * bytes from 1 up of h 2^u, u = 8 - s. s = 0 makes h the step. */
.Lnarrow:
	tst	S
	breq	.Lwhole
	power	K, S
	sbrc	S, 3
	clr	K			/* s = 8: 2^8, which dec takes to 0xFF */
	dec	K
	and	K, N2
	std	Z + 6, K
	std	Z + 7, Q
	inverse	P, S			/* 2^u */
	mul	N2, P
	mov	r21, r1
	mul	N3, P
	or	r21, r0
	mov	r20, r1
	mul	N4, P
	or	r20, r0
	mov	r22, r1
	mulsu	N5, P
	or	r22, r0
	add_step r21, r20, r22, r1

.Lwhole:
	std	Z + 6, Q
	std	Z + 7, Q
	add_step N2, N3, N4, N5
	.size	meter_rms_tc_step, . - meter_rms_tc_step
#endif
