/* SPDX-License-Identifier: 0BSD */
/* meter_snapshot: a copy of a state that an interrupt may be writing, for
 * avr-gcc, from C and C++ through meter_snapshot.h:
 *
 *     void meter_snapshot(void *copy, const volatile void *state, uint8_t size);
 *
 * The bytes are copied with interrupts off, so that the copy is the state
 * as it was between two interrupts, never half of one update and half of
 * the next; the interrupt flag is then put back as it was, so that the
 * routine may be called with interrupts off, or from an interrupt, too.
 * It copies bytes and knows nothing of what they hold, so it reads any
 * helper's state, whatever its layout.
 *
 * In:    r25:r24  copy
 *        r23:r22  state
 *        r20      size, 0 to 255 bytes
 * Uses:  r0, r20, r21, r26, r27, r30, r31, which a called function may
 *        change; r1 and SREG are as they were. No RAM beyond the return
 *        address and the copy.
 *
 * Cycles: 16 + 7 * size with rcall and ret; interrupts wait at most
 * 5 + 7 * size of them, from the cli to the out.
 */
#if !defined(__AVR_HAVE_MOVW__) || defined(__AVR_TINY__)
#error "meter_snapshot: the part lacks movw, or has the reduced core"
#endif

#define SREG_IO 0x3F

	.section .text.meter_snapshot,"ax",@progbits
	.global	meter_snapshot
	.type	meter_snapshot, @function
meter_snapshot:
	movw	r26, r24		/* X = copy */
	movw	r30, r22		/* Z = state */
	in	r0, SREG_IO
	cli
	rjmp	2f
1:	ld	r21, Z+
	st	X+, r21
2:	subi	r20, 1			/* carry once the size was 0 */
	brcc	1b
	out	SREG_IO, r0
	ret
	.size	meter_snapshot, .-meter_snapshot
