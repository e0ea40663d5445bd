/* SPDX-License-Identifier: 0BSD */
/* log10diff: the power difference of two 8.8 dB levels,
 *
 *     10 * log10(10^(a / 10 dB) - 10^(b / 10 dB)),
 *
 * what is left of a level a once a noise floor b is taken out of it.
 *
 * In:    r25:r24  a, r23:r22  b, signed 8.8 dB (256 units per dB)
 * Out:   r25:r24  the difference, signed 8.8 dB; -32768, silence, where a
 *                 is not above b (no power is left) or the difference
 *                 falls below -32768; b = -32768 (silence) takes nothing
 *                 from a
 * Uses:  r0, r18 to r25, r30, r31 (Z) and SREG; r1 is zero again on
 *        return. No other register, no RAM beyond the return address.
 *        Without the multiplier (LD_SHIFT_ADD): the same less r0 and r1,
 *        which are left alone.
 *
 * The difference is a - G(d), d = a - b, G(d) = -10 * log10(1 -
 * 10^(-d / 2560)) * 256 units, 7798 at d = 1, falling below a quarter of
 * a unit at d = 0x2500. Below d = 128 a table holds G(d) rounded. From
 * there G is read every h units of d, h = 4 at 128 doubling to 128 from
 * 4096 (at most d / 32, so that a straight line between neighbours stays
 * within 0.14 units of G): for the 128 d from 128 k a segment word holds
 * m = 256 / h and the index of its first entry, and the entries hold
 * E(j) = 4 G, rounded, plus 2. With t = d mod 128, t * m gives the entry j
 * in its high byte and the fraction f in its low one; D = E(j) - E(j + 1),
 * below 256:
 *
 *     q = E(j) - floor((D * f + 128) / 256),  difference = a - floor(q / 4).
 *
 * The host model, logtable/level_difference.hpp, gives the same difference
 * for every a and b and works out the tables (tools/routine_tables writes
 * them below); both forms, with mul or with shifts and adds, give the same
 * difference, only the time differs. The README of the avr folder gives
 * the error and the cycles.
 */
#ifdef __GNUC__
/* For avr-gcc, from C and C++ through log10diff.h:
 *
 *     int16_t log10diff(int16_t a, int16_t b);
 *
 * It changes only registers that a called function is free to change. The
 * form is picked by the part: mul where avr-gcc defines __AVR_HAVE_MUL__
 * (ATmega), shifts and adds elsewhere (ATtiny). Build it with the program:
 * avr-gcc -mmcu=PART -Os app.c log10diff.S; it reads no table of
 * logarithm.h.
 *
 * This file is the routine's one source: tools/gas_to_avra makes
 * log10diff.asm and log10diff_tiny.asm of the avr folder from it
 * (cmake --build BUILD --target avra-routines).
 */
#if !defined(__AVR_HAVE_MOVW__) || !defined(__AVR_HAVE_LPMX__) || defined(__AVR_TINY__)
#error "log10diff: the part lacks movw or lpm Rd, Z+, or has the reduced core"
#endif
#else
/* This file serves parts with mul (ATmega). For a core without a
 * multiplier (ATtiny), include log10diff_tiny.asm instead: it sets
 * LD_SHIFT_ADD and includes this file, which then multiplies by shifts and
 * adds.
 */
#endif

#ifdef __AVR_HAVE_MUL__
#define LD_SHIFT_ADD 0		/* mul */
#else
#define LD_SHIFT_ADD 1
#endif

/* From d = LD_END up, G(d) is below a quarter of a unit: the difference is a. */
#define LD_END 0x2500
/* The least a that leaves room for d below LD_END above silence. */
#define LD_QUIET (-32768 + LD_END)

	.section .text.log10diff,"ax",@progbits
	.global	log10diff
	.type	log10diff, @function
log10diff:
	movw	r18, r24
	sub	r18, r22
	sbc	r19, r23		/* d = a - b */
	brlt	.Lsilence		/* a below b */
	breq	.Lsilence		/* a equal to b */
	cpi	r19, hi8(LD_END)
	brsh	.La
	/* Silence, -32768, as b leaves d below LD_END only where a is below
	 * LD_QUIET: only there is it looked for. */
	cpi	r25, hi8(LD_QUIET)
	brlt	.Lfaint
.Lsplit:
	lsl	r18			/* 2 (d mod 128) */
	rol	r19			/* k = d / 128 */
	brne	.Lread
	/* d below 128: G(d) from the first table, at 2 d */
	mov	r30, r18
	ldi	r31, 0
	subi	r30, lo8(-(.Ldirect - 2))
	sbci	r31, hi8(-(.Ldirect - 2))
	lpm	r18, Z+
	lpm	r19, Z
	sub	r24, r18
	sbc	r25, r19
	brvs	.Lsilence		/* below -32768 */
.La:
	ret
.Lsilence:
	ldi	r24, 0
	ldi	r25, 0x80
	ret
.Lfaint:
	cpi	r22, 0
	ldi	r20, 0x80
	cpc	r23, r20
	breq	.La			/* b = -32768, silence: a */
	rjmp	.Lsplit
.Lread:
	mov	r30, r19
	ldi	r31, 0
	lsl	r30
	subi	r30, lo8(-(.Lsegments - 2))
	sbci	r31, hi8(-(.Lsegments - 2))
	lpm	r21, Z+			/* m = 256 / h */
	lpm	r30, Z			/* the segment's first entry */
	lsr	r18			/* t = d mod 128 */
#if LD_SHIFT_ADD
	/* t * m, m = 2^n: t shifted up n times */
	clr	r22
.Lscale:
	lsr	r21
	brcs	.Lscaled
	lsl	r18
	rol	r22
	rjmp	.Lscale
.Lscaled:
	add	r30, r22		/* j */
	mov	r21, r18		/* f */
#else
	mul	r18, r21
	add	r30, r1			/* j */
	mov	r21, r0			/* f */
#endif
	ldi	r31, 0
	lsl	r30
	rol	r31
	subi	r30, lo8(-(.Lentries))
	sbci	r31, hi8(-(.Lentries))
	lpm	r18, Z+			/* E(j) */
	lpm	r19, Z+
	lpm	r20, Z
	sub	r20, r18
	neg	r20			/* D, below 256 */
#if LD_SHIFT_ADD
	/* floor(D f / 256), one bit of f at a time from the lowest: add D for
	 * a one, then halve; the last bit halved away, bit 7 of D f, is left
	 * in the carry, and rounds. */
	clr	r23
	ldi	r22, 8
.Lbit:
	lsr	r21
	brcc	.Lhalve
	add	r23, r20
.Lhalve:
	ror	r23
	dec	r22
	brne	.Lbit			/* dec and brne leave the carry */
	sbc	r18, r23		/* q = E(j) less the rounded step */
	sbci	r19, 0
#else
	mul	r20, r21
	lsl	r0			/* bit 7 of the dropped byte rounds */
	sbc	r18, r1			/* q = E(j) less the rounded step */
	sbci	r19, 0
	clr	r1
#endif
	lsr	r19			/* G = floor(q / 4) */
	ror	r18
	lsr	r19
	ror	r18
	sub	r24, r18
	sbc	r25, r19
	brvs	.Lsilence		/* below -32768 */
	ret

	/* G(d) below 128, the segments and E(j), from tools/routine_tables. */
/* The tables: begin */
.Ldirect:
	.word	7798, 7028, 6578, 6259, 6011, 5809, 5638, 5490
	.word	5359, 5243, 5137, 5041, 4953, 4871, 4795, 4723
	.word	4656, 4593, 4534, 4477, 4423, 4372, 4323, 4276
	.word	4232, 4188, 4147, 4107, 4069, 4031, 3995, 3961
	.word	3927, 3894, 3862, 3832, 3802, 3773, 3744, 3716
	.word	3690, 3663, 3638, 3613, 3588, 3564, 3541, 3518
	.word	3495, 3473, 3452, 3431, 3410, 3390, 3370, 3350
	.word	3331, 3312, 3294, 3276, 3258, 3240, 3223, 3206
	.word	3189, 3173, 3156, 3140, 3125, 3109, 3094, 3079
	.word	3064, 3049, 3035, 3021, 3007, 2993, 2979, 2966
	.word	2952, 2939, 2926, 2913, 2901, 2888, 2876, 2864
	.word	2852, 2840, 2828, 2816, 2805, 2793, 2782, 2771
	.word	2760, 2749, 2738, 2727, 2717, 2706, 2696, 2686
	.word	2676, 2666, 2656, 2646, 2636, 2626, 2617, 2607
	.word	2598, 2589, 2579, 2570, 2561, 2552, 2543, 2535
	.word	2526, 2517, 2509, 2500, 2492, 2483, 2475
.Lsegments:
	.word	64, 8224, 12320, 16400, 18448, 20496, 22544, 24584
	.word	25608, 26632, 27656, 28680, 29704, 30728, 31752, 32772
	.word	33284, 33796, 34308, 34820, 35332, 35844, 36356, 36868
	.word	37380, 37892, 38404, 38916, 39428, 39940, 40452, 40962
	.word	41218, 41474, 41730, 41986, 42242, 42498, 42754, 43010
	.word	43266, 43522, 43778, 44034, 44290, 44546, 44802, 45058
	.word	45314, 45570, 45826, 46082, 46338, 46594, 46850, 47106
	.word	47362, 47618, 47874, 48130, 48386, 48642, 48898, 49154
	.word	49410, 49666, 49922, 50178, 50434, 50690, 50946, 51202
	.word	51458
.Lentries:
	.word	9869, 9740, 9615, 9494, 9377, 9263, 9152, 9044
	.word	8939, 8837, 8738, 8641, 8547, 8454, 8364, 8277
	.word	8191, 8107, 8025, 7944, 7866, 7789, 7713, 7640
	.word	7567, 7496, 7427, 7358, 7291, 7225, 7161, 7097
	.word	7035, 6914, 6796, 6683, 6573, 6466, 6363, 6263
	.word	6165, 6071, 5979, 5889, 5802, 5717, 5635, 5554
	.word	5476, 5399, 5324, 5251, 5180, 5110, 5042, 4975
	.word	4910, 4846, 4784, 4723, 4663, 4604, 4547, 4490
	.word	4435, 4328, 4224, 4125, 4029, 3936, 3847, 3760
	.word	3677, 3596, 3518, 3442, 3368, 3297, 3228, 3160
	.word	3095, 3032, 2970, 2910, 2852, 2795, 2740, 2686
	.word	2634, 2583, 2533, 2485, 2438, 2391, 2346, 2303
	.word	2260, 2177, 2098, 2023, 1951, 1882, 1816, 1753
	.word	1693, 1635, 1579, 1526, 1474, 1425, 1378, 1332
	.word	1288, 1246, 1206, 1167, 1129, 1093, 1058, 1024
	.word	992, 960, 930, 901, 873, 846, 819, 794
	.word	769, 723, 679, 638, 600, 565, 531, 500
	.word	471, 443, 417, 393, 370, 349, 329, 310
	.word	292, 275, 259, 245, 231, 218, 205, 194
	.word	183, 172, 163, 154, 145, 137, 129, 122
	.word	115, 103, 92, 82, 73, 65, 58, 52
	.word	47, 42, 37, 34, 30, 27, 24, 22
	.word	20, 18, 16, 15, 13, 12, 11, 10
	.word	9, 8, 8, 7, 6, 6, 6, 5
	.word	5, 5, 4, 4, 4, 4, 3, 3
	.word	3, 3, 3
/* The tables: end */
	.size	log10diff, . - log10diff
