/* SPDX-License-Identifier: 0BSD */
/* meter_vu: see meter_vu.h. The position stays within 2^31 (32768 and
 * the overshoot, times 2^15: an input above 32768 is held to it, since
 * from about 64,700 the overshoot would pass 2^31), fine enough that the rounding of the pull
 * stops the needle at most 2 / k_position units short of its input; its
 * distance from the input times a 16-bit coefficient needs 64 bits, which
 * a tick, about a hundred a second, can afford where a sample could not.
 * The shift of a negative value is arithmetic with avr-gcc, a rounding
 * down. */
#include "meter_vu.h"

void meter_vu_init(struct meter_vu *vu, uint16_t k_position, uint16_t k_velocity)
{
    vu->position = 0;
    vu->velocity = 0;
    vu->k_position = k_position;
    vu->k_velocity = k_velocity;
}

uint16_t meter_vu_update(struct meter_vu *vu, uint16_t magnitude)
{
    const uint16_t input = magnitude > 32768U ? 32768U : magnitude;
    const int32_t distance = (int32_t)((uint32_t)input << 15) - vu->position;
    const int64_t pull = (int64_t)distance * vu->k_position - (int64_t)vu->velocity * vu->k_velocity;
    vu->velocity += (int32_t)(pull >> 16);
    vu->position += vu->velocity;
    if (vu->position < 0) {
        return 0;
    }
    const int32_t reading = vu->position >> 15;
    return reading > 0xFFFF ? 0xFFFFU : (uint16_t)reading;
}
