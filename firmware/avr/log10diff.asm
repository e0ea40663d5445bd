; SPDX-License-Identifier: 0BSD
; Generated from firmware/avr-gcc/log10diff.S by tools/gas_to_avra: do not edit.
; log10diff: the power difference of two 8.8 dB levels,
;
;     10 * log10(10^(a / 10 dB) - 10^(b / 10 dB)),
;
; what is left of a level a once a noise floor b is taken out of it.
;
; In:    r25:r24  a, r23:r22  b, signed 8.8 dB (256 units per dB)
; Out:   r25:r24  the difference, signed 8.8 dB; -32768, silence, where a
;                 is not above b (no power is left) or the difference
;                 falls below -32768; b = -32768 (silence) takes nothing
;                 from a
; Uses:  r0, r18 to r25, r30, r31 (Z) and SREG; r1 is zero again on
;        return. No other register, no RAM beyond the return address.
;        Without the multiplier (LD_SHIFT_ADD): the same less r0 and r1,
;        which are left alone.
;
; The difference is a - G(d), d = a - b, G(d) = -10 * log10(1 -
; 10^(-d / 2560)) * 256 units, 7798 at d = 1, falling below a quarter of
; a unit at d = 0x2500. Below d = 128 a table holds G(d) rounded. From
; there G is read every h units of d, h = 4 at 128 doubling to 128 from
; 4096 (at most d / 32, so that a straight line between neighbours stays
; within 0.14 units of G): for the 128 d from 128 k a segment word holds
; m = 256 / h and the index of its first entry, and the entries hold
; E(j) = 4 G, rounded, plus 2. With t = d mod 128, t * m gives the entry j
; in its high byte and the fraction f in its low one; D = E(j) - E(j + 1),
; below 256:
;
;     q = E(j) - floor((D * f + 128) / 256),  difference = a - floor(q / 4).
;
; The host model, logtable/level_difference.hpp, gives the same difference
; for every a and b and works out the tables (tools/routine_tables writes
; them below); both forms, with mul or with shifts and adds, give the same
; difference, only the time differs. The README of the avr folder gives
; the error and the cycles.
; This file serves parts with mul (ATmega). For a core without a
; multiplier (ATtiny), include log10diff_tiny.asm instead: it sets
; LD_SHIFT_ADD and includes this file, which then multiplies by shifts and
; adds.

.ifndef LD_SHIFT_ADD
.equ	LD_SHIFT_ADD = 0		; mul
.endif

; From d = LD_END up, G(d) is below a quarter of a unit: the difference is a.
.equ	LD_END = 0x2500
; The least a that leaves room for d below LD_END above silence.
.equ	LD_QUIET = (-32768 + LD_END)

log10diff:
	movw	r18, r24
	sub	r18, r22
	sbc	r19, r23		; d = a - b
	brlt	ld_silence		; a below b
	breq	ld_silence		; a equal to b
	cpi	r19, high(LD_END)
	brsh	ld_a
	; Silence, -32768, as b leaves d below LD_END only where a is below
	; LD_QUIET: only there is it looked for.
	cpi	r25, high(LD_QUIET)
	brlt	ld_faint
ld_split:
	lsl	r18			; 2 (d mod 128)
	rol	r19			; k = d / 128
	brne	ld_read
	; d below 128: G(d) from the first table, at 2 d
	mov	r30, r18
	ldi	r31, 0
	subi	r30, low(-(ld_direct * 2 - 2))
	sbci	r31, high(-(ld_direct * 2 - 2))
	lpm	r18, Z+
	lpm	r19, Z
	sub	r24, r18
	sbc	r25, r19
	brvs	ld_silence		; below -32768
ld_a:
	ret
ld_silence:
	ldi	r24, 0
	ldi	r25, 0x80
	ret
ld_faint:
	cpi	r22, 0
	ldi	r20, 0x80
	cpc	r23, r20
	breq	ld_a			; b = -32768, silence: a
	rjmp	ld_split
ld_read:
	mov	r30, r19
	ldi	r31, 0
	lsl	r30
	subi	r30, low(-(ld_segments * 2 - 2))
	sbci	r31, high(-(ld_segments * 2 - 2))
	lpm	r21, Z+			; m = 256 / h
	lpm	r30, Z			; the segment's first entry
	lsr	r18			; t = d mod 128
.if LD_SHIFT_ADD
	; t * m, m = 2^n: t shifted up n times
	clr	r22
ld_scale:
	lsr	r21
	brcs	ld_scaled
	lsl	r18
	rol	r22
	rjmp	ld_scale
ld_scaled:
	add	r30, r22		; j
	mov	r21, r18		; f
.else
	mul	r18, r21
	add	r30, r1			; j
	mov	r21, r0			; f
.endif
	ldi	r31, 0
	lsl	r30
	rol	r31
	subi	r30, low(-(ld_entries * 2))
	sbci	r31, high(-(ld_entries * 2))
	lpm	r18, Z+			; E(j)
	lpm	r19, Z+
	lpm	r20, Z
	sub	r20, r18
	neg	r20			; D, below 256
.if LD_SHIFT_ADD
	; floor(D f / 256), one bit of f at a time from the lowest: add D for
	; a one, then halve; the last bit halved away, bit 7 of D f, is left
	; in the carry, and rounds.
	clr	r23
	ldi	r22, 8
ld_bit:
	lsr	r21
	brcc	ld_halve
	add	r23, r20
ld_halve:
	ror	r23
	dec	r22
	brne	ld_bit			; dec and brne leave the carry
	sbc	r18, r23		; q = E(j) less the rounded step
	sbci	r19, 0
.else
	mul	r20, r21
	lsl	r0			; bit 7 of the dropped byte rounds
	sbc	r18, r1			; q = E(j) less the rounded step
	sbci	r19, 0
	clr	r1
.endif
	lsr	r19			; G = floor(q / 4)
	ror	r18
	lsr	r19
	ror	r18
	sub	r24, r18
	sbc	r25, r19
	brvs	ld_silence		; below -32768
	ret

	; G(d) below 128, the segments and E(j), from tools/routine_tables.
; The tables: begin
ld_direct:
	.dw	7798, 7028, 6578, 6259, 6011, 5809, 5638, 5490
	.dw	5359, 5243, 5137, 5041, 4953, 4871, 4795, 4723
	.dw	4656, 4593, 4534, 4477, 4423, 4372, 4323, 4276
	.dw	4232, 4188, 4147, 4107, 4069, 4031, 3995, 3961
	.dw	3927, 3894, 3862, 3832, 3802, 3773, 3744, 3716
	.dw	3690, 3663, 3638, 3613, 3588, 3564, 3541, 3518
	.dw	3495, 3473, 3452, 3431, 3410, 3390, 3370, 3350
	.dw	3331, 3312, 3294, 3276, 3258, 3240, 3223, 3206
	.dw	3189, 3173, 3156, 3140, 3125, 3109, 3094, 3079
	.dw	3064, 3049, 3035, 3021, 3007, 2993, 2979, 2966
	.dw	2952, 2939, 2926, 2913, 2901, 2888, 2876, 2864
	.dw	2852, 2840, 2828, 2816, 2805, 2793, 2782, 2771
	.dw	2760, 2749, 2738, 2727, 2717, 2706, 2696, 2686
	.dw	2676, 2666, 2656, 2646, 2636, 2626, 2617, 2607
	.dw	2598, 2589, 2579, 2570, 2561, 2552, 2543, 2535
	.dw	2526, 2517, 2509, 2500, 2492, 2483, 2475
ld_segments:
	.dw	64, 8224, 12320, 16400, 18448, 20496, 22544, 24584
	.dw	25608, 26632, 27656, 28680, 29704, 30728, 31752, 32772
	.dw	33284, 33796, 34308, 34820, 35332, 35844, 36356, 36868
	.dw	37380, 37892, 38404, 38916, 39428, 39940, 40452, 40962
	.dw	41218, 41474, 41730, 41986, 42242, 42498, 42754, 43010
	.dw	43266, 43522, 43778, 44034, 44290, 44546, 44802, 45058
	.dw	45314, 45570, 45826, 46082, 46338, 46594, 46850, 47106
	.dw	47362, 47618, 47874, 48130, 48386, 48642, 48898, 49154
	.dw	49410, 49666, 49922, 50178, 50434, 50690, 50946, 51202
	.dw	51458
ld_entries:
	.dw	9869, 9740, 9615, 9494, 9377, 9263, 9152, 9044
	.dw	8939, 8837, 8738, 8641, 8547, 8454, 8364, 8277
	.dw	8191, 8107, 8025, 7944, 7866, 7789, 7713, 7640
	.dw	7567, 7496, 7427, 7358, 7291, 7225, 7161, 7097
	.dw	7035, 6914, 6796, 6683, 6573, 6466, 6363, 6263
	.dw	6165, 6071, 5979, 5889, 5802, 5717, 5635, 5554
	.dw	5476, 5399, 5324, 5251, 5180, 5110, 5042, 4975
	.dw	4910, 4846, 4784, 4723, 4663, 4604, 4547, 4490
	.dw	4435, 4328, 4224, 4125, 4029, 3936, 3847, 3760
	.dw	3677, 3596, 3518, 3442, 3368, 3297, 3228, 3160
	.dw	3095, 3032, 2970, 2910, 2852, 2795, 2740, 2686
	.dw	2634, 2583, 2533, 2485, 2438, 2391, 2346, 2303
	.dw	2260, 2177, 2098, 2023, 1951, 1882, 1816, 1753
	.dw	1693, 1635, 1579, 1526, 1474, 1425, 1378, 1332
	.dw	1288, 1246, 1206, 1167, 1129, 1093, 1058, 1024
	.dw	992, 960, 930, 901, 873, 846, 819, 794
	.dw	769, 723, 679, 638, 600, 565, 531, 500
	.dw	471, 443, 417, 393, 370, 349, 329, 310
	.dw	292, 275, 259, 245, 231, 218, 205, 194
	.dw	183, 172, 163, 154, 145, 137, 129, 122
	.dw	115, 103, 92, 82, 73, 65, 58, 52
	.dw	47, 42, 37, 34, 30, 27, 24, 22
	.dw	20, 18, 16, 15, 13, 12, 11, 10
	.dw	9, 8, 8, 7, 6, 6, 6, 5
	.dw	5, 5, 4, 4, 4, 4, 3, 3
	.dw	3, 3, 3
; The tables: end
