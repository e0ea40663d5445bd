/* SPDX-License-Identifier: 0BSD */
/* log10inverse: the x of an 8.8 dB level, the inverse of the lookups,
 *
 *     x = db0 * 10^(y / 20 dB), rounded to a whole number, 0 to 65535,
 *
 * for a volume control or a gain given in dB: the x whose level is y for
 * the table's db0 (log10rm), the one thing of the table it reads.
 *
 * In:    r25:r24  y, signed 8.8 dB (256 units per dB)
 * Out:   r25:r24  x, unsigned; 65535 where x would be more, 0 where it
 *                 would round to 0
 * Uses:  r0, r18 to r27, r30, r31 (Z) and SREG, as a called function may;
 *        r1 is zero again on return. No other register, no RAM beyond the
 *        return address. Without the multiplier (LI_SHIFT_ADD): the same
 *        less r0 and r1, which are left alone.
 *
 * y is split into its whole dB h, the high byte, and its fraction l, the
 * low byte. A table holds for each h that can give an x between 0 and
 * 65535 the x of h in 1/256 units, v = db0 * 10^(h / 20) * 256, which the
 * assembler works out from db0 in 32-bit integers (LI_V) and holds at
 * 2^24 - 1, where x is 65536 or more; a second table holds for each l the
 * factor f = (10^(l / 5120) - 1) * 2^19, rounded, the same for every db0.
 * Then
 *
 *     x = floor((v + floor(v * f / 2^19) + 128) / 256), at most 65535.
 *
 * The host model, logtable/inverse.hpp, gives the same x for every y and
 * works out the tables (tools/routine_tables writes them below); both
 * forms, with mul or with shifts and adds, give the same x, only the time
 * differs. The README of the avr folder gives the error and the cycles.
 */
#ifdef __GNUC__
/* For avr-gcc, from C and C++ through log10inverse.h:
 *
 *     uint16_t log10inverse(int16_t y);
 *
 * It changes only registers that a called function is free to change. The
 * form is picked by the part: mul where avr-gcc defines __AVR_HAVE_MUL__
 * (ATmega), shifts and adds elsewhere (ATtiny). Build it with the program:
 * avr-gcc -mmcu=PART -Os -I DIR app.c log10inverse.S, with DIR holding
 * logarithm.h (written by logtable-c), of which it takes log10rm alone.
 *
 * This file is the routine's one source: tools/gas_to_avra makes
 * log10inverse.asm and log10inverse_tiny.asm of the avr folder from it
 * (cmake --build BUILD --target avra-routines).
 */
#include "logarithm.h"

#if !defined(__AVR_HAVE_MOVW__) || !defined(__AVR_HAVE_LPMX__) || defined(__AVR_TINY__)
#error "log10inverse: the part lacks movw or lpm Rd, Z+, or has the reduced core"
#endif
#else
/* This file serves parts with mul (ATmega). For a core without a
 * multiplier (ATtiny), include log10inverse_tiny.asm instead: it sets
 * LI_SHIFT_ADD and includes this file, which then multiplies by shifts and
 * adds.
 *
 * Include logarithm.txt (in the code segment) before this file, or define
 * log10rm, db0, yourself.
 */
#endif

#ifdef __AVR_HAVE_MUL__
#define LI_SHIFT_ADD 0		/* mul */
#else
#define LI_SHIFT_ADD 1
#endif

/* The whole dB that the table holds: below LI_FIRST, x is 0 for every db0
 * from 1280 up, above LI_FIRST + LI_DBS - 1, 65535. */
#define LI_FIRST (-103)
#define LI_DBS 138

/* The entry of one whole dB for db0: 256 * 10^(h / 20) is M / 2^(s + 15)
 * with M = a * 2^15 + b of 30 bits, so v = round(db0 * M / 2^(s + 15)),
 * in steps that stay below 2^31 (db0 * a < 2^31): z = db0 * a + floor(db0
 * * b / 2^15), then v = (floor(z / 2^(s - 1)) + 1) / 2, rounded down. v
 * from 2^24 up (x 65536 and more) is held at 2^24 - 1, which the routine
 * reads as 65535. Every operation in brackets: as and avra order their
 * operators differently. */
#define LI_Z(a, b) ((log10rm * (a)) + ((log10rm * (b)) >> 15))
#define LI_R(a, b, s) ((((LI_Z(a, b)) >> ((s) - 1)) + 1) >> 1)
#define LI_V(a, b, s) (((LI_R(a, b, s)) | (((((LI_R(a, b, s)) >> 24) + 255) >> 8) * 16777215)) & 16777215)
#define LI_BYTES(a, b, s) ((LI_V(a, b, s)) & 255), (((LI_V(a, b, s)) >> 8) & 255), ((LI_V(a, b, s)) >> 16)

	.section .text.log10inverse,"ax",@progbits
	.global	log10inverse
	.type	log10inverse, @function
log10inverse:
	subi	r25, lo8(LI_FIRST)	/* i = h - LI_FIRST, the entry of h */
	cpi	r25, LI_DBS
	brsh	.Lout
	mov	r30, r24		/* Z = the fraction's factor */
	ldi	r31, 0
	lsl	r30
	rol	r31
	subi	r30, lo8(-(.Lfractions))
	sbci	r31, hi8(-(.Lfractions))
	lpm	r22, Z+
	lpm	r23, Z
#if LI_SHIFT_ADD
	clr	r27
	mov	r30, r25		/* Z = the entry: 3 i */
	ldi	r31, 0
	lsl	r30
	rol	r31
	add	r30, r25
	adc	r31, r27
#else
	ldi	r18, 3
	mul	r25, r18
	movw	r30, r0			/* Z = the entry: 3 i */
#endif
	subi	r30, lo8(-(.Lentries))
	sbci	r31, hi8(-(.Lentries))
	lpm	r18, Z+			/* v = r25:r24:r18 */
	lpm	r24, Z+
	lpm	r25, Z
#if LI_SHIFT_ADD
	/* floor(v * f / 2^16) in r30:r27:r26, one bit of f at a time from
	 * the lowest: add v for a one, then halve, the carry coming in. */
	clr	r26
	clr	r30
	ldi	r31, 16
.Lbit:
	lsr	r23
	ror	r22
	brcc	.Lhalve
	add	r26, r18
	adc	r27, r24
	adc	r30, r25
.Lhalve:
	ror	r30
	ror	r27
	ror	r26
	dec	r31
	brne	.Lbit
	lsr	r30			/* floor(v * f / 2^19) */
	ror	r27
	ror	r26
	lsr	r30
	ror	r27
	ror	r26
	lsr	r30
	ror	r27
	ror	r26
	add	r18, r26		/* v + floor(v * f / 2^19) */
	adc	r24, r27
	adc	r25, r30
	brcs	.Lmax
	clr	r26
	lsl	r18			/* + 128, the rounding */
	adc	r24, r26
	adc	r25, r26
	brcs	.Lmax
	ret
#else
	/* v * f, bytes 1 to 4 in r31:r30:r27:r26 (byte 0 only carries), r21
	 * held at zero. The high byte of the lowest product cannot carry out
	 * of the one above it (0xFE01 + 0xFE), so that sum takes two adds. */
	clr	r21
	mul	r18, r23
	movw	r26, r0
	mul	r18, r22
	add	r26, r1
	adc	r27, r21
	mul	r25, r23
	movw	r30, r0
	mul	r24, r22
	add	r26, r0
	adc	r27, r1
	adc	r30, r21
	adc	r31, r21
	mul	r24, r23
	add	r27, r0
	adc	r30, r1
	adc	r31, r21
	mul	r25, r22
	add	r27, r0
	adc	r30, r1
	adc	r31, r21
	clr	r1
	lsr	r31			/* floor(v * f / 2^19) */
	ror	r30
	ror	r27
	lsr	r31
	ror	r30
	ror	r27
	lsr	r31
	ror	r30
	ror	r27
	add	r18, r27		/* v + floor(v * f / 2^19) */
	adc	r24, r30
	adc	r25, r31
	brcs	.Lmax
	lsl	r18			/* + 128, the rounding */
	adc	r24, r1
	adc	r25, r1
	brcs	.Lmax
	ret
#endif

.Lout:
	/* h beyond the table: i from LI_DBS up is h above it, i from
	 * 128 - LI_FIRST up (h from -128 to LI_FIRST - 1, i wrapped) below. */
	cpi	r25, 128 - LI_FIRST
	brsh	.Lzero
.Lmax:
	ldi	r24, 0xFF
	ldi	r25, 0xFF
	ret
.Lzero:
	ldi	r24, 0
	ldi	r25, 0
	ret

	/* v of each whole dB, from LI_FIRST up, three bytes (the lowest
	 * first), and f of each fraction, from tools/routine_tables. */
.Lentries:
/* The tables: begin */
	.byte	LI_BYTES(30406, 1308, 24), LI_BYTES(17058, 2259, 23)	/* -103 and -102 dB */
	.byte	LI_BYTES(19139, 15341, 23), LI_BYTES(21474, 27410, 23)	/* -101 and -100 dB */
	.byte	LI_BYTES(24095, 5336, 23), LI_BYTES(27035, 7122, 23)	/* -99 and -98 dB */
	.byte	LI_BYTES(30334, 419, 23), LI_BYTES(17017, 21662, 22)	/* -97 and -96 dB */
	.byte	LI_BYTES(19094, 4252, 22), LI_BYTES(21423, 31653, 22)	/* -95 and -94 dB */
	.byte	LI_BYTES(24038, 2791, 22), LI_BYTES(26971, 5741, 22)	/* -93 and -92 dB */
	.byte	LI_BYTES(30262, 5121, 22), LI_BYTES(16977, 11433, 21)	/* -91 and -90 dB */
	.byte	LI_BYTES(19048, 29451, 21), LI_BYTES(21373, 7077, 21)	/* -89 and -88 dB */
	.byte	LI_BYTES(23981, 4678, 21), LI_BYTES(26907, 9330, 21)	/* -87 and -86 dB */
	.byte	LI_BYTES(30190, 15401, 21), LI_BYTES(16937, 4334, 20)	/* -85 and -84 dB */
	.byte	LI_BYTES(19003, 25393, 20), LI_BYTES(21322, 19208, 20)	/* -83 and -82 dB */
	.byte	LI_BYTES(23924, 10984, 20), LI_BYTES(26843, 17878, 20)	/* -81 and -80 dB */
	.byte	LI_BYTES(30118, 31246, 20), LI_BYTES(16897, 356, 19)	/* -79 and -78 dB */
	.byte	LI_BYTES(18958, 24838, 19), LI_BYTES(21272, 2502, 19)	/* -77 and -76 dB */
	.byte	LI_BYTES(23867, 21700, 19), LI_BYTES(26779, 31374, 19)	/* -75 and -74 dB */
	.byte	LI_BYTES(30047, 19873, 19), LI_BYTES(16856, 32260, 18)	/* -73 and -72 dB */
	.byte	LI_BYTES(18913, 27777, 18), LI_BYTES(21221, 22484, 18)	/* -71 and -70 dB */
	.byte	LI_BYTES(23811, 4046, 18), LI_BYTES(26716, 17038, 18)	/* -69 and -68 dB */
	.byte	LI_BYTES(29976, 14039, 18), LI_BYTES(16817, 1735, 17)	/* -67 and -66 dB */
	.byte	LI_BYTES(18869, 1434, 17), LI_BYTES(21171, 13609, 17)	/* -65 and -64 dB */
	.byte	LI_BYTES(23754, 23550, 17), LI_BYTES(26653, 7626, 17)	/* -63 and -62 dB */
	.byte	LI_BYTES(29905, 13730, 17), LI_BYTES(16777, 7078, 16)	/* -61 and -60 dB */
	.byte	LI_BYTES(18824, 11337, 16), LI_BYTES(21121, 8636, 16)	/* -59 and -58 dB */
	.byte	LI_BYTES(23698, 14663, 16), LI_BYTES(26590, 3127, 16)	/* -57 and -56 dB */
	.byte	LI_BYTES(29834, 18932, 16), LI_BYTES(16737, 15513, 15)	/* -55 and -54 dB */
	.byte	LI_BYTES(18779, 24709, 15), LI_BYTES(21071, 7557, 15)	/* -53 and -52 dB */
	.byte	LI_BYTES(23642, 10145, 15), LI_BYTES(26527, 3528, 15)	/* -51 and -50 dB */
	.byte	LI_BYTES(29763, 29634, 15), LI_BYTES(16697, 27033, 14)	/* -49 and -48 dB */
	.byte	LI_BYTES(18735, 8774, 14), LI_BYTES(21021, 10361, 14)	/* -47 and -46 dB */
	.byte	LI_BYTES(23586, 9984, 14), LI_BYTES(26464, 8819, 14)	/* -45 and -44 dB */
	.byte	LI_BYTES(29693, 13053, 14), LI_BYTES(16658, 8862, 13)	/* -43 and -42 dB */
	.byte	LI_BYTES(18690, 29061, 13), LI_BYTES(20971, 17039, 13)	/* -41 and -40 dB */
	.byte	LI_BYTES(23530, 14171, 13), LI_BYTES(26401, 18987, 13)	/* -39 and -38 dB */
	.byte	LI_BYTES(29623, 1945, 13), LI_BYTES(16618, 26530, 12)	/* -37 and -36 dB */
	.byte	LI_BYTES(18646, 20025, 12), LI_BYTES(20921, 27583, 12)	/* -35 and -34 dB */
	.byte	LI_BYTES(23474, 22694, 12), LI_BYTES(26339, 1254, 12)	/* -33 and -32 dB */
	.byte	LI_BYTES(29552, 29065, 12), LI_BYTES(16579, 14493, 11)	/* -31 and -30 dB */
	.byte	LI_BYTES(18602, 14425, 11), LI_BYTES(20872, 9215, 11)	/* -29 and -28 dB */
	.byte	LI_BYTES(23419, 2776, 11), LI_BYTES(26276, 21143, 11)	/* -27 and -26 dB */
	.byte	LI_BYTES(29482, 28864, 11), LI_BYTES(16540, 5512, 10)	/* -25 and -24 dB */
	.byte	LI_BYTES(18558, 12254, 10), LI_BYTES(20822, 27462, 10)	/* -23 and -22 dB */
	.byte	LI_BYTES(23363, 19942, 10), LI_BYTES(26214, 13107, 10)	/* -21 and -20 dB */
	.byte	LI_BYTES(29413, 1329, 10), LI_BYTES(16500, 32347, 9)	/* -19 and -18 dB */
	.byte	LI_BYTES(18514, 13504, 9), LI_BYTES(20773, 16779, 9)	/* -17 and -16 dB */
	.byte	LI_BYTES(23308, 8647, 9), LI_BYTES(26152, 9903, 9)	/* -15 and -14 dB */
	.byte	LI_BYTES(29343, 11984, 9), LI_BYTES(16461, 29456, 8)	/* -13 and -12 dB */
	.byte	LI_BYTES(18470, 18166, 8), LI_BYTES(20724, 9925, 8)	/* -11 and -10 dB */
	.byte	LI_BYTES(23253, 1647, 8), LI_BYTES(26090, 11519, 8)	/* -9 and -8 dB */
	.byte	LI_BYTES(29273, 28046, 8), LI_BYTES(16422, 29598, 7)	/* -7 and -6 dB */
	.byte	LI_BYTES(18426, 26232, 7), LI_BYTES(20675, 6890, 7)	/* -5 and -4 dB */
	.byte	LI_BYTES(23197, 31702, 7), LI_BYTES(26028, 17944, 7)	/* -3 and -2 dB */
	.byte	LI_BYTES(29204, 16736, 7), LI_BYTES(16384, 0, 6)	/* -1 and 0 dB */
	.byte	LI_BYTES(18383, 4927, 6), LI_BYTES(20626, 7666, 6)	/* 1 and 2 dB */
	.byte	LI_BYTES(23143, 496, 6), LI_BYTES(25966, 29166, 6)	/* 3 and 4 dB */
	.byte	LI_BYTES(29135, 10809, 6), LI_BYTES(32690, 12379, 6)	/* 5 and 6 dB */
	.byte	LI_BYTES(18339, 19778, 5), LI_BYTES(20577, 12244, 5)	/* 7 and 8 dB */
	.byte	LI_BYTES(23088, 6323, 5), LI_BYTES(25905, 12406, 5)	/* 9 and 10 dB */
	.byte	LI_BYTES(29066, 10251, 5), LI_BYTES(32612, 30783, 5)	/* 11 and 12 dB */
	.byte	LI_BYTES(18296, 5241, 4), LI_BYTES(20528, 20614, 4)	/* 13 and 14 dB */
	.byte	LI_BYTES(23033, 16406, 4), LI_BYTES(25844, 420, 4)	/* 15 and 16 dB */
	.byte	LI_BYTES(28997, 15051, 4), LI_BYTES(32535, 22430, 4)	/* 17 and 18 dB */
	.byte	LI_BYTES(18252, 26844, 3), LI_BYTES(20480, 0, 3)	/* 19 and 20 dB */
	.byte	LI_BYTES(22978, 30735, 3), LI_BYTES(25782, 25966, 3)	/* 21 and 22 dB */
	.byte	LI_BYTES(28928, 25196, 3), LI_BYTES(32458, 20073, 3)	/* 23 and 24 dB */
	.byte	LI_BYTES(18209, 19043, 2), LI_BYTES(20431, 15929, 2)	/* 25 and 26 dB */
	.byte	LI_BYTES(22924, 16530, 2), LI_BYTES(25721, 23497, 2)	/* 27 and 28 dB */
	.byte	LI_BYTES(28860, 7904, 2), LI_BYTES(32381, 23699, 2)	/* 29 and 30 dB */
	.byte	LI_BYTES(18166, 14599, 1), LI_BYTES(20383, 2855, 1)	/* 31 and 32 dB */
	.byte	LI_BYTES(22870, 6551, 1), LI_BYTES(25660, 25768, 1)	/* 33 and 34 dB */
.Lfractions:
	.word	0, 236, 472, 708, 944, 1180, 1417, 1653
	.word	1890, 2126, 2363, 2600, 2837, 3074, 3311, 3549
	.word	3786, 4024, 4261, 4499, 4737, 4975, 5213, 5451
	.word	5689, 5928, 6166, 6405, 6644, 6883, 7121, 7361
	.word	7600, 7839, 8078, 8318, 8557, 8797, 9037, 9277
	.word	9517, 9757, 9997, 10237, 10478, 10718, 10959, 11200
	.word	11441, 11682, 11923, 12164, 12405, 12647, 12888, 13130
	.word	13372, 13613, 13855, 14098, 14340, 14582, 14824, 15067
	.word	15309, 15552, 15795, 16038, 16281, 16524, 16767, 17011
	.word	17254, 17498, 17742, 17985, 18229, 18473, 18718, 18962
	.word	19206, 19451, 19695, 19940, 20185, 20430, 20675, 20920
	.word	21165, 21410, 21656, 21902, 22147, 22393, 22639, 22885
	.word	23131, 23377, 23624, 23870, 24117, 24363, 24610, 24857
	.word	25104, 25351, 25598, 25846, 26093, 26341, 26589, 26836
	.word	27084, 27332, 27580, 27829, 28077, 28325, 28574, 28823
	.word	29072, 29320, 29570, 29819, 30068, 30317, 30567, 30816
	.word	31066, 31316, 31566, 31816, 32066, 32316, 32567, 32817
	.word	33068, 33318, 33569, 33820, 34071, 34322, 34574, 34825
	.word	35077, 35328, 35580, 35832, 36084, 36336, 36588, 36840
	.word	37093, 37345, 37598, 37851, 38103, 38356, 38609, 38863
	.word	39116, 39369, 39623, 39877, 40130, 40384, 40638, 40892
	.word	41147, 41401, 41655, 41910, 42165, 42420, 42674, 42929
	.word	43185, 43440, 43695, 43951, 44206, 44462, 44718, 44974
	.word	45230, 45486, 45742, 45999, 46255, 46512, 46769, 47026
	.word	47283, 47540, 47797, 48054, 48312, 48569, 48827, 49085
	.word	49343, 49601, 49859, 50117, 50376, 50634, 50893, 51151
	.word	51410, 51669, 51928, 52188, 52447, 52706, 52966, 53225
	.word	53485, 53745, 54005, 54265, 54526, 54786, 55046, 55307
	.word	55568, 55829, 56089, 56351, 56612, 56873, 57134, 57396
	.word	57658, 57919, 58181, 58443, 58705, 58968, 59230, 59493
	.word	59755, 60018, 60281, 60544, 60807, 61070, 61333, 61597
	.word	61860, 62124, 62388, 62652, 62916, 63180, 63444, 63708
/* The tables: end */
	.size	log10inverse, . - log10inverse
