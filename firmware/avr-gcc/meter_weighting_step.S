/* SPDX-License-Identifier: 0BSD */
/* meter_weighting_step: meter_weighting_update in assembler, for avr-gcc
 * on parts with the multiplier, from C and C++ through
 * meter_weighting_step.h (on a part without it, meter_weighting_update):
 *
 *     void meter_weighting_step(struct meter_weighting *weighting, int16_t sample);
 *
 * The same C- and A-weighted samples as meter_weighting_update for every
 * sample, in the same state.
 *
 * In:    r25:r24  weighting (the layout of meter_weighting_step.h)
 *        r23:r22  sample, signed
 * Uses:  r0, r18 to r27, r30, r31 and SREG, which a called function may
 *        change; r1 is zero again on return. No RAM beyond the return
 *        address and the state.
 *
 * Each section adds signed 16-bit x unsigned 16-bit products into a
 * 32-bit sum, four products of a byte by a byte: the low bytes' by mul,
 * those of the signed high byte by mulsu, whose sign (in the carry) is
 * carried into the top byte. The sums never leave 32 bits (see
 * meter_weighting.c), so what is carried out of the top byte is nothing.
 */
/* On a part without the multiplier, meter_weighting_step goes to
 * meter_weighting_update (at the end), so that a program calls the one
 * name on every part. */
#ifdef __AVR_HAVE_MUL__

/* The state: struct meter_weighting. */
#define HIGH_20_FIRST 0
#define HIGH_20_SECOND 4
#define HIGH_108 8
#define HIGH_738 12
#define LOW_FIRST 16
#define LOW_SECOND 18
#define FRACTION_FIRST 20
#define FRACTION_SECOND 22
#define OUT_C 24
#define OUT_A 26
#define WEIGHT_20 28
#define WEIGHT_108 30
#define WEIGHT_738 32
#define WEIGHT_LOW_FIRST 34
#define WEIGHT_LOW_SECOND 36

/* x, the signal between sections: r23:r22. The weight: r21:r20 (mulsu
 * takes r16 to r23). The sum: r27..r24. Zero: r19; a product's sign: r18. */
#define XL r22
#define XH r23
#define WL r20
#define WH r21
#define S0 r24
#define S1 r25
#define S2 r26
#define S3 r27
#define ZERO r19
#define SIGN r18

/* sum += x * weight, modulo 2^32 */
.macro ADD_PRODUCT
	mul	XL, WL
	add	S0, r0
	adc	S1, r1
	adc	S2, ZERO
	adc	S3, ZERO
	mul	XL, WH
	add	S1, r0
	adc	S2, r1
	adc	S3, ZERO
	mulsu	XH, WL
	sbc	SIGN, SIGN
	add	S1, r0
	adc	S2, r1
	adc	S3, SIGN
	mulsu	XH, WH
	add	S2, r0
	adc	S3, r1
.endm

/* A high pass whose state is at `state` and weight in WH:WL: x less the
 * state's whole part, held within 16 bits; the state plus x * weight. */
.macro HIGH_PASS state
	ldd	S0, Z+\state
	ldd	S1, Z+\state+1
	ldd	S2, Z+\state+2
	ldd	S3, Z+\state+3
	sub	XL, S2
	sbc	XH, S3
	brvc	1f
	/* Out of 16 bits: the sign of the difference is the opposite of N. */
	ldi	XL, 0xFF
	ldi	XH, 0x7F
	brmi	1f
	ldi	XL, 0x00
	ldi	XH, 0x80
1:
	ADD_PRODUCT
	std	Z+\state, S0
	std	Z+\state+1, S1
	std	Z+\state+2, S2
	std	Z+\state+3, S3
.endm

/* A low pass: (x * w + y * (65536 - w) + fraction) / 65536 is the new y,
 * and its low half the new fraction; x becomes y. */
.macro LOW_PASS y, fraction, weight
	ldd	S0, Z+\fraction
	ldd	S1, Z+\fraction+1
	clr	S2
	clr	S3
	ldd	WL, Z+\weight
	ldd	WH, Z+\weight+1
	ADD_PRODUCT
	ldd	XL, Z+\y
	ldd	XH, Z+\y+1
	com	WH
	neg	WL
	sbci	WH, 0xFF
	ADD_PRODUCT
	std	Z+\fraction, S0
	std	Z+\fraction+1, S1
	std	Z+\y, S2
	std	Z+\y+1, S3
	movw	XL, S2
.endm

	.section .text.meter_weighting_step,"ax",@progbits
	.global	meter_weighting_step
	.type	meter_weighting_step, @function
meter_weighting_step:
	movw	r30, r24
	clr	ZERO
	asr	XH
	ror	XL
	ldd	WL, Z+WEIGHT_20
	ldd	WH, Z+WEIGHT_20+1
	HIGH_PASS HIGH_20_FIRST
	HIGH_PASS HIGH_20_SECOND
	LOW_PASS LOW_FIRST, FRACTION_FIRST, WEIGHT_LOW_FIRST
	LOW_PASS LOW_SECOND, FRACTION_SECOND, WEIGHT_LOW_SECOND
	std	Z+OUT_C, XL
	std	Z+OUT_C+1, XH
	ldd	WL, Z+WEIGHT_108
	ldd	WH, Z+WEIGHT_108+1
	HIGH_PASS HIGH_108
	ldd	WL, Z+WEIGHT_738
	ldd	WH, Z+WEIGHT_738+1
	HIGH_PASS HIGH_738
	std	Z+OUT_A, XL
	std	Z+OUT_A+1, XH
	clr	r1
	ret
	.size	meter_weighting_step, .-meter_weighting_step
#else
	.section .text.meter_weighting_step,"ax",@progbits
	.global	meter_weighting_step
	.type	meter_weighting_step, @function
meter_weighting_step:
#ifdef __AVR_HAVE_JMP_CALL__
	jmp	meter_weighting_update
#else
	rjmp	meter_weighting_update
#endif
	.size	meter_weighting_step, .-meter_weighting_step
#endif /* __AVR_HAVE_MUL__ */
