/* SPDX-License-Identifier: 0BSD */
/* meter_time_weighting_step for every compiler but avr-gcc:
 * meter_time_weighting_update of meter_sound_level.c, whose state
 * meter_time_weighting_step.S gives for every block on an AVR. Build it
 * with meter_sound_level.c; both take their headers from the avr-gcc
 * folder (-I path/to/firmware/avr-gcc).
 */
#include "meter_sound_level.h"

uint32_t meter_time_weighting_step(struct meter_time_weighting *t, uint32_t eighths)
{
    return meter_time_weighting_update(t, eighths);
}
