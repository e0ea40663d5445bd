/* SPDX-License-Identifier: 0BSD */
/* log10power: the level 10*log10(p / db0^2) of a 32-bit power p (a mean
 * square) in 8.8 dB, from table 1 of the tables that logtable writes: the
 * level of an amplitude whose square is p, without the square root, for an
 * RMS meter.
 *
 * In:    r25:r24:r23:r22  p, unsigned (r22 the lowest byte)
 * Out:   r25:r24          level, signed 8.8 dB (256 units per dB); p = 0
 *                         gives -32768, below every level, and every p
 *                         from 1 up its level, above dbmax^2 too
 * Uses:  r0, r18 to r27, r30, r31 (Z); r1 is zero again on return. No
 *        other register, no RAM beyond the return address, no flags kept.
 *        Without the multiplier (PW_SHIFT_ADD): the same less r0 and r1,
 *        which are left alone.
 *
 * The routine reads table 1 (TLog10p2) and log10rm, from which it works
 * out the constants that carry db0 as it is assembled, so it fits any db0
 * and dbmax. Both forms, with mul or with shifts and adds, give the same
 * level for every p; only the time differs. The README of the avr folder
 * gives the algorithm, the error and the cycles of each way through it.
 */
#ifdef __GNUC__
/* For avr-gcc, from C and C++ through log10power.h:
 *
 *     int16_t log10power(uint32_t p);
 *
 * It changes only registers that a called function is free to change. The
 * form is picked by the part: mul where avr-gcc defines __AVR_HAVE_MUL__
 * (ATmega), shifts and adds elsewhere (ATtiny). Build it with the program:
 * avr-gcc -mmcu=PART -Os -I DIR app.c log10power.S, with DIR holding
 * logarithm.h (written by logtable-c).
 *
 * This file is the routine's one source: tools/gas_to_avra makes
 * log10power.asm and log10power_tiny.asm of the avr folder from it
 * (cmake --build BUILD --target avra-routines).
 */
#include "logarithm.h"

#if !defined(__AVR_HAVE_MOVW__) || !defined(__AVR_HAVE_LPMX__) || defined(__AVR_TINY__)
#error "log10power: the part lacks movw or lpm Rd, Z+, or has the reduced core"
#endif
#else
/* This file serves parts with mul (ATmega). For a core without a
 * multiplier (ATtiny), include log10power_tiny.asm instead: it sets
 * PW_SHIFT_ADD and includes this file, which then multiplies by shifts and
 * adds.
 *
 * Include logarithm.txt (in the code segment) before this file.
 */
#endif

#ifdef __AVR_HAVE_MUL__
#define PW_SHIFT_ADD 0		/* mul */
#else
#define PW_SHIFT_ADD 1
#endif

#if log10rr0 != 64 || log10rs1 != 16
#error "log10power: table 1 is not x = 64, 80, ..."
#endif

/* The constants in 1/65536 dB: p = W * 4^m with W in 4096..16383 adds
 * K(m) = PW_KSTEP * m + PW_KDB0, that is (2m + 4) * 10*log10(2) dB less
 * 10*log10(db0) dB, and 0.85 units (0.5 that rounds, 0.35 that centres the
 * error). The byte k that leads p (3 for bits 24..31) and the pair j of
 * bits that leads it give m = 4k - 6 + j.
 *
 * PW_KDB0 is worked out here, in integers (32 bits suffice; every
 * expression in brackets, since as and C order their operators
 * differently): db0 = 2^n * f with f in 1..2; 10*log10(2^n) dB is n *
 * 197283; 10*log10(f) dB is 65536 * 10/ln(10) * ln(f), with ln(f) =
 * 2 atanh(s), s = (f - 1) / (f + 1), to s^7 in 16 fraction bits. */
#define PW_KSTEP 394566
#define PW_ROUNDING 218
	.set	PW_N, 10 + (((log10rm >> 11) + 65535) >> 16) + (((log10rm >> 12) + 65535) >> 16) + (((log10rm >> 13) + 65535) >> 16) + (((log10rm >> 14) + 65535) >> 16) + (((log10rm >> 15) + 65535) >> 16)
	.set	PW_NUM, (log10rm - (1 << PW_N)) << 16
	.set	PW_DEN, log10rm + (1 << PW_N)
	.set	PW_Q, PW_NUM / PW_DEN
	.set	PW_S, PW_Q + ((2 * (PW_NUM - (PW_Q * PW_DEN))) / PW_DEN)
	.set	PW_U, ((PW_S * PW_S) + 32768) >> 16
	.set	PW_H5, 13107 + (((PW_U * 9362) + 32768) >> 16)
	.set	PW_H3, 21845 + (((PW_U * PW_H5) + 32768) >> 16)
	.set	PW_H1, 65536 + (((PW_U * PW_H3) + 32768) >> 16)
	.set	PW_LN, ((PW_S * PW_H1) + 16384) >> 15
	.set	PW_LOG, (4 * PW_LN) + (((PW_LN * 22475) + 32768) >> 16)
	.set	PW_KDB0, (197283 * (4 - PW_N)) - PW_LOG + PW_ROUNDING
#define PW_K(k, j) (PW_KDB0 + ((4 * (k) - 6 + (j)) * PW_KSTEP))

/* Table 1 holds x = 64 + 16 i; W / 16 lies between entries Wh - 4 and
 * Wh - 3 (Wh the high byte of W), at Wl / 256 of the way. */
#define PW_ENTRY_MINUS_4 (TLog10p2 - 8)

/* Sets K(m) for byte k, pair j and goes on to the lookup. */
.macro	pw_octaves k, j
	ldi	r18, lo8(PW_K(\k, \j))
	ldi	r19, hi8(PW_K(\k, \j))
	ldi	r20, hlo8(PW_K(\k, \j))
.endm

	.section .text.log10power,"ax",@progbits
	/* Bytes 3, 2 and 1 of p branch to their ways, byte 0 jumps: the
	 * ways of byte 3 stand before the entry, so that the branches reach.
	 * They have a symbol of their own, local to this file, so that each
	 * byte of the routine lies in the symbol that names it. */
	.type	log10power_byte3, @function
log10power_byte3:
.Lbyte3:				/* V = r25:r24:r23, W = V >> (4 + 2j) */
	cpi	r25, 0x10
	brsh	.Lk3high
	cpi	r25, 0x04
	brsh	.Lk3j1
	mov	r27, r25		/* W = V >> 4 */
	swap	r27
	swap	r24
	mov	r26, r24
	andi	r26, 0xF0
	eor	r24, r26
	or	r27, r24
	swap	r23
	andi	r23, 0x0F
	or	r26, r23
	pw_octaves 3, 0
	rjmp	.Llookup
.Lk3j1:
	lsl	r23			/* W = V >> 6 */
	rol	r24
	rol	r25
	lsl	r23
	rol	r24
	rol	r25
	movw	r26, r24
	pw_octaves 3, 1
	rjmp	.Llookup
.Lk3high:
	cpi	r25, 0x40
	brsh	.Lk3j3
	movw	r26, r24		/* W = V >> 8 */
	pw_octaves 3, 2
	rjmp	.Llookup
.Lk3j3:
	movw	r26, r24		/* W = V >> 10 */
	lsr	r27
	ror	r26
	lsr	r27
	ror	r26
	pw_octaves 3, 3
	rjmp	.Llookup

	.size	log10power_byte3, . - log10power_byte3

	.global	log10power
	.type	log10power, @function
log10power:
	/* W = r27:r26: p shifted by an even count into 4096..16383. First
	 * the byte that leads p, then the pair of bits that leads that byte;
	 * each of the 16 ways shifts by its own count, with no loop. */
	tst	r25
	brne	.Lbyte3
	tst	r24
	brne	.Lbyte2
	tst	r23
	brne	.Lbyte1
	tst	r22
	breq	.Lzero
	rjmp	.Lbyte0

.Lzero:
	ldi	r24, 0			/* p = 0: below every level */
	ldi	r25, 0x80
	ret

.Lbyte2:				/* V = r24:r23:r22, W = V >> (4 + 2j) */
	cpi	r24, 0x10
	brsh	.Lk2high
	cpi	r24, 0x04
	brsh	.Lk2j1
	mov	r27, r24		/* W = V >> 4 */
	swap	r27
	swap	r23
	mov	r26, r23
	andi	r26, 0xF0
	eor	r23, r26
	or	r27, r23
	swap	r22
	andi	r22, 0x0F
	or	r26, r22
	pw_octaves 2, 0
	rjmp	.Llookup
.Lk2j1:
	lsl	r22			/* W = V >> 6 */
	rol	r23
	rol	r24
	lsl	r22
	rol	r23
	rol	r24
	mov	r27, r24
	mov	r26, r23
	pw_octaves 2, 1
	rjmp	.Llookup
.Lk2high:
	cpi	r24, 0x40
	brsh	.Lk2j3
	mov	r27, r24		/* W = V >> 8 */
	mov	r26, r23
	pw_octaves 2, 2
	rjmp	.Llookup
.Lk2j3:
	mov	r27, r24		/* W = V >> 10 */
	mov	r26, r23
	lsr	r27
	ror	r26
	lsr	r27
	ror	r26
	pw_octaves 2, 3
	rjmp	.Llookup

.Lbyte1:				/* V = r23:r22:0, W = V >> (4 + 2j) */
	cpi	r23, 0x10
	brsh	.Lk1high
	cpi	r23, 0x04
	brsh	.Lk1j1
	mov	r27, r23		/* W = V >> 4 */
	swap	r27
	swap	r22
	mov	r26, r22
	andi	r26, 0xF0
	eor	r22, r26
	or	r27, r22
	pw_octaves 1, 0
	rjmp	.Llookup
.Lk1j1:
	lsl	r22			/* W = V >> 6 */
	rol	r23
	lsl	r22
	rol	r23
	movw	r26, r22
	pw_octaves 1, 1
	rjmp	.Llookup
.Lk1high:
	cpi	r23, 0x40
	brsh	.Lk1j3
	movw	r26, r22		/* W = V >> 8 */
	pw_octaves 1, 2
	rjmp	.Llookup
.Lk1j3:
	movw	r26, r22		/* W = V >> 10 */
	lsr	r27
	ror	r26
	lsr	r27
	ror	r26
	pw_octaves 1, 3
	rjmp	.Llookup

.Lbyte0:				/* p = r22, W = p << (12 - 2j) */
	cpi	r22, 0x10
	brsh	.Lk0high
	cpi	r22, 0x04
	brsh	.Lk0j1
	mov	r27, r22		/* 1..3: W = p << 12 */
	swap	r27
	clr	r26
	pw_octaves 0, 0
	rjmp	.Llookup
.Lk0j1:
	mov	r27, r22		/* 4..15: W = p << 10 */
	lsl	r27
	lsl	r27
	clr	r26
	pw_octaves 0, 1
	rjmp	.Llookup
.Lk0high:
	cpi	r22, 0x40
	brsh	.Lk0j3
	mov	r27, r22		/* 16..63: W = p << 8 */
	clr	r26
	pw_octaves 0, 2
	rjmp	.Llookup
.Lk0j3:
	mov	r27, r22		/* 64..255: W = p << 6 */
	clr	r26
	lsr	r27
	ror	r26
	lsr	r27
	ror	r26
	pw_octaves 0, 3

.Llookup:
	/* e0 = entry Wh - 4 in r25:r24, d = e1 - e0 in r21 (35 to 135
	 * units: the low bytes suffice). */
	lsl	r27
	mov	r30, r27
	ldi	r31, 0
	subi	r30, lo8(-(PW_ENTRY_MINUS_4))
	sbci	r31, hi8(-(PW_ENTRY_MINUS_4))
	lpm	r24, Z+
	lpm	r25, Z+
	lpm	r21, Z
	sub	r21, r24
	/* y = (e0 * 256 + d * Wl) / 2 + K, in r25:r24 and a fraction byte;
	 * the level is r25:r24. */
#if !PW_SHIFT_ADD
	mul	r21, r26
	add	r24, r1
	clr	r1
	adc	r25, r1
	asr	r25
	ror	r24
	ror	r0
	add	r0, r18
	adc	r24, r19
	adc	r25, r20
#else
	/* r27:r26 = d * Wl, one bit of Wl at a time from the lowest: add d
	 * for a one, then halve; 4 cycles a bit either way. */
	clr	r27
	lsr	r26
	.rept	8
	brcc	1f
	add	r27, r21
1:	ror	r27
	ror	r26
	.endr
	clr	r21
	add	r24, r27
	adc	r25, r21
	asr	r25
	ror	r24
	ror	r26
	add	r26, r18
	adc	r24, r19
	adc	r25, r20
#endif
	ret
	.size	log10power, . - log10power
