/* SPDX-License-Identifier: 0BSD */
/* meter_smooth: attack and release smoothing of a level in 8.8 dB, a
 * first-order filter with two rates: each update moves the smoothed level
 * toward the new one by 1/2^attack_shift of the way when the new level is
 * above it, and by 1/2^release_shift when below, the step rounded away
 * from zero, so that a steady level is reached exactly. A shift of 0
 * follows at once; each further shift doubles the time constant, about
 * 2^shift updates. To or from METER_FLOOR, the level of silence
 * (meter_offset.h), it moves at once, inventing no level between. Build
 * meter_smooth.c with the program.
 */
#ifndef METER_SMOOTH_H
#define METER_SMOOTH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct meter_smooth {
    int16_t level;  /* the smoothed level */
    uint8_t attack_shift;
    uint8_t release_shift;
};

/* Starts at level; shifts from 0 to 15. */
void meter_smooth_init(struct meter_smooth *smooth, int16_t level, uint8_t attack_shift, uint8_t release_shift);

/* One update with a new level; returns the smoothed level. */
int16_t meter_smooth_update(struct meter_smooth *smooth, int16_t level);

#ifdef __cplusplus
}
#endif

#endif /* METER_SMOOTH_H */
