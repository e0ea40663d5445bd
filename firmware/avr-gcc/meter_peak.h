/* SPDX-License-Identifier: 0BSD */
/* meter_peak: the held peak of a level meter, on 8.8 dB levels (256 units
 * a dB, as log10precise and log10lookup give them). Each tick takes the tick's level: a
 * level at or above the shown peak becomes the peak and is held for
 * hold_ticks ticks; after that the peak falls by fall_per_tick units a
 * tick, never below the level of the tick. A digital peak meter falls at
 * a steady rate in dB, so the fall is a subtraction: 20 dB (5120 units)
 * take 5120 / fall_per_tick ticks, rounded up. Build meter_peak.c with
 * the program.
 */
#ifndef METER_PEAK_H
#define METER_PEAK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct meter_peak {
    int16_t level;         /* the peak shown */
    uint16_t hold_left;    /* ticks still to hold it */
    uint16_t hold_ticks;
    uint16_t fall_per_tick;
};

/* Starts at METER_FLOOR (-32768, meter_offset.h), which any level replaces. */
void meter_peak_init(struct meter_peak *peak, uint16_t hold_ticks, uint16_t fall_per_tick);

/* One tick with the tick's level; returns the peak shown. */
int16_t meter_peak_update(struct meter_peak *peak, int16_t level);

#ifdef __cplusplus
}
#endif

#endif /* METER_PEAK_H */
