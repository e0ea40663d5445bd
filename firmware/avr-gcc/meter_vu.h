/* SPDX-License-Identifier: 0BSD */
/* meter_vu: the needle of a VU meter, updated once a tick with the mean
 * magnitude of the tick's samples (the signal rectified and averaged, as
 * a VU meter's movement sees it). The needle is a second-order system, a
 * position pulled toward the input and a velocity damped:
 *
 *     velocity += (k_position * (input - position) - k_velocity * velocity) / 2^16
 *     position += velocity
 *
 * with position and velocity in 1/32768 of the input's unit, the division
 * rounding down. Its poles are those of
 * a damping of 0.8127, an overshoot of 1.25 %, and a natural frequency of
 * 13.512 rad/s, at which a level applied suddenly reaches 99 % of its
 * reading in 300 ms. For a tick of T seconds:
 *
 *     r = exp(-0.8127 * 13.512 * T)
 *     a = 2 * r * cos(13.512 * T * sqrt(1 - 0.8127^2))
 *     k_velocity = round(65536 * (1 - r^2))
 *     k_position = round(65536 * (1 - a + r^2))
 *
 * (the README of this folder gives them for some tick rates, from 50 to
 * 1000 ticks a second). The reading is the position, a magnitude like the
 * input, 0 where the needle swings below 0; its level is log10precise of
 * it. Build meter_vu.c with the program.
 */
#ifndef METER_VU_H
#define METER_VU_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct meter_vu {
    int32_t position; /* 1/32768 of the input's unit */
    int32_t velocity; /* the same, a tick */
    uint16_t k_position;
    uint16_t k_velocity;
};

/* Starts at rest at 0. */
void meter_vu_init(struct meter_vu *vu, uint16_t k_position, uint16_t k_velocity);

/* One tick with the tick's mean magnitude, 0 to 32768 (a larger one is
 * taken as 32768, full scale); returns the reading. */
uint16_t meter_vu_update(struct meter_vu *vu, uint16_t magnitude);

#ifdef __cplusplus
}
#endif

#endif /* METER_VU_H */
