/* SPDX-License-Identifier: 0BSD */
/* meter_rms_step for every compiler but avr-gcc: meter_rms_update of
 * meter_rms.c, whose state meter_rms_step.S gives for every sample on an
 * AVR. Build it with meter_rms.c; both take their headers from the
 * avr-gcc folder (-I path/to/firmware/avr-gcc).
 */
#include "meter_rms_step.h"

void meter_rms_step(struct meter_rms *rms, int16_t sample)
{
    meter_rms_update(rms, sample);
}
