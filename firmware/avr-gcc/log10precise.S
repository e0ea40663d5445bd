/* SPDX-License-Identifier: 0BSD */
/* log10precise: the level of a 16-bit x in 8.8 dB, within 0.006 dB of
 * 20*log10(x/db0) for every x from 1 up, from the same tables that
 * logtable writes as log10lookup.
 *
 * In:    r25:r24  x, unsigned
 * Out:   r25:r24  level, signed 8.8 dB (256 units per dB); x = 0 gives
 *                 -32768, below every level; an x beyond the end of
 *                 table 2, above 256 * (log10rr2 / 256) + 255, is read as
 *                 that x
 * Uses:  r0, r18, r20, r21, r30, r31 (Z) and SREG; r1 is zero again on
 *        return. No other register, no RAM beyond the return address.
 *        Without the multiplier (LP_SHIFT_ADD): r18 to r23, r30, r31 (Z)
 *        and SREG (T among its flags); r0 and r1 are left alone.
 *
 * x is moved by whole octaves onto a stretch of table 1 (x 512 to 1023 of
 * it) or of table 2 (x 8192 up) where the straight line between two
 * entries lies within 0.3 units of the logarithm, interpolated there, and
 * the octaves' 20*log10(2) = 1541.27 units each are added back as a whole
 * number of units, rounded for each octave so that every pair stays within
 * the bound:
 *
 *     level = e0 + floor((d * t + r) / 256) + c
 *
 * with e0 the entry at or below the moved x, d the step to the next one
 * (below 256 there: its low byte alone), t / 256 the way between, r 0 or
 * 128. Below x = 256, x lands on an entry or halfway between two (t = 0
 * or 128, no multiply), but for x 128..255 beyond a table 2 that ends
 * below 32768. Each octave has its own code, chosen by the high byte of x:
 * no loop and no shift by a count in the multiplier form. The host model,
 * logtable/precise.hpp, gives the same level for every x, and both forms,
 * with mul or with shifts and adds, give it; only the time differs. The
 * shape of table 2 is known when the file is assembled: octaves that it
 * does not reach are not built, and below x = 256 it serves the x whose
 * 256x it holds. The README of the avr folder gives the cycles of each way.
 */
#ifdef __GNUC__
/* For avr-gcc, from C and C++ through log10precise.h:
 *
 *     int16_t log10precise(uint16_t x);
 *
 * It changes only registers that a called function is free to change. The
 * form is picked by the part: mul where avr-gcc defines __AVR_HAVE_MUL__
 * (ATmega), shifts and adds elsewhere (ATtiny). Build it with the program:
 * avr-gcc -mmcu=PART -Os -I DIR app.c log10precise.S, with DIR holding
 * logarithm.h (written by logtable-c); log10lookup.S may be built beside it
 * (both include the header; the linker keeps one copy of the tables).
 *
 * This file is the routine's one source: tools/gas_to_avra makes
 * log10precise.asm and log10precise_tiny.asm of the avr folder from it
 * (cmake --build BUILD --target avra-routines).
 */
#include "logarithm.h"

#if !defined(__AVR_HAVE_MOVW__) || !defined(__AVR_HAVE_LPMX__) || defined(__AVR_TINY__)
#error "log10precise: the part lacks movw or lpm Rd, Z+, or has the reduced core"
#endif
#else
/* This file serves parts with mul (ATmega). For a core without a
 * multiplier (ATtiny), include log10precise_tiny.asm instead: it sets
 * LP_SHIFT_ADD and includes this file, which then multiplies by shifts and
 * adds.
 *
 * Include logarithm.txt (in the code segment) before this file.
 */
#endif

#ifdef __AVR_HAVE_MUL__
#define LP_SHIFT_ADD 0		/* mul */
#else
#define LP_SHIFT_ADD 1
#endif

#if log10rs0 != 2 || log10rr0 != 64 || log10rs1 != 16 || log10rr1 != 1280
#error "log10precise: the tables are not those the routine is written for"
#endif

/* Table 2 ends on the entry of 256 (LP_H + 1). */
#define LP_H (log10rr2 / 256)

/* Byte addresses of entry 0 as the octaves index them: table 1 by the high
 * byte of x << s (4 + i for entry i), table 2 by the high byte of x
 * (5 + i), table 0 by x (x = 2i). */
#define LP_T1 (TLog10p2 - 8)
#define LP_T2 (TLog10p3 - 10)

/* The octaves' constants c, in units; rounding r is 128 at x 512..1023,
 * from 8192 up and halfway, 0 elsewhere. */
#define LP_C1 4624    /* x 4096..8191, read at 2x */
#define LP_C2 3083    /* 2048..4095, at 4x */
#define LP_C3 1542    /* 1024..2047, at 8x */
#define LP_C5 (-1541) /* 256..511, at 32x */
#define LP_C6 (-3082) /* 128..255, at 64x */
#define LP_C7 (-4624) /* 64..127, at 128x, rounded */
#define LP_C8 (-10789) /* LP_H + 2..255, table 2 at 128x, rounded */
/* Halfway, e0 + ceil(d / 2) + c is e0 less n = -(ceil(d / 2) + cl) as a
 * byte, with c = 256 ch + cl and cl such that ceil(d / 2) + cl lies in
 * 1..255, ceil(d / 2) being 17 to 35 on table 1 at 512..1024 and 8 to 18
 * on table 2 at 16384..32768: then the borrow of e0 - n is the carry of
 * the sum, and e0 + ceil(d / 2) + c is e0 - n with the high byte less
 * K = -ch - 1 and the borrow. */
#define LP_C7L (-16)
#define LP_C7K ((LP_C7L - LP_C7) / 256 - 1)
#define LP_C8L 219
#define LP_C8K ((LP_C8L - LP_C8) / 256 - 1)
#define LP_E0 (-1541)  /* 1..31 on table 0's entry at 2x */
#define LP_E1 (-6165)  /* 32..63 on table 1's entry at 16x */
#define LP_E2 (-12330) /* 32..255 on table 2's entry at 256x */

/* The end of an octave with the multiplier, in the octaves' own code: r30
 * holds the byte offset of e0 from LP_T1 + OFFSET and register T the
 * fraction t. The level is e0 plus the high byte of d * t, rounded to
 * nearest where ROUND is 1, plus the octave's constant C where it is not
 * 0. */
.macro	lp_octave t, c, round, offset
	ldi	r31, 0
	subi	r30, lo8(-(LP_T1 + \offset))
	sbci	r31, hi8(-(LP_T1 + \offset))
	lpm	r24, Z+
	lpm	r25, Z+
	lpm	r18, Z
	sub	r18, r24
	mul	r18, \t
	.if	\round
	lsl	r0			/* bit 7 of the dropped byte rounds up */
	adc	r24, r1
	.else
	add	r24, r1
	.endif
	clr	r1
	adc	r25, r1
	.if	\c
	subi	r24, lo8(-(\c))
	sbci	r25, hi8(-(\c))
	.endif
	ret
.endm

/* Halfway, x odd, or on an entry, x even: the level of x at 2^k x on a
 * table indexed by x >> 1 from TABLE, with the way's constant C, as CL
 * and CK for the halfway sum (above). The same code on both parts. */
.macro	lp_halfway table, c, cl, ck
	movw	r30, r24		/* r31 = 0 */
	andi	r30, 0xFE		/* 2 (x >> 1) */
	subi	r30, lo8(-(\table))
	sbci	r31, hi8(-(\table))
	sbrs	r24, 0
	rjmp	1f
	lpm	r24, Z+
	lpm	r25, Z+
	lpm	r18, Z
	sub	r18, r24
	neg	r18
	asr	r18			/* -ceil(d / 2) */
	subi	r18, lo8(\cl)
	sub	r24, r18		/* e0 + ceil(d / 2) + c */
	sbci	r25, \ck
	ret
1:
	lpm	r24, Z+
	lpm	r25, Z
	subi	r24, lo8(-(\c))
	sbci	r25, hi8(-(\c))
	ret
.endm

/* The end of an octave without the multiplier: the N bits of t in r20,
 * the octave's constant C in r23:r22 and its rounding in T (set where
 * ROUND is 1: to nearest), for the multiply that .Ltable1 does. */
.macro	lp_shift_add n, c, round
	ldi	r19, \n
	ldi	r22, lo8(\c)
	ldi	r23, hi8(\c)
	.if	\round
	set
	.else
	clt
	.endif
	rjmp	.Ltable1
.endm

	.section .text.log10precise,"ax",@progbits
	.global	log10precise
	.type	log10precise, @function
log10precise:
#if LP_H < 8
	cpi	r25, LP_H + 1
	brsh	.Lover
#else
	cpi	r25, 8
	brsh	.Lfrom2048
#endif
.Lbelow2048:
	cpi	r25, 2
	brlo	.Lbelow512
	sbrs	r25, 2
	rjmp	.Ls4

	/* x 1024..2047: table 1 at 8x, 5 bits of t. */
#if LP_SHIFT_ADD
	mov	r20, r24
	mov	r30, r24
	andi	r30, 0xE0
	or	r30, r25
	swap	r30			/* 2 (x >> 5) */
	lp_shift_add 5, LP_C3, 0
#else
	ldi	r18, 8
	mul	r24, r18		/* r1 = low byte >> 5, r0 = t */
	mov	r30, r25
	swap	r30
	add	r30, r1
	add	r30, r1			/* 2 (x >> 5) */
	lp_octave r0, LP_C3, 0, 0
#endif

.Lbelow512:
	sbrc	r25, 0
	rjmp	.Ls5
	/* x below 256. Table 2 holds the entry of 256x for x up to LP_H + 1;
	 * the others read table 2 at 128x where it reaches 32768, else table
	 * 1, or table 0 below 32. */
#if LP_H >= 254
	cpi	r24, 32
	brlo	.Lto_small
	rjmp	.Lexact2
#else
#if LP_H >= 126
	cpi	r24, LP_H + 2
	brlo	.Lin_reach
#else
	sbrs	r24, 7
	rjmp	.Lbelow128
#endif
#if LP_H >= 127
	/* x LP_H + 2..255: table 2 at 128x, on an entry or halfway. */
	lp_halfway LP_T2, LP_C8, LP_C8L, LP_C8K
#else
.Ls6:
	/* x 128..255: table 1 at 64x, 2 bits of t. */
#if LP_SHIFT_ADD
	mov	r20, r24
	mov	r30, r24
	lsr	r30
	andi	r30, 0xFE		/* 2 (x >> 2) */
	lp_shift_add 2, LP_C6, 0
#else
	ldi	r18, 64
	mul	r24, r18
	mov	r30, r1
	lsl	r30			/* 2 (x >> 2) */
	lp_octave r0, LP_C6, 0, 0
#endif
#endif
#if LP_H >= 126
.Lin_reach:
	cpi	r24, 32
	brlo	.Lto_small
	rjmp	.Lexact2
#endif
#endif
#if LP_H >= 126
.Lto_small:
	rjmp	.Lsmall
#endif

#if LP_H < 8
.Lover:
	/* Beyond table 2: the last x before its end. */
	ldi	r24, 0xFF
	ldi	r25, LP_H
	rjmp	.Lbelow2048
#else
.Lfrom2048:
#if LP_H >= 32
	cpi	r25, 16
	brlo	.Ls2
	cpi	r25, 32
	brlo	.Ls1
#if LP_H < 255
	cpi	r25, LP_H + 1
	brsh	.Lover
#endif
.Ltop:
	/* x 8192 and up: table 2 at x itself, 8 bits of t, rounded. */
	mov	r20, r24
	mov	r30, r25
	ldi	r31, 0
	lsl	r30
	rol	r31
	subi	r30, lo8(-(LP_T2))
	sbci	r31, hi8(-(LP_T2))
#if LP_SHIFT_ADD
	ldi	r19, 8
	ldi	r22, 0
	ldi	r23, 0
	set
	rjmp	.Ltable
#else
	lpm	r24, Z+
	lpm	r25, Z+
	lpm	r18, Z
	sub	r18, r24
	mul	r18, r20
	lsl	r0
	adc	r24, r1
	clr	r1
	adc	r25, r1
	ret
#endif
#if LP_H < 255
.Lover:
	/* Beyond table 2 the level of its last x, 256 LP_H + 255, which is
	 * its last entry: e0 + floor((255 d + 128) / 256) is e0 + d for the
	 * step d there, below 128 units. */
	ldi	r30, lo8(LP_T2 + 2 * (LP_H + 1))
	ldi	r31, hi8(LP_T2 + 2 * (LP_H + 1))
	lpm	r24, Z+
	lpm	r25, Z
	ret
#endif
#elif LP_H >= 16
	cpi	r25, 16
	brlo	.Ls2
	cpi	r25, LP_H + 1
	brlo	.Ls1
	ldi	r24, 0xFF
	ldi	r25, LP_H
	rjmp	.Ls1
#else
	cpi	r25, LP_H + 1
	brlo	.Ls2
	ldi	r24, 0xFF
	ldi	r25, LP_H
	rjmp	.Ls2
#endif

#if LP_H >= 16
.Ls1:
	/* x 4096..8191: table 1 at 2x, 7 bits of t. */
	movw	r20, r24
	lsl	r20
	rol	r21			/* x >> 7 */
	lsl	r21
	mov	r30, r21
#if LP_SHIFT_ADD
	mov	r20, r24
	lp_shift_add 7, LP_C1, 0
#else
	lp_octave r20, LP_C1, 0, 0
#endif
#endif

.Ls2:
	/* x 2048..4095: table 1 at 4x, 6 bits of t. */
	movw	r20, r24
	lsl	r20
	rol	r21
	lsl	r20
	rol	r21			/* x >> 6 */
	lsl	r21
	mov	r30, r21
#if LP_SHIFT_ADD
	mov	r20, r24
	lp_shift_add 6, LP_C2, 0
#else
	lp_octave r20, LP_C2, 0, 0
#endif
#endif

#if LP_H < 126
.Lbelow128:
	/* x below 128 that table 2 does not reach at 256x */
#if LP_H >= 62
	cpi	r24, LP_H + 2
	brlo	.Lin_reach
#else
	sbrs	r24, 6
	rjmp	.Lbelow64
#endif
	/* x 64..127: table 1 at 8x, on an entry or halfway. */
	lp_halfway LP_T1, LP_C7, LP_C7L, LP_C7K
#if LP_H >= 31
.Lin_reach:
	cpi	r24, 32
	brlo	.Lsmall
	rjmp	.Lexact2
#endif
#if LP_H < 62
.Lbelow64:
#if LP_H >= 31
	cpi	r24, LP_H + 2
	brlo	.Lin_reach
#else
	cpi	r24, 32
	brlo	.Lsmall
#endif
	/* x LP_H + 2..63, or 32..63: table 1's entry at 16x, index x - 4. */
	mov	r30, r24
	lsl	r30
	ldi	r31, 0
	subi	r30, lo8(-(LP_T1))
	sbci	r31, hi8(-(LP_T1))
	lpm	r24, Z+
	lpm	r25, Z
	subi	r24, lo8(-(LP_E1))
	sbci	r25, hi8(-(LP_E1))
	ret
#endif
#endif

#if LP_H >= 31
.Lexact2:
	/* x 32..LP_H + 1: table 2's entry at 256x, index x - 5. */
	mov	r30, r24
	ldi	r31, 0
	lsl	r30
	rol	r31
	subi	r30, lo8(-(LP_T2))
	sbci	r31, hi8(-(LP_T2))
	lpm	r24, Z+
	lpm	r25, Z
	subi	r24, lo8(-(LP_E2))
	sbci	r25, hi8(-(LP_E2))
	ret
#endif

.Lsmall:
	/* x 0..31: table 0's entry at 2x, index x; x = 0 has no level. */
	tst	r24
	breq	.Lzero
	mov	r30, r24
	lsl	r30
	ldi	r31, 0
	subi	r30, lo8(-(TLog10p1))
	sbci	r31, hi8(-(TLog10p1))
	lpm	r24, Z+
	lpm	r25, Z
	subi	r24, lo8(-(LP_E0))
	sbci	r25, hi8(-(LP_E0))
	ret
.Lzero:
	ldi	r25, 0x80
	ret

.Ls4:
	/* x 512..1023: table 1 at x itself, 4 bits of t, rounded. */
#if LP_SHIFT_ADD
	mov	r20, r24
	mov	r30, r24
	andi	r30, 0xF0
	or	r30, r25
	swap	r30			/* x >> 4 */
	lsl	r30
	lp_shift_add 4, 0, 1
#else
	ldi	r18, 16
	mul	r24, r18
	mov	r30, r25
	swap	r30
	add	r30, r1
	lsl	r30			/* 2 (x >> 4) */
	lp_octave r0, 0, 1, 0
#endif

.Ls5:
	/* x 256..511: table 1 at 32x, 3 bits of t. */
#if LP_SHIFT_ADD
	mov	r20, r24
	mov	r30, r24
	lsr	r30
	lsr	r30
	andi	r30, 0x3E
	subi	r30, -64		/* 2 (x >> 3) */
	lp_shift_add 3, LP_C5, 0
#else
	ldi	r18, 32
	mul	r24, r18		/* x >> 3 = 32 + r1 */
	mov	r30, r1
	lsl	r30
	lp_octave r0, LP_C5, 0, 64
#endif

#if LP_SHIFT_ADD
	/* Without the multiplier: r30 holds the byte offset of e0 from LP_T1
	 * (.Ltable1) or Z the address of e0 (.Ltable), r20 the n bits of t
	 * that are not zero (t / 256 = r20 / 2^n, n in r19), T the rounding
	 * (set: to nearest) and r23:r22 the octaves' constant. d * t / 2^n,
	 * one bit of t at a time from the lowest: add d for a one, then halve;
	 * the sum stays below 2d, one byte. The last bit halved away, bit 7 of
	 * d * t, is left in the carry. */
.Ltable1:
	ldi	r31, 0
	subi	r30, lo8(-(LP_T1))
	sbci	r31, hi8(-(LP_T1))
.Ltable:
	lpm	r24, Z+
	lpm	r25, Z+
	lpm	r18, Z
	sub	r18, r24
	clr	r21
.Lbit:
	lsr	r20
	brcc	.Lhalve
	add	r21, r18
.Lhalve:
	ror	r21
	dec	r19
	brne	.Lbit			/* dec and brne leave the carry */
	brts	.Lround
	clc
.Lround:
	adc	r24, r21
	clr	r21
	adc	r25, r21
	add	r24, r22
	adc	r25, r23
	ret
#endif
	.size	log10precise, . - log10precise
