/* SPDX-License-Identifier: 0BSD */
/* meter_time_weighting_step: meter_time_weighting_update in assembler, for
 * avr-gcc, from C and C++ through meter_sound_level.h:
 *
 *     uint32_t meter_time_weighting_step(struct meter_time_weighting *t, uint32_t eighths);
 *
 * The same state as meter_time_weighting_update after every block, for
 * every coefficient and every shift s from 1 to 15: with the distance
 * d = eighths * 65536 - m and c the coefficient, m moves by
 * ((d >> s) * c) >> 16, each shift rounding toward minus infinity. It
 * gives the new mean square in eighths, m >> 16.
 *
 * In:    r25:r24  t (mean_square at offset 0, coefficient at 8, shift
 *                 at 10)
 *        r23:r20  eighths
 * Out:   r25:r22  the new mean square in eighths
 * Uses:  r0, r18 to r27, r30, r31 and SREG, which a called function may
 *        change; r1 is zero again on return. Pushes r16, r17, r28 and
 *        r29 (and r15 on a part without the multiplier) and restores them.
 *
 * m never leaves 0 to 2^48: each step takes it toward eighths * 65536 by
 * at most half the way (c / 2^(16 + s) < 1 / 2), and eighths < 2^32. So
 * the state's top two bytes are zero, d is a signed 56-bit number and
 * q = d >> s a signed 48-bit one. With the multiplier, q * c is built a
 * column of bytes at a time, low first, in three bytes that turn round:
 * column k's byte is final once the products of q's bytes k and k - 1
 * are in, and its register then takes column k + 3. The products of q's
 * signed top byte are by mulsu, whose sign (in the carry) goes into the
 * top column; columns 2 to 7 are the step. Without it, the step is 16
 * rounds of adding q where c has a bit and halving, toward minus infinity
 * each time, which is (q * c) >> 16 itself. The step, a signed 48-bit
 * number, goes into the state's six low bytes.
 */
#if !defined(__AVR_HAVE_MOVW__) || defined(__AVR_TINY__)
#error "meter_time_weighting_step: the part lacks movw, or has the reduced core"
#endif

/* Q0 to Q5: d, then q, then the step's bytes (with the multiplier, in
 * place of q's used ones; mulsu reaches Q5, C0 and C1); Q6: d's sign
 * byte; C0, C1: the coefficient; S: the shift; ZERO; SIGN: a signed
 * product's high byte's sign. The columns turn round r24, r25 and r26.
 * Without the multiplier the sum is A0 to A6, Q_SIGN q's sign byte and
 * ROUNDS the rounds left. */
#define Q0 r18
#define Q1 r19
#define Q2 r20
#define Q3 r21
#define Q4 r22
#define Q5 r23
#define Q6 r24
#define C0 r16
#define C1 r17
#define S r26
#define ZERO r27
#define SIGN r30
#define A0 r0
#define A1 r1
#define A2 r26
#define A3 r27
#define A4 r30
#define A5 r31
#define A6 r25
#define Q_SIGN r15
#define ROUNDS r24

/* column k += q_i * c_j (r1:r0), into the column registers lo, hi, carry */
.macro product q, c, lo, hi, carry
	mul	\q, \c
	add	\lo, r0
	adc	\hi, r1
	adc	\carry, ZERO
.endm

/* d >>= 8, its sign byte kept */
.macro shift_byte
	mov	Q0, Q1
	mov	Q1, Q2
	mov	Q2, Q3
	mov	Q3, Q4
	mov	Q4, Q5
	mov	Q5, Q6
.endm

	.section .text.meter_time_weighting_step,"ax",@progbits
	.global	meter_time_weighting_step
	.type	meter_time_weighting_step, @function
meter_time_weighting_step:
#ifndef __AVR_HAVE_MUL__
	push	r15
#endif
	push	r16
	push	r17
	push	r28
	push	r29
	movw	r28, r24
	clr	ZERO
	/* d = eighths * 65536 - m: eighths sits in d's bytes 2 to 5 */
	ld	r0, Y
	clr	Q0
	sub	Q0, r0
	ldd	r0, Y + 1
	clr	Q1
	sbc	Q1, r0
	ldd	r0, Y + 2
	sbc	Q2, r0
	ldd	r0, Y + 3
	sbc	Q3, r0
	ldd	r0, Y + 4
	sbc	Q4, r0
	ldd	r0, Y + 5
	sbc	Q5, r0
	sbc	Q6, Q6
	/* q = d >> s: a byte at once for s from 8; then r = s mod 8 bits,
	 * one at a time up to 4, and from 5 as (d << (8 - r)) >> 8, which
	 * keeps d inside its 56 bits (d needs 49) */
	ldd	S, Y + 10
	cpi	S, 8
	brlo	2f
	shift_byte
	subi	S, 8
2:
	cpi	S, 5
	brlo	4f
	subi	S, 8
3:
	lsl	Q0
	rol	Q1
	rol	Q2
	rol	Q3
	rol	Q4
	rol	Q5
	rol	Q6
	inc	S
	brne	3b
	shift_byte
	rjmp	6f
5:
	asr	Q6
	ror	Q5
	ror	Q4
	ror	Q3
	ror	Q2
	ror	Q1
	ror	Q0
4:
	subi	S, 1
	brcc	5b
6:
	ldd	C0, Y + 8
	ldd	C1, Y + 9
#ifdef __AVR_HAVE_MUL__
	/* q * c, columns 0 to 7 in r24, r25, r26 turning round */
	clr	r24
	clr	r25
	clr	r26
	product	Q0, C0, r24, r25, r26		/* column 0 */
	clr	r24
	product	Q1, C0, r25, r26, r24		/* column 1 */
	product	Q0, C1, r25, r26, r24
	clr	r25
	product	Q2, C0, r26, r24, r25		/* column 2 */
	product	Q1, C1, r26, r24, r25
	mov	Q0, r26				/* the step's byte 0 */
	clr	r26
	product	Q3, C0, r24, r25, r26		/* column 3 */
	product	Q2, C1, r24, r25, r26
	mov	Q1, r24
	clr	r24
	product	Q4, C0, r25, r26, r24		/* column 4 */
	product	Q3, C1, r25, r26, r24
	mov	Q2, r25
	clr	r25
	mulsu	Q5, C0				/* column 5: q's top byte is signed */
	sbc	SIGN, SIGN
	add	r26, r0
	adc	r24, r1
	adc	r25, SIGN
	product	Q4, C1, r26, r24, r25
	mov	Q3, r26
	mulsu	Q5, C1				/* column 6, and 7 */
	add	r24, r0
	adc	r25, r1
	mov	Q4, r24
	mov	Q5, r25
#else
	/* (q * c) >> 16: for each bit of c, low first, the sum plus q where
	 * the bit is 1, halved */
	mov	Q_SIGN, Q5
	lsl	Q_SIGN
	sbc	Q_SIGN, Q_SIGN
	clr	A0
	clr	A1
	movw	A2, A0
	movw	A4, A0
	clr	A6
	ldi	ROUNDS, 16
7:
	lsr	C1
	ror	C0
	brcc	8f
	add	A0, Q0
	adc	A1, Q1
	adc	A2, Q2
	adc	A3, Q3
	adc	A4, Q4
	adc	A5, Q5
	adc	A6, Q_SIGN
8:
	asr	A6
	ror	A5
	ror	A4
	ror	A3
	ror	A2
	ror	A1
	ror	A0
	dec	ROUNDS
	brne	7b
	movw	Q0, A0
	movw	Q2, A2
	movw	Q4, A4
	clr	ZERO
#endif
	/* m += the step; m stays below 2^48 */
	ld	r0, Y
	add	Q0, r0
	st	Y, Q0
	ldd	r0, Y + 1
	adc	Q1, r0
	std	Y + 1, Q1
	ldd	r0, Y + 2
	adc	Q2, r0
	std	Y + 2, Q2
	ldd	r0, Y + 3
	adc	Q3, r0
	std	Y + 3, Q3
	ldd	r0, Y + 4
	adc	Q4, r0
	std	Y + 4, Q4
	ldd	r0, Y + 5
	adc	Q5, r0
	std	Y + 5, Q5
	std	Y + 6, ZERO
	std	Y + 7, ZERO
	movw	r24, Q4
	movw	r22, Q2
	clr	r1
	pop	r29
	pop	r28
	pop	r17
	pop	r16
#ifndef __AVR_HAVE_MUL__
	pop	r15
#endif
	ret
	.size	meter_time_weighting_step, . - meter_time_weighting_step
