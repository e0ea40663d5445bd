/* SPDX-License-Identifier: 0BSD */
/* meter_weighting_step for every compiler but avr-gcc:
 * meter_weighting_update of meter_weighting.c, whose weighted samples
 * meter_weighting_step.S gives for every sample on an AVR. Build it with
 * meter_weighting.c; both take their headers from the avr-gcc folder
 * (-I path/to/firmware/avr-gcc).
 */
#include "meter_weighting_step.h"

void meter_weighting_step(struct meter_weighting *weighting, int16_t sample)
{
    meter_weighting_update(weighting, sample);
}
