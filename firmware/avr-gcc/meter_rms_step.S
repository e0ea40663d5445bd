/* SPDX-License-Identifier: 0BSD */
/* meter_rms_step: meter_rms_update in assembler, for avr-gcc, from C and
 * C++ through meter_rms_step.h:
 *
 *     void meter_rms_step(struct meter_rms *rms, int16_t sample);
 *
 * The same state as meter_rms_update after every sample, for every shift
 * k from 0 to 31: the mean square m takes the whole units of
 * d = sample^2 - m + r over 2^k (rounded toward minus infinity), and the
 * rest r what is left (meter_rms.h).
 *
 * In:    r25:r24  rms (mean_square at offset 0, fraction at 4, shift at 8,
 *                 factor at 9)
 *        r23:r22  sample, signed
 * Uses:  r0, r18 to r27, r30, r31 and SREG, which a called function may
 *        change; r1 is zero again on return. No RAM beyond the return
 *        address and the state.
 *
 * With n = ceil(k / 8) bytes of fraction and e = 8n - k, r is kept as its
 * low bytes r_low (n - 1 of them) and its top bits t, moved up by e into
 * the top byte: t 2^e. So d' = sample^2 - m + r_low gives the new r_low,
 * its low n - 1 bytes, and h = d' >> 8(n - 1) (arithmetic) the rest:
 * d / 2^k = (h + t) / 2^(8 - e) = (h 2^e + t 2^e) / 2^8, whose low byte is
 * the new top byte and whose bytes above it the step, the top byte added
 * where a shift would be. k = 0 makes m the square.
 *
 * The state's factor, 2^e, set by meter_rms_init, saves working it out;
 * two compares on k go to the code for n, which reads the state through
 * Z, n = 3 first. With the multiplier the square is three products and
 * h 2^e products by 2^e; without it, the square is a shift-and-add
 * product and h 2^e e single shifts.
 */
#if !defined(__AVR_HAVE_MOVW__) || defined(__AVR_TINY__)
#error "meter_rms_step: the part lacks movw, or has the reduced core"
#endif

/* X: the square, d', then the step, bytes 0 to 3; M: the mean square,
 * read once the sample is squared; F: 2^e, or e, from the table; T: a
 * byte between. With the multiplier, F and X3 are in r16 to r23, where
 * mulsu takes them, and F in a register that the square leaves alone. */
#ifdef __AVR_HAVE_MUL__
#define X0 r24
#define X1 r25
#define X2 r20
#define X3 r21
#define M0 r22
#define M1 r23
#define M2 r26
#define M3 r27
#define F r18
#define T r19
#else
#define X0 r18
#define X1 r19
#define X2 r20
#define X3 r21
#define M0 r22
#define M1 r23
#define M2 r24
#define M3 r25
#define F r27
#define T r26
#endif

#ifndef __AVR_HAVE_MUL__
/* |sample| into r23:r22 (-32768 gives 0x8000), then its square into
 * X3..X0 by shifts and adds: the multiplier in X1:X0 is shifted out to the
 * right bit by bit as the product comes in from the left. r1 is zero
 * throughout. The square is the same for every k, so it comes before the
 * table. */
.macro	square
	sbrs	r23, 7
	rjmp	1f
	neg	r23
	neg	r22
	sbc	r23, r1
1:	movw	X0, r22
	clr	X2
	clr	X3
	lsr	X1
	ror	X0
	.rept	16
	brcc	2f
	add	X2, r22
	adc	X3, r23
2:	ror	X3
	ror	X2
	ror	X1
	ror	X0
	.endr
.endm

#endif

	.section .text.meter_rms_step,"ax",@progbits
	.global	meter_rms_step
	.type	meter_rms_step, @function
#ifdef __AVR_HAVE_MUL__
/* sample^2 into X3..X0, and r_low's low byte with it where one is given:
 * with sample = h * 256 + l (h signed, l unsigned), h^2 * 65536 + 2 h l *
 * 256 + l^2. fmulsu gives 2 h l in r1:r0 and its sign, bit 16, in the
 * carry, kept in r23 (h is no longer needed). */
.macro	square low
	mul	r22, r22
	movw	X0, r0
	muls	r23, r23
	movw	X2, r0
	fmulsu	r23, r22
	sbc	r23, r23
.ifb \low
	add	X1, r0
.else
	add	X0, \low
	adc	X1, r0
.endif
	adc	X2, r1
	adc	X3, r23
.endm

/* The mean square into M3..M0, and d' = X - M. */
.macro	difference
	ldd	M0, Z + 0
	ldd	M1, Z + 1
	ldd	M2, Z + 2
	ldd	M3, Z + 3
	sub	X0, M0
	sbc	X1, M1
	sbc	X2, M2
	sbc	X3, M3
.endm

/* The new top byte, \lo (h 2^e's low byte) + t 2^e (at \at), stored; its
 * carry goes into the step. */
.macro	top lo, at
	ldd	r0, Z + \at
	add	r0, \lo
	std	Z + \at, r0
.endm

.macro	store
	std	Z + 0, M0
	std	Z + 1, M1
	std	Z + 2, M2
	std	Z + 3, M3
	ret
.endm

.macro	step0
	square
	clr	r1
	std	Z + 0, X0
	std	Z + 1, X1
	std	Z + 2, X2
	std	Z + 3, X3
	ret

.endm

/* n = 1: h = d', all four bytes; h 2^e is 40 bits: byte 0 = lo(X0 f),
 * byte i = hi(X(i-1) f) | lo(Xi f), byte 4 = hi(X3 f) with X3 signed
 * (mulsu); the high and low parts of neighbours share no bit, so | adds
 * them. The step is bytes 1 to 4. */
.macro	step1
	square
	difference
	mul	X0, F
	mov	T, r0
	mov	X0, r1
	mul	X1, F
	or	X0, r0
	mov	X1, r1
	mul	X2, F
	or	X1, r0
	mov	X2, r1
	mulsu	X3, F
	or	X2, r0
	mov	X3, r1
	top	T, 4
	clr	r1
	adc	M0, X0
	adc	M1, X1
	adc	M2, X2
	adc	M3, X3
	store

.endm

/* n = 2: r_low is byte 0, h = X3..X1; the step is bytes 1 to 3 of h 2^e
 * and its sign (after mulsu, the carry). */
.macro	step2
	ldd	T, Z + 4
	square	T
	difference
	std	Z + 4, X0
	mul	X1, F
	mov	X0, r0
	mov	X1, r1
	mul	X2, F
	or	X1, r0
	mov	X2, r1
	mulsu	X3, F
	or	X2, r0
	mov	X3, r1
	sbc	F, F
	top	X0, 5
	clr	r1
	adc	M0, X1
	adc	M1, X2
	adc	M2, X3
	adc	M3, F
	store

.endm

/* n = 3: r_low is bytes 0 and 1, h = X3:X2. */
.macro	step3
	square
	difference
	ldd	T, Z + 4
	ldd	r0, Z + 5
	add	X0, T
	adc	X1, r0
	ldi	T, 0
	adc	X2, T
	adc	X3, T
	std	Z + 4, X0
	std	Z + 5, X1
	mul	X2, F
	mov	X0, r0
	mov	X2, r1
	mulsu	X3, F
	or	X2, r0
	mov	X3, r1
	sbc	F, F
	top	X0, 6
	clr	r1
	adc	M0, X2
	adc	M1, X3
	adc	M2, F
	adc	M3, F
	store

.endm

/* n = 4: r_low is bytes 0 to 2, h = X3. */
.macro	step4
	square
	difference
	ldd	T, Z + 4
	ldd	r0, Z + 5
	ldd	r1, Z + 6
	add	X0, T
	adc	X1, r0
	adc	X2, r1
	ldi	T, 0
	adc	X3, T
	std	Z + 4, X0
	std	Z + 5, X1
	std	Z + 6, X2
	mulsu	X3, F
	sbc	F, F
	ldd	T, Z + 7
	add	T, r0
	std	Z + 7, T
	adc	M0, r1
	adc	M1, F
	adc	M2, F
	adc	M3, F
	clr	r1
	store
.endm
#else
.macro	difference
	ldd	M0, Z + 0
	ldd	M1, Z + 1
	ldd	M2, Z + 2
	ldd	M3, Z + 3
	sub	X0, M0
	sbc	X1, M1
	sbc	X2, M2
	sbc	X3, M3
.endm

/* r_low's bytes, from Z + 4 on, added to X from X0 up, the carry on to
 * X3, and the new ones stored. */
.macro	low_bytes n
	ldd	r0, Z + 4
	add	X0, r0
.if \n >= 2
	ldd	r0, Z + 5
	adc	X1, r0
.endif
.if \n >= 3
	ldd	r0, Z + 6
	adc	X2, r0
.endif
.if \n < 2
	adc	X1, r1
.endif
.if \n < 3
	adc	X2, r1
.endif
	adc	X3, r1
	std	Z + 4, X0
.if \n >= 2
	std	Z + 5, X1
.endif
.if \n >= 3
	std	Z + 6, X2
.endif
.endm

/* h 2^e: h from byte \first of X up to X3, and its sign in T above
 * them, shifted left once for each shift right that F = 2^e takes to
 * drop its bit. */
.macro	shift_up first
	mov	T, X3
	lsl	T
	sbc	T, T
	rjmp	2f
1:
.if \first == 0
	lsl	X0
	rol	X1
	rol	X2
.elseif \first == 1
	lsl	X1
	rol	X2
.elseif \first == 2
	lsl	X2
.endif
.if \first == 3
	lsl	X3
.else
	rol	X3
.endif
	rol	T
2:	lsr	F
	brcc	1b
.endm

.macro	store
	std	Z + 0, M0
	std	Z + 1, M1
	std	Z + 2, M2
	std	Z + 3, M3
	ret
.endm

.macro	step0
	std	Z + 0, X0
	std	Z + 1, X1
	std	Z + 2, X2
	std	Z + 3, X3
	ret

.endm

/* n = 1: h = d'; the new top byte is h 2^e's byte 0 + t 2^e, and the step
 * bytes 1 to 4. */
.macro	step1
	difference
	shift_up 0
	ldd	r0, Z + 4
	add	X0, r0
	std	Z + 4, X0
	adc	M0, X1
	adc	M1, X2
	adc	M2, X3
	adc	M3, T
	store

.endm

/* n = 2 to 4: the step is h 2^e's bytes from 1 up, the sign (F) above. */
.macro	step2
	difference
	low_bytes 1
	shift_up 1
	mov	F, T
	lsl	F
	sbc	F, F
	ldd	r0, Z + 5
	add	X1, r0
	std	Z + 5, X1
	adc	M0, X2
	adc	M1, X3
	adc	M2, T
	adc	M3, F
	store

.endm
.macro	step3
	difference
	low_bytes 2
	shift_up 2
	mov	F, T
	lsl	F
	sbc	F, F
	ldd	r0, Z + 6
	add	X2, r0
	std	Z + 6, X2
	adc	M0, X3
	adc	M1, T
	adc	M2, F
	adc	M3, F
	store

.endm
.macro	step4
	difference
	low_bytes 3
	shift_up 3
	mov	F, T
	lsl	F
	sbc	F, F
	ldd	r0, Z + 7
	add	X3, r0
	std	Z + 7, X3
	adc	M0, T
	adc	M1, F
	adc	M2, F
	adc	M3, F
	store
.endm
#endif

/* The code for n = 3 follows the compares, so that it, the slowest, takes
 * no branch; with the multiplier, n = 4 follows it, in reach of the
 * entry's branches. */
#ifdef __AVR_HAVE_MUL__
meter_rms_step:
	movw	r30, r24
	ldd	F, Z + 9		/* 2^e */
	ldd	T, Z + 8		/* k */
	cpi	T, 17
	brlo	.Lto_low
	cpi	T, 25
	brsh	.Lstep4
	step3
.Lto_low:
	rjmp	.Llow
.Lstep4:
	step4
.Llow:
	cpi	T, 9
	brsh	.Lstep2
	tst	T
	brne	.Lstep1
	rjmp	.Lstep0
.Lstep1:
	step1
.Lstep2:
	step2
.Lstep0:
	step0
#else
meter_rms_step:
	square
	movw	r30, r24
	ldd	F, Z + 9		/* 2^e */
	ldd	T, Z + 8		/* k */
	cpi	T, 17
	brlo	1f
	cpi	T, 25
	brlo	.Lstep3
	rjmp	.Lstep4
1:	cpi	T, 9
	brlo	2f
	rjmp	.Lstep2
2:	tst	T
	brne	.Lstep1
	rjmp	.Lstep0
.Lstep3:
	step3
.Lstep1:
	step1
.Lstep2:
	step2
.Lstep4:
	step4
.Lstep0:
	step0
#endif
	.size	meter_rms_step, . - meter_rms_step
