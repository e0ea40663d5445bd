/* SPDX-License-Identifier: 0BSD */
/* meter_rms_tc_step for every compiler but avr-gcc: meter_rms_tc_update
 * of meter_rms_tc.c, whose state meter_rms_tc_step.S gives for every
 * sample on an AVR. Build it with meter_rms_tc.c; both take their headers
 * from the avr-gcc folder (-I path/to/firmware/avr-gcc).
 */
#include "meter_rms_tc.h"

void meter_rms_tc_step(struct meter_rms_tc *rms, int16_t sample)
{
    meter_rms_tc_update(rms, sample);
}
