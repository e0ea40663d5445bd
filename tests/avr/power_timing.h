/* SPDX-License-Identifier: MIT */
/* The timed call of log10power for the avr-gcc test program
 * (power_timing.S), with Timer 1 counting CPU cycles. */
#ifndef POWER_TIMING_H
#define POWER_TIMING_H

#include <stdint.h>

/* log10power(p), called with rcall between two reads of TCNT1L, with a
 * known value in every register it must keep. */
int16_t timed_log10power(uint32_t p);

/* The timer ticks between the reads of the last call. */
extern uint8_t power_ticks;

/* 0 when the last call left r1 zero and r2 to r16, r28 and r29 as they
 * were (r17 holds the timer read, and must come back as well for the
 * ticks to be right); else the bits by which they changed, ORed. */
extern uint8_t power_changed;

#endif
