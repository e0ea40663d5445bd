/* SPDX-License-Identifier: 0BSD */
/* meter_peak: the held peak of a level meter, on 8.8 dB levels (256 units
 * a dB, as log10precise and log10lookup give them). Each tick takes the tick's level: a
 * level at or above the shown peak becomes the peak and is held for
 * hold_ticks ticks; after that the peak falls by fall_per_tick units a
 * tick, never below the level of the tick. A digital peak meter falls at
 * a steady rate in dB, so the fall is a subtraction: 20 dB (5120 units)
 * take 5120 / fall_per_tick ticks, rounded up. Build meter_peak.c with
 * the program.
 *
 * A peak bar that does not hold is hold_ticks 0. A held maximum readout
 * beside it is a second meter_peak fed the bar's level, with the hold
 * wanted and a fall of METER_PEAK_DROP: once the hold is over it shows
 * the level it is given again at once.
 */
#ifndef METER_PEAK_H
#define METER_PEAK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Two levels are at most 0xFFFF units apart, so with this fall the peak
 * drops to the tick's level in one tick. */
#define METER_PEAK_DROP 0xFFFFU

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
