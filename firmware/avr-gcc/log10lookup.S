/* SPDX-License-Identifier: 0BSD */
/* log10lookup for avr-gcc: the level of a 16-bit x in 8.8 dB, read from
 * the tables of logarithm.h (written by logtable-c) and interpolated
 * linearly between neighbouring entries. From C and C++, through
 * log10lookup.h:
 *
 *     int16_t log10lookup(uint16_t x);
 *
 * x above log10rr2 (dbmax) is read as log10rr2. Changes r0, r18 to r21,
 * r30, r31 and SREG, all free for a called function to change; r1 is zero
 * on return. No RAM beyond the return address.
 *
 * The algorithm, the instructions and so the level, the time and the
 * registers of each form are those of log10lookup.asm, the routine for
 * avra in the avr folder beside this one, whose comments describe them.
 * Where this file differs:
 * - GNU syntax through the C preprocessor: lo8() and hi8() of labels that
 *   are byte addresses already, #if and #error.
 * - It picks the form by the part: the multiplier (mul, mulsu) where
 *   avr-gcc defines __AVR_HAVE_MUL__, shifts and adds elsewhere (the
 *   avra form asks for log10lookup_tiny.asm instead).
 * - It includes logarithm.h, which assembles the three tables here, in
 *   program memory.
 *
 * Build it with the program: avr-gcc -mmcu=PART -Os -I DIR app.c
 * log10lookup.S, with DIR holding logarithm.h.
 */
#include "logarithm.h"

#if !defined(__AVR_HAVE_MOVW__) || !defined(__AVR_HAVE_LPMX__) || defined(__AVR_TINY__)
#error "log10lookup: the part lacks movw or lpm Rd, Z+, or has the reduced core"
#endif

#if log10rs0 != 2
#error "log10lookup: table 0 step is not 2"
#endif
#if log10rs1 != 16
#error "log10lookup: table 1 step is not 16"
#endif
#if log10rr0 > 255 || (log10rr0 % log10rs1) != 0 || (log10rr1 % 256) != 0
#error "log10lookup: segment limits do not fit the routine"
#endif

#ifdef __AVR_HAVE_MUL__
#define LK_SHIFT_ADD 0
#else
#define LK_SHIFT_ADD 1
#endif

#define LK_F0 1 /* table 0, step log10rs0 */
#define LK_F1 4 /* table 1, step log10rs1 */
#define LK_F2 8 /* table 2, step 256 */

	.section .text.log10lookup,"ax",@progbits
	.global	log10lookup
	.type	log10lookup, @function
log10lookup:
	clr	r21
	ldi	r18, lo8(log10rr2)
	ldi	r19, hi8(log10rr2)
	cp	r18, r24
	cpc	r19, r25
	brsh	.Lpick
	movw	r24, r18
.Lpick:
	cpi	r24, lo8(log10rr0)
	ldi	r18, hi8(log10rr0)
	cpc	r25, r18
	brsh	.Labove0

	/* Table 0 */
	ldi	r30, lo8(TLog10p1)
	ldi	r31, hi8(TLog10p1)
	mov	r18, r24
	andi	r18, 0xFE
	add	r30, r18
	adc	r31, r21
#if LK_SHIFT_ADD
	mov	r20, r24
	ldi	r21, LK_F0
#else
	clr	r20
	lsr	r24
	ror	r20
#endif
	rjmp	.Linterpolate

.Labove0:
	cpi	r24, lo8(log10rr1)
	ldi	r18, hi8(log10rr1)
	cpc	r25, r18
	brsh	.Ltable2

	/* Table 1 */
	subi	r24, lo8(log10rr0)
	sbci	r25, hi8(log10rr0)
	mov	r20, r24
#if LK_SHIFT_ADD
	ldi	r21, LK_F1
#else
	swap	r20
	andi	r20, 0xF0
#endif
	lsr	r25
	ror	r24
	lsr	r25
	ror	r24
	lsr	r25
	ror	r24
	andi	r24, 0xFE
	ldi	r30, lo8(TLog10p2)
	ldi	r31, hi8(TLog10p2)
	add	r30, r24
	adc	r31, r25
	rjmp	.Linterpolate

.Ltable2:
	/* Table 2 */
	mov	r20, r24
	subi	r25, hi8(log10rr1)
	ldi	r30, lo8(TLog10p3)
	ldi	r31, hi8(TLog10p3)
	add	r30, r25
	adc	r31, r21
	add	r30, r25
	adc	r31, r21
#if LK_SHIFT_ADD
	ldi	r21, LK_F2
#endif

.Linterpolate:
	lpm	r24, Z+
	lpm	r25, Z+
	lpm	r18, Z+
	lpm	r19, Z
	sub	r18, r24
	sbc	r19, r25
#if LK_SHIFT_ADD
	clr	r30
	clr	r31
.Lbit:
	lsr	r20
	brcc	.Lhalve
	add	r30, r18
	adc	r31, r19
.Lhalve:
	ror	r31
	ror	r30
	dec	r21
	brne	.Lbit
	adc	r24, r30
	adc	r25, r31
#else
	mul	r18, r20
	mov	r18, r1
	lsl	r0
	adc	r18, r21
	mulsu	r19, r20
	add	r0, r18
	adc	r1, r21
	add	r24, r0
	adc	r25, r1
	clr	r1
#endif
	ret
	.size	log10lookup, . - log10lookup
