/* SPDX-License-Identifier: 0BSD */
/* log10sum: the power sum of two 8.8 dB levels,
 *
 *     10 * log10(10^(a / 10 dB) + 10^(b / 10 dB)),
 *
 * the level of two uncorrelated signals together: two channels, the
 * bands of a spectrum, a signal and its noise.
 *
 * In:    r25:r24  a, r23:r22  b, signed 8.8 dB (256 units per dB)
 * Out:   r25:r24  the sum, signed 8.8 dB, at most 32767; -32768 (silence,
 *                 the floor of every routine) adds nothing: a and
 *                 -32768 give a, two of them -32768
 * Uses:  r0, r18 to r25, r30, r31 (Z) and SREG; r1 is zero again on
 *        return. No other register, no RAM beyond the return address.
 *        Without the multiplier (LS_SHIFT_ADD): the same less r0 and r1,
 *        which are left alone.
 *
 * The sum is m + F(d), m the larger level, d the difference, F(d) =
 * 10 * log10(1 + 10^(-d / 2560)) * 256 units, which falls from 770.6 at
 * d = 0 below a quarter of a unit at d = 0x2500. A table holds
 * E(i) = 4 F(64 i), rounded, plus 2 (the rounding of the last step), for
 * i from 0 to 0x2500 / 64; with t = d mod 64 and D = E(i) - E(i + 1),
 *
 *     q = E(i) - floor((D * 4t + 128) / 256),  sum = m + floor(q / 4).
 *
 * The host model, logtable/level_sum.hpp, gives the same sum for every a
 * and b and works out the table (tools/routine_tables writes it below);
 * both forms, with mul or with shifts and adds, give the same sum, only
 * the time differs. The README of the avr folder gives the error and the
 * cycles.
 */
#ifdef __GNUC__
/* For avr-gcc, from C and C++ through log10sum.h:
 *
 *     int16_t log10sum(int16_t a, int16_t b);
 *
 * It changes only registers that a called function is free to change. The
 * form is picked by the part: mul where avr-gcc defines __AVR_HAVE_MUL__
 * (ATmega), shifts and adds elsewhere (ATtiny). Build it with the program:
 * avr-gcc -mmcu=PART -Os app.c log10sum.S; it reads no table of
 * logarithm.h.
 *
 * This file is the routine's one source: tools/gas_to_avra makes
 * log10sum.asm and log10sum_tiny.asm of the avr folder from it
 * (cmake --build BUILD --target avra-routines).
 */
#if !defined(__AVR_HAVE_MOVW__) || !defined(__AVR_HAVE_LPMX__) || defined(__AVR_TINY__)
#error "log10sum: the part lacks movw or lpm Rd, Z+, or has the reduced core"
#endif
#else
/* This file serves parts with mul (ATmega). For a core without a
 * multiplier (ATtiny), include log10sum_tiny.asm instead: it sets
 * LS_SHIFT_ADD and includes this file, which then multiplies by shifts and
 * adds.
 */
#endif

#ifdef __AVR_HAVE_MUL__
#define LS_SHIFT_ADD 0		/* mul */
#else
#define LS_SHIFT_ADD 1
#endif

/* From d = LS_END up, F(d) is below a quarter of a unit: the sum is m. */
#define LS_END 0x2500

	.section .text.log10sum,"ax",@progbits
	.global	log10sum
	.type	log10sum, @function
log10sum:
	cp	r24, r22
	cpc	r25, r23
	brge	.Lordered
	movw	r18, r24		/* b is the larger: swap them */
	movw	r24, r22
	movw	r22, r18
.Lordered:
	/* m = r25:r24, o = r23:r22, m >= o */
	mov	r18, r23
	subi	r18, 0x80
	or	r18, r22
	breq	.Lm			/* o = -32768, silence */
	movw	r18, r24
	sub	r18, r22
	sbc	r19, r23		/* d = m - o, 0 to 65535 */
	cpi	r19, hi8(LS_END)
	brsh	.Lm
#if LS_SHIFT_ADD
	mov	r22, r18		/* t, in the low 6 bits */
#endif
	lsl	r18
	rol	r19
	lsl	r18
	rol	r19			/* r19 = i, r18 = 4t */
	mov	r30, r19
	ldi	r31, 0
	lsl	r30
	rol	r31
	subi	r30, lo8(-(.Lentries))
	sbci	r31, hi8(-(.Lentries))
	lpm	r20, Z+			/* E(i) */
	lpm	r21, Z+
	lpm	r19, Z
	sub	r19, r20
	neg	r19			/* D, below 128 */
#if LS_SHIFT_ADD
	/* floor(D t / 64), one bit of t at a time from the lowest: add D for
	 * a one, then halve; the last bit halved away, bit 7 of D * 4t, is
	 * left in the carry, and rounds. */
	clr	r23
	ldi	r18, 6
.Lbit:
	lsr	r22
	brcc	.Lhalve
	add	r23, r19
.Lhalve:
	ror	r23
	dec	r18
	brne	.Lbit			/* dec and brne leave the carry */
	sbc	r20, r23		/* q = E(i) less the rounded step */
	sbci	r21, 0
#else
	mul	r19, r18
	lsl	r0			/* bit 7 of the dropped byte rounds */
	sbc	r20, r1			/* q = E(i) less the rounded step */
	sbci	r21, 0
	clr	r1
#endif
	lsr	r21			/* floor(q / 4) */
	ror	r20
	lsr	r21
	ror	r20
	add	r24, r20
	adc	r25, r21
	brvs	.Lmax
.Lm:
	ret
.Lmax:
	ldi	r24, 0xFF		/* above 32767 */
	ldi	r25, 0x7F
	ret

	/* E(i), from tools/routine_tables. */
.Lentries:
/* The tables: begin */
	.word	3085, 2958, 2836, 2717, 2602, 2490, 2383, 2278
	.word	2177, 2080, 1986, 1896, 1809, 1725, 1644, 1567
	.word	1492, 1421, 1352, 1287, 1224, 1164, 1106, 1051
	.word	999, 948, 900, 855, 811, 769, 730, 692
	.word	656, 622, 590, 559, 529, 501, 475, 450
	.word	426, 403, 382, 361, 342, 324, 306, 290
	.word	274, 259, 245, 232, 219, 208, 196, 186
	.word	176, 166, 157, 149, 140, 133, 126, 119
	.word	112, 106, 100, 95, 90, 85, 80, 76
	.word	72, 68, 64, 61, 58, 55, 52, 49
	.word	46, 44, 41, 39, 37, 35, 33, 32
	.word	30, 28, 27, 26, 24, 23, 22, 21
	.word	20, 19, 18, 17, 16, 15, 15, 14
	.word	13, 13, 12, 11, 11, 10, 10, 9
	.word	9, 9, 8, 8, 8, 7, 7, 7
	.word	6, 6, 6, 6, 6, 5, 5, 5
	.word	5, 5, 5, 4, 4, 4, 4, 4
	.word	4, 4, 4, 3, 3, 3, 3, 3
	.word	3, 3, 3, 3, 3
/* The tables: end */
	.size	log10sum, . - log10sum
