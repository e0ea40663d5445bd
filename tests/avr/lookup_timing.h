/* SPDX-License-Identifier: MIT */
/* The timed call of the lookup routine for the avr-gcc test program
 * (lookup_timing.S), with Timer 1 counting CPU cycles: log10lookup, or
 * log10precise where the program is built with -D LT_PRECISE. */
#ifndef LOOKUP_TIMING_H
#define LOOKUP_TIMING_H

#include <stdint.h>

/* The routine's level of x, called with rcall between two reads of
 * TCNT1L, with a known value in every register it must keep. */
int16_t timed_lookup(uint16_t x);

/* The timer ticks between the reads of the last call, and between two
 * reads with nothing between them. */
extern uint8_t lookup_ticks;
uint8_t lookup_empty_ticks(void);

/* 0 when the last call left r1 zero and r2 to r17 and r27 to r29 as they
 * were, and r22 and r23 too for log10lookup (r26 holds the timer); else
 * the bits by which they changed, ORed together. */
extern uint8_t lookup_changed;

#endif
