/* SPDX-License-Identifier: 0BSD */
/* meter_rms_step: meter_rms_update in assembler, for avr-gcc, from C and
 * C++ through meter_rms_step.h:
 *
 *     void meter_rms_step(struct meter_rms *rms, int16_t sample);
 *
 * The same mean square as meter_rms_update for every sample and every
 * shift from 0 to 31: it moves toward sample^2 by 1/2^shift of the way,
 * the step rounded away from zero.
 *
 * In:    r25:r24  rms (mean_square at offset 0, shift at offset 4)
 *        r23:r22  sample, signed
 * Uses:  r0, r18 to r27, r30, r31 and SREG, which a called function may
 *        change; r1 is zero again on return. No RAM beyond the return
 *        address and the four bytes of mean_square.
 *
 * With x = sample^2 - mean_square (|x| <= 2^30), the step rounded away
 * from zero is floor(x / 2^shift) for x < 0 and floor((x - 1) / 2^shift)
 * + 1 for x >= 0 (x = 0 gives -1 + 1: no change). So the routine takes
 * one away from x when x >= 0, shifts x right arithmetically, and adds
 * it to the mean square with a carry in of 1 when x >= 0 (kept in T).
 *
 * The form is picked by the part. With the multiplier (__AVR_HAVE_MUL__),
 * the square is three products, and the shift by k = 8 s - e (e from 0
 * to 7) is a product by 2^e, 40 bits wide, of which bytes s to s + 3 are
 * taken: a jump table on k loads 2^e and goes to the code for s, which
 * reads the mean square and takes the difference itself (so that the
 * table's registers are free). Without it, the square is a shift-and-add
 * product, and the shift whole bytes, then single bits, entered part way
 * into an unrolled run of seven.
 */
#if !defined(__AVR_HAVE_MOVW__) || defined(__AVR_TINY__)
#error "meter_rms_step: the part lacks movw, or has the reduced core"
#endif

/* x, the difference, then the step: bytes 0 to 3 */
#define X0 r18
#define X1 r19
#define X2 r20
#define X3 r21

	.section .text.meter_rms_step,"ax",@progbits
	.global	meter_rms_step
	.type	meter_rms_step, @function
meter_rms_step:
	movw	r26, r24		/* X = rms */
#ifdef __AVR_HAVE_MUL__
/* The mean square, read after the table: f, 2^e, is in r23. */
#define M0 r22
#define M1 r24
#define M2 r25
#define M3 r30
#define F r23
	/* sample^2 into X3..X0: with sample = h * 256 + l (h signed, l
	 * unsigned), h^2 * 65536 + 2 h l * 256 + l^2. fmulsu gives 2 h l in
	 * r1:r0 and its sign, bit 16, in the carry. */
	mul	r22, r22
	movw	X0, r0
	muls	r23, r23
	movw	X2, r0
	fmulsu	r23, r22
	sbc	r30, r30		/* 0 or 0xFF, the sign of 2 h l */
	add	X1, r0
	adc	X2, r1
	adc	X3, r30
	/* Entry k of the table, two words each. */
	movw	r30, r24
	ldd	r30, Z + 4		/* the shift */
	lsl	r30
	clr	r31
	subi	r30, lo8(-(pm(.Ltable)))
	sbci	r31, hi8(-(pm(.Ltable)))
	ijmp
.Ltable:
	rjmp	.Lstep0			/* k = 0 */
	nop
	.irp	e, 7, 6, 5, 4, 3, 2, 1, 0	/* k = 1 to 8 */
	ldi	F, 1 << \e
	rjmp	.Lstep1
	.endr
	.irp	e, 7, 6, 5, 4, 3, 2, 1, 0	/* k = 9 to 16 */
	ldi	F, 1 << \e
	rjmp	.Lstep2
	.endr
	.irp	e, 7, 6, 5, 4, 3, 2, 1, 0	/* k = 17 to 24 */
	ldi	F, 1 << \e
	rjmp	.Lstep3
	.endr
	.irp	e, 7, 6, 5, 4, 3, 2, 1	/* k = 25 to 31 */
	ldi	F, 1 << \e
	rjmp	.Lstep4
	.endr

/* x = sample^2 - mean square, the mean square read into M3..M0; on to
 * below when x < 0, else x - 1. */
.macro	difference below
	ld	M0, X+
	ld	M1, X+
	ld	M2, X+
	ld	M3, X+			/* X now points at the shift */
	sub	X0, M0
	sbc	X1, M1
	sbc	X2, M2
	sbc	X3, M3
	brmi	\below
	subi	X0, 1
	sbci	X1, 0
	sbci	X2, 0
	sbci	X3, 0
.endm

/* x * f is 40 bits, P0 to P4: P0 = lo(X0 f), Pi = hi(X(i-1) f) | lo(Xi f),
 * P4 = hi(X3 f) with X3 signed (mulsu); the high and low parts of
 * neighbours share no bit, so | adds them. x >> k is P from byte s up,
 * sign extended: the carry after mulsu is the sign. */
.macro	shift s
.if \s == 1
	mul	X0, F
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
.elseif \s == 2
	mul	X1, F
	mov	X0, r1
	mul	X2, F
	or	X0, r0
	mov	X1, r1
	mulsu	X3, F
	or	X1, r0
	mov	X2, r1
	sbc	X3, X3
.elseif \s == 3
	mul	X2, F
	mov	X0, r1
	mulsu	X3, F
	or	X0, r0
	mov	X1, r1
	sbc	X2, X2
	mov	X3, X2
.else
	mulsu	X3, F
	mov	X0, r1
	sbc	X1, X1
	mov	X2, X1
	mov	X3, X1
.endif
.endm

/* For each s: x >= 0 adds the step and 1 (.Lup), x < 0 the step alone
 * (.Ldown). s = 1, the slowest, falls into .Lup. */
.Lstep4:
	difference .Ldown4
	shift	4
	rjmp	.Lup
.Ldown4:
	shift	4
	rjmp	.Ldown
.Lstep3:
	difference .Ldown3
	shift	3
	rjmp	.Lup
.Ldown3:
	shift	3
	rjmp	.Ldown
.Lstep2:
	difference .Ldown2
	shift	2
	rjmp	.Lup
.Ldown2:
	shift	2
	rjmp	.Ldown
.Lstep0:
	/* k = 0: the mean square becomes the square. */
	clr	r1
	st	X+, X0
	st	X+, X1
	st	X+, X2
	st	X+, X3
	ret
.Ldown1:
	shift	1
.Ldown:
	clr	r1
	add	M0, X0
	rjmp	.Lcarry
.Lstep1:
	difference .Ldown1
	shift	1
.Lup:
	clr	r1
	sec
	adc	M0, X0
.Lcarry:
	adc	M1, X1
	adc	M2, X2
	adc	M3, X3
#else
#define M0 r22
#define M1 r23
#define M2 r24
#define M3 r25
	/* |sample| into r23:r22 (-32768 gives 0x8000), then its square by
	 * shifts and adds: the multiplier in X1:X0 is shifted out to the
	 * right bit by bit as the product comes in from the left. */
	sbrs	r23, 7
	rjmp	.Lpositive
	neg	r23
	neg	r22
	sbc	r23, r1			/* r1 is zero on entry */
.Lpositive:
	movw	X0, r22
	clr	X2
	clr	X3
	lsr	X1
	ror	X0
	.rept	16
	brcc	1f
	add	X2, r22
	adc	X3, r23
1:	ror	X3
	ror	X2
	ror	X1
	ror	X0
	.endr
	ld	M0, X+
	ld	M1, X+
	ld	M2, X+
	ld	M3, X+			/* X now points at the shift */
	sub	X0, M0			/* x = sample^2 - mean square */
	sbc	X1, M1
	sbc	X2, M2
	sbc	X3, M3
	brmi	.Lbelow
	subi	X0, 1			/* x >= 0: x - 1, and 1 more at the end */
	sbci	X1, 0
	sbci	X2, 0
	sbci	X3, 0
	set
.Lshift:
	/* Whole bytes while k >= 8, sign extended, then k & 7 single bits:
	 * into the run of seven at 7 - (k & 7) steps of four words. */
	ld	r30, X
.Lbyte:
	cpi	r30, 8
	brlo	.Lbits
	mov	X0, X1
	mov	X1, X2
	mov	X2, X3
	lsl	X3
	sbc	X3, X3
	subi	r30, 8
	rjmp	.Lbyte
.Lbelow:
	clt
	rjmp	.Lshift
.Lbits:
	com	r30
	andi	r30, 7			/* 7 - (k & 7) */
	lsl	r30
	lsl	r30
	clr	r31
	subi	r30, lo8(-(pm(.Lrun)))
	sbci	r31, hi8(-(pm(.Lrun)))
	ijmp
.Lrun:
	.rept	7
	asr	X3
	ror	X2
	ror	X1
	ror	X0
	.endr
	bld	r1, 0
	lsr	r1			/* carry = T; r1, zero on entry, is again */
	adc	M0, X0
	adc	M1, X1
	adc	M2, X2
	adc	M3, X3
#endif
	st	-X, M3
	st	-X, M2
	st	-X, M1
	st	-X, M0
	ret
	.size	meter_rms_step, . - meter_rms_step
