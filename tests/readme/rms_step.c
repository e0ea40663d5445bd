/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for meter_rms_step,
 * built with its line for the routine. */
#include "meter_rms.h"
#include "meter_rms_step.h"

volatile int16_t input = -12345;
volatile int16_t output;

int main(void)
{
    struct meter_rms rms;
    meter_rms_init(&rms, 7);
    for (int i = 0; i < 4; ++i) {
        const int16_t sample = input;
        meter_rms_step(&rms, sample);         /* instead of meter_rms_update */
    }
    output = meter_rms_level(&rms);
    return 0;
}
